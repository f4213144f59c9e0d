// The full kit: every codec of this build.
#include "codec.h"

namespace imaging {

// Maps a format id to its codec, or null when this build has none for it; the WMF case is compiled
// only on Windows, so elsewhere FormatWmf falls to the default and yields null.
const Codec* FindCodec(uint32_t format) {
  switch (format) {
    case FormatBmp: return &kBmpCodec;
    case FormatGif: return &kGifCodec;
    case FormatJpg: return &kJpgCodec;
    case FormatPng: return &kPngCodec;
    case FormatIco: return &kIcoCodec;
    case FormatTif: return &kTifCodec;
    case FormatTga: return &kTgaCodec;
    case FormatPcx: return &kPcxCodec;
    case FormatWbmp: return &kWbmpCodec;
#ifdef _WIN32
    case FormatWmf: return &kWmfCodec;
#endif
    case FormatJp2: return &kJp2Codec;
    case FormatJpc: return &kJpcCodec;
    case FormatPgx: return &kPgxCodec;
    case FormatPnm: return &kPnmCodec;
    case FormatRas: return &kRasCodec;
    case FormatMng: return &kMngCodec;
    case FormatSka: return &kSkaCodec;
    case FormatRaw: return &kRawCodec;
    case FormatPsd: return &kPsdCodec;
    default: return nullptr;
  }
}

// Only TIFF and BMP can be decoded straight from an open file here; every other format gets null,
// and callers must go through FindCodec instead.
DecodeFileFn FindFileDecoder(uint32_t format) {
  return format == FormatTif ? DecodeTiffFile : format == FormatBmp ? DecodeBmpFile : nullptr;
}

}  // namespace imaging
