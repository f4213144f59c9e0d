#include "BarcodeScan.h"

#include <algorithm>
#include <cmath>

#include "DmtxScanner.h"
#include "TurnedImage.h"
#include "ZbarScanner.h"

namespace {

// zbar's own rule for EAN, UPC, DataBar and Codabar in a still image.
constexpr int kAccurateQuality = 4;

// The Data Matrix search keeps DmtxBounds' edge threshold and timeout; zones up to
// kFullSizeDmtxPixels are searched at full size, larger ones at half; what each bound
// costs is told in README.md.
constexpr long long kFullSizeDmtxPixels = 4LL * 1024 * 1024;

struct Pass
{
    double turn;  // degrees the zone is turned by before the scan
    ScanLines lines;
};

SymbolBounds BoundsOf(const std::vector<GreyPoint>& outline)
{
    SymbolBounds bounds;
    if (outline.empty())
        return bounds;
    double left = outline[0].x, right = outline[0].x, top = outline[0].y, bottom = outline[0].y;
    for (const GreyPoint& p : outline) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    bounds.left = static_cast<int>(std::floor(left));
    bounds.top = static_cast<int>(std::floor(top));
    bounds.right = static_cast<int>(std::floor(right)) + 1;
    bounds.bottom = static_cast<int>(std::floor(bottom)) + 1;
    return bounds;
}

bool Overlap(const SymbolBounds& a, const SymbolBounds& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One symbol read by two passes (a QR at any angle, a code near a diagonal) is kept once.
void AddUnique(std::vector<BarcodeSymbol>& symbols, BarcodeSymbol symbol)
{
    for (const BarcodeSymbol& known : symbols) {
        if (known.type == symbol.type && known.text == symbol.text && Overlap(known.bounds, symbol.bounds))
            return;
    }
    symbols.push_back(std::move(symbol));
}

bool Kept(const FoundSymbol& found, const ScanOptions& options)
{
    return !options.accuracy || found.twoDimensional || found.quality >= kAccurateQuality;
}

// The passes in their order: the zone as it is, one copy turned back by 45 degrees whose
// horizontal lines read the clockwise diagonal and whose vertical lines the other, and
// the custom turn read both ways.
std::vector<Pass> PassesOf(const ScanOptions& options)
{
    std::vector<Pass> passes;
    passes.push_back({0.0, {options.horizontalLines, options.verticalLines}});
    passes.push_back({-45.0, {options.turnedClockwise45, options.turnedCounter45}});
    if (options.customTurn) {
        if (std::optional<double> angle = ReducedAngle(options.customAngle))
            passes.push_back({-*angle, {true, true}});
    }
    return passes;
}

std::vector<FoundSymbol> ScanPass(CZbarScanner& scanner, const GreyImage& zone, const Pass& pass)
{
    if (pass.turn == 0.0)
        return scanner.Scan(zone, pass.lines);
    const CTurnedImage turned(zone, pass.turn);
    std::vector<FoundSymbol> found = scanner.Scan(turned.Image(), pass.lines);
    for (FoundSymbol& symbol : found) {
        for (GreyPoint& point : symbol.outline)
            point = turned.ToSource(point);
    }
    return found;
}

bool ReadsTwoDimensional(const Pass& pass)
{
    return pass.lines.horizontal && pass.lines.vertical;
}

// Paints the symbols found so far white in the zone: libdmtx follows every edge it
// meets, and the bars of a 1-D code cost it seconds.
void PaintClaimedWhite(GreyImage& zone, const PixelZone& place, const std::vector<BarcodeSymbol>& claimed)
{
    for (const BarcodeSymbol& symbol : claimed) {
        const int left = std::max(symbol.bounds.left - place.left, 0);
        const int top = std::max(symbol.bounds.top - place.top, 0);
        const int right = std::min(symbol.bounds.right - place.left, zone.width);
        const int bottom = std::min(symbol.bounds.bottom - place.top, zone.height);
        for (int y = top; y < bottom; ++y) {
            uint8_t* row = zone.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(zone.width);
            for (int x = left; x < right; ++x)
                row[x] = 255;
        }
    }
}

DmtxBounds DmtxBoundsFor(const GreyImage& zone)
{
    DmtxBounds bounds;
    bounds.shrink = static_cast<long long>(zone.width) * zone.height > kFullSizeDmtxPixels ? 2 : 1;
    return bounds;
}

BarcodeSymbol OnPage(FoundSymbol found, const PixelZone& zone)
{
    for (GreyPoint& point : found.outline) {
        point.x += zone.left;
        point.y += zone.top;
    }
    return {std::move(found.type), std::move(found.text), BoundsOf(found.outline)};
}

void SortInReadingOrder(std::vector<BarcodeSymbol>& symbols)
{
    std::stable_sort(symbols.begin(), symbols.end(), [](const BarcodeSymbol& a, const BarcodeSymbol& b) {
        if (a.bounds.top != b.bounds.top)
            return a.bounds.top < b.bounds.top;
        return a.bounds.left < b.bounds.left;
    });
}

}  // namespace

std::optional<PixelZone> ClipZone(const PixelZone& zone, int width, int height)
{
    if (zone.width <= 0 || zone.height <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    const long long left = std::max<long long>(zone.left, 0);
    const long long top = std::max<long long>(zone.top, 0);
    const long long right = std::min<long long>(static_cast<long long>(zone.left) + zone.width, width);
    const long long bottom = std::min<long long>(static_cast<long long>(zone.top) + zone.height, height);
    if (left >= right || top >= bottom || (right - left) * (bottom - top) > kMaxZonePixels)
        return std::nullopt;
    return PixelZone{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top)};
}

std::optional<double> ReducedAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return std::nullopt;
    return std::fmod(degrees, 360.0);
}

std::optional<std::vector<BarcodeSymbol>> ReadBarcodes(const GreyView& page, const PixelZone& zone,
                                                       const ScanOptions& options)
{
    if (!IsValidGreyView(page))
        return std::nullopt;
    const std::optional<PixelZone> clipped = ClipZone(zone, page.width, page.height);
    if (!clipped)
        return std::nullopt;
    GreyImage pixels = CopyZone(page, *clipped);

    CZbarScanner scanner;
    std::vector<BarcodeSymbol> symbols;
    bool twoDimensional = false;
    for (const Pass& pass : PassesOf(options)) {
        if (!pass.lines.horizontal && !pass.lines.vertical)
            continue;
        twoDimensional = twoDimensional || ReadsTwoDimensional(pass);
        for (FoundSymbol& symbol : ScanPass(scanner, pixels, pass)) {
            if (Kept(symbol, options))
                AddUnique(symbols, OnPage(std::move(symbol), *clipped));
        }
        // Without multiple the search stops at the first pass that finds anything.
        if (!options.multiple && !symbols.empty())
            break;
    }
    // libdmtx finds a Data Matrix at any angle in the zone as it is, so it searches once,
    // after zbar's passes and where they found nothing, when one of them reads 2-D codes.
    if (twoDimensional && (options.multiple || symbols.empty())) {
        PaintClaimedWhite(pixels, *clipped, symbols);
        for (FoundSymbol& symbol : FindDataMatrixSymbols(pixels, DmtxBoundsFor(pixels)))
            AddUnique(symbols, OnPage(std::move(symbol), *clipped));
    }
    SortInReadingOrder(symbols);
    if (!options.multiple && symbols.size() > 1)
        symbols.resize(1);
    return symbols;
}
