// Seeds for the EXIF fuzz targets: Canon and Olympus maker notes, items of the special
// cases (thumbnail data, exposure time, version, maker note, flash), and a JPEG and a TIFF
// carrying items.
#include <cstdio>
#include <string>

#include "ExifBytes.h"
#include "ExifFiles.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: exif_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    Bytes settings(66, 0);
    settings[2] = 1;
    const Bytes canon = NoteBuilder()
                            .Entry(1, ExifTypeShort, 33, settings)
                            .Entry(4, ExifTypeShort, 20, Bytes(40, 1))
                            .Entry(6, ExifTypeAscii, 12, Text("IMG:Camera "))
                            .Entry(8, ExifTypeLong, 1, Longs({1234}))
                            .Build();
    const Bytes olympus = NoteBuilder(true)
                              .Entry(0x0200, ExifTypeLong, 3, Longs({3, 12, 1}))
                              .Entry(0x0204, ExifTypeRational, 1, Longs({2, 1}))
                              .Entry(0x0209, ExifTypeUndefined, 8, Text("CAMERAID", false))
                              .Build();
    bool written = WriteFileBytes(folder + "/maker_note/canon", canon) &&
                   WriteFileBytes(folder + "/maker_note/olympus", olympus);
    // Item seeds: id (2 bytes), type (1 byte), value.
    const std::pair<uint16_t, std::pair<uint8_t, Bytes>> items[] = {
        {0x501B, {ExifTypeByte, Text("thumb", false)}}, {0x829A, {ExifTypeRational, Longs({1, 60})}},
        {0x9000, {ExifTypeUndefined, Text("0220", false)}}, {0x927C, {ExifTypeUndefined, canon}},
        {0x9209, {ExifTypeShort, Shorts({25})}},
    };
    int n = 0;
    for (const auto& [id, value] : items)
    {
        Bytes seed;
        Put16(seed, id);
        seed.push_back(value.first);
        seed.insert(seed.end(), value.second.begin(), value.second.end());
        written = written && WriteFileBytes(folder + "/property_item/seed" + std::to_string(n++), seed);
    }
    // File seeds: a JPEG with an EXIF block of a text and a maker note, and a TIFF.
    Bytes tiff = WriteTiffWithItems({{0x013B, ExifTypeAscii, Text("Ada")}, {0x927C, ExifTypeUndefined, canon}});
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
    Put16(jpeg, 0);
    jpeg.insert(jpeg.end(), {'E', 'x', 'i', 'f', 0, 0});
    jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
    const size_t segment = jpeg.size() - 4;
    jpeg[4] = static_cast<uint8_t>(segment >> 8);
    jpeg[5] = static_cast<uint8_t>(segment);
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
    written = written && WriteFileBytes(folder + "/file_items/jpeg", jpeg) &&
              WriteFileBytes(folder + "/file_items/tiff", tiff);
    return written ? 0 : 1;
}
