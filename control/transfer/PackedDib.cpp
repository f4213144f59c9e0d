/*
 * Converts between packed DIB blocks and other image forms, with PackedDIBPaletteSize locating the
 * pixel rows for every other routine. GDI bitmaps become blocks through ReadBits, which calls
 * GetDIBits twice on the screen DC with the stock palette selected; blocks become GDI bitmaps
 * through the imaging kit. PlainBlockSize decides whether a block can be written as a BMP file
 * byte for byte or copied straight into a GDI+ bitmap; any other block BitmapFromPackedDIB gets is
 * decoded by the kit.
 */
#include "PackedDib.h"

#include "DebugLine.h"

#include "KitBitmap.h"
#include "image.h"

#include <memory>

namespace {

// The screen's device context with the stock palette realised, for as long as it lives.
class CScreenWithDefaultPalette
{
public:
    CScreenWithDefaultPalette() : m_dc(::GetDC(nullptr))
    {
        // Without a screen DC nothing is selected and the destructor does nothing; callers check
        // Get().
        if (m_dc == nullptr)
            return;
        // The stock palette gives GetDIBits a fixed palette to resolve palette-based bitmaps
        // against; the previous one is kept to be selected back in the destructor.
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
    // Replaces the held handle without freeing the old one, for use after GlobalReAlloc has
    // already moved the block to a new handle.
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
    // The first allocation holds only the header and its colour table, zero-filled; the rows are
    // added once their size is known.
    CBlockHolder block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof request + PackedDIBPaletteSize(&request)));
    if (block.Get() == nullptr)
        return nullptr;
    auto* info = static_cast<BITMAPINFO*>(::GlobalLock(block.Get()));
    if (info == nullptr)
        return nullptr;
    info->bmiHeader = request;
    // With no row buffer, GetDIBits only completes the header in the block (biSizeImage among it),
    // which then sizes the rows.
    const int sized = ::GetDIBits(dc, bitmap, 0, height, nullptr, info, DIB_RGB_COLORS);
    const BITMAPINFOHEADER header = info->bmiHeader;
    ::GlobalUnlock(block.Get());
    if (sized == 0)
        return nullptr;

    // Rows are padded to 4 bytes: 24 bits by 10 pixels gives (240 + 31) / 32 * 4 = 32 bytes.
    const ULONGLONG rowBytes = (ULONGLONG(header.biBitCount) * ULONGLONG(request.biWidth) + 31) / 32 * 4;
    // A zero biSizeImage falls back to rowBytes times the row count.
    const ULONGLONG image = header.biSizeImage != 0 ? header.biSizeImage : rowBytes * height;
    const ULONGLONG total = sizeof header + ULONGLONG(PackedDIBPaletteSize(&header)) + image;
    // Sizes past half the address range are refused before the cast to SIZE_T.
    if (total > SIZE_T(-1) / 2)
        return nullptr;
    // On failure the original block stays in the holder and is freed on return; on success the
    // holder follows the new handle.
    HGLOBAL grown = ::GlobalReAlloc(block.Get(), static_cast<SIZE_T>(total), GMEM_MOVEABLE);
    if (grown == nullptr)
        return nullptr;
    block.Reset(grown);

    info = static_cast<BITMAPINFO*>(::GlobalLock(block.Get()));
    if (info == nullptr)
        return nullptr;
    // Measured on the header now in the block, so the rows start after whatever table the first
    // call settled on.
    BYTE* rows = reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize + PackedDIBPaletteSize(&info->bmiHeader);
    const int read = ::GetDIBits(dc, bitmap, 0, height, rows, info, DIB_RGB_COLORS);
    ::GlobalUnlock(block.Get());
    if (read == 0)
        return nullptr;
    // Only here does the caller get the block; every earlier return frees it.
    return block.Release();
}

} // namespace

DWORD PackedDIBPaletteSize(const BITMAPINFOHEADER* header)
{
    if (!IsInfoHeader(header->biSize)) {
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
        return EntriesForBits(core->bcBitCount) * sizeof(RGBTRIPLE);
    }
    // An 8-bit header with biClrUsed 0 gives 256 * 4 = 1024 bytes; a 32-bit 40-byte BI_BITFIELDS
    // header gives 0 + 12.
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
    // The screen DC is released before returning; the block itself is only read, never freed.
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
    // A 16-bit or 32-bit bitmap becomes 24 bits; 2 bits per pixel rounds up to 4.
    const WORD product = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = product <= 1 ? 1 : product <= 4 ? 4 : product <= 8 ? 8 : 24;
    header.biCompression = BI_RGB;
    // Lives until after ReadBits returns, so the previous palette is restored only once the rows
    // are read.
    const CScreenWithDefaultPalette screen;
    if (screen.Get() == nullptr)
        return nullptr;
    // GetDIBits is given the row count as a magnitude, so a negative height is made positive here
    // while biHeight keeps its sign.
    return ReadBits(screen.Get(), bitmap, header, static_cast<UINT>(bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight));
}

