// The DIB-section copies under GDI: headers, colour tables and the pixels of a white,
// black, grey 200, grey 100 and red source. Each copy is also written as a BMP file with
// a manifest line, which check-bmp-files.sh reads back with ImageMagick.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DibSection.h"
#include "gdi_support.h"
#include "test_support.h"

namespace {

const Rgb kSourcePixels[] = {{255, 255, 255}, {0, 0, 0}, {200, 200, 200}, {100, 100, 100}, {255, 0, 0}};
const int kSourceWidth = 5;

// A 24-bit section with the source pixels in a row, two rows high.
HBITMAP MakeSource()
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSourceWidth;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP source = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (source == nullptr)
        return nullptr;
    // DIB rows are padded to a multiple of 4 bytes, so 5 pixels of 3 bytes, which is 15 bytes,
    // take a stride of 16; writing at y * 15 would shear the second row.
    const int stride = (kSourceWidth * 3 + 3) & ~3;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kSourceWidth; ++x) {
            BYTE* p = static_cast<BYTE*>(bits) + y * stride + x * 3;
            // A 24-bit DIB stores each pixel as blue, green, red, so the channels are written in
            // reverse of Rgb's order.
            p[0] = static_cast<BYTE>(kSourcePixels[x].b);
            p[1] = static_cast<BYTE>(kSourcePixels[x].g);
            p[2] = static_cast<BYTE>(kSourcePixels[x].r);
        }
    // Both rows hold the same five pixels, so PixelAt can read whichever row comes first in
    // memory.
    return source;
}

// Entry i is (i, i, i), so the nearest entry to a grey source is the same grey and a red source
// goes to the grey closest to it.
std::vector<Rgb> GrayRamp()
{
    std::vector<Rgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back({i, i, i});
    return ramp;
}

std::vector<Rgb> HalftonePalette()
{
    HDC screen = ::GetDC(nullptr);
    HPALETTE palette = ::CreateHalftonePalette(screen);
    ::ReleaseDC(nullptr, screen);
    PALETTEENTRY entries[256] = {};
    // The table has as many entries as GetPaletteEntries filled, at most 256.
    const UINT count = ::GetPaletteEntries(palette, 0, 256, entries);
    ::DeleteObject(palette);
    std::vector<Rgb> colours;
    for (UINT i = 0; i < count; ++i)
        colours.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue});
    return colours;
}

std::vector<Rgb> StandardColours()
{
    // The stock default palette has 20 entries; the loop keeps 16 of them by skipping indices 8 to
    // 11, which is the size a 4-bit colour table holds.
    PALETTEENTRY entries[20] = {};
    ::GetPaletteEntries(static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), 0, 20, entries);
    std::vector<Rgb> colours;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19})
        colours.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue});
    return colours;
}

