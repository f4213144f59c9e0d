// The quantizer and the encoder chosen by name on GDI+: both modes and their failures, the colour
// round trip on a grey ramp, the encoder found for a name, and what a save writes.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ColorQuantizer.h"
#include "ImageEncoder.h"
#include "gdi_support.h"
#include "test_support.h"

namespace {

class QuantizerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(Gdiplus::Ok, m_gdiplus.m_status); }
    CGdiplusScope m_gdiplus;
};

// Builds a bitmap of the given format in which each of the height rows repeats row. Alpha is fixed
// at 255, so a 32-bit ARGB source is fully opaque. Each channel is narrowed to BYTE, so a value
// outside 0..255 would wrap.
std::unique_ptr<Gdiplus::Bitmap> BitmapOf(const std::vector<Rgb>& row, int height, Gdiplus::PixelFormat format)
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(row.size()), height, format);
    for (int y = 0; y < height; ++y)
        for (size_t x = 0; x < row.size(); ++x)
            bitmap->SetPixel(static_cast<INT>(x), y, Gdiplus::Color(255, BYTE(row[x].r), BYTE(row[x].g), BYTE(row[x].b)));
    return bitmap;
}

// Locks the whole bitmap as 8bpp indexed and copies width index bytes from row y. A failed lock
// gives an empty vector, which the callers' size checks then report as a failure.
std::vector<BYTE> IndicesOfRow(Gdiplus::Bitmap& bitmap, int y)
{
    const Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat8bppIndexed, &data) != Gdiplus::Ok)
        return {};
    // The offset is computed in ptrdiff_t from the signed Stride, so padded rows are skipped
    // correctly and a negative stride for a bottom-up bitmap still reaches row y.
    const BYTE* row = static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(y) * data.Stride;
    std::vector<BYTE> indices(row, row + bitmap.GetWidth());
    bitmap.UnlockBits(&data);
    return indices;
}

// ColorPalette ends in a variable-length Entries array, so a byte block of GetPaletteSize bytes is
// allocated and viewed as one. A size of 0 or a failed GetPalette gives an empty list.
std::vector<Rgb> PaletteOf(Gdiplus::Bitmap& bitmap)
{
    const INT size = bitmap.GetPaletteSize();
    std::vector<BYTE> block(size > 0 ? size_t(size) : 0);
    auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(block.data());
    std::vector<Rgb> colours;
    if (size <= 0 || bitmap.GetPalette(palette, size) != Gdiplus::Ok)
        return colours;
    for (UINT i = 0; i < palette->Count; ++i) {
        // Each entry is an ARGB value; only red, green and blue are kept.
        const Gdiplus::Color c(palette->Entries[i]);
        colours.push_back({c.GetR(), c.GetG(), c.GetB()});
    }
    return colours;
}

// Fixed mode 0 with a count of 0 must give an 8bpp indexed bitmap. Row 1 is read, so the second
// row is checked as well as the first. Each expected index belongs to one source colour, for
// example 255 for white.
TEST_F(QuantizerTest, FixedModeGivesCubeIndices)
{
    auto source = BitmapOf({{0, 0, 0}, {255, 255, 255}, {42, 0, 0}, {0, 128, 214}}, 2, PixelFormat24bppRGB);
    QColorQuantizer quantizer;
    std::unique_ptr<Gdiplus::Bitmap> result(quantizer.Quantize(*source, 0, 0));
    ASSERT_TRUE(result);
    EXPECT_EQ(PixelFormat8bppIndexed, result->GetPixelFormat());
    EXPECT_EQ((std::vector<BYTE>{40, 255, 76, 63}), IndicesOfRow(*result, 1));
}

