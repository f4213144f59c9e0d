// The items of image files: a JPEG's EXIF block read as the walker reads it and its
// thumbnail as exiftool extracts it, on the real camera files; items written into JPEG
// and TIFF files as exiftool reads them back, with the pictures and other pages kept.
// The camera files' folder is the program's first argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "ExifFileItems.h"
#include "ExifFiles.h"
#include "ExiftoolReading.h"

namespace {

// Set from argv[1] in main before any test runs. It is empty when no argument is given, which only
// the first camera test asserts against; the other tests build paths on it directly.
std::string samplesFolder;

// Runs the command through the shell and returns everything it wrote to stdout; stderr is not
// captured, so commands redirect it themselves. If popen fails the result is empty, just as for a
// command that printed nothing.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[8192];
        size_t got = 0;
        // Appending exactly got bytes per chunk keeps binary output intact, including NUL bytes,
        // which the extracted thumbnail needs.
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        // pclose waits for the command to end, but its exit status is dropped; the tiffinfo check
        // echoes $? for that reason.
        pclose(pipe);
    }
    return text;
}

// Runs the exiftool command line built for path and parses its lines into a reading that FindTag
// searches by group and tag id.
ToolReading Exiftool(const std::string& path)
{
    std::istringstream lines(Output(ExiftoolCommand(path)));
    return ParseExiftool(lines);
}

// The names are fixed, so each run overwrites the files of the previous run.
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("exif-file-items-" + name)).string();
}

