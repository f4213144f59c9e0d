// The road FileName takes for a (lower-cased) path.
#include "FileNameRoad.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(choice.road, c.road) << c.path;
        EXPECT_EQ(choice.format, c.format) << c.path;
    }
}
