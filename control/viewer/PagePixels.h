// A page's pixels for one use: the page's own bitmap, which stays the page's, or a read of
// the file a waiting page lies in, which lives as long as this holder or whoever takes it.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "BitmapCopy.h"

class CPagePixels
{
public:
    static CPagePixels Held(Gdiplus::Bitmap* bitmap)
    {
        CPagePixels pixels;
        pixels.m_held = bitmap;
        return pixels;
    }
    static CPagePixels Read(Gdiplus::Bitmap* bitmap)
    {
        CPagePixels pixels;
        pixels.m_read.reset(bitmap);
        return pixels;
    }

    // NULL when the page has no bitmap (a document page not rendered).
    Gdiplus::Bitmap* Get() const { return m_read != nullptr ? m_read.get() : m_held; }
    // Whether the bitmap is a read of the page's file rather than the page's own.
    bool IsRead() const { return m_read != nullptr; }
    // A bitmap the caller owns: the read itself, or a copy of the page's own; NULL
    // without a bitmap or when it cannot be copied.
    std::unique_ptr<Gdiplus::Bitmap> Take()
    {
        if (m_read != nullptr)
            return std::move(m_read);
        return std::unique_ptr<Gdiplus::Bitmap>(m_held != nullptr ? CopyBitmap(*m_held) : nullptr);
    }

private:
    Gdiplus::Bitmap* m_held = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_read;
};