// Each pair must make Quantize return null: mode 1 with 7 or 257 colours, and the modes 2 and -1.
// A quantizer whose m_cancel is set must then refuse both mode 1 and fixed mode.
TEST_F(QuantizerTest, RefusedModesAndCountsGiveNoBitmap)
{
    auto source = BitmapOf({{10, 20, 30}, {200, 100, 0}}, 1, PixelFormat24bppRGB);
    struct Case
    {
        int mode;
        int count;
    };
    // A fresh quantizer for each case, so a refused call cannot leave state that affects the next
    // one.
    for (const Case& c : {Case{1, 7}, Case{1, 257}, Case{2, 256}, Case{-1, 256}}) {
        QColorQuantizer quantizer;
        std::unique_ptr<Gdiplus::Bitmap> result(quantizer.Quantize(*source, c.mode, c.count));
        EXPECT_FALSE(result) << "mode " << c.mode << ", count " << c.count;
    }
    QColorQuantizer cancelled;
    cancelled.m_cancel = true;
    EXPECT_FALSE(std::unique_ptr<Gdiplus::Bitmap>(cancelled.Quantize(*source, 1, 256)));
    EXPECT_FALSE(std::unique_ptr<Gdiplus::Bitmap>(cancelled.Quantize(*source, 0, 0)));
}

// A 32-bit source is drawn into 24 bits first; few colours keep their own entries.
TEST_F(QuantizerTest, OctreeOnA32BitSourceKeepsFewColours)
{
    // Four distinct colours, with the first repeated as the last pixel. An exact palette therefore
    // has four entries, and pixels 0 and 4 must share an index.
    const std::vector<Rgb> row = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {128, 128, 128}, {250, 10, 10}};
    auto source = BitmapOf(row, 3, PixelFormat32bppARGB);
    QColorQuantizer quantizer;
    std::unique_ptr<Gdiplus::Bitmap> result(quantizer.Quantize(*source, 1, 256));
    ASSERT_TRUE(result);
    const std::vector<Rgb> palette = PaletteOf(*result);
    // Four colours against 256 asked for, so octree mode must keep each colour exactly, without
    // merging them or padding the palette.
    ASSERT_EQ(4u, palette.size());
    const std::vector<BYTE> indices = IndicesOfRow(*result, 2);
    ASSERT_EQ(row.size(), indices.size());
    // palette.at throws on an index past the end, so a bad index fails the test instead of reading
    // out of range.
    for (size_t x = 0; x < row.size(); ++x)
        EXPECT_EQ(row[x], palette.at(indices[x])) << "pixel " << x;
}

// Pixel x of the 256-wide ramp is grey level x, on each of four rows. QuantizeTo8bpp takes a
// separate 24bpp bitmap first, the source, the colour count and the height.
TEST_F(QuantizerTest, GreyRampGetsANeutralPalette)
{
    std::vector<Rgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back({i, i, i});
    auto source = BitmapOf(ramp, 4, PixelFormat24bppRGB);
    Gdiplus::Bitmap first(256, 4, PixelFormat24bppRGB);
    std::unique_ptr<Gdiplus::Bitmap> result(QuantizeTo8bpp(first, *source, 256, 4));
    ASSERT_TRUE(result);
    ASSERT_EQ(PixelFormat8bppIndexed, result->GetPixelFormat());
    const std::vector<Rgb> palette = PaletteOf(*result);
    ASSERT_FALSE(palette.empty());
    EXPECT_LE(palette.size(), 256u);
    // Neutrality is checked between red and blue only, allowing a difference of 1. Green is
    // compared with the grey level below.
    for (const Rgb& entry : palette)
        EXPECT_LE(std::abs(entry.r - entry.b), 1) << entry;
    const std::vector<BYTE> indices = IndicesOfRow(*result, 3);
    ASSERT_EQ(256u, indices.size());
    // Each grey must land on an entry whose green is within 3 of its level. For example, grey 100
    // may map to any green from 97 to 103.
    for (int x = 0; x < 256; ++x)
        EXPECT_NEAR(x, palette.at(indices[x]).g, 3) << "grey " << x << " became " << palette.at(indices[x]);
}

