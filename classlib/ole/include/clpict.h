// CPictureHolder: an OLE picture object (IPicture) made from a bitmap or an icon, or
// taken from a container, that a control keeps, hands out and draws.
#pragma once

// The class library first: it brings windows.h, which the OLE headers need.
#include "clgdi.h"

#include <ole2.h>
#include <olectl.h>

class CPictureHolder
{
public:
    CPictureHolder() = default;
    ~CPictureHolder();
    CPictureHolder(const CPictureHolder&) = delete;
    CPictureHolder& operator=(const CPictureHolder&) = delete;

    // An empty picture (PICTYPE_NONE).
    BOOL CreateEmpty();
    // A picture of a bitmap; with bTransferOwnership the picture deletes the bitmap,
    // else the caller keeps it and must keep it alive as long as the picture.
    BOOL CreateFromBitmap(HBITMAP hbm, HPALETTE hpal = nullptr, BOOL bTransferOwnership = FALSE);
    // A bitmap resource of the current module state; the picture owns the bitmap.
    BOOL CreateFromBitmap(UINT idResource);
    BOOL CreateFromIcon(HICON hIcon, BOOL bTransferOwnership = FALSE);

    // PICTYPE_NONE without a picture, else the picture's type.
    short GetType();
    // The picture's bitmap or icon handle (owned by the picture), or NULL.
    HANDLE GetHandle();
    // The picture's size in pixels of the screen; FALSE without a picture.
    BOOL GetSizeInPixels(SIZE* pSize);
    // A new reference for the caller, or NULL.
    LPPICTUREDISP GetPictureDispatch();
    // Holds the given picture (NULL or a non-picture holds none).
    void SetPictureDispatch(LPPICTUREDISP pDisp);
    // Draws the picture into rcRender; rcWBounds is the metafile bounds when pDC is one.
    void Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds);

    LPPICTURE m_pPict = nullptr;

private:
    BOOL Create(PICTDESC& desc, BOOL bOwn);
    void Release();
};
