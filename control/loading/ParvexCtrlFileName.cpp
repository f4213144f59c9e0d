// FileName: one image file opened by its name into the viewer's page bitmap, by a road
// the name's last letters choose (FileNameRoad.h), and the resolutions Xdpi and Ydpi of
// the image loaded last. Every kit image, GDI+ bitmap, bitmap handle, picture and stream
// a road makes is freed before the setter returns.
#include "ParvexCtrl.h"

#include "DebugLine.h"

#include "FileNameRoad.h"
#include "KitBitmap.h"
#include "KitPixelLimit.h"
#include "PsdReader.h"
#include "ScribbleView.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const imaging::ImageColor kWhite = imaging::ImageColor::Rgb(255, 255, 255);

// Lead bytes of the thread's ANSI code page, in which the path is given.
bool IsAnsiLeadByte(unsigned char byte)
{
    return ::IsDBCSLeadByte(byte) != FALSE;
}

// The kit decodes at once; a failure of any kind leaves no image.
bool DecodeWithKit(CxImage& image, const CString& path, int format)
{
    try
    {
        if (image.Load(path, static_cast<uint32_t>(format)))
            return true;
        DebugLine("FileName", "\"%s\" is not decoded: %s", static_cast<LPCSTR>(path), image.GetLastError());
        return false;
    }
    catch (...)
    {
        DebugLineCaught("FileName", "\"%s\" is not decoded", static_cast<LPCSTR>(path));
        image.Destroy();
        return false;
    }
}

// The picture's own stream as a GDI+ bitmap; NULL when it writes nothing or GDI+ cannot
// read what it wrote.
std::unique_ptr<Gdiplus::Bitmap> BitmapFromPicture(IPicture* picture, IStream* stream)
{
    LONG size = 0;
    if (picture == nullptr || FAILED(picture->SaveAsFile(stream, TRUE, &size)) || size <= 0)
        return nullptr;
    const LARGE_INTEGER start = {};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return bitmap;
}

// The DIB section itself as a GDI+ bitmap, at its resolution as GDI+ reads a BMP's.
std::unique_ptr<Gdiplus::Bitmap> BitmapFromSection(HBITMAP section)
{
    DIBSECTION info = {};
    if (::GetObject(section, sizeof info, &info) != static_cast<int>(sizeof info))
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(section, nullptr));
    if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    bitmap->SetResolution(info.dsBmih.biXPelsPerMeter * 0.0254f, info.dsBmih.biYPelsPerMeter * 0.0254f);
    return bitmap;
}

} // namespace

BSTR CParvexCtrl::GetFileName()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_fileName.AllocSysString();
}

void CParvexCtrl::SetFileName(LPCTSTR value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_fileName = value;
    if (m_frame == nullptr)
        return;
    m_fileName = LowerCasePath(m_fileName, IsAnsiLeadByte).c_str();
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    // The viewer draws at high quality always, so HighQuality has nothing to hand it.
    viewer->m_mouseMode = m_mouseMode;
    viewer->m_rightButtonPans = 1;
    viewer->m_cursorFileName = m_cursorFileName;
    viewer->m_showCustomCursor = m_showCustomCursor;
    // The viewer reads a file anew unless it shows this one as read.
    if (viewer->m_fileName != m_fileName || viewer->m_pageBitmap == nullptr)
        ForgetFileExifItems();
    if (m_fileName.IsEmpty())
    {
        viewer->ClearImage();
        return;
    }
    const FileNameRoadChoice choice = ChooseFileNameRoad(m_fileName);
    switch (choice.road)
    {
    case FileNameRoad::Psd:
        LoadPsd(*viewer);
        break;
    case FileNameRoad::Kit:
    case FileNameRoad::KitOnWhite:
        LoadThroughKit(*viewer, choice.format, choice.road == FileNameRoad::KitOnWhite);
        break;
    case FileNameRoad::Tiff:
        LoadTiff(*viewer);
        break;
    case FileNameRoad::Jpeg:
        if (viewer->LoadImageFile(m_fileName))
        {
            FinishFileLoad(*viewer);
            break;
        }
        viewer->ClearImage();
        LoadThroughKit(*viewer, choice.format, false);
        break;
    case FileNameRoad::Pdf:
        LoadPdfName(*viewer);
        break;
    case FileNameRoad::Gdiplus:
        if (viewer->LoadImageFile(m_fileName))
            FinishFileLoad(*viewer);
        else
            viewer->ClearImage();
        break;
    }
}