// Builds a comment value: an 8-byte "ASCII" header padded with NULs, the text, then a closing NUL.
// For "Hi" that is 8 + 2 + 1 = 11 bytes.
Bytes Comment(const std::string& text)
{
    Bytes bytes = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

using Key = std::tuple<uint32_t, uint16_t, Bytes>;

// Ids 0x5000 to 0x5FFF plus 0x0201 and 0x0202 are left out of the comparison, so the two readers
// are matched only on the other items.
bool FromThumbnail(uint32_t id)
{
    return (id >= 0x5000 && id <= 0x5FFF) || id == 0x0201 || id == 0x0202;
}

// Reduces each item to (id, type, bytes) and sorts, so two lists match regardless of order.
// Duplicates are kept, so a repeated item must appear as often on both sides.
std::vector<Key> SortedKeys(const std::vector<ExifTextItem>& items)
{
    std::vector<Key> keys;
    for (const ExifTextItem& item : items)
        if (!FromThumbnail(item.id))
            keys.emplace_back(item.id, item.type, item.bytes);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Converts the walker's items, whose bytes sit in value, so both readers share one comparison.
std::vector<Key> SortedKeys(const std::vector<FileItem>& items)
{
    std::vector<ExifTextItem> converted;
    for (const FileItem& item : items)
        converted.push_back({item.id, item.type, item.value});
    return SortedKeys(converted);
}

// Returns the first item with the id, or nullptr; later items with the same id are never returned.
const ExifTextItem* Find(const std::vector<ExifTextItem>& items, uint32_t id)
{
    for (const ExifTextItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Collects the .jpg files directly inside the exiftool and libexif subfolders. The extension match
// is case-sensitive, and a missing folder makes directory_iterator throw. The sort gives a fixed
// file order.
std::vector<std::string> CameraFiles()
{
    std::vector<std::string> files;
    for (const char* folder : {"exiftool", "libexif"})
        for (const auto& entry : std::filesystem::directory_iterator(samplesFolder + "/" + folder))
            if (entry.path().extension() == ".jpg")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The pixels' signature as ImageMagick computes it, of the frame given.
std::string PixelSignature(const std::string& path, int frame = 0)
{
    // ImageMagick's '%#' format prints a hash of the pixel data of the bracketed frame, so equal
    // results mean equal pixels whatever the metadata.
    return Output("identify -format '%#' '" + path + "[" + std::to_string(frame) + "]' 2>/dev/null");
}

// The items a host's export carries: user texts, the page's Make, a GPS reference and
// items the file writers leave out (a directory pointer, GDI+'s own, the pixels' size).
std::vector<ExifTextItem> ExportItems()
{
    // ExifDirectoryOf maps 0x8769, 0x5090 and 0x0100 to Skipped, so only the first five rows are
    // expected in written files.
    return {
        {0x010F, ExifTypeAscii, Text("Crop maker")},
        {0x013B, ExifTypeAscii, Text("Ada Lovelace")},
        {0x0320, ExifTypeAscii, Text("A title")},
        {0x9286, ExifTypeUndefined, Comment("Hello from the control")},
        {0x0001, ExifTypeAscii, Text("N")},
        {0x8769, ExifTypeLong, Longs({26})},
        {0x5090, ExifTypeShort, Shorts({1, 2, 3})},
        {0x0100, ExifTypeLong, Longs({4000})},
    };
}

// Looks for each of the five user items in the directory exiftool reports it under, with trailing
// whitespace trimmed. An ASSERT inside this void helper returns only from the helper, so the
// calling test keeps running.
void ExpectExportItemsRead(const std::string& path)
{
    const ToolReading tool = Exiftool(path);
    const struct
    {
        const char* group;
        uint32_t id;
        const char* value;
    } expected[] = {
        {"IFD0", 0x010F, "Crop maker"}, {"IFD0", 0x013B, "Ada Lovelace"},
        {"IFD0", 0x0320, "A title"},    {"ExifIFD", 0x9286, "Hello from the control"},
        {"GPS", 0x0001, "N"},
    };
    for (const auto& row : expected)
    {
        const ToolTag* tag = FindTag(tool, row.group, row.id);
        ASSERT_NE(tag, nullptr) << path << ": no " << row.group << " tag " << row.id;
        EXPECT_EQ(TrimRight(tag->value), row.value) << path << " tag " << row.id;
    }
}

// For each camera file: ReadJpegExifItems must give the walker's non-thumbnail items, and its
// 0x501B thumbnail item must agree with exiftool's IFD1 length, extracted bytes and compression.
TEST(JpegExifItems, CameraFilesGiveTheWalkersItemsAndExiftoolsThumbnail)
{
    ASSERT_FALSE(samplesFolder.empty()) << "no samples folder given";
    const std::vector<std::string> files = CameraFiles();
    // Fewer than 16 files means the samples folder is wrong or incomplete.
    ASSERT_GE(files.size(), 16u);
    size_t withItems = 0, thumbnails = 0, extractedThumbnails = 0;
    for (const std::string& path : files)
    {
        const Bytes file = ReadFileBytes(path);
        const std::vector<ExifTextItem> items = ReadJpegExifItems(file.data(), file.size());
        EXPECT_EQ(SortedKeys(items), SortedKeys(WalkFileItems(file, false))) << path;
        // Adding the bool counts 1 for each file with at least one item.
        withItems += !items.empty();

        const ToolReading tool = Exiftool(path);
        const ToolTag* length = FindTag(tool, "IFD1", 0x0202);
        const ExifTextItem* data = Find(items, 0x501B);
        // When exiftool reports no IFD1 length, the reader must not produce a thumbnail item
        // either.
        if (length == nullptr)
        {
            EXPECT_EQ(data, nullptr) << path;
            continue;
        }
        ASSERT_NE(data, nullptr) << path << " has a thumbnail of " << length->value << " bytes";
        // A zero length still needs the item to exist, but its size and bytes are not compared.
        if (length->value == "0")
            continue;
        // The item's byte count, as decimal text, must equal the length exiftool reports.
        EXPECT_EQ(std::to_string(data->bytes.size()), length->value) << path;
        // exiftool extracts only thumbnails that are JPEG data (some cameras' are dummies).
        const std::string extracted = Output("exiftool -b -IFD1:ThumbnailImage '" + path + "' 2>/dev/null");
        // An empty result means exiftool extracted nothing, so the byte comparison is skipped and
        // the file is not counted as extracted.
        if (!extracted.empty())
        {
            EXPECT_EQ(std::string(data->bytes.begin(), data->bytes.end()), extracted) << path;
            ++extractedThumbnails;
        }
        // The 0x5023 item is read as a little-endian 16-bit number from its first two bytes; for
        // example bytes {6, 0} give "6", which must equal exiftool's IFD1 0x0103 value.
        const ToolTag* compression = FindTag(tool, "IFD1", 0x0103);
        const ExifTextItem* thumbnailCompression = Find(items, 0x5023);
        if (compression != nullptr)
        {
            ASSERT_NE(thumbnailCompression, nullptr) << path;
            EXPECT_EQ(std::to_string(thumbnailCompression->bytes[0] | (thumbnailCompression->bytes[1] << 8)),
                      compression->value)
                << path;
        }
        ++thumbnails;
    }
    // These totals keep a sample set in which few files carry EXIF or extractable thumbnails from
    // passing on the per-file checks alone.
    EXPECT_GE(withItems, 16u);
    EXPECT_GT(extractedThumbnails, 5u);
    std::printf("%zu files read, %zu with EXIF items, %zu with a thumbnail (%zu extracted by exiftool)\n",
                files.size(), withItems, thumbnails, extractedThumbnails);
}

TEST(JpegExifItems, NoJpegOrNoBlockOrCutShortReadsNothingOutside)
{
    const Bytes camera = ReadFileBytes(samplesFolder + "/exiftool/Canon.jpg");
    ASSERT_GT(camera.size(), 1000u);
    // A null pointer with size 0 must give an empty list.
    EXPECT_TRUE(ReadJpegExifItems(nullptr, 0).empty());
    const Bytes tiff = WriteTiffWithItems({{0x013B, ExifTypeAscii, Text("x")}});
    EXPECT_TRUE(ReadJpegExifItems(tiff.data(), tiff.size()).empty()) << "a TIFF is no JPEG";
    const std::string plain = TempPath("plain.jpg");
    // ImageMagick writes a small plain JPEG, which the test expects to have no EXIF block.
    Output("convert -size 16x8 xc:red '" + plain + "'");
    const Bytes jfif = ReadFileBytes(plain);
    ASSERT_FALSE(jfif.empty());
    EXPECT_TRUE(ReadJpegExifItems(jfif.data(), jfif.size()).empty()) << "a JPEG without an EXIF block";
    // Every cut of the file: items only from bytes present (the sanitizers watch the reads).
    for (size_t length = 0; length < 4000 && length < camera.size(); length += 7)
    {
        const Bytes cut(camera.begin(), camera.begin() + static_cast<std::ptrdiff_t>(length));
        for (const ExifTextItem& item : ReadJpegExifItems(cut.data(), cut.size()))
            ASSERT_LE(item.bytes.size(), length);
    }
}

// Writes the export items into a camera JPEG and into a generated JFIF JPEG. Each result must hold
// exactly those items, with the old block gone and the same pixels.
TEST(PutJpegExifItems, ItemsReplaceTheBlockAndThePictureStays)
{
    const struct
    {
        const char* name;
        std::string source;
    } cases[] = {
        {"camera", samplesFolder + "/exiftool/Canon.jpg"},
        {"jfif", TempPath("jfif-source.jpg")},
    };
    // Only the jfif case's source needs generating; its path was fixed in the table above.
    Output("convert -size 40x20 gradient:red-blue '" + cases[1].source + "'");
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Bytes jpeg = ReadFileBytes(row.source);
        ASSERT_FALSE(jpeg.empty());
        const std::vector<ExifTextItem> items = ExportItems();
        // PutJpegExifItems rewrites jpeg in place.
        ASSERT_TRUE(PutJpegExifItems(jpeg, items));
        const std::string path = TempPath(std::string(row.name) + "-written.jpg");
        ASSERT_TRUE(WriteFileBytes(path, jpeg));
        ExpectExportItemsRead(path);
        const ToolReading tool = Exiftool(path);
        // Model is not among the written items, so its absence shows the camera's block was
        // replaced, not merged.
        EXPECT_EQ(FindTag(tool, "IFD0", 0x0110), nullptr) << "the camera's Model went with its block";
        EXPECT_EQ(FindTag(tool, "IFD0", 0x0100), nullptr) << "the pixels' own tags are not written";
        // An equal pixel hash shows that only metadata changed.
        EXPECT_EQ(PixelSignature(path), PixelSignature(row.source));
        if (std::string(row.name) == "jfif")
        {
            EXPECT_NE(tool.find("JFIF"), tool.end()) << "the APP0 segment stays, first";
        }
        // Read back: the written items, the pointers to the EXIF and GPS directories.
        std::vector<ExifTextItem> back = ReadJpegExifItems(jpeg.data(), jpeg.size());
        std::vector<uint32_t> ids;
        for (const ExifTextItem& item : back)
            ids.push_back(item.id);
        // Expected order: the three main-image items, the EXIF and GPS directory pointers, the
        // EXIF comment, then the GPS reference; 0x5090 and 0x0100 do not appear.
        EXPECT_EQ(ids, (std::vector<uint32_t>{0x010F, 0x013B, 0x0320, 0x8769, 0x8825, 0x9286, 0x0001}));
        // By the order above, back[1] is the Artist and back[5] the comment; their bytes must
        // equal what was written.
        EXPECT_EQ(back[1].bytes, items[1].bytes);
        EXPECT_EQ(back[5].bytes, items[3].bytes);
    }
}

// A JPEG segment's 16-bit length caps an EXIF block below 65536 bytes; this tests what
// PutJpegExifItems does when the items exceed that.
TEST(PutJpegExifItems, ABlockBeyondASegmentDropsTheMakerNoteOrFails)
{
    Bytes jpeg = ReadFileBytes(samplesFolder + "/exiftool/Canon.jpg");
    const Bytes original = jpeg;
    const ExifTextItem artist{0x013B, ExifTypeAscii, Text("Ada")};
    // With a 70000-byte maker note beside the Artist, the write still succeeds; the Artist reads
    // back and the note does not.
    ASSERT_TRUE(PutJpegExifItems(jpeg, {artist, {0x927C, ExifTypeUndefined, Bytes(70000, 0x55)}}));
    const std::vector<ExifTextItem> back = ReadJpegExifItems(jpeg.data(), jpeg.size());
    EXPECT_NE(Find(back, 0x013B), nullptr);
    EXPECT_EQ(Find(back, 0x927C), nullptr);

    jpeg = original;
    // A 70000-byte Artist alone cannot fit: the call fails and jpeg must be left byte for byte as
    // it was.
    EXPECT_FALSE(PutJpegExifItems(jpeg, {{0x013B, ExifTypeAscii, Bytes(70000, 'a')}}));
    EXPECT_EQ(jpeg, original);
    Bytes notJpeg = {1, 2, 3, 4, 5};
    EXPECT_FALSE(PutJpegExifItems(notJpeg, {artist}));
    // An item that ExifDirectoryOf skips gives nothing to write: the call reports success and
    // leaves jpeg unchanged.
    EXPECT_TRUE(PutJpegExifItems(jpeg, {{0x5090, ExifTypeShort, Shorts({1})}})) << "nothing to write";
    EXPECT_EQ(jpeg, original);
}

TEST(PutTiffExifItems, ANewFirstDirectoryKeepsThePagesAndThePixels)
{
    const std::string source = TempPath("pages.tif");
    // Two 30x20 frames, uncompressed and little-endian, with a Software entry already present for
    // the added 0x0131 item to collide with.
    Output("convert -size 30x20 xc:red xc:blue -compress none -define tiff:endian=lsb -set Software Kit '" + source +
           "'");
    Bytes tiff = ReadFileBytes(source);
    ASSERT_FALSE(tiff.empty());
    std::vector<ExifTextItem> items = ExportItems();
    items.push_back({0x0131, ExifTypeAscii, Text("Control")});
    ASSERT_TRUE(PutTiffExifItems(tiff, items));
    const std::string path = TempPath("pages-written.tif");
    ASSERT_TRUE(WriteFileBytes(path, tiff));
    ExpectExportItemsRead(path);
    const ToolReading tool = Exiftool(path);
    const ToolTag* software = FindTag(tool, "IFD0", 0x0131);
    ASSERT_NE(software, nullptr);
    EXPECT_EQ(software->value, "Control") << "an item replaces the file's own entry";
    const ToolTag* width = FindTag(tool, "IFD0", 0x0100);
    ASSERT_NE(width, nullptr);
    // ExportItems carries a width of 4000, but the file's own width of 30 must stay.
    EXPECT_EQ(width->value, "30") << "the file's own size stays";
    // identify prints each frame's page index, so "0 1 " shows both pages survive.
    EXPECT_EQ(Output("identify -format '%p ' '" + path + "'"), "0 1 ");
    EXPECT_EQ(PixelSignature(path, 0), PixelSignature(source, 0));
    EXPECT_EQ(PixelSignature(path, 1), PixelSignature(source, 1));
    // Output drops the exit status, so it is echoed; "0\n" means tiffinfo read the written file
    // without error.
    EXPECT_EQ(Output("tiffinfo '" + path + "' >/dev/null 2>&1; echo $?"), "0\n");
}

// Each input the writer refuses must return false and come back byte-identical.
TEST(PutTiffExifItems, BigEndianOrBrokenFilesStayAsTheyAre)
{
    const std::string source = TempPath("big-endian.tif");
    Output("convert -size 8x8 xc:red -compress none -define tiff:endian=msb '" + source + "'");
    const Bytes bigEndian = ReadFileBytes(source);
    ASSERT_GT(bigEndian.size(), 8u);
    ASSERT_EQ(bigEndian[0], 'M');
    const std::vector<ExifTextItem> items = {{0x013B, ExifTypeAscii, Text("Ada")}};
    const Bytes little = WriteTiffWithItems({});
    Bytes badFirst = little;
    // Byte 4 starts the 32-bit first-directory offset that follows the "II" and 42 of the header.
    badFirst[4] = 0xF0;  // the first directory past the end
    Bytes cut(little.begin(), little.begin() + 80);
    // The last input is three bytes: a byte order mark and 42, with no offset.
    for (const Bytes& file : {bigEndian, badFirst, cut, Bytes{'I', 'I', 42}})
    {
        Bytes bytes = file;
        EXPECT_FALSE(PutTiffExifItems(bytes, items));
        EXPECT_EQ(bytes, file);
    }
}

// Besides the three directories, the rows show what is skipped: thumbnail data, the picture's size
// and resolution, directory pointers, types 0 and 13, a Short value of three bytes, an empty value
// and an id above 16 bits.
TEST(ExifDirectoryOf, ItemsGoWhereTheirTagsBelong)
{
    const struct
    {
        ExifTextItem item;
        ExifDirectory directory;
    } cases[] = {
        {{0x013B, ExifTypeAscii, Text("a")}, ExifDirectory::Image},
        {{0x0320, ExifTypeAscii, Text("a")}, ExifDirectory::Image},
        {{0x8298, ExifTypeAscii, Text("a")}, ExifDirectory::Image},
        {{0x9286, ExifTypeUndefined, Text("a")}, ExifDirectory::Exif},
        {{0x829A, ExifTypeRational, Longs({1, 60})}, ExifDirectory::Exif},
        {{0xA420, ExifTypeAscii, Text("a")}, ExifDirectory::Exif},
        {{0x0000, ExifTypeByte, {2, 2, 0, 0}}, ExifDirectory::Gps},
        {{0x001A, ExifTypeRational, Longs({1, 1})}, ExifDirectory::Gps},
        {{0x501B, ExifTypeByte, {1}}, ExifDirectory::Skipped},
        {{0x0100, ExifTypeLong, Longs({8})}, ExifDirectory::Skipped},
        {{0x011A, ExifTypeRational, Longs({72, 1})}, ExifDirectory::Skipped},
        {{0x8769, ExifTypeLong, Longs({8})}, ExifDirectory::Skipped},
        {{0xA005, ExifTypeLong, Longs({8})}, ExifDirectory::Skipped},
        {{0x013B, 0, Text("a")}, ExifDirectory::Skipped},
        {{0x013B, 13, Text("a")}, ExifDirectory::Skipped},
        {{0x0112, ExifTypeShort, {1, 0, 0}}, ExifDirectory::Skipped},
        {{0x013B, ExifTypeAscii, {}}, ExifDirectory::Skipped},
        {{0x10000, ExifTypeAscii, Text("a")}, ExifDirectory::Skipped},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ExifDirectoryOf(row.item), row.directory) << std::hex << row.item.id << " type " << row.item.type;
}

} // namespace

// InitGoogleTest removes the gtest flags from argv, so argv[1] is the first remaining argument,
// the samples folder.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        samplesFolder = argv[1];
    return RUN_ALL_TESTS();
}
