/*
 * Wraps the clipboard for one scope: the constructor opens it for the owner window, the destructor
 * closes it only if that open succeeded, and both PutDib and GetDibBitmap refuse an unopened
 * clipboard.
 */
#include "Clipboard.h"

#include "DebugLine.h"
#include "PackedDib.h"

namespace {

void TraceFailure(const char* call)
{
    DebugLineWin32("clipboard", ::GetLastError(), "%s failed", call);
}

}  // namespace

CClipboard::CClipboard(HWND owner) : m_open(::OpenClipboard(owner) != FALSE)
{
    if (!m_open)
        TraceFailure("OpenClipboard");
}

CClipboard::~CClipboard()
{
    if (m_open)
        ::CloseClipboard();
}

bool CClipboard::PutDib(HGLOBAL block)
{
    // Every failure path frees the block, since the clipboard never took it.
    if (!m_open || block == nullptr || !::EmptyClipboard()) {
        if (block != nullptr)
            ::GlobalFree(block);
        return false;
    }
    if (::SetClipboardData(CF_DIB, block) == nullptr) {
        TraceFailure("SetClipboardData(CF_DIB)");
        ::GlobalFree(block);
        return false;
    }
    return true;
}

HBITMAP CClipboard::GetDibBitmap() const
{
    if (!m_open)
        return nullptr;
    // A missing CF_DIB gives a null handle, which PackedDIBToBitmap turns into NULL, so the
    // CF_BITMAP fallback runs.
    HBITMAP bitmap = PackedDIBToBitmap(::GetClipboardData(CF_DIB));
    if (bitmap != nullptr)
        return bitmap;
    // The clipboard keeps its own bitmap; the caller gets a copy.
    HANDLE own = ::GetClipboardData(CF_BITMAP);
    return own != nullptr ? static_cast<HBITMAP>(::CopyImage(own, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
}
