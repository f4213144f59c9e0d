// The reader object the control holds: options for the next read, a read over a zone of
// a bitmap handle, and the results of the last read, whose texts it owns. Never throws.
#pragma once

#include <windows.h>

#include <vector>

#include "BarcodeConfig.h"

class CBarcodeReaderDLL
{
public:
    CBarcodeReaderDLL() = default;

    void configure(BarcodeConfig config);
    // Reads the zone of the bitmap (the caller keeps and deletes it) and keeps what it
    // found; returns their number, or -1 when nothing could be read: an empty zone after
    // clipping to the bitmap, or a bitmap whose pixels cannot be had. isPdf changes
    // nothing (README.md says why).
    int readXBarcodeImage(HBITMAP image, int left, int top, int width, int height, int isPdf);
    // Type name and UTF-8 text of result index of the last read; "" for an index
    // outside the results. Valid until the next read.
    const char* getXBarCodeType(int index) const;
    const char* getXBarCodeValue(int index) const;

private:
    const BarcodeSymbol* Result(int index) const;

    BarcodeConfig m_config = MakeBarcodeConfig(1, 1, 1, 1, 0.0, 1, 0);
    std::vector<BarcodeSymbol> m_results;
};
