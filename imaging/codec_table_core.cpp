// The dependency-free build: BMP files and packed DIBs only.
#include "codec.h"

namespace imaging {

const Codec* FindCodec(uint32_t format) { return format == FormatBmp ? &kBmpCodec : nullptr; }

DecodeFileFn FindFileDecoder(uint32_t format) { return format == FormatBmp ? DecodeBmpFile : nullptr; }

}  // namespace imaging
