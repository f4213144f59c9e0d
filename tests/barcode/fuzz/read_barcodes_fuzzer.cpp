// Malformed input to the reader's core: the first bytes choose the page's size and
// stride, the zone, the options and the Data Matrix search's bounds; the rest are the
// pixels. The core runs zbar and libdmtx; the Data Matrix search also runs alone.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BarcodeScan.h"
#include "DmtxScanner.h"

namespace {

struct Header
{
    uint8_t width;
    uint8_t height;
    uint8_t strideExtra;
    int8_t zoneLeft;
    int8_t zoneTop;
    uint8_t zoneWidth;
    uint8_t zoneHeight;
    uint8_t flags;
    uint8_t dmtxShrink;
    uint8_t dmtxThreshold;
    double angle;
};

bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        if (lead >= 0x80 && lead < 0xC2)
            return false;
        if (text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// Whatever the bytes, a Data Matrix comes with four corners and a UTF-8 text.
void CheckDataMatrix(const std::vector<FoundSymbol>& found)
{
    for (const FoundSymbol& symbol : found) {
        if (symbol.type != "DataMatrix" || symbol.outline.size() != 4 || !IsUtf8(symbol.text))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Header header;
    if (size < sizeof(header))
        return 0;
    std::memcpy(&header, data, sizeof(header));
    data += sizeof(header);
    size -= sizeof(header);

    // Sizes up to 510 x 510 so that both tiny and real symbols fit.
    const int width = header.width * 2;
    const int height = header.height * 2;
    const GreyView page = {size > 0 ? data : nullptr, size, width, height, width + (header.strideExtra & 7)};
    const PixelZone zone = {header.zoneLeft * 4, header.zoneTop * 4, header.zoneWidth * 2 - 8,
                            header.zoneHeight * 2 - 8};
    ScanOptions options;
    options.horizontalLines = header.flags & 1;
    options.verticalLines = header.flags & 2;
    options.turnedClockwise45 = header.flags & 4;
    options.turnedCounter45 = header.flags & 8;
    options.customTurn = header.flags & 16;
    options.customAngle = header.angle;
    options.multiple = header.flags & 32;
    options.accuracy = header.flags & 64;
    std::optional<std::vector<BarcodeSymbol>> found = ReadBarcodes(page, zone, options);
    if (found && !options.multiple && found->size() > 1)
        __builtin_trap();

    if (IsValidGreyView(page)) {
        const GreyImage image = CopyZone(page, PixelZone{0, 0, page.width, page.height});
        DmtxBounds bounds;
        bounds.shrink = 1 + header.dmtxShrink % 4;
        bounds.edgeThreshold = 1 + header.dmtxThreshold % 100;
        bounds.timeoutMs = 200;
        CheckDataMatrix(FindDataMatrixSymbols(image, bounds));
    }
    return 0;
}
