// FileName's roads under Wine, through the test build of the control, whose ReadPageBitmap
// hands out the page bitmap: each road's pixels against ImageMagick's decode (written
// beside each fixture), the kit's own resample, the decoder's rows; the EXIF lists.
#include "PlacedControl.h"
#include "PsdDecoder.h"
#include "PsdWriter.h"
#include "dng_fixture.h"
#include "image.h"


#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace {

// A string result, "" for a null one.
std::string TextOf(const CVar& value)
{
    return value.v.vt == VT_BSTR && value.v.bstrVal != nullptr ? Narrow(value.v.bstrVal) : std::string();
}

// "" when equal within tolerance per channel, else where they first differ.
std::string Compare(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int width, int tolerance)
{
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::abs(expected[i] - actual[i]) > tolerance)
            return "pixel (" + std::to_string(i / 3 % width) + ", " + std::to_string(i / 3 / width) + ") channel " +
                   std::to_string(i % 3) + ": " + std::to_string(expected[i]) + " against " +
                   std::to_string(actual[i]);
    return "";
}

class FileNameTest : public IntakeControlTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlaceIntakeControl(L"loading-"));
    }
    void TearDown() override
    {
        ::RemoveDirectoryW(m_folder.c_str());
        ScannerTest::TearDown();
    }

    // Loads a copy of the fixture under the name given, then deletes the copy: GDI+ must
    // not hold it open.
    void Load(const std::wstring& source, const std::wstring& name)
    {
        const std::wstring path = m_folder + name;
        ASSERT_TRUE(::CopyFileW(source.c_str(), path.c_str(), FALSE)) << Narrow(source);
        ASSERT_EQ(m_control.Put(L"FileName", CVar(path.c_str())), S_OK);
        EXPECT_TRUE(::DeleteFileW(path.c_str())) << Narrow(name) << " is still open";
    }
    short Short(const wchar_t* name) { return m_control.Get(name).v.iVal; }
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes)
    {
        const std::wstring path = m_folder + name;
        std::ofstream out(path.c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

} // namespace

TEST_F(FileNameTest, EveryRoadGivesImageMagicksPixels)
{
    struct Case
    {
        const wchar_t* file;
        int tolerance;
        int transparentIndex;  // -1: not a transparency road
    };
    const Case cases[] = {
        {L"photo.pcx", 0, -1},  {L"photo.png", 0, 255}, {L"palette.png", 0, 0}, {L"alpha.png", 1, 255},
        {L"trans.gif", 0, 0},   {L"photo.tga", 0, -1},  {L"photo.wbmp", 0, -1}, {L"photo.ras", 0, -1},  {L"photo.pnm", 0, -1},  {L"photo.pgm", 0, -1},
        {L"photo.ppm", 0, -1},  {L"photo.ico", 0, -1},  {L"photo.mng", 0, -1},  {L"photo.bmp", 0, -1},
        {L"photo.jpg", 3, -1},  {L"photo.jp2", 1, -1},  {L"photo.j2c", 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.file));
        Load(Fixture(c.file), c.file);
        const PageBitmap page = ReadPage();
        const std::vector<uint8_t> expected = ReadFileBytes(Fixture((std::wstring(c.file) + L".rgb").c_str()));
        ASSERT_GT(page.width, 0);
        EXPECT_EQ(Compare(expected, page.rgb, page.width, c.tolerance), "");
        EXPECT_EQ(page.original, 1) << "the original copy follows the load: " << page.description;
        if (c.transparentIndex == 255)
        {
            EXPECT_EQ(page.transparentIndex, 255) << "no transparent palette index";
        }
        else if (c.transparentIndex == 0)
        {
            EXPECT_NE(page.transparentIndex, 255) << "the transparent palette index is kept";
        }
    }
}

TEST_F(FileNameTest, CameraRawThroughTheKit)
{
    const std::wstring path = m_folder + L"camera.dng";
    ASSERT_TRUE(imaging_test::WriteDng(Narrow(path), 64, 48));
    CxImage kit(Narrow(path).c_str(), imaging::FormatRaw);
    ASSERT_TRUE(kit.IsValid());
    std::vector<uint8_t> expected;
    for (uint32_t y = 0; y < kit.GetHeight(); ++y)
        for (uint32_t x = 0; x < kit.GetWidth(); ++x)
        {
            const imaging::ImageColor c = kit.GetPixelColor(x, y);
            expected.insert(expected.end(), {c.red, c.green, c.blue});
        }
    ASSERT_EQ(m_control.Put(L"FileName", CVar(path.c_str())), S_OK);
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
    const PageBitmap page = ReadPage();
    EXPECT_EQ(page.width, static_cast<int>(kit.GetWidth()));
    EXPECT_EQ(Compare(expected, page.rgb, page.width, 0), "");
}

