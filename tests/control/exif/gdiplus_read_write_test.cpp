// The GDI+ road under Wine: ReadAll on bitmaps of TIFF fixtures gives the core's
// records for the walker's items of the same file plus the records of the embedded
// maker notes; a camera JPEG through GDI+ or its EXIF block; and the items the writers
// hand to the property seam and get back when GDI+ does not keep them. The camera files' folder is the program's first argument.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ExifFiles.h"
#include "ExifGdiplus.h"
#include "ExifReader.h"
#include "test_support.h"

namespace {

std::string samplesFolder;

class GdiplusRuntime
{
public:
    GdiplusRuntime()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    ~GdiplusRuntime() { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

std::string TempPath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

std::unique_ptr<Gdiplus::Bitmap> OpenBitmap(const std::string& path)
{
    std::wstring wide(path.begin(), path.end());
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(wide.c_str());
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return bitmap;
}

using Record = std::tuple<uint32_t, std::string, std::string, std::string>;

std::vector<Record> Sorted(const std::vector<CExifTag>& tags)
{
    std::vector<Record> records;
    for (const CExifTag& tag : tags)
        records.emplace_back(tag.m_id, tag.m_category, tag.m_name, tag.m_value);
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return std::get<0>(a) < std::get<0>(b); });
    return records;
}

// The core's records of the walker's items of the file, as ReadAll makes them.
std::vector<CExifTag> CoreRecords(const std::vector<FileItem>& items, CExifReader& reader)
{
    std::vector<CExifTag> records;
    for (const FileItem& item : items)
    {
        CExifTag record = reader.FormatValue(item.Item(), false);
        record.Describe();
        records.push_back(record);
    }
    return records;
}

std::vector<FileItem> CameraItems(const char* file, bool firstDirectoryOnly)
{
    return WalkFileItems(ReadFileBytes(samplesFolder + "\\" + file), firstDirectoryOnly);
}

const FileItem* FindItem(const std::vector<FileItem>& items, uint32_t id)
{
    for (const FileItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Writes the fixture and checks ReadAll against the core on the walker's items of it.
void CheckReadAll(const std::vector<FileItem>& fixtureItems, const char* name, size_t expectedNoteRecords)
{
    const std::string path = TempPath(name);
    ASSERT_TRUE(WriteFileBytes(path, WriteTiffWithItems(fixtureItems))) << path;
    const std::vector<FileItem> walked = WalkFileItems(ReadFileBytes(path), true);
    CExifReader core;
    const std::vector<CExifTag> expected = CoreRecords(walked, core);

    auto bitmap = OpenBitmap(path);
    ASSERT_NE(bitmap, nullptr) << path;
    CExifReader reader;
    const std::vector<CExifTag> records = reader.ReadAll(bitmap.get());
    EXPECT_EQ(Sorted(records), Sorted(expected)) << name;
    EXPECT_EQ(Sorted(reader.GetMakerNoteTags()), Sorted(core.GetMakerNoteTags())) << name;
    EXPECT_EQ(reader.GetMakerNoteTags().size(), expectedNoteRecords) << name;
    std::printf("%s: %zu records, %zu maker-note records\n", name, records.size(), reader.GetMakerNoteTags().size());
}

// A fixture of the camera file's first directory without the pointers that lead into
// the camera file (EXIF and GPS directories, the thumbnail).
std::vector<FileItem> CopiedFirstDirectory(const char* file)
{
    std::vector<FileItem> items;
    for (const FileItem& item : CameraItems(file, true))
        if (item.id != 0x8769 && item.id != 0x8825 && item.id != 0x0201 && item.id != 0x0202)
            items.push_back(item);
    return items;
}

// The camera's maker note as a 0x927C entry of the first directory, beside the camera's Make.
std::vector<FileItem> NoteFixture(const char* file)
{
    const std::vector<FileItem> items = CameraItems(file, false);
    std::vector<FileItem> fixture;
    for (uint32_t id : {0x010Fu, 0x927Cu})
        if (const FileItem* item = FindItem(items, id))
            fixture.push_back(*item);
    return fixture;
}

TEST(ReadAll, TiffFixturesGiveTheCoreRecords)
{
    GdiplusRuntime gdiplus;
    const std::vector<FileItem> camera = CopiedFirstDirectory("Canon.jpg");
    ASSERT_GE(camera.size(), 5u);
    CheckReadAll(camera, "exif-camera-ifd0.tif", 0);

    const std::vector<FileItem> canon = NoteFixture("Canon.jpg");
    ASSERT_EQ(canon.size(), 2u);
    CExifReader canonCore;
    canonCore.FormatValue(canon[1].Item(), false);
    ASSERT_FALSE(canonCore.GetMakerNoteTags().empty());
    CheckReadAll(canon, "exif-canon-note.tif", canonCore.GetMakerNoteTags().size());

    const std::vector<FileItem> olympus = NoteFixture("Olympus.jpg");
    ASSERT_EQ(olympus.size(), 2u);
    CExifReader olympusCore;
    olympusCore.FormatValue(olympus[1].Item(), false);
    ASSERT_FALSE(olympusCore.GetMakerNoteTags().empty());
    CheckReadAll(olympus, "exif-olympus-note.tif", olympusCore.GetMakerNoteTags().size());
}

// A camera JPEG's items: GDI+'s where it gives them, else those of the file's EXIF block;
// either way the walker's items of the file, and the maker note's records.
TEST(ReadAll, CameraJpegThroughGdiplusOrItsExifBlock)
{
    GdiplusRuntime gdiplus;
    const std::string path = samplesFolder + "\\Canon.jpg";
    const std::vector<FileItem> walked = CameraItems("Canon.jpg", false);
    ASSERT_FALSE(walked.empty()) << "the walker finds EXIF in " << path;
    auto bitmap = OpenBitmap(path);
    ASSERT_NE(bitmap, nullptr);
    const std::vector<ExifTextItem> fromGdiplus = BitmapExifItems(*bitmap);
    const std::vector<ExifTextItem> items = FileExifItems(path.c_str());
    if (!fromGdiplus.empty())
    {
        EXPECT_EQ(items.size(), fromGdiplus.size()) << "GDI+'s own items when it gives them";
    }
    for (const FileItem& item : walked)
    {
        const bool found = std::any_of(items.begin(), items.end(), [&](const ExifTextItem& read) {
            return read.id == item.id && read.type == item.type && read.bytes == item.value;
        });
        EXPECT_TRUE(found) << "item " << std::hex << item.id;
    }
    CExifReader reader;
    const std::vector<CExifTag> records = reader.ReadItems(items);
    EXPECT_GE(records.size(), walked.size());
    EXPECT_FALSE(reader.GetMakerNoteTags().empty());
    std::printf("Canon.jpg: %zu items from GDI+, %zu read, %zu maker-note records\n", fromGdiplus.size(),
                items.size(), reader.GetMakerNoteTags().size());
}

TEST(ReadAll, NoBitmapGivesNoRecords)
{
    CExifReader reader;
    EXPECT_TRUE(reader.ReadAll(nullptr).empty());
    EXPECT_TRUE(reader.GetMakerNoteTags().empty());
}

// Records every item handed to the seam and passes it on to GDI+.
class RecordingSeam : public CExifPropertySeam
{
public:
    Gdiplus::Status SetOne(Gdiplus::Bitmap& bitmap, const Gdiplus::PropertyItem& item) override
    {
        const auto* bytes = static_cast<const uint8_t*>(item.value);
        m_items.push_back({item.id, item.type, Bytes(bytes, bytes + item.length)});
        return CExifPropertySeam::SetOne(bitmap, item);
    }

    std::vector<FileItem> m_items;
};

Bytes Undefined(const std::string& text)
{
    const std::string bytes = std::string("ASCII\0\0\0", 8) + text + '\0';
    return Bytes(bytes.begin(), bytes.end());
}

TEST(WriteBack, ItemsHandedToTheSeam)
{
    GdiplusRuntime gdiplus;
    const std::vector<FileItem> source = {
        {ExifTagImageDescription, ExifTypeAscii, Text("Harbour at dawn")},
        {0x010F, ExifTypeAscii, Text("Canon")},
        {ExifTagArtist, ExifTypeAscii, Text("Camera Owner")},
        {ExifTagUserComment, ExifTypeUndefined, Undefined("old comment")},
    };
    const std::string path = TempPath("exif-write-source.tif");
    ASSERT_TRUE(WriteFileBytes(path, WriteTiffWithItems(source)));
    auto sourceBitmap = OpenBitmap(path);
    ASSERT_NE(sourceBitmap, nullptr);
    CExifReader reader;
    if (reader.ReadAll(sourceBitmap.get()).empty())
        FAIL() << "GDI+ lists no items of the TIFF's first directory";

    Gdiplus::Bitmap target(8, 8, PixelFormat24bppRGB);
    RecordingSeam seam;
    UseExifPropertySeam(&seam);
    const std::map<PROPID, std::string> queued = {
        {ExifTagArtist, "New Artist"}, {ExifTagImageDescription, ""}, {ExifTagUserComment, "Hello"},
        {ExifTagCopyright, "(c) Us"},  {ExifTagImageTitle, "Title"},
    };
    auto userText = [&](PROPID id) {
        auto it = queued.find(id);
        return it == queued.end() ? std::string() : it->second;
    };
    const std::vector<ExifTextItem> unkept = WriteExportExif(BitmapExifItems(*sourceBitmap), target, userText);
    UseExifPropertySeam(nullptr);

    // The copy keeps every source item of the fixture (GDI+ adds the picture's own), with
    // the queued texts in place of their values; then the non-empty texts as ASCII items.
    std::vector<FileItem> copied;
    for (const FileItem& item : seam.m_items)
        if (FindItem(source, item.id) != nullptr || item.id == ExifTagCopyright || item.id == ExifTagImageTitle)
            copied.push_back(item);
    const std::vector<FileItem> expected = {
        {ExifTagImageDescription, ExifTypeAscii, Text("Harbour at dawn")},
        {0x010F, ExifTypeAscii, Text("Canon")},
        {ExifTagArtist, ExifTypeAscii, Text("New Artist")},
        {ExifTagUserComment, ExifTypeUndefined, Undefined("Hello")},
        {ExifTagImageTitle, ExifTypeAscii, Text("Title")},
        {ExifTagArtist, ExifTypeAscii, Text("New Artist")},
        {ExifTagCopyright, ExifTypeAscii, Text("(c) Us")},
        {ExifTagUserComment, ExifTypeUndefined, Undefined("Hello")},
    };
    EXPECT_EQ(copied, expected);

    // What GDI+ kept reads back; what it did not keep is handed back to the writer, whole.
    if (unkept.empty())
    {
        CExifReader written;
        std::vector<std::string> names;
        for (const CExifTag& tag : written.ReadAll(&target))
            names.push_back(tag.m_name + "=" + tag.m_value);
        EXPECT_NE(std::find(names.begin(), names.end(), "Artist=New Artist"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "Copyright=(c) Us"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "ImageTitle=Title"), names.end());
        return;
    }
    std::printf("GDI+ kept not every item in the target: %zu handed back\n", unkept.size());
    ASSERT_EQ(unkept.size(), seam.m_items.size());
    for (size_t i = 0; i < unkept.size(); ++i)
        EXPECT_EQ((FileItem{unkept[i].id, unkept[i].type, unkept[i].bytes}), seam.m_items[i]) << i;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        samplesFolder = argv[1];
    return RUN_ALL_TESTS();
}
