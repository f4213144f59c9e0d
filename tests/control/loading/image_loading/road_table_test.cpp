// The road FileName takes for a (lower-cased) path.
#include "FileNameRoad.h"

#include <gtest/gtest.h>

// The match goes by the trailing letters alone: "mygif", with no dot, is still expected to take
// KitOnWhite. "layers.PSD" falls back to Gdiplus like "sd" and the empty path, so a path must be
// lower-cased before the choice. Close extensions part ways: "jpg" gets Jpeg but "jpeg" Gdiplus,
// and "wmf" gets Kit but "emf" Gdiplus.
TEST(FileNameRoad, ByTheLastLetters)
{
    struct Case
    {
        const char* path;
        FileNameRoad road;
        int format;
    };
    const Case cases[] = {
        {"c:\\scans\\photo.png", FileNameRoad::KitOnWhite, 4},
        {"scan.tiff", FileNameRoad::Tiff, 6},
        {"scan.tif", FileNameRoad::Tiff, 6},
        {"photo.jpeg", FileNameRoad::Gdiplus, 0},
        {"photo.jpg", FileNameRoad::Jpeg, 3},
        {"page.bmp", FileNameRoad::Gdiplus, 0},
        {"mygif", FileNameRoad::KitOnWhite, 2},
        {"icon.wbmp", FileNameRoad::Kit, 9},
        {"picture.jp2", FileNameRoad::Kit, 1},
        {"picture.j2c", FileNameRoad::Kit, 12},
        {"sun.ras", FileNameRoad::Kit, 1},
        {"any.pnm", FileNameRoad::Kit, 1},
        {"doc.pdf", FileNameRoad::Pdf, 0},
        {"layers.psd", FileNameRoad::Psd, 0},
        {"camera.dng", FileNameRoad::Kit, 19},
        {"camera.orf", FileNameRoad::Kit, 19},
        {"film.jng", FileNameRoad::Kit, 17},
        {"paint.pcx", FileNameRoad::Kit, 8},
        {"clip.wmf", FileNameRoad::Kit, 10},
        {"draw.emf", FileNameRoad::Gdiplus, 0},
        {"icon.ico", FileNameRoad::Kit, 5},
        {"image.pgx", FileNameRoad::Kit, 13},
        {"layers.PSD", FileNameRoad::Gdiplus, 0},
        {"sd", FileNameRoad::Gdiplus, 0},
        {"", FileNameRoad::Gdiplus, 0},
    };
    for (const Case& c : cases)
    {
        const FileNameRoadChoice choice = ChooseFileNameRoad(c.path);
        // Both the road and the format number are compared; streaming the path names the failing
        // row.
        EXPECT_EQ(choice.road, c.road) << c.path;
        EXPECT_EQ(choice.format, c.format) << c.path;
    }
}

namespace {

// Lead bytes of code page 932.
bool ShiftJisLead(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Treats every byte as a single character, so the second bytes 0x41 and 0x5A below are lower-cased
// like ASCII capitals.
bool NoLead(unsigned char)
{
    return false;
}

} // namespace

// With ShiftJisLead the byte after a lead byte is copied as it stands even when it reads as a
// capital, while NoLead turns the same "\x83\x41" into "\x83\x61". A lone trailing lead byte is
// kept as is, and the empty path comes back empty.
TEST(FileNameRoad, LowerCasingKeepsDoubleByteCharacters)
{
    struct Case
    {
        const char* path;
        bool (*isLeadByte)(unsigned char);
        const char* lower;
    };
    const Case cases[] = {
        {"C:\\Scans\\Photo.PNG", ShiftJisLead, "c:\\scans\\photo.png"},
        // "\x83\x41" and "\x83\x5A" are katakana whose second bytes are the letters A and Z.
        {"C:\\\x83\x41\x83\x5A\\Scan.TIF", ShiftJisLead, "c:\\\x83\x41\x83\x5A\\scan.tif"},
        {"C:\\\x83\x41\x83\x5A\\Scan.TIF", NoLead, "c:\\\x83\x61\x83\x7A\\scan.tif"},
        // A lead byte at the very end has no second byte to keep.
        {"A\x83", ShiftJisLead, "a\x83"},
        {"", ShiftJisLead, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LowerCasePath(c.path, c.isLeadByte), c.lower) << c.path;
    // The two steps chained: ".TIFF" after a double-byte character, once lower-cased, still
    // reaches the Tiff road.
    EXPECT_EQ(ChooseFileNameRoad(LowerCasePath("\x83\x41.TIFF", ShiftJisLead).c_str()).road, FileNameRoad::Tiff);
}