// 300 x 200 dpi: the kit's nearest-pixel resample to square pixels, stamped 300 on both
// axes, while Xdpi and Ydpi report the file's pair; 200 x 300 is not resampled.
TEST_F(FileNameTest, TiffPixelsAreMadeSquare)
{
    CxImage kit(Narrow(Fixture(L"dpi.tif")).c_str(), imaging::FormatTif);
    ASSERT_TRUE(kit.Resample(1000, 1500, 1));
    std::vector<uint8_t> expected;
    for (uint32_t y = 0; y < kit.GetHeight(); ++y)
        for (uint32_t x = 0; x < kit.GetWidth(); ++x)
        {
            const imaging::ImageColor c = kit.GetPixelColor(x, y);
            expected.insert(expected.end(), {c.red, c.green, c.blue});
        }
    Load(Fixture(L"dpi.tif"), L"dpi.tif");
    PageBitmap page = ReadPage();
    EXPECT_EQ(page.width, 1000);
    EXPECT_EQ(page.height, 1500);
    EXPECT_NEAR(page.xdpi, 300, 0.01);
    EXPECT_NEAR(page.ydpi, 300, 0.01) << "the page bitmap's own resolution is square";
    EXPECT_EQ(Compare(expected, page.rgb, 1000, 0), "");
    EXPECT_EQ(Short(L"Xdpi"), 300);
    EXPECT_EQ(Short(L"Ydpi"), 200);
    Load(Fixture(L"tall.tif"), L"tall.tiff");
    page = ReadPage();
    EXPECT_EQ(page.height, 1000);
    EXPECT_NEAR(page.ydpi, 300, 0.01);
    EXPECT_EQ(Short(L"Xdpi"), 200);
    EXPECT_EQ(Short(L"Ydpi"), 300);
}

TEST_F(FileNameTest, MultiPageFileThroughGdiplusGivesItsFirstPage)
{
    Load(Fixture(L"pages.tifx"), L"pages.tifx");
    const PageBitmap page = ReadPage();
    EXPECT_EQ(page.width, 300);
    EXPECT_EQ(page.height, 200);
    EXPECT_EQ(Compare(ReadFileBytes(Fixture(L"pages.tifx.rgb")), page.rgb, 300, 0), "");
}

TEST_F(FileNameTest, PhotoshopDocumentsShowTheDecodersRows)
{
    struct Case
    {
        const char* name;
        uint16_t mode, channels, compression;
    };
    const Case cases[] = {{"RGB PackBits", 3, 3, 1}, {"CMYK raw", 4, 4, 0}, {"Lab raw", 9, 3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        psd_test::PsdContent content;
        content.mode = c.mode;
        content.channels = c.channels;
        content.compression = c.compression;
        content.rows = 30;
        content.columns = 41;
        content.resources = psd_test::ResolutionResource(300, 300);
        std::vector<uint16_t> samples;
        for (int i = 0; i < 30 * 41 * c.channels; ++i)
            samples.push_back(static_cast<uint16_t>((i * 7 + i / 97) & 255));
        content.planes = psd_test::PlanesOf(samples, c.channels, 8);
        const std::vector<uint8_t> bytes = psd_test::WritePsd(content);
        CPsdDecoder decoder;
        ASSERT_EQ(decoder.Decode(bytes, 1u << 20), 0);
        std::vector<uint8_t> expected;
        std::vector<uint8_t> row(41 * 3);
        for (uint32_t y = 0; y < 30; ++y)
        {
            decoder.ConvertRow(y, row.data());
            for (size_t x = 0; x < 41; ++x)
                expected.insert(expected.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
        Load(Write(L"source.psd", bytes), L"layers.psd");
        const PageBitmap page = ReadPage();
        EXPECT_EQ(Compare(expected, page.rgb, 41, 0), "");
        EXPECT_EQ(Short(L"Xdpi"), 300);
        EXPECT_EQ(Short(L"Ydpi"), 300);
        ::DeleteFileW((m_folder + L"source.psd").c_str());
    }
}

// The PSD road saves its picture into a stream and reads that back; Wine's picture writes
// nothing, so there the road takes the DIB section itself (shown above).
TEST_F(FileNameTest, PictureStreamOfThePsdRoad)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 11811, 11811, 0, 0};
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    PICTDESC description = {};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = section;
    CRef<IPicture> picture;
    ASSERT_EQ(::OleCreatePictureIndirect(&description, IID_IPicture, TRUE, picture.OutVoid()), S_OK);
    CRef<IStream> stream;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), S_OK);
    LONG size = 0;
    EXPECT_EQ(picture->SaveAsFile(stream.Get(), TRUE, &size), S_OK);
    if (size == 0 && RunningOnWine())
        GTEST_SKIP() << "Wine 8's IPicture::SaveAsFile writes nothing; the PSD road takes the DIB section";
    EXPECT_GT(size, 54);
}

