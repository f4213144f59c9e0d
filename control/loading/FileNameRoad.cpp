/*
 * Maps a path's ending to a loading road and a kit format number through an ordered table. It also
 * lower-cases paths byte by byte, skipping double-byte characters by a code-page lead-byte test.
 * The table's endings are lower case and are compared exactly, so ChooseFileNameRoad needs the
 * lower-cased path.
 */
#include "FileNameRoad.h"

#include "NameEnding.h"

#include <cstring>

namespace {

struct RoadRow
{
    const char* ending;
    FileNameRoad road;
    // Handed on as the kit's format number; it is 0 in the Psd and Pdf rows.
    int format;
};

// In the order the endings are tested. The kit's detection takes the JPEG 2000, Sun
// raster and any-map files given number 1 to their decoders.
const RoadRow kRoads[] = {
    {"psd", FileNameRoad::Psd, 0},       {"pcx", FileNameRoad::Kit, 8},       {"png", FileNameRoad::KitOnWhite, 4},
    {"mng", FileNameRoad::Kit, 17},      {"jng", FileNameRoad::Kit, 17},      {"cr2", FileNameRoad::Kit, 19},
    {"nef", FileNameRoad::Kit, 19},      {"crw", FileNameRoad::Kit, 19},      {"mrw", FileNameRoad::Kit, 19},
    {"raf", FileNameRoad::Kit, 19},      {"erf", FileNameRoad::Kit, 19},      {"3fr", FileNameRoad::Kit, 19},
    {"dcr", FileNameRoad::Kit, 19},      {"raw", FileNameRoad::Kit, 19},      {"dng", FileNameRoad::Kit, 19},
    {"pef", FileNameRoad::Kit, 19},      {"x3f", FileNameRoad::Kit, 19},      {"arw", FileNameRoad::Kit, 19},
    {"sr2", FileNameRoad::Kit, 19},      {"mef", FileNameRoad::Kit, 19},      {"orf", FileNameRoad::Kit, 19},
    {"gif", FileNameRoad::KitOnWhite, 2}, {"tga", FileNameRoad::Kit, 7},      {"wbmp", FileNameRoad::Kit, 9},
    {"wmf", FileNameRoad::Kit, 10},      {"tif", FileNameRoad::Tiff, 6},      {"tiff", FileNameRoad::Tiff, 6},
    {"j2k", FileNameRoad::Kit, 1},       {"jp2", FileNameRoad::Kit, 1},       {"j2c", FileNameRoad::Kit, 12},
    {"jpc", FileNameRoad::Kit, 12},      {"jpg", FileNameRoad::Jpeg, 3},      {"pgx", FileNameRoad::Kit, 13},
    {"ras", FileNameRoad::Kit, 1},       {"pnm", FileNameRoad::Kit, 1},       {"pgm", FileNameRoad::Kit, 1},
    {"ppm", FileNameRoad::Kit, 1},       {"ico", FileNameRoad::Kit, 5},       {"pdf", FileNameRoad::Pdf, 0},
};

} // namespace

FileNameRoadChoice ChooseFileNameRoad(const char* path)
{
    const size_t length = std::strlen(path);
    // The first match wins and no dot is needed: "notapng" takes the PNG row. "scan.tiff" fails
    // "tif", because it ends in "iff", and then matches "tiff".
    for (const RoadRow& row : kRoads)
        if (EndsWith(path, length, row.ending))
            return {row.road, row.format};
    // Any other ending, "jpeg" or an upper-case one among them, goes to GDI+.
    return {FileNameRoad::Gdiplus, 0};
}

std::string LowerCasePath(const char* path, bool (*isLeadByte)(unsigned char))
{
    std::string lower(path);
    for (size_t i = 0; i < lower.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(lower[i]);
        // A lead byte that ends the string has no second byte, so it is tested as an ordinary
        // byte.
        if (isLeadByte(byte) && i + 1 < lower.size())
            ++i;
        else if (byte >= 'A' && byte <= 'Z')
            lower[i] = static_cast<char>(byte - 'A' + 'a');
    }
    return lower;
}
