/*
 * Turns a page that waits on its file into pixels at the moment they are needed. ReadWaitingPage
 * gives a GDI+ bitmap: a plain page reads its whole file, while a TIFF frame is first checked
 * against the stamp taken at load, then decoded by the kit and converted, with GDI+'s first frame
 * as the fallback. DecodeWaitingPage stops at the kit image and has no fallback.
 */
#include "WaitingPage.h"

#include "BitmapCopy.h"
#include "DebugLine.h"
#include "KitBitmap.h"
#include "KitPixelLimit.h"
#include "ScanImage.h"
#include "tiff_frames.h"

namespace {

// A negative m_fileFrame marks a page whose file is read whole; 0 and above index a frame from 0.
bool IsFrame(const CScanImage& page)
{
    return page.m_fileFrame >= 0;
}

// Whether the frame's file is still the one loaded; one line says why not.
bool FrameFileUnchanged(const CScanImage& page)
{
    if (page.m_fileStamp.Matches(page.m_filePath))
        return true;
    DebugLine("pages", "%s is gone or changed since it was loaded: frame %ld not read",
              static_cast<const char*>(page.m_filePath), page.m_fileFrame + 1);
    return false;
}

bool DecodeFrame(const CScanImage& page, CxImage& kit)
{
    // The limit object lives only for this call, so it covers just this frame's decode.
    CPixelLimitScope limit(MAX_TIFF_PIXELS);
    if (imaging::LoadTiffFrame(page.m_filePath, page.m_fileFrame, kit))
        return true;
    // The log counts frames from 1, while m_fileFrame counts from 0.
    DebugLine("pages", "frame %ld of %s: %s", page.m_fileFrame + 1, static_cast<const char*>(page.m_filePath),
              kit.GetLastError());
    return false;
}

Gdiplus::Bitmap* EmptyBitmap()
{
    return Gdiplus::Bitmap::FromHBITMAP(nullptr, nullptr);
}

// The file's first frame as GDI+ reads it, as an in-memory copy at the file's resolution;
// an empty bitmap when GDI+ cannot read it.
Gdiplus::Bitmap* ReadFirstFrameWithGdiplus(const CString& path)
{
    const CA2W widePath(path);
    Gdiplus::Bitmap file(widePath);
    Gdiplus::Bitmap* copy = file.GetLastStatus() == Gdiplus::Ok ? CopyBitmap(file) : nullptr;
    return copy != nullptr ? copy : EmptyBitmap();
}

} // namespace

Gdiplus::Bitmap* ReadWaitingPage(const CScanImage& page)
{
    if (!IsFrame(page))
        return ReadImageFile(page.m_filePath);
    if (!FrameFileUnchanged(page))
        return EmptyBitmap();
    CxImage kit;
    if (DecodeFrame(page, kit))
        if (Gdiplus::Bitmap* bitmap = BitmapFromKitImage(kit))
            return bitmap;
    // Reached both when the decode fails and when the kit image does not convert, so the result is
    // frame 0, whatever frame was asked for.
    return ReadFirstFrameWithGdiplus(page.m_filePath);
}

bool DecodeWaitingPage(const CScanImage& page, CxImage& kit)
{
    if (!page.m_fileWaiting)
        return false;
    if (IsFrame(page))
        return FrameFileUnchanged(page) && DecodeFrame(page, kit);
    // Any exception from the kit's load becomes false.
    try {
        return kit.Load(page.m_filePath, imaging::FormatUnknown);
    } catch (...) {
        return false;
    }
}