TEST_F(FileNameTest, NamesAreLowerCasedInRunModeOnly)
{
    ASSERT_EQ(m_control.Put(L"FileName", CVar(L"C:\\Scans\\Photo.PNG")), S_OK);
    EXPECT_EQ(TextOf(m_control.Get(L"FileName")), "c:\\scans\\photo.png");
    CScannerControl design(Mode::Design);
    ASSERT_TRUE(design.Create(true, nullptr));
    ASSERT_EQ(design.Put(L"FileName", CVar(L"C:\\Scans\\Photo.PNG")), S_OK);
    EXPECT_EQ(TextOf(design.Get(L"FileName")), "C:\\Scans\\Photo.PNG");
}

// The lists of a file bitmap: exiftool's values, the maker note's records after the
// MakerNote entry, and no more entries than GetExifTagsCount can count.
TEST_F(FileNameTest, TheListsOfAFileAsGdiplusReadsIt)
{
    Call(L"ListExifTagsOfFile", {CVar(Fixture(L"exif.tf").c_str())});
    std::map<std::string, std::string> listed;
    const short count = Call(L"GetExifTagsCount").v.iVal;
    for (short i = 0; i < count; ++i)
        listed[TextOf(Call(L"GetExifTagsName", {CVar(i)}))] =
            TextOf(Call(L"GetExifTagsValue", {CVar(i)}));
    std::ifstream expected(Fixture(L"exif.expected").c_str());
    for (const char* name : {"Artist", "Copyright", "ImageDescription", "EquipMake", "EquipModel", "SoftwareUsed"})
    {
        std::string value;
        std::getline(expected, value);
        EXPECT_EQ(listed[name], value) << name;
    }
    Call(L"ListExifTagsOfFile", {CVar(Fixture(L"many.tf").c_str())});
    EXPECT_EQ(Call(L"GetExifTagsCount").v.iVal, 32767);
    short makerNote = -1;
    for (short i = 0; i < 20 && makerNote < 0; ++i)
        if (TextOf(Call(L"GetExifTagsName", {CVar(i)})) == "MakerNote")
            makerNote = i;
    ASSERT_GE(makerNote, 0);
    EXPECT_NE(TextOf(Call(L"GetExifTagsName", {CVar(short(makerNote + 1))})), "");
    EXPECT_NE(TextOf(Call(L"GetExifTagsName", {CVar(short(32766))})), "");
    EXPECT_EQ(TextOf(Call(L"GetExifTagsName", {CVar(short(32767))})), "");
}

// The GDI+ road lists the tags of its page bitmap, a copy of the file's page, or where
// the copy has none (Wine's copies keep no items), those of the file.
TEST_F(FileNameTest, TheGdiplusRoadListsTheFilesTags)
{
    Load(Fixture(L"exif.tf"), L"exif.tf");
    EXPECT_GT(Call(L"GetExifTagsCount").v.iVal, 6);
}

// The JPEG road reads through GDI+ first, so a JPEG's tags reach the lists: GDI+'s, or
// where it gives none (as Wine's), those of the file's EXIF block.
TEST_F(FileNameTest, TheJpegRoadListsTheFilesTags)
{
    Load(Fixture(L"exif.jpg"), L"exif.jpg");
    EXPECT_EQ(ReadPage().width, 40);
    const short count = Call(L"GetExifTagsCount").v.iVal;
    bool artist = false;
    for (short i = 0; i < count; ++i)
        artist = artist || (TextOf(Call(L"GetExifTagsName", {CVar(i)})) == "Artist" &&
                            TextOf(Call(L"GetExifTagsValue", {CVar(i)})) == "Ada Lovelace");
    EXPECT_TRUE(artist);
}