short CParvexCtrl::GetXdpi()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_xdpi;
}

void CParvexCtrl::SetXdpi(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_xdpi = value;
    NotifyBound(dispidXdpi, BoundNotify::Always);
}

short CParvexCtrl::GetYdpi()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_ydpi;
}

void CParvexCtrl::SetYdpi(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_ydpi = value;
    NotifyBound(dispidYdpi, BoundNotify::Always);
}

BOOL CParvexCtrl::SetImageFromKit(CScribbleView& viewer, const CxImage& image, float xdpi, float ydpi)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap(BitmapFromKitImage(image));
    if (bitmap == nullptr)
        return FALSE;
    bitmap->SetResolution(xdpi, ydpi);
    viewer.SetImage(bitmap.get(), TRUE);
    return TRUE;
}

void CParvexCtrl::LoadThroughKit(CScribbleView& viewer, int format, bool onWhite)
{
    CxImage image;
    DecodeWithKit(image, m_fileName, format);
    if (onWhite)
    {
        const long index = image.GetTransIndex();
        m_transparentIndex = static_cast<BYTE>(index);
        // The transparent entry is white and opaque from here on.
        if (index >= 0)
            image.SetPaletteColor(static_cast<uint8_t>(index), kWhite);
        image.SetTransIndex(-1);
        image.SetTransColor(kWhite);
        image.AlphaStrip();
    }
    if (!image.IsValid())
        return;
    m_xdpi = static_cast<short>(image.GetXDPI());
    m_ydpi = static_cast<short>(image.GetYDPI());
    if (SetImageFromKit(viewer, image, m_xdpi, m_ydpi))
        FinishFileLoad(viewer);
}

// Pixels are made square when the file's vertical resolution is the lower one; the page
// bitmap then has the horizontal one on both axes, while Xdpi and Ydpi report the file's.
void CParvexCtrl::LoadTiff(CScribbleView& viewer)
{
    CxImage image;
    {
        CPixelLimitScope limit(MAX_TIFF_PIXELS);
        DecodeWithKit(image, m_fileName, imaging::FormatTif);
    }
    const short xdpi = static_cast<short>(image.GetXDPI());
    const short ydpi = static_cast<short>(image.GetYDPI());
    const uint64_t width = image.GetWidth();
    uint64_t height = image.GetHeight();
    bool square = false;
    if (image.IsValid() && width * height <= MAX_TIFF_PIXELS && 0 < ydpi && ydpi < xdpi)
    {
        height = height * static_cast<uint64_t>(xdpi) / static_cast<uint64_t>(ydpi);
        square = width * height <= MAX_TIFF_PIXELS &&
                 image.Resample(static_cast<long>(width), static_cast<long>(height), 1);
        if (!square)
            image.Destroy();
    }
    if (!image.IsValid() || width * height > MAX_TIFF_PIXELS)
    {
        image.Destroy();
        LoadWithGdiplus();
        return;
    }
    m_xdpi = xdpi;
    m_ydpi = ydpi;
    if (!SetImageFromKit(viewer, image, xdpi, square ? xdpi : ydpi))
        return;
    FinishFileLoad(viewer);
    m_xdpi = xdpi;
    m_ydpi = ydpi;
}

// When the picture writes nothing or GDI+ cannot read its stream, the page bitmap is
// made from the DIB section itself.
void CParvexCtrl::LoadPsd(CScribbleView& viewer)
{
    HBITMAP section = nullptr;
    {
        CPsdReader reader;
        if (reader.Load(m_fileName) != 0 || reader.m_bitmap == nullptr)
        {
            FinishFileLoad(viewer);
            return;
        }
        reader.m_keepBitmap = true;
        section = reader.m_bitmap;
    }
    PICTDESC description = {};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = section;
    IPicture* picture = nullptr;
    if (FAILED(::OleCreatePictureIndirect(&description, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture))))
        picture = nullptr;
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
    {
        if (picture != nullptr)
            picture->Release();
        else
            ::DeleteObject(section);
        return;
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap = BitmapFromPicture(picture, stream);
    if (bitmap == nullptr)
        bitmap = BitmapFromSection(section);
    // The picture owns the section and frees it.
    if (picture != nullptr)
        picture->Release();
    else
        ::DeleteObject(section);
    if (bitmap != nullptr)
        viewer.SetImage(bitmap.get(), TRUE);
    bitmap.reset();
    stream->Release();
    FinishFileLoad(viewer);
}

