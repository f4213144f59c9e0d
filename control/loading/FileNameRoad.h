// Which road FileName takes for a path, by its last letters: the tests run in order and
// the first match wins, each comparing the last three letters (four for "wbmp" and
// "tiff") case-sensitively, without looking for a dot. The caller lower-cases the path.
// Portable: no windows.h.
#pragma once

enum class FileNameRoad
{
    Psd,
    Kit,
    // The kit with the transparent parts put on white (PNG, GIF).
    KitOnWhite,
    Tiff,
    // GDI+ first, then the kit.
    Jpeg,
    Pdf,
    Gdiplus,
};

struct FileNameRoadChoice
{
    FileNameRoad road;
    // The imaging kit's format number of the kit, TIFF and JPEG roads; 0 for the others.
    int format;
};

FileNameRoadChoice ChooseFileNameRoad(const char* path);
