// Packed DIBs and bitmaps: the colour-table size of each header kind, blocks of every kind
// into screen bitmaps (pixels against the values written and the imaging kit's decode of
// the same block, truncated blocks refused), and bitmaps of each depth into blocks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PackedDib.h"
#include "gdi_support.h"
#include "image.h"

namespace {

// Every built block and section is 3 by 2 pixels, so at every depth below 32 bits each row needs
// padding to four bytes.
const int kWidth = 3;
const int kHeight = 2;

// Writes the low byte first, the order in which DIB headers store their fields.
void Put16(std::vector<BYTE>& out, unsigned v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// An info header of size bytes (40, 108 or 124); in the larger ones, masks follow at 40.
std::vector<BYTE> InfoHeader(DWORD size, WORD bits, DWORD compression, DWORD clrUsed,
                             const std::vector<DWORD>& headerMasks = {})
{
    std::vector<BYTE> h;
    Put32(h, size);
    Put32(h, kWidth);
    Put32(h, kHeight);
    Put16(h, 1);
    Put16(h, bits);
    Put32(h, compression);
    // Three zero DWORDs: biSizeImage, biXPelsPerMeter and biYPelsPerMeter.
    for (int i = 0; i < 3; ++i)
        Put32(h, 0);  // image size, resolutions
    Put32(h, clrUsed);
    // biClrImportant.
    Put32(h, 0);
    // In a V4 or V5 header the masks start right after the first 40 bytes, which is where these
    // land.
    for (DWORD m : headerMasks)
        Put32(h, m);
    // Pads with zeros up to the declared size, so a 124-byte header ends in zeros after any masks.
    h.resize(size, 0);
    return h;
}

// A 12-byte BITMAPCOREHEADER: width and height are 16-bit fields here, and its colour table uses
// 3-byte entries.
std::vector<BYTE> CoreHeader(WORD bits)
{
    std::vector<BYTE> h;
    Put32(h, 12);
    Put16(h, kWidth);
    Put16(h, kHeight);
    Put16(h, 1);
    Put16(h, bits);
    return h;
}

// Rows of pixel values bottom-up, each row padded to four bytes; values are given top-down.
std::vector<BYTE> Rows(const std::vector<unsigned>& values, int bits)
{
    std::vector<BYTE> out;
    // Writes the bottom row first, because a positive height means the rows are stored bottom-up.
    for (int y = kHeight - 1; y >= 0; --y) {
        std::vector<BYTE> row;
        for (int x = 0; x < kWidth; ++x) {
            const unsigned v = values[size_t(y) * kWidth + x];
            // At 4 bits two pixels share a byte, with the even x in the high nibble: values 1 and
            // 2 make 0x12. With a width of 3, the last byte carries one pixel and a zero low
            // nibble.
            if (bits == 4) {
                if (x % 2 == 0)
                    row.push_back(BYTE(v << 4));
                else
                    row.back() |= BYTE(v);
            } else {
                // Deeper pixels are written low byte first in bits/8 bytes, so 24 bits take the
                // low three bytes of each value.
                for (int b = 0; b < bits / 8; ++b)
                    row.push_back(BYTE(v >> (8 * b)));
            }
        }
        // Rounds up to a multiple of 4: a 3-pixel 24-bit row of 9 bytes becomes 12.
        row.resize((row.size() + 3) & ~size_t(3), 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const std::vector<BYTE>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<BYTE> Masks(std::initializer_list<DWORD> masks)
{
    std::vector<BYTE> out;
    for (DWORD m : masks)
        Put32(out, m);
    return out;
}

// Gives each table entry a predictable colour, so decoded pixels can be checked against indices:
// entry 2 is (2, 253, 14).
Rgb TableColour(int i)
{
    return {i, 255 - i, (i * 7) % 256};
}

// Entries are stored blue, green, red, plus a zero fourth byte for RGBQUAD entries and none for
// core RGBTRIPLE entries.
std::vector<BYTE> Table(int entries, int entryBytes)
{
    std::vector<BYTE> out;
    for (int i = 0; i < entries; ++i) {
        const Rgb c = TableColour(i);
        out.push_back(BYTE(c.b));
        out.push_back(BYTE(c.g));
        out.push_back(BYTE(c.r));
        if (entryBytes == 4)
            out.push_back(0);
    }
    return out;
}

std::vector<Rgb> ColoursOf(const std::vector<unsigned>& indices)
{
    std::vector<Rgb> colours;
    for (unsigned i : indices)
        colours.push_back(TableColour(int(i)));
    return colours;
}

// Six colours for the six pixels of a 3 by 2 image, listed top-down.
const std::vector<Rgb> kTrueColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}};

// Packs each true colour into one value with its channels at the given shifts. Packed(16, 8, 0)
// puts red in the third byte, which, written low byte first, gives the B, G, R order of BI_RGB
// pixels.
std::vector<unsigned> Packed(unsigned rShift, unsigned gShift, unsigned bShift)
{
    std::vector<unsigned> out;
    for (const Rgb& c : kTrueColours)
        out.push_back(unsigned(c.r) << rShift | unsigned(c.g) << gShift | unsigned(c.b) << bShift);
    return out;
}

// Copies the bytes into a movable global block, the form that clipboard DIBs take; gives null if
// the allocation fails.
HGLOBAL BlockOf(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block != nullptr) {
        std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
        ::GlobalUnlock(block);
    }
    return block;
}

// A bitmap's pixels, top-down, read as 32 bits.
std::vector<Rgb> PixelsOf(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for top-down rows, matching the order of the expected pixel
    // lists.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<BYTE> bits(size_t(width) * height * 4);
    HDC dc = ::GetDC(nullptr);
    // GetDIBits converts the bitmap, whatever its depth, to the 32 bits asked for here.
    const int rows = ::GetDIBits(dc, bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    std::vector<Rgb> pixels;
    // A short read gives an empty list, which fails any comparison with expected pixels.
    if (rows != height)
        return pixels;
    for (size_t i = 0; i < bits.size(); i += 4)
        pixels.push_back({bits[i + 2], bits[i + 1], bits[i]});
    return pixels;
}

// The kit image's pixels, row by row from the top.
std::vector<Rgb> KitPixels(const CxImage& image)
{
    std::vector<Rgb> pixels;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            const imaging::ImageColor c = image.GetPixelColor(x, y);
            pixels.push_back({c.red, c.green, c.blue});
        }
    return pixels;
}

// Gives an empty list when CxImage cannot build an image from the block, which is what the refusal
// cases expect.
std::vector<Rgb> KitPixelsOf(HGLOBAL block)
{
    CxImage image;
    return image.CreateFromHANDLE(block) ? KitPixels(image) : std::vector<Rgb>();
}

// One packed DIB to check: its bytes, the byte count PackedDIBPaletteSize must report between
// header and rows, and the pixels expected after decoding.
struct BlockCase
{
    const char* what;
    std::vector<BYTE> bytes;
    DWORD tableBytes;         // bytes between header and rows
    std::vector<Rgb> pixels;  // top-down; empty: no bitmap
};

std::vector<BlockCase> BlockCases()
{
    // Both index lists stay inside the tables they go with: eight stays below 256 and sixteen
    // below 16.
    const std::vector<unsigned> eight = {0, 100, 255, 7, 128, 200};
    const std::vector<unsigned> sixteen = {1, 2, 15, 0, 8, 9};
    // The masks 0xFF, 0xFF00 and 0xFF0000 read red from the lowest byte, so the rows are packed
    // with shifts 0, 8 and 16, the reverse of BI_RGB order.
    const std::vector<BYTE> bitfields32 =
        Concat({InfoHeader(40, 32, BI_BITFIELDS, 0), Masks({0xFF, 0xFF00, 0xFF0000}), Rows(Packed(0, 8, 16), 32)});
    const std::vector<BYTE> eightFull = Concat({InfoHeader(40, 8, BI_RGB, 0), Table(256, 4), Rows(eight, 8)});
    // In the 16-bit case, the pixel 0x8410 has red 16, green 32 and blue 16. Each is scaled to 8
    // bits with its top bits repeated: 132, 130, 132. The 0x10010 case is expected to yield a
    // 64-byte table (16 four-byte entries) but no bitmap. The cut cases keep their headers, so
    // their table sizes are still reported.
    std::vector<BlockCase> cases = {
        {"32-bit, masks after a 40-byte header (red in the low byte)", bitfields32, 12, kTrueColours},
        {"16-bit 5-6-5, masks after a 40-byte header",
         Concat({InfoHeader(40, 16, BI_BITFIELDS, 0), Masks({0xF800, 0x07E0, 0x001F}),
                 Rows({0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410}, 16)}),
         12,
         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {132, 130, 132}}},
        {"8-bit, biClrUsed 0: 256 entries", eightFull, 1024, ColoursOf(eight)},
        {"8-bit, biClrUsed 16", Concat({InfoHeader(40, 8, BI_RGB, 16), Table(16, 4), Rows(sixteen, 8)}), 64,
         ColoursOf(sixteen)},
        {"8-bit, biClrUsed 16 in its low 16 bits", Concat({InfoHeader(40, 8, BI_RGB, 0x10010), Table(16, 4)}), 64, {}},
        {"4-bit core header: 16 entries of 3 bytes", Concat({CoreHeader(4), Table(16, 3), Rows(sixteen, 4)}), 48,
         ColoursOf(sixteen)},
        {"24-bit, 40-byte header, no table", Concat({InfoHeader(40, 24, BI_RGB, 0), Rows(Packed(16, 8, 0), 24)}), 0,
         kTrueColours},
        {"24-bit, biClrUsed 4: a table of 4 entries before the rows",
         Concat({InfoHeader(40, 24, BI_RGB, 4), Table(4, 4), Rows(Packed(16, 8, 0), 24)}), 16, kTrueColours},
        {"32-bit BI_RGB, biClrUsed 2", Concat({InfoHeader(40, 32, BI_RGB, 2), Table(2, 4), Rows(Packed(16, 8, 0), 32)}),
         8, kTrueColours},
        {"V5 header, 8-bit, biClrUsed 4", Concat({InfoHeader(124, 8, BI_RGB, 4), Table(4, 4), Rows({0, 1, 2, 3, 2, 1}, 8)}),
         16, ColoursOf({0, 1, 2, 3, 2, 1})},
        {"V5 header, 32-bit, masks inside the header",
         Concat({InfoHeader(124, 32, BI_BITFIELDS, 0, {0xFF0000, 0xFF00, 0xFF, 0}), Rows(Packed(16, 8, 0), 32)}), 0,
         kTrueColours},
        {"rows cut short", std::vector<BYTE>(bitfields32.begin(), bitfields32.end() - 20), 12, {}},
        {"colour table cut short", std::vector<BYTE>(eightFull.begin(), eightFull.begin() + 40 + 600), 1024, {}},
    };
    return cases;
}

TEST(PackedDib, TableSizeOfEachHeaderKind)
{
    for (const BlockCase& c : BlockCases()) {
        // Copies into a zeroed V5 header so that every case, including the 12-byte core header and
        // the cut blocks, can be read as the largest header without reading past its bytes.
        BITMAPV5HEADER header = {};
        std::memcpy(&header, c.bytes.data(), std::min(c.bytes.size(), sizeof header));
        EXPECT_EQ(c.tableBytes, PackedDIBPaletteSize(reinterpret_cast<const BITMAPINFOHEADER*>(&header))) << c.what;
    }
    // With biClrUsed 0, the table follows the depth. An 8-bit core header gets 256 three-byte
    // entries (768 bytes). 24 bits get no table. A 1-bit info header gets 2 four-byte entries (8
    // bytes).
    const std::vector<BYTE> core8 = CoreHeader(8), core24 = CoreHeader(24), info1 = InfoHeader(40, 1, BI_RGB, 0);
    EXPECT_EQ(768u, PackedDIBPaletteSize(reinterpret_cast<const BITMAPINFOHEADER*>(core8.data())));
    EXPECT_EQ(0u, PackedDIBPaletteSize(reinterpret_cast<const BITMAPINFOHEADER*>(core24.data())));
    EXPECT_EQ(8u, PackedDIBPaletteSize(reinterpret_cast<const BITMAPINFOHEADER*>(info1.data())));
}

TEST(PackedDib, BlocksBecomeScreenBitmapsWithTheirPixels)
{
    for (const BlockCase& c : BlockCases()) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = BlockOf(c.bytes);
        ASSERT_NE(nullptr, block);
        HBITMAP bitmap = PackedDIBToBitmap(block);
        // An empty expected list means that both PackedDIBToBitmap and CxImage must refuse the
        // block.
        if (c.pixels.empty()) {
            EXPECT_EQ(nullptr, bitmap);
            EXPECT_TRUE(KitPixelsOf(block).empty()) << "the kit refuses it too";
        } else {
            ASSERT_NE(nullptr, bitmap);
            BITMAP bm = {};
            ASSERT_NE(0, ::GetObjectA(bitmap, sizeof bm, &bm));
            // bmBits is null for a device-dependent bitmap, so the result is not a DIB section.
            EXPECT_EQ(nullptr, bm.bmBits) << "device-dependent";
            EXPECT_EQ(kWidth, bm.bmWidth);
            EXPECT_EQ(kHeight, bm.bmHeight);
            const std::vector<Rgb> pixels = PixelsOf(bitmap, kWidth, kHeight);
            EXPECT_EQ(c.pixels, pixels);
            // The decoded pixels must also equal CxImage's decode of the same block.
            EXPECT_EQ(KitPixelsOf(block), pixels);
            ::DeleteObject(bitmap);
        }
        ::GlobalFree(block);
    }
    // A null block gives a null bitmap.
    EXPECT_EQ(nullptr, PackedDIBToBitmap(nullptr));
}

