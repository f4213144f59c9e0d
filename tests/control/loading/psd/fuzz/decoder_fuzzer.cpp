// Raw bytes as a Photoshop document, decoded and, when there is a picture, drawn.
#include "PsdDecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPsdDecoder decoder;
    // A small pixel limit keeps a claimed page inside the fuzzer's memory.
    decoder.Decode(std::vector<uint8_t>(data, data + size), uint64_t(1) << 20);
    if (!decoder.HasPicture())
        return 0;
    std::vector<uint8_t> row(decoder.Width() * 3);
    for (uint32_t y = 0; y < decoder.Height(); ++y)
        decoder.ConvertRow(y, row.data());
    return 0;
}
