/* Resource ids of the bridge program. */
#ifndef KELVANE_RES_H
#define KELVANE_RES_H

#define IDD_ABOUTBOX 100
#define IDR_MAINFRAME 128
#define IDR_KELVANETYPE 129

#define ID_SELECT_SOURCE 32771
#define ID_ACQUIRE 32772

#endif