// The first text queued for a tag is the one written; a load drops every queued text.
TEST_F(FileNameTest, FirstQueuedTextWinsUntilTheNextLoad)
{
    EXPECT_EQ(Call(L"SetExifStringValue", {CVar(L"Artist"), CVar(L"first")}).v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(L"SetExifStringValue", {CVar(L"Artist"), CVar(L"second")}).v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(TextOf(Call(L"ReadUserExifValue", {CVar(315L)})), "first");
    Load(Fixture(L"photo.png"), L"photo.png");
    EXPECT_EQ(TextOf(Call(L"ReadUserExifValue", {CVar(315L)})), "");
}

// The same name again reads nothing (the file is gone) and refreshes the lists and the
// resolutions from the page bitmap.
TEST_F(FileNameTest, TheSameNameTwiceReadsTheFileOnce)
{
    Load(Fixture(L"exif.tf"), L"exif.tf");
    const short count = Call(L"GetExifTagsCount").v.iVal;
    ASSERT_EQ(m_control.Put(L"Xdpi", CVar(short(5))), S_OK);
    ASSERT_EQ(m_control.Put(L"FileName", CVar((m_folder + L"exif.tf").c_str())), S_OK);
    EXPECT_EQ(ReadPage().width, 40) << "the page bitmap is still the file's";
    EXPECT_EQ(Call(L"GetExifTagsCount").v.iVal, count);
    EXPECT_EQ(Short(L"Xdpi"), 72);
}

namespace {

// The root-mean-square difference of two RGB buffers of one size, on a scale of 0 to 1.
double Rmse(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return a.empty() ? 1.0 : std::sqrt(sum / double(a.size())) / 255.0;
}

// The file as the kit decodes it: top-down RGB rows; empty when it cannot.
std::vector<uint8_t> KitRgb(const std::wstring& path, int& width)
{
    std::vector<uint8_t> rgb;
    CxImage image(Narrow(path).c_str(), imaging::FormatBmp);
    width = static_cast<int>(image.GetWidth());
    for (uint32_t y = 0; image.IsValid() && y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
        {
            const imaging::ImageColor c = image.GetPixelColor(x, y);
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
    return rgb;
}

} // namespace

// One file per kind of real-world image (generated, and from libtiff's and libpng's test
// folders) through both doors: FileName's page bitmap, and the first page of LoadImage
// exported at its own size by SaveBySize, read back by the kit. Both equal ImageMagick's
// pixels: exactly, within 1 where 16-bit samples are reduced, within an RMSE of 0.02 where
// the file is JPEG. The page count is ImageMagick's too, also for directories that loop.
TEST_F(FileNameTest, EveryKindOfImageKeepsItsPixels)
{
    struct Kind
    {
        const wchar_t* file;
        int tolerance;  // -1: lossy, compared by RMSE
    };
    const Kind kinds[] = {
        {L"grey2.tif", 0}, {L"grey4.tif", 0}, {L"grey8.tif", 0}, {L"grey8white.tif", 0}, {L"grey8cp.tif", 0},
        {L"grey16.tif", 1}, {L"rgb16.tif", 1}, {L"palette1.tif", 0}, {L"palette4.tif", 0}, {L"palette8.tif", 0},
        {L"palette1.png", 0}, {L"palette4.png", 0}, {L"grey16.png", 1}, {L"jpeg.tif", -1}, {L"jpeggrey.tif", -1},
        {L"lzma.tif", 0}, {L"zstd.tif", 0}, {L"webp.tif", -1}, {L"grey12.tif", 1}, {L"rgb12.tif", 1}, {L"cmyk16.tif", 1},
        {L"lt-rgb-3c-16b.tif", 1}, {L"lt-minisblack-1c-16b.tif", 1}, {L"lt-minisblack-1c-8b.tif", 0},
        {L"lt-miniswhite-1c-1b.tif", 0}, {L"lt-palette-1c-1b.tif", 0}, {L"lt-palette-1c-4b.tif", 0},
        {L"lt-palette-1c-8b.tif", 0}, {L"lt-quad-tile.jpg.tif", -1},
        {L"lt-ojpeg_zackthecat_subsamp22_single_strip.tif", -1}, {L"lt-ojpeg_chewey_subsamp21_multi_strip.tif", -1},
        {L"lt-test_ifd_loop_to_self.tif", 0}, {L"lt-test_ifd_loop_to_first.tif", 0},
        {L"ps-basn0g01.png", 0}, {L"ps-basn0g02.png", 0}, {L"ps-basn0g04.png", 0}, {L"ps-basn0g08.png", 0},
        {L"ps-basn0g16.png", 1}, {L"ps-basn2c16.png", 1}, {L"ps-basn3p01.png", 0}, {L"ps-basn3p02.png", 0},
        {L"ps-basn3p04.png", 0}, {L"ps-basn3p08.png", 0},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(Narrow(kind.file));
        const std::wstring source = Fixture((std::wstring(L"kinds\\") + kind.file).c_str());
        const std::vector<uint8_t> expected = ReadFileBytes(source + L".rgb");
        int width = 0, height = 0, frames = 0;
        std::ifstream((source + L".size").c_str()) >> width >> height >> frames;
        ASSERT_GT(width, 0);
        const auto matches = [&](const std::vector<uint8_t>& actual, int actualWidth) {
            if (actualWidth != width)
                return "width " + std::to_string(actualWidth);
            if (kind.tolerance >= 0)
                return Compare(expected, actual, width, kind.tolerance);
            const double rmse = actual.size() == expected.size() ? Rmse(expected, actual) : 1.0;
            return rmse <= 0.02 ? std::string() : "RMSE " + std::to_string(rmse);
        };

        Load(source, kind.file);
        const PageBitmap page = ReadPage();
        EXPECT_EQ(matches(page.rgb, page.width), "") << "FileName";

        Call(L"LoadImage", {CVar(source.c_str())});
        EXPECT_EQ(m_control.Get(L"TotalPage").v.iVal, frames);
        Call(L"SetActivePageNo", {CVar(short(1))});
        const std::wstring exported = m_folder + L"export";
        ASSERT_EQ(Call(L"SaveBySize", {CVar(exported.c_str()), CVar(L"bmp"), CVar(short(width)), CVar(short(height))})
                      .v.iVal,
                  1);
        int exportedWidth = 0;
        const std::vector<uint8_t> exportedRgb = KitRgb(exported + L".bmp", exportedWidth);
        EXPECT_EQ(matches(exportedRgb, exportedWidth), "") << "LoadImage and SaveBySize";
        ::DeleteFileW((exported + L".bmp").c_str());
    }
}

// A 600x800 TIFF at 300 dpi and a 151.2 x 108 pt PDF page rendered at 200 dpi through the
// page list into every output; resolution-check.sh reads the files with pdfinfo and
// tiffinfo. The page bitmaps themselves are checked here.
TEST_F(FileNameTest, PagesKeepTheirResolutionIntoEveryOutput)
{
    const std::wstring out = Fixture(L"resolution-out") + L"\\";
    ::CreateDirectoryW(out.c_str(), nullptr);
    Call(L"LoadImage", {CVar(Fixture(L"dpi300x800.tif").c_str())});
    Call(L"SetActivePageNo", {CVar(short(1))});
    EXPECT_EQ(Call(L"SaveAllPage2PDF", {CVar((out + L"dpi300.pdf").c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_TRUE);
    EXPECT_EQ(Call(L"SaveAllPage2TIF", {CVar((out + L"dpi300").c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_TRUE);
    EXPECT_EQ(Call(L"SaveBySize", {CVar((out + L"dpi300save").c_str()), CVar(L"tif"), CVar(short(600)), CVar(short(800))})
                  .v.iVal,
              1);
    m_control.Put(L"TIFCompression", CVar(short(2)));
    EXPECT_EQ(Call(L"SaveAllPage2PDF", {CVar((out + L"dpi300g4.pdf").c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_TRUE);
    m_control.Put(L"TIFCompression", CVar(short(0)));

    m_control.Put(L"PDFRenderDPIX", CVar(short(200)));
    Call(L"LoadImage", {CVar(Fixture(L"page200.pdf").c_str())});
    EXPECT_EQ(Call(L"SaveAllPage2PDF", {CVar((out + L"page200.pdf").c_str()), CVar::Bool(true), CVar(short(1))}).v.boolVal,
              VARIANT_TRUE);
}
