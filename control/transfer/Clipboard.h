// The clipboard, held for the length of one call: every use of it by the control goes
// through here. Opened for a window on construction, closed on destruction.
#pragma once

#include <windows.h>

class CClipboard
{
public:
    explicit CClipboard(HWND owner);
    ~CClipboard();
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    // FALSE when another window holds the clipboard; nothing else then works.
    bool IsOpen() const { return m_open; }
    // Empties the clipboard and hands it the packed DIB as CF_DIB. A NULL block, or one the
    // clipboard refuses, is freed here and false returned; on success the clipboard owns it.
    bool PutDib(HGLOBAL block);
    // The CF_DIB data as a device-dependent bitmap the caller deletes, or without it a copy
    // of the CF_BITMAP bitmap; NULL when the clipboard holds neither or it cannot be read.
    HBITMAP GetDibBitmap() const;

private:
    bool m_open;
};