void CParvexCtrl::LoadPdfName(CScribbleView& viewer)
{
    m_isPdf = TRUE;
    m_pdfAuthor.Empty();
    m_pdfTitle.Empty();
    m_pdfSubject.Empty();
    m_pdfKeyword.Empty();
    m_pdfProducer.Empty();
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(m_fileName, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    ::FindClose(search);
    FinishFileLoad(viewer);
}

int CParvexCtrl::LoadWithGdiplus()
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || !viewer->LoadImageFile(m_fileName))
        return -1;
    RefreshFromPageBitmap(*viewer);
    return viewer->m_filePageCount;
}

void CParvexCtrl::FinishFileLoad(CScribbleView& viewer)
{
    if (viewer.m_pageBitmap == nullptr)
        return;
    viewer.GetClientRect(&viewer.m_clientRect);
    viewer.m_clientWidth = viewer.m_clientRect.right - viewer.m_clientRect.left;
    RefreshFromPageBitmap(viewer);
}

// The image size, the EXIF lists, the resolutions and the original copy, from the page
// bitmap; the lists from the file the viewer read it from when GDI+ gives the page none. Resolutions are rounded: GDI+ reads 300 dpi in pixels per metre as 299.9994.
void CParvexCtrl::RefreshFromPageBitmap(CScribbleView& viewer)
{
    Gdiplus::Bitmap* page = viewer.m_pageBitmap;
    if (page == nullptr)
        return;
    viewer.m_canvas.m_imageWidth = static_cast<int>(page->GetWidth());
    viewer.m_canvas.m_imageHeight = static_cast<int>(page->GetHeight());
    ClearExifLists();
    ReadExifTags(page, viewer.m_fileName);
    m_xdpi = static_cast<short>(RoundedDpi(page->GetHorizontalResolution()));
    m_ydpi = static_cast<short>(RoundedDpi(page->GetVerticalResolution()));
    delete viewer.m_originalCopy;
    viewer.m_originalCopy = nullptr;
    viewer.SyncOriginalCopy();
}

#ifdef SCANNER_PAGE_BITMAP_MEMBER
BSTR CParvexCtrl::ReadPageBitmap(LPCTSTR rawPath)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr || viewer->m_pageBitmap == nullptr)
        return CString().AllocSysString();
    Gdiplus::Bitmap& page = *viewer->m_pageBitmap;
    const UINT width = page.GetWidth();
    const UINT height = page.GetHeight();
    Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data = {};
    std::vector<BYTE> rgb;
    if (page.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) == Gdiplus::Ok)
    {
        rgb.reserve(static_cast<size_t>(width) * height * 3);
        for (UINT y = 0; y < height; ++y)
        {
            const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
            for (UINT x = 0; x < width; ++x)
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
        page.UnlockBits(&data);
    }
    if (FILE* file = std::fopen(rawPath, "wb"))
    {
        std::fwrite(rgb.data(), 1, rgb.size(), file);
        std::fclose(file);
    }
    char text[128];
    std::snprintf(text, sizeof text, "%u %u %.4f %.4f %d %d %d", width, height, page.GetHorizontalResolution(),
                  page.GetVerticalResolution(), static_cast<int>(page.GetPixelFormat()),
                  viewer->m_originalCopy != nullptr ? 1 : 0, static_cast<int>(m_transparentIndex));
    return CString(text).AllocSysString();
}

BSTR CParvexCtrl::ReadUserExifValue(long tag)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return FindUserExifValue(static_cast<int>(tag)).AllocSysString();
}

void CParvexCtrl::ListExifTagsOfFile(LPCTSTR path)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const CA2W widePath(path);
    Gdiplus::Bitmap file(widePath);
    ClearExifLists();
    ReadExifTags(&file);
}
#endif
