// The pages of a multi-page output in order, each read only when it is written: a page
// waiting on its file is read at its turn and let go after it, so a long list is written
// holding one page's pixels at a time.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "PagePixels.h"
#include "ScanImage.h"
#include "ScribbleView.h"
#include "WaitingPage.h"
#include "image.h"

class COutputPages
{
public:
    // No pages.
    COutputPages() = default;
    COutputPages(const CScribbleView& viewer, std::vector<const CScanImage*> pages)
        : m_viewer(&viewer), m_pages(std::move(pages))
    {
    }

    size_t Count() const { return m_pages.size(); }
    // Whether page i has an image to write; a page waiting on its file is taken to have one.
    bool HasImage(size_t i) const
    {
        const CScanImage& page = *m_pages[i];
        return page.m_fileWaiting || IsImage(page.m_bitmap);
    }
    // Page i as the encoders are handed it; none (Get() NULL) for a document page the
    // reader could not render or a page file that cannot be read.
    CPagePixels Image(size_t i) const
    {
        CPagePixels pixels = m_viewer->PagePixels(*m_pages[i]);
        return IsImage(pixels.Get()) ? std::move(pixels) : CPagePixels::Held(nullptr);
    }
    // Page i read by the imaging kit straight from the file it waits on, with no GDI+
    // bitmap between; false when it does not wait on a file or the kit cannot read it.
    bool ReadWaitingPage(size_t i, CxImage& kit) const { return DecodeWaitingPage(*m_pages[i], kit); }
    // Page i alone.
    COutputPages Only(size_t i) const { return COutputPages(*m_viewer, {m_pages[i]}); }

private:
    // Not GetLastStatus: it reports a failure of any earlier call on the bitmap, such as a
    // save that could not be written.
    static bool IsImage(Gdiplus::Bitmap* bitmap)
    {
        return bitmap != nullptr && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
    }

    const CScribbleView* m_viewer = nullptr;
    std::vector<const CScanImage*> m_pages;
};
