// Photoshop documents as a 24-bit DIB section: the portable decoder (PsdDecoder.h)
// reads the file and its rows go straight into the section's bits, the colours the
// format's drawing rules give each pixel. One reader per file, on the stack: construct,
// Load, take the bitmap (or not), destroy.
#pragma once

#include <windows.h>

#include <vector>

#include "PsdDecoder.h"

struct PsdColorModeData
{
    // -1 until the section has been read.
    int32_t length = -1;
    std::vector<BYTE> bytes;
};

class CPsdReader
{
public:
    CPsdReader() = default;
    // Deletes m_bitmap unless m_keepBitmap is set.
    ~CPsdReader();
    CPsdReader(const CPsdReader&) = delete;
    CPsdReader& operator=(const CPsdReader&) = delete;

    // 0 on success, the decoder's negative codes on failure, -9 also when the section
    // cannot be made. After 0, m_bitmap may still be NULL (a short raw file, a raw mode
    // without a reader, a file ending before its image data): the caller tests it.
    int Load(const char* path);

    // Bottom-up, 24 bits, the document's resolution; NULL until a picture has been made.
    HBITMAP m_bitmap = nullptr;
    // Set by a caller that takes m_bitmap over and then owns it.
    bool m_keepBitmap = false;
    PsdHeader m_header;
    PsdColorModeData m_colorModeData;
    PsdImageResources m_resources;

private:
    // NULL when the section cannot be made; bits receives its pixels.
    static HBITMAP CreateDibSection(int columns, int rows, LONG xPixelsPerMeter, LONG yPixelsPerMeter, BYTE** bits);
    static void WritePixels(const CPsdDecoder& decoder, BYTE* bits);
};
