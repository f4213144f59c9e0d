/*
 * Decodes a TIFF through the imaging kit and converts it to a GDI+ bitmap, then redraws that
 * bitmap at full size into a new 32-bit ARGB bitmap that the caller owns. Every failure logs why
 * through ReportUnreadable and returns null.
 */
#include "MergeFrameReader.h"

#include "DebugLine.h"
#include "KitBitmap.h"
#include "image.h"

#include <memory>
#include <string>

namespace {

void ReportUnreadable(const CString& path, const char* cause)
{
    DebugLine("merge", "cannot read \"%s\": %s", static_cast<const char*>(path), cause);
}

} // namespace

Gdiplus::Bitmap* ReadMergeFrame(const CString& path)
{
    CxImage image;
    try {
        image.Load(path, imaging::FormatTif);
    } catch (...) {
        image.Destroy();
    }
    if (!image.IsValid()) {
        // An empty kit error message is reported as "out of memory".
        ReportUnreadable(path, *image.GetLastError() != '\0' ? image.GetLastError() : "out of memory");
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Bitmap> file(BitmapFromKitImage(image));
    // The kit's pixels are freed before the ARGB frame is allocated.
    image.Destroy();
    if (file == nullptr) {
        ReportUnreadable(path, "no bitmap of its size");
        return nullptr;
    }
    const UINT width = file->GetWidth(), height = file->GetHeight();
    std::unique_ptr<Gdiplus::Bitmap> frame(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    if (frame->GetLastStatus() != Gdiplus::Ok) {
        ReportUnreadable(path, "no bitmap of its size");
        return nullptr;
    }
    Gdiplus::Graphics graphics(frame.get());
    const Gdiplus::Status drawn = graphics.DrawImage(file.get(), 0, 0, width, height);
    if (drawn != Gdiplus::Ok) {
        ReportUnreadable(path, ("GDI+ status " + std::to_string(static_cast<int>(drawn))).c_str());
        return nullptr;
    }
    return frame.release();
}