// Reads each pixel through GDI+ GetPixel, starting from row 0.
std::vector<Rgb> PixelsOf(Gdiplus::Bitmap& bitmap)
{
    std::vector<Rgb> pixels;
    for (UINT y = 0; y < bitmap.GetHeight(); ++y)
        for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(INT(x), INT(y), &c);
            pixels.push_back({c.GetR(), c.GetG(), c.GetB()});
        }
    return pixels;
}

std::vector<Rgb> KitPixelsOfFile(const char* path)
{
    CxImage image;
    return image.Load(path, imaging::FormatBmp) ? KitPixels(image) : std::vector<Rgb>();
}

// A scanned block becomes the page bitmap and the page file: both hold the rows found after
// the header, the colour table and the masks, whatever the depth.
TEST(PackedDib, BlocksBecomePageBitmapsAndPageFilesWithTheirPixels)
{
    // GDI+ has to be started before a Gdiplus::Bitmap can be built, so the scope's status is
    // checked first.
    CGdiplusScope gdiplus;
    ASSERT_EQ(Gdiplus::Ok, gdiplus.m_status);
    char folder[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetTempPathA(MAX_PATH, folder));
    // One path serves every case; it is deleted before each write and once more after the loop.
    const std::string path = std::string(folder) + "packed_dib_page.bmp";
    for (const BlockCase& c : BlockCases()) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = BlockOf(c.bytes);
        ASSERT_NE(nullptr, block);
        // The unique_ptr owns the returned bitmap and deletes it at the end of each pass.
        std::unique_ptr<Gdiplus::Bitmap> bitmap(BitmapFromPackedDIB(block));
        if (c.pixels.empty()) {
            EXPECT_EQ(nullptr, bitmap.get());
        } else {
            ASSERT_NE(nullptr, bitmap.get());
            EXPECT_EQ(c.pixels, PixelsOf(*bitmap));
            ::DeleteFileA(path.c_str());
            // A block the file cannot take as it is goes through the kit on the scan road.
            if (WritePackedDIBAsBmp(block, path.c_str()))
                EXPECT_EQ(c.pixels, KitPixelsOfFile(path.c_str()));
        }
        ::GlobalFree(block);
    }
    ::DeleteFileA(path.c_str());
}

