/*
 * Checks that a caller's buffer really holds the rows it claims, and copies a rectangle of it into
 * packed pixels of the reader's own; CopyZone relies on a view that passed the check and a zone
 * already clipped to it.
 */
#include "GreyImage.h"

#include <cstring>

bool IsValidGreyView(const GreyView& view)
{
    if (view.pixels == nullptr || view.width <= 0 || view.height <= 0 || view.stride < view.width)
        return false;
    // The last row needs only width bytes, not a full stride: a 10 x 3 view with stride 12 needs
    // 12 * 2 + 10 = 34 bytes.
    const uint64_t needed = static_cast<uint64_t>(view.stride) * static_cast<uint64_t>(view.height - 1) +
                            static_cast<uint64_t>(view.width);
    return needed <= view.size;
}

GreyImage CopyZone(const GreyView& view, const PixelZone& zone)
{
    GreyImage copy;
    copy.width = zone.width;
    copy.height = zone.height;
    copy.pixels.resize(static_cast<size_t>(zone.width) * static_cast<size_t>(zone.height));
    for (int y = 0; y < zone.height; ++y) {
        const uint8_t* row = view.pixels + static_cast<size_t>(zone.top + y) * static_cast<size_t>(view.stride) +
                             static_cast<size_t>(zone.left);
        std::memcpy(copy.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(zone.width), row,
                    static_cast<size_t>(zone.width));
    }
    return copy;
}
