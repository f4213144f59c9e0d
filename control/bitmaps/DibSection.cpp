/*
 * Each public function fills a DibHeader with a depth and a colour table or masks, then
 * CopyIntoSection reads the source's size, makes a DIB section of that size on the screen DC, and
 * has BlitInto copy the source in with BitBlt, so GDI converts the colours into the section's
 * table or masks. The functions differ only in the header and table they fill. A failed blit
 * deletes the section, so a caller gets a complete copy or NULL.
 */
#include "DibSection.h"

#include <cstring>

namespace {

// MakeHeader always uses the default for the vertical resolution, and for the horizontal one
// everywhere except CopyToDIBSection, which passes the wide value.
const LONG DEFAULT_PELS_PER_METRE = 1000000;
const LONG WIDE_PELS_PER_METRE = 2000000;

// A header with room for 256 colours or the three bit-field masks.
struct DibHeader
{
    // The table follows the header directly, so the struct can be passed where a BITMAPINFO is
    // expected. 256 entries are the most an 8-bit table holds; the 16-bit bit-field masks use its
    // first three slots.
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// Width and height stay 0 here and are set by CopyIntoSection from the source. A colorCount of 0
// leaves the table size to the depth, which means no table at 16, 24 and 32 bits with BI_RGB.
DibHeader MakeHeader(WORD bitCount, DWORD compression, LONG xPelsPerMetre, DWORD colorCount)
{
    DibHeader dib = {};
    BITMAPINFOHEADER& h = dib.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = compression;
    h.biXPelsPerMeter = xPelsPerMetre;
    h.biYPelsPerMeter = DEFAULT_PELS_PER_METRE;
    h.biClrUsed = colorCount;
    h.biClrImportant = colorCount;
    return dib;
}

RGBQUAD ColorEntry(BYTE red, BYTE green, BYTE blue, BYTE flags)
{
    // RGBQUAD stores blue, green, red and then the reserved byte, so the palette flags go into
    // rgbReserved.
    return RGBQUAD{blue, green, red, flags};
}

void CopyPaletteEntries(HPALETTE palette, UINT first, UINT count, RGBQUAD* colors)
{
    PALETTEENTRY entries[256] = {};
    // GetPaletteEntries returns how many entries it copied (0 on failure), so only those are
    // written; the rest keep the zeroes of the header's initialisation.
    const UINT got = ::GetPaletteEntries(palette, first, count, entries);
    for (UINT i = 0; i < got; ++i)
        colors[i] = ColorEntry(entries[i].peRed, entries[i].peGreen, entries[i].peBlue, entries[i].peFlags);
}

// Blits the source into the section through two memory DCs; false if any DC,
// selection or the blit itself failed, so no half-made copy is handed out.
bool BlitInto(HBITMAP section, HBITMAP source, const BITMAP& info, HDC screen)
{
    HDC sourceDC = ::CreateCompatibleDC(screen);
    HDC targetDC = ::CreateCompatibleDC(screen);
    // A selection is tried only on a DC that was made. SelectObject returns the previous object,
    // or NULL on failure, so a NULL here also marks the copy as failed.
    HGDIOBJ oldSource = sourceDC != nullptr ? ::SelectObject(sourceDC, source) : nullptr;
    HGDIOBJ oldTarget = targetDC != nullptr ? ::SelectObject(targetDC, section) : nullptr;
    const bool copied = oldSource != nullptr && oldTarget != nullptr &&
                        ::BitBlt(targetDC, 0, 0, info.bmWidth, info.bmHeight, sourceDC, 0, 0, SRCCOPY) != FALSE;
    // The original objects go back in before the DCs are deleted, so neither bitmap stays selected
    // into a deleted DC.
    if (oldSource != nullptr)
        ::SelectObject(sourceDC, oldSource);
    if (oldTarget != nullptr)
        ::SelectObject(targetDC, oldTarget);
    if (sourceDC != nullptr)
        ::DeleteDC(sourceDC);
    if (targetDC != nullptr)
        ::DeleteDC(targetDC);
    return copied;
}

// Makes the section at the source's size and blits the source into it.
HBITMAP CopyIntoSection(HBITMAP source, DibHeader& dib)
{
    BITMAP info = {};
    // GetObjectA returns 0 when the handle is not a bitmap it can describe.
    if (source == nullptr || ::GetObjectA(source, sizeof(info), &info) == 0)
        return nullptr;
    dib.header.biWidth = info.bmWidth;
    // A positive height makes the section bottom-up.
    dib.header.biHeight = info.bmHeight;
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP section =
        ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr && !BlitInto(section, source, info, screen)) {
        ::DeleteObject(section);
        section = nullptr;
    }
    ::ReleaseDC(nullptr, screen);
    return section;
}

} // namespace

HBITMAP CopyToDIBSection(HBITMAP source, int pixelFormat)
{
    // GDI+ pixel formats keep their bits per pixel in this byte, so PixelFormat32bppARGB gives 32,
    // while PixelFormat8bppIndexed gives 8 and is refused here.
    const WORD bitCount = static_cast<WORD>((pixelFormat >> 8) & 0xFF);
    if (bitCount != 1 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    // Only the 1-bit case gets a table, black then white; 16 bits with BI_RGB and no masks is the
    // 5-5-5 layout.
    DibHeader dib = MakeHeader(bitCount, BI_RGB, WIDE_PELS_PER_METRE, bitCount == 1 ? 2 : 0);
    if (bitCount == 1) {
        dib.colors[0] = ColorEntry(0, 0, 0, 0);
        dib.colors[1] = ColorEntry(255, 255, 255, 0);
    }
    return CopyIntoSection(source, dib);
}

HBITMAP CopyToDIBSection8(HBITMAP source, BOOL gray)
{
    DibHeader dib = MakeHeader(8, BI_RGB, DEFAULT_PELS_PER_METRE, 256);
    if (gray) {
        for (int i = 0; i < 256; ++i)
            dib.colors[i] = ColorEntry(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0);
    } else {
        HDC screen = ::GetDC(nullptr);
        // The screen DC is released before the NULL check, so it is freed on the failure path too.
        HPALETTE halftone = ::CreateHalftonePalette(screen);
        ::ReleaseDC(nullptr, screen);
        if (halftone == nullptr)
            return nullptr;
        CopyPaletteEntries(halftone, 0, 256, dib.colors);
        ::DeleteObject(halftone);
    }
    return CopyIntoSection(source, dib);
}

HBITMAP CopyToDIBSection565(HBITMAP source)
{
    DibHeader dib = MakeHeader(16, BI_BITFIELDS, DEFAULT_PELS_PER_METRE, 0);
    // Red takes the top 5 bits, green the middle 6, blue the low 5; with BI_BITFIELDS the masks
    // sit where the colour table would be.
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    static_assert(sizeof(masks) <= sizeof(dib.colors), "the masks follow the header");
    std::memcpy(dib.colors, masks, sizeof(masks));
    return CopyIntoSection(source, dib);
}

// The stock palette's 20 entries hold the 16 standard colours at 0..7 and 12..19; 8..11
// are the system's extra colours.
HBITMAP CopyToDIBSection4(HBITMAP source)
{
    DibHeader dib = MakeHeader(4, BI_RGB, DEFAULT_PELS_PER_METRE, 16);
    HPALETTE stock = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    // The two runs of eight fill table entries 0..7 and 8..15, which skips the system's extra
    // colours.
    CopyPaletteEntries(stock, 0, 8, dib.colors);
    CopyPaletteEntries(stock, 12, 8, dib.colors + 8);
    return CopyIntoSection(source, dib);
}
