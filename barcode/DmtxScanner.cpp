#include "DmtxScanner.h"

#include <dmtx.h>

#include <string>

namespace {

constexpr int kEciCodeword = 241;
constexpr int kEciUtf8 = 26;
// No Data Matrix fits in fewer pixels (8 x 18 modules and its quiet zone), and libdmtx
// aborts on an image of two pixels or less across.
constexpr int kMinSearchedSide = 8;

// Structurally valid UTF-8: lead bytes followed by as many continuation bytes as they announce.
bool IsUtf8(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        size_t extra = 4;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        if (extra > 3 || bytes.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string Utf8OfLatin1(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// libdmtx skips an ECI codeword but decodes the ECI number after it as a character;
// an ECI that opens the message (where encoders put it) is taken off and honoured.
std::string TextOf(const DmtxMessage& message)
{
    std::string bytes(reinterpret_cast<const char*>(message.output), static_cast<size_t>(message.outputIdx));
    int eci = -1;
    if (message.codeSize >= 2 && message.code[0] == kEciCodeword && message.code[1] >= 1 && message.code[1] <= 127 &&
        !bytes.empty() && static_cast<unsigned char>(bytes[0]) == message.code[1] - 1) {
        eci = message.code[1] - 1;
        bytes.erase(0, 1);
    }
    const bool utf8 = (eci < 0 || eci == kEciUtf8) && IsUtf8(bytes);
    return utf8 ? bytes : Utf8OfLatin1(bytes);
}

// The symbol's corners in pixels of the image, rows counted downwards: libdmtx counts
// them upwards from the last row and in pixels of the shrunk image.
std::vector<GreyPoint> OutlineOf(DmtxRegion& region, int shrink, int height)
{
    std::vector<GreyPoint> outline;
    for (const GreyPoint corner : {GreyPoint{0.0, 0.0}, GreyPoint{1.0, 0.0}, GreyPoint{1.0, 1.0}, GreyPoint{0.0, 1.0}}) {
        DmtxVector2 point = {corner.x, corner.y};
        dmtxMatrix3VMultiplyBy(&point, region.fit2raw);
        outline.push_back({point.X * shrink, height - 1 - point.Y * shrink});
    }
    return outline;
}

}  // namespace

std::vector<FoundSymbol> FindDataMatrixSymbols(const GreyImage& image, const DmtxBounds& bounds)
{
    std::vector<FoundSymbol> symbols;
    if (image.width <= 0 || image.height <= 0 || bounds.shrink < 1 || image.width / bounds.shrink < kMinSearchedSide ||
        image.height / bounds.shrink < kMinSearchedSide)
        return symbols;
    // libdmtx only reads the pixels, though its interface takes them writable.
    DmtxImage* dimage = dmtxImageCreate(const_cast<unsigned char*>(image.pixels.data()), image.width, image.height,
                                        DmtxPack8bppK);
    if (dimage == nullptr)
        return symbols;
    DmtxDecode* decode = dmtxDecodeCreate(dimage, bounds.shrink);
    if (decode != nullptr && dmtxDecodeSetProp(decode, DmtxPropEdgeThresh, bounds.edgeThreshold) == DmtxPass) {
        DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), bounds.timeoutMs);
        for (DmtxRegion* region = dmtxRegionFindNext(decode, &timeout); region != nullptr;
             region = dmtxRegionFindNext(decode, &timeout)) {
            if (DmtxMessage* message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
                FoundSymbol found;
                found.type = "DataMatrix";
                found.text = TextOf(*message);
                found.outline = OutlineOf(*region, bounds.shrink, image.height);
                found.quality = 1;
                found.twoDimensional = true;
                symbols.push_back(std::move(found));
                dmtxMessageDestroy(&message);
            }
            dmtxRegionDestroy(&region);
        }
    }
    if (decode != nullptr)
        dmtxDecodeDestroy(&decode);
    dmtxImageDestroy(&dimage);
    return symbols;
}
