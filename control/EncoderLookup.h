// The GDI+ image encoder for a MIME type, shared by every writer of the control.
#pragma once

#include <windows.h>

// 1 and *clsid for the first encoder whose MIME type equals mime exactly (case and whole
// string); -1, with *clsid untouched, when GDI+ lists no encoder or none matches.
int GetEncoderClsidByMime(const WCHAR* mime, CLSID* clsid);
