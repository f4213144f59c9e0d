// Malformed input to the reader's core: the first bytes choose the page's size and
// stride, the zone and the options; the rest are the pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BarcodeScan.h"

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
    double angle;
};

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
    return 0;
}
