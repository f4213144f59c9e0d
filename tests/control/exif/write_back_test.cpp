// The items the writers make for queued texts, put into a TIFF and read back by
// exiftool: a text replaces the image's item or is added where there is none, an
// empty text keeps the image's item, and UserComment starts with its character code.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "ExifFiles.h"
#include "ExifUserTags.h"

namespace {

// A bitmap's items as GDI+ keeps them: setting an item replaces one of the same id.
void Store(std::vector<FileItem>& items, const ExifTextItem& written)
{
    FileItem item{written.id, written.type, written.bytes};
    for (FileItem& existing : items)
        if (existing.id == item.id)
        {
            existing = item;
            return;
        }
    items.push_back(item);
}

// exiftool's "Name : value" lines for the tags of the first directory.
std::map<std::string, std::string> ExiftoolTags(const std::string& path)
{
    std::map<std::string, std::string> tags;
    FILE* pipe = popen(("exiftool -u -s -n -a '" + path +
                        "' -Make -Artist -Copyright -ImageDescription -UserComment -Exif_0x0320").c_str(), "r");
    if (pipe == nullptr)
        return tags;
    char line[1024];
    while (fgets(line, sizeof line, pipe) != nullptr)
    {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t colon = text.find(" : ");
        if (colon == std::string::npos)
            continue;
        std::string name = text.substr(0, colon);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        tags[name] = text.substr(colon + 3);
    }
    pclose(pipe);
    return tags;
}

TEST(WriteBack, TiffCarriesTheQueuedTexts)
{
    // The image: a description, an artist and a comment of its own; no copyright, no title.
    std::vector<FileItem> items = {
        {0x010E, ExifTypeAscii, Text("Harbour at dawn")},
        {0x010F, ExifTypeAscii, Text("Canon")},
        {0x013B, ExifTypeAscii, Text("Camera Owner")},
        {0x9286, ExifTypeUndefined, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'o', 'l', 'd'}},
    };
    // Queued: an empty description (keeps the image's), an artist, a copyright, a
    // comment and a title.
    const std::map<uint32_t, std::u16string> queued = {
        {0x010E, u""}, {0x013B, u"New Artist"}, {0x8298, u"(c) Us"}, {0x9286, u"Hello"}, {0x0320, u"Title"}};

    std::vector<ExifTextItem> imageItems;
    for (const FileItem& item : items)
        imageItems.push_back({item.id, item.type, item.value});
    const auto written = ExportedExifItems(imageItems, [&queued](uint32_t id) {
        auto text = queued.find(id);
        return text != queued.end() ? text->second : std::u16string();
    });
    for (const ExifTextItem& item : written)
        Store(items, item);

    const std::string path = testing::TempDir() + "exif-write-back.tif";
    ASSERT_TRUE(WriteFileBytes(path, WriteTiffWithItems(items)));
    const auto tags = ExiftoolTags(path);
    EXPECT_EQ(tags.count("Make") ? tags.at("Make") : "", "Canon");
    EXPECT_EQ(tags.count("ImageDescription") ? tags.at("ImageDescription") : "", "Harbour at dawn");
    EXPECT_EQ(tags.count("Artist") ? tags.at("Artist") : "", "New Artist");
    EXPECT_EQ(tags.count("Copyright") ? tags.at("Copyright") : "", "(c) Us");
    EXPECT_EQ(tags.count("UserComment") ? tags.at("UserComment") : "", "Hello");
    EXPECT_EQ(tags.count("Exif_0x0320") ? tags.at("Exif_0x0320") : "", "Title");

    const std::vector<FileItem> readBack = WalkFileItems(ReadFileBytes(path), true);
    for (const FileItem& item : readBack)
        if (item.id == 0x9286)
        {
            EXPECT_EQ(item.type, ExifTypeUndefined);
            EXPECT_EQ(Bytes(item.value.begin(), item.value.begin() + 8), (Bytes{'A', 'S', 'C', 'I', 'I', 0, 0, 0}));
        }
}

TEST(WriteBack, TextItemBytes)
{
    const ExifTextItem artist = MakeExifTextItem(0x013B, ExifTypeAscii, u"Ab");
    EXPECT_EQ(artist.type, ExifTypeAscii);
    EXPECT_EQ(artist.bytes, (std::vector<uint8_t>{'A', 'b', 0}));
    // Every UTF-16 code unit gives its low byte.
    EXPECT_EQ(MakeExifTextItem(0x013B, ExifTypeAscii, u"\u00e9\u0141").bytes, (std::vector<uint8_t>{0xE9, 0x41, 0}));
    // The copy keeps the image item's type; UserComment is always the UNDEFINED form.
    EXPECT_EQ(MakeExifTextItem(0x010E, ExifTypeUndefined, u"x").type, ExifTypeUndefined);
    const ExifTextItem comment = MakeExifTextItem(0x9286, ExifTypeAscii, u"Hi");
    EXPECT_EQ(comment.type, ExifTypeUndefined);
    EXPECT_EQ(comment.bytes, (std::vector<uint8_t>{'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'i', 0}));
}

TEST(WriteBack, NameGivesTheTag)
{
    const std::vector<ExifListedTag> listed = {
        {"EquipMake", 0x010F, ExifTypeAscii}, {"XResolution", 0x011A, ExifTypeRational},
        {"Owner Name", 9, 0},                 {"Dup", 0x0131, ExifTypeAscii},
        {"Dup", 0x0132, ExifTypeShort},       {"Zero", 0, ExifTypeAscii},
    };
    const std::pair<std::string, int32_t> cases[] = {
        {"Artist", 0x013B},     {"ImageTitle", 0x0320}, {"ImageDescription", 0x010E}, {"Copyright", 0x8298},
        {"UserComment", 0x9286}, {"artist", 0},         {"EquipMake", 0x010F},         {"equipmake", 0},
        {"XResolution", 0},     {"Owner Name", 0},      {"Dup", 0},                    {"Zero", 0},
        {"Missing", 0},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(UserExifTagForName(name, listed), tag) << name;
    EXPECT_EQ(UserExifTagForName("Artist", {}), 0x013B);
    EXPECT_EQ(UserExifTagForName("EquipMake", {}), 0);
}

} // namespace
