// The one place that calls libdmtx: the Data Matrix symbols in a grey image, found at
// any angle, within bounds that keep the search of a whole page short. libdmtx's
// headers stay behind this file.
#pragma once

#include <vector>

#include "FoundSymbol.h"
#include "GreyImage.h"

struct DmtxBounds
{
    // The image is searched at 1/shrink of its size (every shrink-th pixel of every
    // shrink-th row); modules must stay about two pixels wide there.
    int shrink = 1;
    // 1 to 100: edges weaker than this are not followed (libdmtx's own default is 10).
    int edgeThreshold = 10;
    // The whole search stops after this many milliseconds; what it found until then is kept.
    int timeoutMs = 1000;
};

// Symbols of type "DataMatrix", their texts as UTF-8 (ISO 8859-1, the symbology's
// default character set, unless the bytes are UTF-8 or an ECI says so) and their four
// corners. Never throws; an image libdmtx cannot take finds nothing.
std::vector<FoundSymbol> FindDataMatrixSymbols(const GreyImage& image, const DmtxBounds& bounds);
