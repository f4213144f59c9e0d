/*
 * Wraps one IPicture reference, made from a bitmap, an icon or nothing, or adopted from an
 * IPictureDisp, and draws it into a device context. Every Create path and SetPictureDispatch
 * releases the held picture first, so the holder owns at most one reference. The destructor gives
 * that reference up.
 */
#include "clpict.h"

#include "clwnd.h"

CPictureHolder::~CPictureHolder()
{
    Release();
}

void CPictureHolder::Release()
{
    if (m_pPict != nullptr)
        m_pPict->Release();
    m_pPict = nullptr;
}

BOOL CPictureHolder::Create(PICTDESC& desc, BOOL bOwn)
{
    // The old picture is released even if creation then fails, which leaves the holder empty.
    Release();
    desc.cbSizeofstruct = sizeof desc;
    LPPICTURE pPict = nullptr;
    // bOwn is the picture's ownership flag: TRUE makes the picture destroy the handle when the
    // picture itself is released.
    if (FAILED(::OleCreatePictureIndirect(&desc, IID_IPicture, bOwn, reinterpret_cast<void**>(&pPict))))
        return FALSE;
    m_pPict = pPict;
    return TRUE;
}

BOOL CPictureHolder::CreateEmpty()
{
    PICTDESC desc = {};
    desc.picType = PICTYPE_NONE;
    return Create(desc, FALSE);
}

BOOL CPictureHolder::CreateFromBitmap(HBITMAP hbm, HPALETTE hpal, BOOL bTransferOwnership)
{
    if (hbm == nullptr)
        return FALSE;
    PICTDESC desc = {};
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = hbm;
    desc.bmp.hpal = hpal;
    return Create(desc, bTransferOwnership);
}

BOOL CPictureHolder::CreateFromBitmap(UINT idResource)
{
    HBITMAP hbm = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(idResource), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (hbm == nullptr)
        return FALSE;
    // The bitmap was loaded here, so if no picture takes it over it is deleted to avoid leaking
    // it.
    if (!CreateFromBitmap(hbm, nullptr, TRUE)) {
        ::DeleteObject(hbm);
        return FALSE;
    }
    return TRUE;
}

BOOL CPictureHolder::CreateFromIcon(HICON hIcon, BOOL bTransferOwnership)
{
    if (hIcon == nullptr)
        return FALSE;
    PICTDESC desc = {};
    desc.picType = PICTYPE_ICON;
    desc.icon.hicon = hIcon;
    return Create(desc, bTransferOwnership);
}

short CPictureHolder::GetType()
{
    short type = PICTYPE_NONE;
    // No picture and a failed query both report PICTYPE_NONE.
    if (m_pPict == nullptr || FAILED(m_pPict->get_Type(&type)))
        return PICTYPE_NONE;
    return type;
}

HANDLE CPictureHolder::GetHandle()
{
    OLE_HANDLE handle = 0;
    if (m_pPict == nullptr || FAILED(m_pPict->get_Handle(&handle)))
        return nullptr;
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle));
}

BOOL CPictureHolder::GetSizeInPixels(SIZE* pSize)
{
    OLE_XSIZE_HIMETRIC cx = 0;
    OLE_YSIZE_HIMETRIC cy = 0;
    if (m_pPict == nullptr || FAILED(m_pPict->get_Width(&cx)) || FAILED(m_pPict->get_Height(&cy)))
        return FALSE;
    HDC hdc = ::GetDC(nullptr);
    // HIMETRIC is hundredths of a millimetre, 2540 per inch, so 2540 units at 96 dpi give 96
    // pixels.
    pSize->cx = ::MulDiv(cx, ::GetDeviceCaps(hdc, LOGPIXELSX), 2540);
    pSize->cy = ::MulDiv(cy, ::GetDeviceCaps(hdc, LOGPIXELSY), 2540);
    ::ReleaseDC(nullptr, hdc);
    return TRUE;
}

LPPICTUREDISP CPictureHolder::GetPictureDispatch()
{
    LPPICTUREDISP pDisp = nullptr;
    // The returned interface carries its own reference from QueryInterface, and the caller
    // releases it.
    if (m_pPict == nullptr || FAILED(m_pPict->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&pDisp))))
        return nullptr;
    return pDisp;
}

void CPictureHolder::SetPictureDispatch(LPPICTUREDISP pDisp)
{
    LPPICTURE pPict = nullptr;
    // A null dispatch, or one without IPicture, empties the holder.
    if (pDisp != nullptr && FAILED(pDisp->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&pPict))))
        pPict = nullptr;
    Release();
    m_pPict = pPict;
}

void CPictureHolder::Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds)
{
    if (m_pPict == nullptr || pDC == nullptr)
        return;
    OLE_XSIZE_HIMETRIC cx = 0;
    OLE_YSIZE_HIMETRIC cy = 0;
    // The whole picture is drawn, stretched to rcRender; an empty rcWBounds passes null as the
    // metafile bounds.
    if (FAILED(m_pPict->get_Width(&cx)) || FAILED(m_pPict->get_Height(&cy)))
        return;
    // The source is in HIMETRIC with y growing upwards: it starts at the bottom.
    m_pPict->Render(pDC->m_hDC, rcRender.left, rcRender.top, rcRender.Width(), rcRender.Height(), 0, cy, cx, -cy,
                    rcWBounds.IsRectEmpty() ? nullptr : static_cast<LPCRECT>(rcWBounds));
}
