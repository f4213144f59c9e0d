// JPEG 2000 through openjpeg: JP2 files and bare code streams (J2K/JPC). One
// component is grey, two grey and alpha, three RGB, four RGB and alpha; samples of
// any precision are scaled to 8 bits and subsampled components are widened.
// Written lossless, or at the compression ratio of the format's codec option.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "byte_io.h"
#include "codec.h"

namespace imaging {
namespace {

struct Stream {
  const uint8_t* data;
  std::vector<uint8_t>* out;
  uint64_t size;
  uint64_t pos;
};

OPJ_SIZE_T ReadProc(void* buf, OPJ_SIZE_T n, void* user) {
  Stream* s = static_cast<Stream*>(user);
  if (s->pos >= s->size) return OPJ_SIZE_T(-1);
  uint64_t count = std::min<uint64_t>(n, s->size - s->pos);
  std::memcpy(buf, s->data + s->pos, static_cast<size_t>(count));
  s->pos += count;
  return OPJ_SIZE_T(count);
}

OPJ_SIZE_T WriteProc(void* buf, OPJ_SIZE_T n, void* user) {
  Stream* s = static_cast<Stream*>(user);
  try {
    if (s->pos + n > s->out->size()) s->out->resize(static_cast<size_t>(s->pos + n));
  } catch (const std::bad_alloc&) {
    return OPJ_SIZE_T(-1);
  }
  std::memcpy(s->out->data() + s->pos, buf, n);
  s->pos += n;
  return n;
}

OPJ_OFF_T SkipProc(OPJ_OFF_T n, void* user) {
  Stream* s = static_cast<Stream*>(user);
  uint64_t limit = s->out ? UINT64_MAX : s->size;
  if (n < 0 && uint64_t(-n) > s->pos) return -1;
  if (n > 0 && s->pos + uint64_t(n) > limit) n = OPJ_OFF_T(limit - s->pos);
  s->pos += n;
  return n;
}

OPJ_BOOL SeekProc(OPJ_OFF_T to, void* user) {
  Stream* s = static_cast<Stream*>(user);
  if (to < 0 || (!s->out && uint64_t(to) > s->size)) return OPJ_FALSE;
  s->pos = uint64_t(to);
  return OPJ_TRUE;
}

opj_stream_t* MakeStream(Stream& s, bool input) {
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
  if (!stream) return nullptr;
  opj_stream_set_user_data(stream, &s, nullptr);
  opj_stream_set_user_data_length(stream, input ? s.size : 0);
  if (input)
    opj_stream_set_read_function(stream, ReadProc);
  else
    opj_stream_set_write_function(stream, WriteProc);
  opj_stream_set_skip_function(stream, SkipProc);
  opj_stream_set_seek_function(stream, SeekProc);
  return stream;
}

void Quiet(const char*, void*) {}
void OnError(const char* message, void* user) {
  std::string* error = static_cast<std::string*>(user);
  if (error->empty()) {
    *error = message;
    while (!error->empty() && (error->back() == '\n' || error->back() == '\r')) error->pop_back();
  }
}

// openjpeg prints its messages unless given handlers; the first error is kept.
void SetHandlers(opj_codec_t* codec, std::string* error) {
  opj_set_info_handler(codec, Quiet, nullptr);
  opj_set_warning_handler(codec, Quiet, nullptr);
  opj_set_error_handler(codec, OnError, error);
}

// Codec, stream and image released together on every road.
struct Session {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~Session() {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    if (image) opj_image_destroy(image);
  }
};

// openjpeg allocates every component before decoding, so a code stream that
// declares many full-size components costs memory and time far beyond the pixel
// limit. The samples of all components together may fill at most four samples per
// pixel of an allowed image, as much as the widest image this decoder produces.
bool SamplesAllowed(const opj_image_t& img, uint64_t w, uint64_t h) {
  const uint64_t limit = 4 * CxImage::GetPixelLimit();
  uint64_t samples = 0;
  for (uint32_t c = 0; c < img.numcomps; ++c) {
    const opj_image_comp_t& k = img.comps[c];
    if (k.dx == 0 || k.dy == 0) return false;
    samples += ((w + k.dx - 1) / k.dx) * ((h + k.dy - 1) / k.dy);
    if (samples > limit) return false;
  }
  return true;
}

// Where the code stream begins: at once in a bare stream, in the contents of the
// 'jp2c' box of a JP2 file; the size when there is none.
uint64_t CodeStreamOffset(const uint8_t* data, uint64_t size, bool jp2) {
  if (!jp2) return 0;
  uint64_t pos = 0;
  while (size - pos >= 8) {
    uint64_t length = Be32(data + pos), header = 8;
    if (length == 1) {
      if (size - pos < 16) break;
      length = uint64_t(Be32(data + pos + 8)) << 32 | Be32(data + pos + 12);
      header = 16;
    } else if (length == 0) {
      length = size - pos;
    }
    if (length < header || length > size - pos) break;
    if (std::memcmp(data + pos + 4, "jp2c", 4) == 0) return pos + header;
    pos += length;
  }
  return size;
}

// Every tile carries at least one tile-part header (SOT and SOD markers, 14 bytes),
// so data shorter than that per tile its size segment declares is cut. openjpeg
// sets up every declared tile while it reads the header, which a file of a few
// hundred bytes can make take seconds, so the count is checked before.
bool TilesFitTheData(const uint8_t* data, uint64_t size, bool jp2) {
  const uint64_t at = CodeStreamOffset(data, size, jp2);
  if (size - at < 42 || Be16(data + at) != 0xFF4F || Be16(data + at + 2) != 0xFF51)
    return true;  // no size segment to check; openjpeg reports what is wrong
  const uint8_t* siz = data + at + 4;
  const uint64_t width = Be32(siz + 4), height = Be32(siz + 8);
  const uint64_t tileW = Be32(siz + 20), tileH = Be32(siz + 24);
  const uint64_t tileX = Be32(siz + 28), tileY = Be32(siz + 32);
  if (tileW == 0 || tileH == 0 || tileX >= width || tileY >= height) return true;
  const uint64_t tiles = ((width - tileX + tileW - 1) / tileW) * ((height - tileY + tileH - 1) / tileH);
  return tiles <= (size - at) / 14;
}

bool Decode(const DecodeInput& in, CxImage& out, uint32_t format) {
  if (in.frame > 0) return Fail(out, "no such frame");
  const bool jp2 = format == FormatJp2;
  if (jp2 ? (in.size < 12 || std::memcmp(in.data, "\0\0\0\x0cjP  \r\n\x87\n", 12) != 0)
          : (in.size < 4 || std::memcmp(in.data, "\xff\x4f\xff\x51", 4) != 0))
    return Fail(out, jp2 ? "not a JP2 file" : "not a JPEG 2000 code stream");
  if (!TilesFitTheData(in.data, in.size, jp2)) return Fail(out, "JPEG 2000 tiles beyond the data present");
  Stream s{in.data, nullptr, in.size, 0};
  std::string error;
  Session session;
  session.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  session.stream = MakeStream(s, true);
  if (!session.codec || !session.stream) return Fail(out, "out of memory");
  SetHandlers(session.codec, &error);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  // Strict decoding makes a cut code stream fail instead of coming back partly decoded.
  if (!opj_setup_decoder(session.codec, &params) || !opj_decoder_set_strict_mode(session.codec, OPJ_TRUE) ||
      !opj_read_header(session.stream, session.codec, &session.image) || !session.image)
    return Fail(out, error.empty() ? "corrupt JPEG 2000 header" : error.c_str());
  opj_image_t* img = session.image;
  const uint64_t w = uint64_t(img->x1) - img->x0, h = uint64_t(img->y1) - img->y0;
  if (img->x1 <= img->x0 || img->y1 <= img->y0 || !DimensionsAllowed(w, h))
    return Fail(out, "JPEG 2000 dimensions outside the limit");
  if (img->numcomps < 1) return Fail(out, "JPEG 2000 image without components");
  if (!SamplesAllowed(*img, w, h)) return Fail(out, "JPEG 2000 components outside the limit");
  if (!opj_decode(session.codec, session.stream, img) || !opj_end_decompress(session.codec, session.stream))
    return Fail(out, error.empty() ? "corrupt JPEG 2000 data" : error.c_str());

  const uint32_t comps = std::min<uint32_t>(img->numcomps, 4);
  for (uint32_t c = 0; c < comps; ++c) {
    const opj_image_comp_t& k = img->comps[c];
    if (!k.data || k.dx == 0 || k.dy == 0 || k.prec < 1 || k.prec > 31) return Fail(out, "corrupt JPEG 2000 component");
    // Each component must cover the image at its own subsampling.
    if (uint64_t(k.w) * k.dx < w || uint64_t(k.h) * k.dy < h) return Fail(out, "corrupt JPEG 2000 component");
  }
  const bool colour = comps >= 3;
  const bool alpha = comps == 2 || comps == 4;
  const uint32_t bpp = alpha ? 32 : colour ? 24 : 8;
  if (!out.Create(uint32_t(w), uint32_t(h), bpp, format)) return false;
  auto sample = [&](uint32_t c, uint64_t x, uint64_t y) -> uint8_t {
    const opj_image_comp_t& k = img->comps[c];
    int64_t v = k.data[size_t(y / k.dy) * k.w + size_t(x / k.dx)];
    if (k.sgnd) v += int64_t(1) << (k.prec - 1);
    const int64_t max = (int64_t(1) << k.prec) - 1;
    v = std::max<int64_t>(0, std::min(v, max));
    return uint8_t((v * 255 + max / 2) / max);
  };
  for (uint64_t y = 0; y < h; ++y) {
    uint8_t* d = out.GetRow(uint32_t(y));
    for (uint64_t x = 0; x < w; ++x) {
      if (bpp == 8) {
        d[x] = sample(0, x, y);
        continue;
      }
      const uint32_t step = bpp / 8;
      uint8_t* p = d + x * step;
      if (colour) {
        p[0] = sample(2, x, y), p[1] = sample(1, x, y), p[2] = sample(0, x, y);
      } else {
        p[0] = p[1] = p[2] = sample(0, x, y);
      }
      if (alpha) p[3] = sample(colour ? 3 : 1, x, y);
    }
  }
  return true;
}

bool DecodeJp2(const DecodeInput& in, CxImage& out) { return Decode(in, out, FormatJp2); }
bool DecodeJpc(const DecodeInput& in, CxImage& out) { return Decode(in, out, FormatJpc); }

bool Encode(const CxImage& image, std::vector<uint8_t>& out, std::string& error, uint32_t format) {
  CxImage scratch;
  const bool gray = IsGrayRamp(image);
  const CxImage* src = gray ? &image : AtDepth(image, image.GetBpp() == 32 ? 32 : 24, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  const uint32_t w = src->GetWidth(), h = src->GetHeight();
  const uint32_t comps = gray ? 1 : src->GetBpp() == 32 ? 4 : 3;
  opj_image_cmptparm_t parms[4];
  std::memset(parms, 0, sizeof parms);
  for (uint32_t c = 0; c < comps; ++c) {
    parms[c].dx = parms[c].dy = 1;
    parms[c].w = w;
    parms[c].h = h;
    parms[c].prec = 8;
    parms[c].sgnd = 0;
  }
  Session session;
  session.image = opj_image_create(comps, parms, gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!session.image) return EncodeFail(error, "out of memory");
  opj_image_t* img = session.image;
  img->x0 = img->y0 = 0;
  img->x1 = w;
  img->y1 = h;
  if (comps == 4) img->comps[3].alpha = 1;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = src->GetRow(y);
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      if (gray) {
        img->comps[0].data[i] = s[x];
        continue;
      }
      const uint32_t step = comps;
      img->comps[0].data[i] = s[step * x + 2];
      img->comps[1].data[i] = s[step * x + 1];
      img->comps[2].data[i] = s[step * x];
      if (comps == 4) img->comps[3].data[i] = s[4 * x + 3];
    }
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  const uint32_t ratio = image.GetCodecOption(format);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = ratio > 1 ? float(ratio) : 0.0f;
  params.cp_disto_alloc = 1;
  params.irreversible = ratio > 1 ? 1 : 0;
  params.tcp_mct = comps >= 3 ? 1 : 0;
  // Every resolution level needs at least one pixel on the smaller side.
  int levels = 1;
  while (levels < 6 && (std::min(w, h) >> levels) > 0) ++levels;
  params.numresolution = levels;
  std::string message;
  Stream s{nullptr, &out, 0, 0};
  session.codec = opj_create_compress(format == FormatJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  session.stream = MakeStream(s, false);
  if (!session.codec || !session.stream) return EncodeFail(error, "out of memory");
  SetHandlers(session.codec, &message);
  if (!opj_setup_encoder(session.codec, &params, img) || !opj_start_compress(session.codec, img, session.stream) ||
      !opj_encode(session.codec, session.stream) || !opj_end_compress(session.codec, session.stream))
    return EncodeFail(error, message.empty() ? "cannot encode JPEG 2000" : message.c_str());
  return true;
}

bool EncodeJp2(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  return Encode(image, out, error, FormatJp2);
}
bool EncodeJpc(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  return Encode(image, out, error, FormatJpc);
}

}  // namespace

extern const Codec kJp2Codec = {FormatJp2, DecodeJp2, EncodeJp2, nullptr};
extern const Codec kJpcCodec = {FormatJpc, DecodeJpc, EncodeJpc, nullptr};

}  // namespace imaging