namespace {

// The bytes of a plain block (header, colour table and rows), which a BMP file takes as
// they are; 0 for any other block.
SIZE_T PlainBlockSize(const BITMAPINFOHEADER& header, SIZE_T blockSize)
{
    // Any other header, compression or bit depth gives 0, so such blocks are never taken byte for
    // byte.
    if (blockSize < sizeof header || header.biSize != sizeof header || header.biWidth <= 0 || header.biHeight <= 0 ||
        header.biPlanes != 1 || (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS))
        return 0;
    switch (header.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return 0;
    }
    const ULONGLONG rowBytes = (ULONGLONG(header.biBitCount) * ULONGLONG(header.biWidth) + 31) / 32 * 4;
    // A 24-bit block of 10 by 4 pixels needs 40 + 0 + 32 * 4 = 168 bytes; GlobalSize may exceed it
    // but must not fall short.
    const ULONGLONG body = sizeof header + ULONGLONG(PackedDIBPaletteSize(&header)) + rowBytes * ULONGLONG(header.biHeight);
    // The second bound keeps bfSize, the body plus the file header, within a DWORD.
    return body <= blockSize && body < MAXDWORD - sizeof(BITMAPFILEHEADER) ? static_cast<SIZE_T>(body) : 0;
}

} // namespace

bool WritePackedDIBAsBmp(HGLOBAL block, const char* path)
{
    const auto* header = block != nullptr ? static_cast<const BITMAPINFOHEADER*>(::GlobalLock(block)) : nullptr;
    if (header == nullptr)
        return false;
    const SIZE_T body = PlainBlockSize(*header, ::GlobalSize(block));
    bool written = false;
    if (body != 0) {
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfSize = static_cast<DWORD>(sizeof file + body);
        // The pixel offset counts the colour table: an 8-bit block with a full table starts its
        // rows at 14 + 40 + 1024 = 1078.
        file.bfOffBits = static_cast<DWORD>(sizeof file + header->biSize + PackedDIBPaletteSize(header));
        // The file is created only once the block is judged plain, with no sharing, replacing any
        // file already at the path.
        HANDLE handle =
            ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD head = 0, rest = 0;
            written = ::WriteFile(handle, &file, sizeof file, &head, nullptr) && head == sizeof file &&
                      ::WriteFile(handle, header, static_cast<DWORD>(body), &rest, nullptr) && rest == body;
            // A failed close also counts as a failed write.
            written = ::CloseHandle(handle) && written;
        }
    }
    ::GlobalUnlock(block);
    return written;
}

namespace {

// A plain 24-bit block's rows copied once into a new bitmap: GDI+ reads them from the
// block, bottom row last, through a negative stride.
Gdiplus::Bitmap* BitmapFromPlainRgbBlock(const BITMAPINFOHEADER& header)
{
    const INT width = header.biWidth, height = header.biHeight;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(width, height, PixelFormat24bppRGB));
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    const INT stride = (24 * width + 31) / 32 * 4;
    // The rows follow the colour table, which a 24-bit block may carry too (biClrUsed).
    BYTE* rows = reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(&header)) + header.biSize +
                 PackedDIBPaletteSize(&header);
    Gdiplus::BitmapData data = {};
    data.Width = static_cast<UINT>(width);
    data.Height = static_cast<UINT>(height);
    data.Stride = -stride;
    data.PixelFormat = PixelFormat24bppRGB;
    // DIB rows run bottom-up, so Scan0 points at the last row in memory, the top image row: 4 rows
    // of 32 bytes put it at rows + 96.
    data.Scan0 = rows + ptrdiff_t(height - 1) * stride;
    const Gdiplus::Rect all(0, 0, width, height);
    // With the user-buffer flag GDI+ copies from data.Scan0 into the bitmap when UnlockBits is
    // called, so the block must stay locked until this returns; BitmapFromPackedDIB unlocks only
    // afterwards.
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf,
                         PixelFormat24bppRGB, &data) != Gdiplus::Ok)
        return nullptr;
    bitmap->UnlockBits(&data);
    bitmap->SetResolution(ResolutionOfPixelsPerMeter(static_cast<uint32_t>(header.biXPelsPerMeter)),
                          ResolutionOfPixelsPerMeter(static_cast<uint32_t>(header.biYPelsPerMeter)));
    return bitmap.release();
}

} // namespace

Gdiplus::Bitmap* BitmapFromPackedDIB(HGLOBAL block)
{
    const auto* header = block != nullptr ? static_cast<const BITMAPINFOHEADER*>(::GlobalLock(block)) : nullptr;
    if (header == nullptr)
        return nullptr;
    Gdiplus::Bitmap* bitmap = nullptr;
    // Only an uncompressed 24-bit plain block takes the direct copy; the header is unlocked before
    // the kit runs.
    if (PlainBlockSize(*header, ::GlobalSize(block)) != 0 && header->biBitCount == 24 &&
        header->biCompression == BI_RGB)
        bitmap = BitmapFromPlainRgbBlock(*header);
    ::GlobalUnlock(block);
    if (bitmap != nullptr)
        return bitmap;
    // Any exception from the kit becomes NULL with a trace line.
    try {
        CxImage image(0);
        return image.CreateFromHANDLE(block) ? BitmapFromKitImage(image) : nullptr;
    } catch (...) {
        DebugLineCaught("transfer", "the packed DIB is not read");
        return nullptr;
    }
}