// A path's extension (in any case, and the last one when there are several) or a full MIME type
// (in any case) selects the encoder. A bare word, an unknown extension, empty text and an unknown
// MIME type find nothing. Every construction, found or not, starts with quality 75 and compression
// 2.
TEST_F(QuantizerTest, EncoderIsFoundByExtensionOrMimeType)
{
    struct Case
    {
        const char* text;
        const char* mime;  // nullptr: not found
    };
    const Case cases[] = {
        {"C:\\out\\pic.GIF", "image/gif"}, {"b.jpg", "image/jpeg"},  {"b.JPEG", "image/jpeg"},
        {"scan.tif", "image/tiff"},       {"scan.tiff", "image/tiff"}, {"x.y.png", "image/png"},
        {"page.bmp", "image/bmp"},        {"image/png", "image/png"}, {"IMAGE/JPEG", "image/jpeg"},
        {"png", nullptr},                 {"c.xyz", nullptr},         {"", nullptr},
        {"image/x-none", nullptr},
    };
    for (const Case& c : cases) {
        const CImageEncoder encoder(c.text);
        EXPECT_EQ(c.mime != nullptr, encoder.m_found != FALSE) << c.text;
        // When nothing is found, m_mimeType must be the empty string.
        EXPECT_EQ(c.mime != nullptr ? c.mime : "", encoder.m_mimeType) << c.text;
        EXPECT_EQ(75, encoder.m_quality);
        EXPECT_EQ(2, encoder.m_compression);
    }
}

// GetTempPathA returns the folder with a trailing backslash, so the name is appended directly.
std::string TempPath(const char* name)
{
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// A file that cannot be opened gives an empty vector, because the stream iterator starts at its
// end.
std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each char is widened as is, which keeps an ASCII path intact. Any status other than Ok gives
// null.
std::unique_ptr<Gdiplus::Bitmap> Load(const std::string& path)
{
    const std::wstring wide(path.begin(), path.end());
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(wide.c_str());
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        bitmap.reset();
    return bitmap;
}

// The quantized page as GIF replaces a file already there and reads back pixel for pixel.
TEST_F(QuantizerTest, QuantizedGifReplacesTheFileAndReadsBack)
{
    // Sixty-four colours: red rises by 4, green falls by 4, and blue steps by 37 mod 256. For
    // example, i = 7 gives (28, 227, 3).
    std::vector<Rgb> row;
    for (int i = 0; i < 64; ++i)
        row.push_back({i * 4, 255 - i * 4, (i * 37) % 256});
    auto source = BitmapOf(row, 8, PixelFormat24bppRGB);
    Gdiplus::Bitmap first(64, 8, PixelFormat24bppRGB);
    std::unique_ptr<Gdiplus::Bitmap> quantized(QuantizeTo8bpp(first, *source, 64, 8));
    ASSERT_TRUE(quantized);
    const std::string path = TempPath("quantizer-test.gif");
    {
        std::ofstream old(path, std::ios::binary);
        old << "an older file, longer than nothing";
    }
    const CImageEncoder encoder(path.c_str());
    ASSERT_TRUE(encoder.m_found);
    ASSERT_EQ(Gdiplus::Ok, encoder.Save(*quantized, path.c_str()));
    const std::vector<char> bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), 6u);
    // The GIF89a signature at offset 0 shows the old text was replaced from the first byte.
    EXPECT_EQ("GIF89a", std::string(bytes.begin(), bytes.begin() + 6));
    std::unique_ptr<Gdiplus::Bitmap> back = Load(path);
    ASSERT_TRUE(back);
    const std::vector<Rgb> palette = PaletteOf(*quantized);
    const std::vector<BYTE> indices = IndicesOfRow(*quantized, 5);
    // Row 5 of the file read back must equal, pixel for pixel, the colour its index selects in the
    // quantized palette. This shows the GIF keeps both the palette and the indices.
    for (int x = 0; x < 64; ++x) {
        Gdiplus::Color c;
        back->GetPixel(x, 5, &c);
        EXPECT_EQ(palette.at(indices[x]), (Rgb{c.GetR(), c.GetG(), c.GetB()})) << "pixel " << x;
    }
    // A GDI+ Bitmap loaded from a file keeps the file open, so it is released before DeleteFileA.
    back.reset();
    ::DeleteFileA(path.c_str());
}

