// Which road FileName takes for a path, by its last letters: the tests run in order and
// the first match wins, each comparing the last three letters (four for "wbmp" and
// "tiff") case-sensitively, without looking for a dot. The caller lower-cases the path.
// Portable: no windows.h.
#pragma once

#include <string>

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

// The path with its single-byte letters A to Z lower-cased; a lead byte (as isLeadByte
// tells for the code page) and the byte after it are kept as they are, so a double-byte
// character whose second byte falls among the letters is not changed into another one.
std::string LowerCasePath(const char* path, bool (*isLeadByte)(unsigned char));