// A DIB section of bits with kTrueColours, or for indexed depths the table's first entries
// in index order i % entries.
HBITMAP Section(WORD bits, DWORD compression = BI_RGB, std::vector<DWORD> masks = {})
{
    // Reserves room for 256 RGBQUADs after the header, enough for any table at 8 bits or fewer and
    // for the three BI_BITFIELDS masks.
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = kWidth;
    info.header.biHeight = kHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = bits;
    info.header.biCompression = compression;
    // Indexed depths get a full table: 2 entries at 1 bit, 16 at 4 bits and 256 at 8 bits.
    const int entries = bits <= 8 ? 1 << bits : 0;
    for (int i = 0; i < entries; ++i) {
        const Rgb c = TableColour(i);
        info.colours[i] = {BYTE(c.b), BYTE(c.g), BYTE(c.r), 0};
    }
    // Masks, when given, overwrite the start of the colour area, right after the 40-byte header
    // where BI_BITFIELDS expects them. Only the 16-bit case passes masks, and its table is empty.
    std::memcpy(info.colours, masks.data(), masks.size() * sizeof(DWORD));
    void* pixels = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels,
                                         nullptr, 0);
    if (section == nullptr)
        return nullptr;
    std::vector<unsigned> values;
    // Indexed sections use only indices 0 and 1, which are valid at every indexed depth, including
    // 1 bit.
    if (entries != 0)
        values = {1, 0, 1, 0, 1, 1};
    else if (bits == 16)
        values = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xF81F};
    else
        values = Packed(16, 8, 0);
    std::vector<BYTE> rows;
    // At 1 bit, pixel x sits at bit 7 - x of the row's only byte, and the row is padded to four
    // bytes by hand, since Rows handles only 4 bits and whole bytes.
    if (bits == 1) {
        for (int y = kHeight - 1; y >= 0; --y) {
            BYTE b = 0;
            for (int x = 0; x < kWidth; ++x)
                b |= BYTE(values[size_t(y) * kWidth + x] << (7 - x));
            rows.insert(rows.end(), {b, 0, 0, 0});
        }
    } else {
        rows = Rows(values, bits);
    }
    // Copies straight into the section's memory; GdiFlush makes GDI finish its batched work before
    // the section is read.
    std::memcpy(pixels, rows.data(), rows.size());
    ::GdiFlush();
    return section;
}