int Distance(const Rgb& a, const Rgb& b)
{
    // Squared distance, enough for choosing the nearest, as only comparisons are made: red (255,
    // 0, 0) is 65025 from black and 130050 from white.
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

Rgb Nearest(const std::vector<Rgb>& table, const Rgb& colour)
{
    // The comparison is strict, so on a tie the earlier entry of the table wins.
    Rgb best = table.front();
    for (const Rgb& entry : table)
        if (Distance(entry, colour) < Distance(best, colour))
            best = entry;
    return best;
}

// A 16-bit value's channels scaled back to 0..255 from their masks, by truncation.
Rgb FromMasks(const Rgb& colour, bool sixGreen)
{
    const int greenBits = sixGreen ? 6 : 5;
    // Keeping the top bits and shifting them back truncates: grey 100 becomes 96 in a 5-bit
    // channel (100 >> 3 = 12, 12 << 3 = 96) but stays 100 in 6-bit green (100 >> 2 = 25, 25 << 2 =
    // 100); 255 becomes 248 or 252.
    return {(colour.r >> 3) << 3, (colour.g >> (8 - greenBits)) << (8 - greenBits), (colour.b >> 3) << 3};
}

struct SectionCase
{
    const char* name;
    // Returns a new section that the test deletes, or null.
    HBITMAP (*copy)(HBITMAP);
    WORD bitCount;
    DWORD compression;
    DWORD masks[3];
    // Expected biXPelsPerMeter; the vertical resolution is checked against 1000000 for every case.
    LONG xPelsPerMetre;
    // Builds the expected colour table; it is empty for sections with no colour table.
    std::vector<Rgb> (*table)();
    // The pixel each source pixel becomes; 16-bit ones are compared by their masked bits.
    Rgb (*expected)(const std::vector<Rgb>& table, const Rgb& source);
    // Wine's colour lookup into 8-bit tables is approximate.
    bool approximateUnderWine;
};

// Adapters that give the helpers the shapes of SectionCase's table and expected fields.
std::vector<Rgb> NoTable() { return {}; }
std::vector<Rgb> BlackWhite() { return {{0, 0, 0}, {255, 255, 255}}; }
Rgb NearestEntry(const std::vector<Rgb>& table, const Rgb& source) { return Nearest(table, source); }
Rgb Same(const std::vector<Rgb>&, const Rgb& source) { return source; }
Rgb FiveFiveFive(const std::vector<Rgb>&, const Rgb& source) { return FromMasks(source, false); }
Rgb FiveSixFive(const std::vector<Rgb>&, const Rgb& source) { return FromMasks(source, true); }

// Capture-free lambdas convert to the plain function pointer copy needs, binding a second argument
// to the copy function.
const SectionCase kCases[] = {
    {"one-bit", [](HBITMAP s) { return CopyToDIBSection(s, 0x30101); }, 1, BI_RGB, {}, 2000000, BlackWhite,
     NearestEntry, false},
    {"four-bit", CopyToDIBSection4, 4, BI_RGB, {}, 1000000, StandardColours, NearestEntry, false},
    {"eight-bit-grey", [](HBITMAP s) { return CopyToDIBSection8(s, TRUE); }, 8, BI_RGB, {}, 1000000, GrayRamp,
     NearestEntry, true},
    {"eight-bit-halftone", [](HBITMAP s) { return CopyToDIBSection8(s, FALSE); }, 8, BI_RGB, {}, 1000000,
     HalftonePalette, NearestEntry, true},
    {"sixteen-bit-555", [](HBITMAP s) { return CopyToDIBSection(s, 0x21005); }, 16, BI_RGB, {}, 2000000, NoTable,
     FiveFiveFive, false},
    {"sixteen-bit-565", CopyToDIBSection565, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 1000000, NoTable,
     FiveSixFive, false},
    {"twenty-four-bit", [](HBITMAP s) { return CopyToDIBSection(s, 0x21808); }, 24, BI_RGB, {}, 2000000, NoTable,
     Same, false},
    {"thirty-two-bit", [](HBITMAP s) { return CopyToDIBSection(s, 0x22009); }, 32, BI_RGB, {}, 2000000, NoTable,
     Same, false},
    {"thirty-two-bit-argb", [](HBITMAP s) { return CopyToDIBSection(s, 0x26200A); }, 32, BI_RGB, {}, 2000000,
     NoTable, Same, false},
};

std::vector<Rgb> ColourTable(HBITMAP section)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the bitmap selected into the DC, so the section is selected in and
    // the old object is put back before the DC is deleted.
    HGDIOBJ old = ::SelectObject(dc, section);
    RGBQUAD quads[256] = {};
    // Sections with no colour table give a count of 0 and so an empty table.
    const UINT count = ::GetDIBColorTable(dc, 0, 256, quads);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    std::vector<Rgb> table;
    for (UINT i = 0; i < count; ++i)
        table.push_back({quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue});
    return table;
}

