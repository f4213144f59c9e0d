// The reader's core: the barcodes in a zone of a grey page, through zbar in passes over
// the zone as it is and turned, and through libdmtx for Data Matrix. What each option
// does is told in README.md. Plain C++17; never throws.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GreyImage.h"

struct ScanOptions
{
    bool horizontalLines = true;     // the zone as it is, horizontal scan lines
    bool verticalLines = true;       // the zone as it is, vertical scan lines
    bool turnedClockwise45 = true;   // codes turned 45 degrees clockwise
    bool turnedCounter45 = true;     // codes turned 45 degrees counter-clockwise
    bool customTurn = false;         // codes turned by customAngle degrees clockwise
    double customAngle = 0.0;
    bool multiple = true;            // FALSE: the first symbol in reading order only
    bool accuracy = false;           // 1-D symbols need four agreeing scan lines
};

struct SymbolBounds
{
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
};

struct BarcodeSymbol
{
    std::string type;  // the symbology's name: "EAN-13", "UPC-A", "CODE-128", "QR-Code", "DataMatrix"...
    std::string text;  // UTF-8
    SymbolBounds bounds;  // in pixels of the page
};

// Zones above this many pixels are refused: their turned copies would not fit in memory.
constexpr long long kMaxZonePixels = 128LL * 1024 * 1024;

// The part of the zone inside a page of width x height; none when the zone has no width
// or height, lies wholly outside, or is larger than kMaxZonePixels.
std::optional<PixelZone> ClipZone(const PixelZone& zone, int width, int height);

// The angle as one pass turns by: reduced into (-360, 360); none when it is not finite.
std::optional<double> ReducedAngle(double degrees);

// The symbols in the zone, in reading order: by top edge, then left edge. None when the
// page is not a valid view or the zone leaves nothing of it (see ClipZone).
std::optional<std::vector<BarcodeSymbol>> ReadBarcodes(const GreyView& page, const PixelZone& zone,
                                                       const ScanOptions& options);