TEST(PackedDib, BitmapsBecomeBlocksOfTheirDepth)
{
    struct Case
    {
        const char* what;
        HBITMAP bitmap;
        WORD bits;
        DWORD tableBytes;
    };
    HDC screen = ::GetDC(nullptr);
    // The expected depths show the conversion. 32-bit, 16-bit and screen bitmaps come back as
    // 24-bit blocks with no table. Indexed sections keep their depth and a full table of 2^bits
    // four-byte entries.
    const Case cases[] = {
        {"32-bit section", Section(32), 24, 0},
        {"16-bit 5-6-5 section", Section(16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}), 24, 0},
        {"8-bit section", Section(8), 8, 1024},
        {"4-bit section", Section(4), 4, 64},
        {"1-bit section", Section(1), 1, 8},
        {"screen bitmap", ::CreateCompatibleBitmap(screen, kWidth, kHeight), 24, 0},
    };
    ::ReleaseDC(nullptr, screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, c.bitmap);
        HGLOBAL block = BitmapToPackedDIB(c.bitmap);
        ASSERT_NE(nullptr, block);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(block));
        EXPECT_EQ(40u, header->biSize);
        EXPECT_EQ(kWidth, header->biWidth);
        EXPECT_EQ(kHeight, header->biHeight);
        EXPECT_EQ(c.bits, header->biBitCount);
        EXPECT_EQ(DWORD(BI_RGB), header->biCompression);
        EXPECT_EQ(c.tableBytes, PackedDIBPaletteSize(header));
        // The stride is rounded up to whole DWORDs: at 1 bit, (3 + 31) / 32 * 4 = 4 bytes a row,
        // so 8 for both rows.
        const SIZE_T rows = ((c.bits * kWidth + 31) / 32) * 4 * kHeight;
        // The block must be at least as large as the header, table and rows; it may be larger.
        EXPECT_GE(::GlobalSize(block), 40 + c.tableBytes + rows);
        ::GlobalUnlock(block);
        // The block reads back as the bitmap was, and through PackedDIBToBitmap again.
        const std::vector<Rgb> original = PixelsOf(c.bitmap, kWidth, kHeight);
        EXPECT_EQ(original, KitPixelsOf(block));
        HBITMAP again = PackedDIBToBitmap(block);
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(original, PixelsOf(again, kWidth, kHeight));
        ::DeleteObject(again);
        ::GlobalFree(block);
        ::DeleteObject(c.bitmap);
    }
}

TEST(PackedDib, WhatIsNoBitmapGivesNoBlock)
{
    EXPECT_EQ(nullptr, BitmapToPackedDIB(nullptr));
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    // A brush handle is a GDI object of another kind, so it must give no block.
    EXPECT_EQ(nullptr, BitmapToPackedDIB(reinterpret_cast<HBITMAP>(brush)));
    ::DeleteObject(brush);
    // The handle of a deleted section no longer names a bitmap, so it must give no block either.
    HBITMAP gone = Section(24);
    ::DeleteObject(gone);
    EXPECT_EQ(nullptr, BitmapToPackedDIB(gone));
}

} // namespace