// The pixel at x of the bottom row, through the table for indexed sections; 16-bit pixels
// are scaled back from their bits.
Rgb PixelAt(const DIBSECTION& dib, const std::vector<Rgb>& table, int x)
{
    // bmBits points at the first row in memory, which is the bottom row of a bottom-up section.
    const BYTE* row = static_cast<const BYTE*>(dib.dsBm.bmBits);
    switch (dib.dsBmih.biBitCount) {
    case 1:
        // The leftmost pixel is in the most significant bit: x = 3 reads bit 4 of byte 0.
        return table.at((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        // The high nibble is the even pixel: x = 0 shifts by 4, x = 1 by 0.
        return table.at((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
    case 8:
        return table.at(row[x]);
    case 16: {
        // Two bytes, low byte first.
        const int v = row[x * 2] | (row[x * 2 + 1] << 8);
        // Only bit fields with a 6-bit green mask are read as 5-6-5; BI_RGB and bit fields
        // reporting 0x03E0 are read as 5-5-5, so white 0xFFFF reads as (248, 252, 248) in the
        // first case and (248, 248, 248) otherwise.
        if (dib.dsBmih.biCompression == BI_BITFIELDS && dib.dsBitfields[1] == 0x07E0)
            return {((v >> 11) & 0x1F) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3};
        return {((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3};
    }
    default: {
        // 24- and 32-bit pixels are blue, green, red; a fourth byte is skipped.
        const BYTE* p = row + x * (dib.dsBmih.biBitCount / 8);
        return {p[2], p[1], p[0]};
    }
    }
}

// The section as a BMP file: header, masks or colour table, and its bottom-up rows.
bool WriteBmp(const std::string& path, const DIBSECTION& dib, const std::vector<Rgb>& table)
{
    // Bit-field sections carry three DWORD masks between the header and the table.
    const DWORD maskBytes = dib.dsBmih.biCompression == BI_BITFIELDS ? 12 : 0;
    const DWORD tableBytes = static_cast<DWORD>(table.size() * sizeof(RGBQUAD));
    // bmWidthBytes is the padded stride, so the rows are written exactly as they lie in memory,
    // bottom-up as the header says.
    const DWORD imageBytes = static_cast<DWORD>(dib.dsBm.bmWidthBytes * dib.dsBm.bmHeight);
    BITMAPFILEHEADER file = {};
    // The bytes 'B', 'M' read as a little-endian WORD.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER) + maskBytes + tableBytes;
    file.bfSize = file.bfOffBits + imageBytes;
    BITMAPINFOHEADER header = dib.dsBmih;
    // biSizeImage may be 0 for BI_RGB sections; this sets it to the bytes actually written.
    header.biSizeImage = imageBytes;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(dib.dsBitfields), maskBytes);
    for (const Rgb& c : table) {
        // Table entries go out in RGBQUAD order: blue, green, red, reserved.
        const RGBQUAD quad = {static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r), 0};
        out.write(reinterpret_cast<const char*>(&quad), sizeof(quad));
    }
    out.write(static_cast<const char*>(dib.dsBm.bmBits), imageBytes);
    // False if any of the writes failed.
    return out.good();
}

TEST(DibSection, HeadersTablesAndPixelsOfEachDepth)
{
    const bool wine = RunningOnWine();
    if (wine)
        std::printf("8-bit sections under Wine: pixels compared within 4 of the nearest entry\n");
    HBITMAP source = MakeSource();
    ASSERT_NE(nullptr, source);
    // Binary mode keeps the manifest's line ends as a bare newline.
    std::ofstream manifest("dib-sections.txt", std::ios::binary);
    for (const SectionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        HBITMAP section = c.copy(source);
        ASSERT_NE(nullptr, section);
        DIBSECTION dib = {};
        // GetObject fills a whole DIBSECTION only for a DIB section, so this size also proves the
        // copy is one.
        ASSERT_EQ(static_cast<int>(sizeof(dib)), ::GetObjectA(section, sizeof(dib), &dib));
        EXPECT_EQ(c.bitCount, dib.dsBmih.biBitCount);
        // GDI may report the default masks of a 16-bit BI_RGB section as bit fields.
        const bool defaultMasks = c.compression == BI_RGB && c.bitCount == 16;
        if (defaultMasks && dib.dsBmih.biCompression == BI_BITFIELDS)
            EXPECT_EQ(0x03E0u, dib.dsBitfields[1]) << "5-5-5 reported as bit fields";
        else
            EXPECT_EQ(c.compression, dib.dsBmih.biCompression);
        EXPECT_EQ(kSourceWidth, dib.dsBmih.biWidth);
        EXPECT_EQ(2, dib.dsBmih.biHeight) << "bottom-up";
        EXPECT_EQ(c.xPelsPerMetre, dib.dsBmih.biXPelsPerMeter);
        // Every case expects the same vertical resolution.
        EXPECT_EQ(1000000, dib.dsBmih.biYPelsPerMeter);
        if (c.compression == BI_BITFIELDS) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(c.masks[i], dib.dsBitfields[i]) << "mask " << i;
        }
        const std::vector<Rgb> expectedTable = c.table();
        // biClrUsed and biClrImportant are both 0 for direct-colour sections.
        EXPECT_EQ(expectedTable.size(), dib.dsBmih.biClrUsed);
        EXPECT_EQ(expectedTable.size(), dib.dsBmih.biClrImportant);
        const std::vector<Rgb> table = ColourTable(section);
        // Asserted so that the loop below can index both tables.
        ASSERT_EQ(expectedTable.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(expectedTable[i].r, table[i].r) << "entry " << i;
            EXPECT_EQ(expectedTable[i].g, table[i].g) << "entry " << i;
            EXPECT_EQ(expectedTable[i].b, table[i].b) << "entry " << i;
        }
        // Pixels must match exactly, except in 8-bit sections under Wine.
        const int tolerance = wine && c.approximateUnderWine ? 4 : 0;
        // Distinct colours go to the manifest: the one-bit copy maps white and grey 200 to white,
        // and black, grey 100 and red to black, giving 2.
        std::set<Rgb> colours;
        for (int x = 0; x < kSourceWidth; ++x) {
            const Rgb got = PixelAt(dib, table, x);
            const Rgb want = c.expected(expectedTable, kSourcePixels[x]);
            colours.insert(got);
            EXPECT_NEAR(want.r, got.r, tolerance) << "source " << kSourcePixels[x] << " became " << got;
            EXPECT_NEAR(want.g, got.g, tolerance) << "source " << kSourcePixels[x] << " became " << got;
            EXPECT_NEAR(want.b, got.b, tolerance) << "source " << kSourcePixels[x] << " became " << got;
        }
        // The file is written in the current directory, next to the manifest.
        const std::string file = std::string(c.name) + ".bmp";
        EXPECT_TRUE(WriteBmp(file, dib, table));
        // file, width x height, colour-map entries (0 for none), distinct colours, bits per pixel.
        manifest << file << " " << kSourceWidth << "x2 " << table.size() << " " << colours.size() << " "
                 << c.bitCount << "\n";
        ::DeleteObject(section);
    }
    ::DeleteObject(source);
}

TEST(DibSection, NullForWhatCannotBeCopied)
{
    // A null source gives null from every copy function.
    EXPECT_EQ(nullptr, CopyToDIBSection(nullptr, 0x21808));
    EXPECT_EQ(nullptr, CopyToDIBSection8(nullptr, TRUE));
    EXPECT_EQ(nullptr, CopyToDIBSection565(nullptr));
    EXPECT_EQ(nullptr, CopyToDIBSection4(nullptr));
    HBITMAP source = MakeSource();
    ASSERT_NE(nullptr, source);
    // 8 bits per pixel through CopyToDIBSection would have no colour table.
    EXPECT_EQ(nullptr, CopyToDIBSection(source, 0x30803));
    ::DeleteObject(source);
}

} // namespace
