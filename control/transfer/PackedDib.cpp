#include "PackedDib.h"

#include "image.h"

namespace {

// The screen's device context with the stock palette realised, for as long as it lives.
class CScreenWithDefaultPalette
{
public:
    CScreenWithDefaultPalette() : m_dc(::GetDC(nullptr))
    {
        if (m_dc == nullptr)
            return;
        m_oldPalette = ::SelectPalette(m_dc, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
        ::RealizePalette(m_dc);
    }
    ~CScreenWithDefaultPalette()
    {
        if (m_dc == nullptr)
            return;
        if (m_oldPalette != nullptr) {
            ::SelectPalette(m_dc, m_oldPalette, FALSE);
            ::RealizePalette(m_dc);
        }
        ::ReleaseDC(nullptr, m_dc);
    }
    CScreenWithDefaultPalette(const CScreenWithDefaultPalette&) = delete;
    CScreenWithDefaultPalette& operator=(const CScreenWithDefaultPalette&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HPALETTE m_oldPalette = nullptr;
};

// A global block freed unless released.
class CBlockHolder
{
public:
    explicit CBlockHolder(HGLOBAL block) : m_block(block) {}
    ~CBlockHolder()
    {
        if (m_block != nullptr)
            ::GlobalFree(m_block);
    }
    CBlockHolder(const CBlockHolder&) = delete;
    CBlockHolder& operator=(const CBlockHolder&) = delete;
    HGLOBAL Get() const { return m_block; }
    void Reset(HGLOBAL block) { m_block = block; }
    HGLOBAL Release()
    {
        HGLOBAL block = m_block;
        m_block = nullptr;
        return block;
    }

private:
    HGLOBAL m_block;
};

DWORD EntriesForBits(WORD bits)
{
    return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

bool IsInfoHeader(DWORD size)
{
    return size == sizeof(BITMAPINFOHEADER) || (size >= 52 && size <= sizeof(BITMAPV5HEADER));
}

// header's biSize is 40: the header, the table and the rows in one block, or NULL.
HGLOBAL ReadBits(HDC dc, HBITMAP bitmap, const BITMAPINFOHEADER& request, UINT height)
{
    CBlockHolder block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof request + PackedDIBPaletteSize(&request)));
    if (block.Get() == nullptr)
        return nullptr;
    auto* info = static_cast<BITMAPINFO*>(::GlobalLock(block.Get()));
    if (info == nullptr)
        return nullptr;
    info->bmiHeader = request;
    const int sized = ::GetDIBits(dc, bitmap, 0, height, nullptr, info, DIB_RGB_COLORS);
    const BITMAPINFOHEADER header = info->bmiHeader;
    ::GlobalUnlock(block.Get());
    if (sized == 0)
        return nullptr;

    const ULONGLONG rowBytes = (ULONGLONG(header.biBitCount) * ULONGLONG(request.biWidth) + 31) / 32 * 4;
    const ULONGLONG image = header.biSizeImage != 0 ? header.biSizeImage : rowBytes * height;
    const ULONGLONG total = sizeof header + ULONGLONG(PackedDIBPaletteSize(&header)) + image;
    if (total > SIZE_T(-1) / 2)
        return nullptr;
    HGLOBAL grown = ::GlobalReAlloc(block.Get(), static_cast<SIZE_T>(total), GMEM_MOVEABLE);
    if (grown == nullptr)
        return nullptr;
    block.Reset(grown);

    info = static_cast<BITMAPINFO*>(::GlobalLock(block.Get()));
    if (info == nullptr)
        return nullptr;
    BYTE* rows = reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize + PackedDIBPaletteSize(&info->bmiHeader);
    const int read = ::GetDIBits(dc, bitmap, 0, height, rows, info, DIB_RGB_COLORS);
    ::GlobalUnlock(block.Get());
    if (read == 0)
        return nullptr;
    return block.Release();
}

} // namespace

DWORD PackedDIBPaletteSize(const BITMAPINFOHEADER* header)
{
    if (!IsInfoHeader(header->biSize)) {
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
        return EntriesForBits(core->bcBitCount) * sizeof(RGBTRIPLE);
    }
    const DWORD used = header->biClrUsed & 0xFFFF;
    DWORD bytes = (used != 0 ? used : EntriesForBits(header->biBitCount)) * sizeof(RGBQUAD);
    if (header->biSize == sizeof(BITMAPINFOHEADER) && header->biCompression == BI_BITFIELDS)
        bytes += 3 * sizeof(DWORD);
    else if (header->biSize == sizeof(BITMAPINFOHEADER) && header->biCompression == 6)  // BI_ALPHABITFIELDS
        bytes += 4 * sizeof(DWORD);
    return bytes;
}

HBITMAP PackedDIBToBitmap(HGLOBAL block)
{
    if (block == nullptr)
        return nullptr;
    CxImage image;
    if (!image.CreateFromHANDLE(block))
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr)
        return nullptr;
    ::RealizePalette(screen);
    HBITMAP bitmap = image.MakeBitmap(screen);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

HGLOBAL BitmapToPackedDIB(HBITMAP bitmap)
{
    BITMAP bm = {};
    // Another kind of object answers with fewer bytes.
    if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return nullptr;
    const WORD product = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = product <= 1 ? 1 : product <= 4 ? 4 : product <= 8 ? 8 : 24;
    header.biCompression = BI_RGB;
    const CScreenWithDefaultPalette screen;
    if (screen.Get() == nullptr)
        return nullptr;
    return ReadBits(screen.Get(), bitmap, header, static_cast<UINT>(bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight));
}