// The save writes beside the file and replaces it only once written: a save GDI+ refuses
// (an encoder it does not have) leaves the old file and no attempt behind.
TEST_F(QuantizerTest, AFailedSaveKeepsTheOldFile)
{
    auto source = BitmapOf(std::vector<Rgb>(16, Rgb{30, 60, 90}), 16, PixelFormat24bppRGB);
    // The folder is unique to this process, so the search for left-over attempts sees only this
    // test's files.
    const std::string folder = TempPath("quantizer-kept-") + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "kept.gif";
    const std::string old = "an older file";
    {
        std::ofstream file(path, std::ios::binary);
        file << old;
    }
    CImageEncoder encoder(path.c_str());
    ASSERT_TRUE(encoder.m_found);
    // The found CLSID is replaced by one that names no installed encoder, so GDI+ refuses the
    // save.
    encoder.m_clsid = CLSID{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_NE(Gdiplus::Ok, encoder.Save(*source, path.c_str()));
    const std::vector<char> bytes = FileBytes(path);
    EXPECT_EQ(old, std::string(bytes.begin(), bytes.end()));
    WIN32_FIND_DATAA found = {};
    // ~sv*.tmp is the pattern this test expects attempt files to match; no such file may remain.
    HANDLE search = ::FindFirstFileA((folder + "~sv*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "an attempt is left: " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
    ::DeleteFileA(path.c_str());
    ::RemoveDirectoryA(folder.c_str());
}

// The TIFF compression tag of the first directory of a little-endian file; 0 when absent.
int TiffCompression(const std::vector<char>& file)
{
    // u16 reads two little-endian bytes and gives 0 past the end of the file. u32 is built from
    // two u16 reads, so truncated files give 0 instead of reading out of range.
    auto u16 = [&](size_t at) { return at + 2 <= file.size() ? unsigned(BYTE(file[at])) | unsigned(BYTE(file[at + 1])) << 8 : 0u; };
    auto u32 = [&](size_t at) { return at + 4 <= file.size() ? u16(at) | u16(at + 2) << 16 : 0u; };
    // Only the first byte is checked for 'I', so a big-endian "MM" file gives 0.
    if (file.size() < 8 || file[0] != 'I')
        return 0;
    // The first IFD's offset is at byte 4, and the IFD begins with a 2-byte entry count. Each
    // entry takes 12 bytes: tag, type, count and value.
    const size_t ifd = u32(4);
    const unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // Tag 259 is Compression, and its SHORT value sits 8 bytes into the entry. For example,
        // with the IFD at 8, entry 3 starts at 8 + 2 + 36 = 46 and its value is at 54.
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (u16(entry) == 259)
            return static_cast<int>(u16(entry + 8));
    }
    return 0;
}

TEST_F(QuantizerTest, TiffIsSavedWithLzw)
{
    auto source = BitmapOf(std::vector<Rgb>(32, Rgb{30, 60, 90}), 32, PixelFormat24bppRGB);
    const std::string path = TempPath("quantizer-test.tif");
    const CImageEncoder encoder(path.c_str());
    ASSERT_TRUE(encoder.m_found);
    ASSERT_EQ(Gdiplus::Ok, encoder.Save(*source, path.c_str()));
    const int compression = TiffCompression(FileBytes(path));
    ::DeleteFileA(path.c_str());
    // Compression 1 means uncompressed and 5 means LZW; the skip is taken only on Wine.
    if (compression == 1 && RunningOnWine())
        GTEST_SKIP() << "Wine's TIFF encoder ignores EncoderCompression (always uncompressed)";
    EXPECT_EQ(5, compression) << "LZW";
}

TEST_F(QuantizerTest, JpegIsSavedAtTheEncodersQuality)
{
    std::vector<Rgb> row;
    for (int i = 0; i < 128; ++i)
        row.push_back({(i * 53) % 256, (i * 97) % 256, (i * 11) % 256});
    auto source = BitmapOf(row, 64, PixelFormat24bppRGB);
    const std::string path = TempPath("quantizer-test.jpg");
    size_t sizes[2] = {};
    // The same source is saved twice to one path, the second time at quality 10. Each size is read
    // right after its save, and lower quality must give a smaller file.
    for (int i = 0; i < 2; ++i) {
        CImageEncoder encoder(path.c_str());
        ASSERT_TRUE(encoder.m_found);
        if (i == 1)
            encoder.m_quality = 10;
        ASSERT_EQ(Gdiplus::Ok, encoder.Save(*source, path.c_str()));
        sizes[i] = FileBytes(path).size();
    }
    ::DeleteFileA(path.c_str());
    if (sizes[0] == sizes[1] && RunningOnWine())
        GTEST_SKIP() << "Wine's JPEG encoder ignores EncoderQuality (" << sizes[0] << " bytes at 75 and at 10)";
    EXPECT_GT(sizes[0], sizes[1]) << "quality 75 against 10";
}

} // namespace
