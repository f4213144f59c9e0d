// MNG and JNG through libmng. The animation is played on an RGBA canvas with a
// simulated clock; frame n is the canvas after the n-th timer wait. A canvas with
// any transparency stays 32-bit, an opaque one becomes 24-bit. An animation that
// loops is counted once.
// libmng.h includes jpeglib.h, which needs FILE declared first.
#include <cstdio>
#include <libmng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codec.h"

namespace imaging {
namespace {

constexpr uint32_t kMaxFrames = 100000;

struct Player {
  const uint8_t* data;
  size_t size;
  size_t pos;
  uint32_t width;
  uint32_t height;
  std::vector<uint8_t> canvas;  // RGBA rows
  uint32_t ticks;
  const char* error;
};

Player* Of(mng_handle h) { return static_cast<Player*>(mng_get_userdata(h)); }

mng_ptr MNG_DECL Allocate(mng_size_t n) { return std::calloc(1, n); }
void MNG_DECL Release(mng_ptr p, mng_size_t) { std::free(p); }
mng_bool MNG_DECL OpenStream(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL CloseStream(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL ReadData(mng_handle h, mng_ptr buf, mng_uint32 n, mng_uint32p read) {
  Player* p = Of(h);
  size_t count = std::min<size_t>(n, p->size - p->pos);
  std::memcpy(buf, p->data + p->pos, count);
  p->pos += count;
  *read = mng_uint32(count);
  return MNG_TRUE;
}

mng_bool MNG_DECL ProcessHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
  Player* p = Of(h);
  if (!DimensionsAllowed(width, height)) {
    p->error = "MNG dimensions outside the limit";
    return MNG_FALSE;
  }
  // Frames of moving pictures travel compressed: a byte of data can hold many pixels,
  // but not an unlimited number.
  if (uint64_t(width) * height > uint64_t(p->size) * 1032 + 4096) {
    p->error = "MNG dimensions beyond its data";
    return MNG_FALSE;
  }
  try {
    p->canvas.assign(size_t(width) * height * 4, 0);
  } catch (const std::bad_alloc&) {
    p->error = "out of memory";
    return MNG_FALSE;
  }
  p->width = width;
  p->height = height;
  return mng_set_canvasstyle(h, MNG_CANVAS_RGBA8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL CanvasLine(mng_handle h, mng_uint32 line) {
  Player* p = Of(h);
  return line < p->height ? &p->canvas[size_t(line) * p->width * 4] : nullptr;
}

mng_bool MNG_DECL Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }
mng_uint32 MNG_DECL TickCount(mng_handle h) { return Of(h)->ticks; }

mng_bool MNG_DECL SetTimer(mng_handle h, mng_uint32 ms) {
  Of(h)->ticks += ms;
  return MNG_TRUE;
}

mng_bool MNG_DECL OnError(mng_handle h, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32,
                          mng_pchar) {
  Player* p = Of(h);
  if (!p->error) p->error = "corrupt MNG data";
  return MNG_FALSE;
}

struct Handle {
  mng_handle h;
  ~Handle() {
    if (h) mng_cleanup(&h);
  }
};

bool DecodeMng(const DecodeInput& in, CxImage& out) {
  if (in.size < 8 || (std::memcmp(in.data, "\x8aMNG\r\n\x1a\n", 8) && std::memcmp(in.data, "\x8bJNG\r\n\x1a\n", 8)))
    return Fail(out, "not an MNG or JNG file");
  Player player{in.data, in.size, 0, 0, 0, {}, 0, nullptr};
  Handle handle{mng_initialize(&player, Allocate, Release, MNG_NULL)};
  mng_handle h = handle.h;
  if (!h) return Fail(out, "out of memory");
  if (mng_setcb_openstream(h, OpenStream) || mng_setcb_closestream(h, CloseStream) ||
      mng_setcb_readdata(h, ReadData) || mng_setcb_processheader(h, ProcessHeader) ||
      mng_setcb_getcanvasline(h, CanvasLine) || mng_setcb_refresh(h, Refresh) ||
      mng_setcb_gettickcount(h, TickCount) || mng_setcb_settimer(h, SetTimer) || mng_setcb_errorproc(h, OnError))
    return Fail(out, "MNG decoder set-up failed");
  if (mng_read(h) != MNG_NOERROR || player.canvas.empty())
    return Fail(out, player.error ? player.error : "corrupt MNG data");

  // Frames are counted by playing the animation once: a new layer after a timer
  // wait is a new frame, a layer number beyond the file's count means it loops.
  const uint32_t layers = mng_get_totallayers(h);
  std::vector<uint8_t> frame;
  mng_retcode rc = mng_display(h);
  uint32_t index = 0, last = mng_get_currentlayer(h);
  if (in.frame == 0) frame = player.canvas;
  while (rc == MNG_NEEDTIMERWAIT && index < kMaxFrames) {
    rc = mng_display_resume(h);
    if (rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) break;
    const uint32_t layer = mng_get_currentlayer(h);
    if (layers && layer > layers) break;
    if (layers && layer == last) continue;
    last = layer;
    if (++index == uint32_t(in.frame)) frame = player.canvas;
  }
  if (rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) return Fail(out, player.error ? player.error : "corrupt MNG data");
  const uint32_t frames = index + 1;
  if (uint32_t(in.frame) >= frames || frame.empty()) return Fail(out, "no such frame");
  player.canvas.swap(frame);

  bool opaque = true;
  for (size_t i = 3; i < player.canvas.size() && opaque; i += 4) opaque = player.canvas[i] == 255;
  const uint32_t bpp = opaque ? 24 : 32, step = bpp / 8;
  if (!out.Create(player.width, player.height, bpp, FormatMng)) return false;
  for (uint32_t y = 0; y < player.height; ++y) {
    const uint8_t* s = &player.canvas[size_t(y) * player.width * 4];
    uint8_t* d = out.GetRow(y);
    for (uint32_t x = 0; x < player.width; ++x, s += 4, d += step) {
      d[0] = s[2], d[1] = s[1], d[2] = s[0];
      if (step == 4) d[3] = s[3];
    }
  }
  CodecAccess::SetNumFrames(out, long(frames));
  return true;
}

}  // namespace

extern const Codec kMngCodec = {FormatMng, DecodeMng, nullptr, nullptr};

}  // namespace imaging
