// Resource identifiers of scanner.ocx.
#pragma once

#define IDS_SCANNER 1
#define IDS_SCANNER_PPG 2
#define IDS_SCANNER_PPG_CAPTION 200

#define IDD_ABOUTBOX_SCANNER 1
#define IDD_PROPPAGE_SCANNER 200

#define IDB_SCANNER 1
#define IDI_ABOUTDLL 1
// The viewer's grab cursor when no cursor file is named, and its panning cursor.
#define IDI_GRAB_SCROLL 201
#define IDC_PAN_SCROLL 203
