// GIF 87a and 89a: every image of the file is a frame, placed on the logical screen
// and clipped to it (filled with the frame's transparent index, else the background
// index). The
// transparent index comes from the frame's graphic control extension. Written as
// one 89a frame with LZW compression.
#include <algorithm>
#include <cstring>

#include "codec.h"

namespace imaging {
namespace {

// GIF codes are at most 12 bits, so tables hold 4096 entries.
constexpr int kMaxCodeBits = 12;

struct Frame {
  size_t descriptor = 0;  // offset of the image descriptor
  // Index named transparent by the graphic control extension before this image, or -1.
  long transIndex = -1;
};

// Skips data sub-blocks up to their terminator; false when they run past the end.
bool SkipSubBlocks(ByteReader& r) {
  for (;;) {
    uint8_t n;
    if (!r.U8(n)) return false;
    if (n == 0) return true;
    if (!r.Skip(n)) return false;
  }
}

// Every frame's descriptor and transparency, without decoding pixels.
bool ScanFrames(ByteReader& r, std::vector<Frame>& frames) {
  long transIndex = -1;
  for (;;) {
    uint8_t block;
    // The end of data counts as a trailer once at least one frame was found.
    if (!r.U8(block)) return !frames.empty();  // a missing trailer is tolerated
    if (block == 0x3B) return true;
    if (block == 0x21) {
      uint8_t label;
      if (!r.U8(label)) return false;
      if (label == 0xF9) {
        // Block size 4, a flags byte, a two-byte delay and the transparent index. Bit 0 of the
        // flags says whether the index is used.
        const uint8_t* g = r.Take(5);
        if (!g || g[0] != 4) return false;
        transIndex = (g[1] & 1) ? g[4] : -1;
        if (!SkipSubBlocks(r)) return false;
      } else if (!SkipSubBlocks(r)) {
        return false;
      }
    } else if (block == 0x2C) {
      Frame f;
      f.descriptor = r.Pos();
      f.transIndex = transIndex;
      // A control extension applies only to the next image.
      transIndex = -1;
      const uint8_t* d = r.Take(9);
      if (!d) return false;
      // A local table holds 2^(n+1) entries of 3 bytes. Field 7 means 256 entries, or 768 bytes.
      if (d[8] & 0x80 && !r.Skip(3u << ((d[8] & 7) + 1))) return false;
      // Skips the LZW minimum code size byte, then the raster's sub-blocks.
      if (!r.Skip(1) || !SkipSubBlocks(r)) return false;
      frames.push_back(f);
      // Caps the frame list for files made of endless empty images.
      if (frames.size() > 100000) return false;
    } else {
      return false;
    }
  }
}

// The LZW raster of one frame into indices.
bool DecodeLzw(ByteReader& r, std::vector<uint8_t>& pixels) {
  uint8_t minBits;
  // At most 11 bits, so the clear and end codes plus new entries start inside the 12-bit table.
  if (!r.U8(minBits) || minBits < 1 || minBits > 11) return false;
  const int clear = 1 << minBits, eoi = clear + 1;
  uint16_t prefix[1 << kMaxCodeBits];
  uint8_t suffix[1 << kMaxCodeBits], first[1 << kMaxCodeBits];
  uint8_t stack[1 << kMaxCodeBits];
  // Root codes map to themselves. 0xFFFF marks them as having no prefix.
  for (int i = 0; i < clear; ++i) prefix[i] = 0xFFFF, suffix[i] = first[i] = uint8_t(i);
  int codeBits = minBits + 1, next = eoi + 1, previous = -1;
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  size_t out = 0;
  uint8_t blockLeft = 0;
  for (;;) {
    // Codes are packed least significant bit first across sub-blocks whose length bytes are
    // stripped here.
    while (bitCount < codeBits) {
      if (blockLeft == 0) {
        if (!r.U8(blockLeft)) return false;
        // A zero-length block ends the raster. Without an end code this is success only if every
        // pixel was filled.
        if (blockLeft == 0) return out == pixels.size();  // raster ended without EOI
      }
      uint8_t b;
      if (!r.U8(b)) return false;
      --blockLeft;
      bitBuffer |= uint32_t(b) << bitCount;
      bitCount += 8;
    }
    int code = int(bitBuffer & ((1u << codeBits) - 1));
    bitBuffer >>= codeBits;
    bitCount -= codeBits;
    if (code == clear) {
      // Clear resets the width and drops every entry built so far.
      codeBits = minBits + 1;
      next = eoi + 1;
      previous = -1;
      continue;
    }
    if (code == eoi) break;
    int sp = 0, cur = code;
    // The first code after a clear has no prior string, so it must be a root.
    if (previous < 0) {
      if (code >= clear) return false;
    } else if (code > next || (code == next && next >= (1 << kMaxCodeBits))) {
      return false;
    } else {
      // The string being defined: the previous string plus its own first index. That index is
      // pushed first because the stack outputs in reverse.
      if (code == next) {
        stack[sp++] = first[previous];
        cur = previous;
      }
    }
    // Walks the prefix chain from last index to first. The stack bound and cur < next stop chains
    // that loop or exceed the table.
    while (cur >= clear) {
      if (sp >= (1 << kMaxCodeBits) || cur >= next) return false;
      stack[sp++] = suffix[cur];
      cur = prefix[cur];
    }
    // cur is now the root, the string's first index, which also becomes the suffix of the new
    // entry.
    stack[sp++] = uint8_t(cur);
    if (previous >= 0 && next < (1 << kMaxCodeBits)) {
      prefix[next] = uint16_t(previous);
      suffix[next] = uint8_t(cur);
      first[next] = first[previous];
      ++next;
      // Widens once next reaches 2^codeBits. With minBits 2 codes start at 3 bits and widen to 4
      // when entry 7 has been added.
      if (next == (1 << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
    }
    previous = code;
    while (sp > 0) {
      // Stops as soon as the frame is full.
      if (out == pixels.size()) return true;  // surplus data is ignored
      pixels[out++] = stack[--sp];
    }
  }
  // Skip what follows EOI in the last sub-block and the terminator.
  if (!r.Skip(blockLeft) || !SkipSubBlocks(r)) return false;
  return out == pixels.size();
}

bool DecodeGif(const DecodeInput& in, CxImage& out) {
  ByteReader r(in.data, in.size);
  const uint8_t* h = r.Take(13);
  if (!h || (std::memcmp(h, "GIF87a", 6) && std::memcmp(h, "GIF89a", 6))) return Fail(out, "not a GIF file");
  uint32_t screenW = Le16(h + 6), screenH = Le16(h + 8);
  const uint8_t flags = h[10], background = h[11];
  const uint8_t* global = nullptr;
  uint32_t globalCount = 0;
  if (flags & 0x80) {
    // The global table holds 2^(n+1) entries.
    globalCount = 2u << (flags & 7);
    global = r.Take(3 * globalCount);
    if (!global) return Fail(out, "truncated GIF colour table");
  }
  std::vector<Frame> frames;
  if (!ScanFrames(r, frames) || frames.empty()) return Fail(out, "truncated or corrupt GIF file");
  if (in.frame >= long(frames.size())) return Fail(out, "no such frame");
  const Frame& frame = frames[size_t(in.frame)];
  // Returns to the chosen frame; ScanFrames already checked that its descriptor and table are
  // present.
  r.Seek(frame.descriptor);
  const uint8_t* d = r.Take(9);
  const uint32_t left = Le16(d), top = Le16(d + 2), w = Le16(d + 4), hgt = Le16(d + 6);
  const bool interlaced = (d[8] & 0x40) != 0;
  const uint8_t* table = global;
  uint32_t tableCount = globalCount;
  // A local table replaces the global one for this frame.
  if (d[8] & 0x80) {
    tableCount = 2u << (d[8] & 7);
    table = r.Take(3 * tableCount);
  }
  if (w == 0 || hgt == 0) return Fail(out, "bad GIF frame dimensions");
  // A frame is clipped to the logical screen, as viewers show it; a file without a screen
  // size has the first frame's extent as its screen.
  if (screenW == 0 || screenH == 0) {
    screenW = left + w;
    screenH = top + hgt;
  }
  if (!DimensionsAllowed(screenW, screenH)) return Fail(out, "GIF dimensions outside the limit");
  // A code carries at least one pixel, and a code takes at least 2 bits of data.
  if (uint64_t(w) * hgt > uint64_t(r.Remaining()) * 8 * 4096 / 2) return Fail(out, "truncated GIF raster");
  std::vector<uint8_t> pixels(size_t(w) * hgt);
  if (!DecodeLzw(r, pixels)) return Fail(out, "truncated or corrupt GIF raster");

  // Depth follows the table size: up to 2 entries gives 1 bit, up to 16 gives 4, and more gives 8.
  const uint32_t bpp = tableCount <= 2 ? 1 : tableCount <= 16 ? 4 : 8;
  if (!out.Create(screenW, screenH, bpp, FormatGif)) return false;
  if (table) {
    std::vector<ImageColor> pal(tableCount);
    for (uint32_t i = 0; i < tableCount; ++i) pal[i] = ImageColor::Rgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
    out.SetPalette(pal.data(), tableCount);
  }
  out.SetTransIndex(frame.transIndex);
  const uint8_t fill = static_cast<uint8_t>(frame.transIndex >= 0 ? frame.transIndex : background);
  // The screen is filled only where the frame does not cover it.
  if (left != 0 || top != 0 || screenW != w || screenH != hgt)
    for (uint32_t y = 0; y < screenH; ++y)
      for (uint32_t x = 0; x < screenW; ++x) out.SetPixelIndex(x, y, fill);
  // Interlaced rows come in four passes.
  std::vector<uint32_t> rowOrder;
  rowOrder.reserve(hgt);
  if (interlaced) {
    // Rows are stored in passes: 0, 8, 16...; 4, 12...; 2, 6...; 1, 3... A 5-row frame gives the
    // order 0, 4, 2, 1, 3, so stored row i goes to rowOrder[i].
    static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (uint32_t y = start[pass]; y < hgt; y += step[pass]) rowOrder.push_back(y);
  } else {
    for (uint32_t y = 0; y < hgt; ++y) rowOrder.push_back(y);
  }
  for (uint32_t i = 0; i < hgt; ++i) {
    const uint32_t y = top + rowOrder[i];
    // Rows and columns beyond the screen are dropped.
    if (y >= screenH) continue;
    for (uint32_t x = 0; x < w && left + x < screenW; ++x) out.SetPixelIndex(left + x, y, pixels[size_t(i) * w + x]);
  }
  CodecAccess::SetNumFrames(out, long(frames.size()));
  return true;
}

// Packs codes least significant bit first into sub-blocks of up to 255 bytes, each led by its
// length. Finish must be called last to write the remainder and the terminator.
class LzwWriter {
 public:
  explicit LzwWriter(ByteWriter& wr) : m_wr(wr) {}
  void Code(int code, int bits) {
    // Fewer than 8 bits remain between calls and codes have at most 12, so the buffer never holds
    // more than 19 bits.
    m_buffer |= uint32_t(code) << m_count;
    m_count += bits;
    while (m_count >= 8) {
      Byte(uint8_t(m_buffer));
      m_buffer >>= 8;
      m_count -= 8;
    }
  }
  void Finish() {
    // Writes the final partial byte, zero-padded, then the last block and a zero terminator.
    if (m_count) Byte(uint8_t(m_buffer));
    if (m_used) Flush();
    m_wr.U8(0);
  }

 private:
  void Byte(uint8_t b) {
    m_block[m_used++] = b;
    if (m_used == 255) Flush();
  }
  void Flush() {
    m_wr.U8(uint8_t(m_used));
    m_wr.Bytes(m_block, m_used);
    m_used = 0;
  }
  ByteWriter& m_wr;
  uint32_t m_buffer = 0;
  int m_count = 0;
  uint8_t m_block[255];
  int m_used = 0;
};

bool EncodeGif(const CxImage& image, std::vector<uint8_t>& out, std::string& error) {
  CxImage scratch;
  // Deeper images are converted to 8 bits; others keep their depth.
  const CxImage* src = AtDepth(image, image.GetBpp() <= 8 ? image.GetBpp() : 8, scratch);
  if (!src) return EncodeFail(error, "cannot convert the image");
  const uint32_t w = src->GetWidth(), h = src->GetHeight();
  if (w > 0xFFFF || h > 0xFFFF) return EncodeFail(error, "image too large for GIF");
  // Smallest table size in bits covering the palette, at least 1: 5 colours give 3 bits and 8
  // entries.
  int tableBits = 1;
  while ((1u << tableBits) < src->GetPaletteSize()) ++tableBits;
  ByteWriter wr(out);
  wr.Bytes("GIF89a", 6);
  wr.U16LE(w);
  wr.U16LE(h);
  // Flags: a global table, a colour resolution and the table size, both as tableBits - 1.
  wr.U8(uint8_t(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
  // Background index 0 and no aspect ratio.
  wr.U8(0);
  wr.U8(0);
  for (uint32_t i = 0; i < (1u << tableBits); ++i) {
    ImageColor c = src->GetPaletteColor(i);
    wr.U8(c.red);
    wr.U8(c.green);
    wr.U8(c.blue);
  }
  if (src->GetTransIndex() >= 0 && src->GetTransIndex() < long(1u << tableBits)) {
    // Graphic control extension: size 4, transparency flag set, no delay, the index and a block
    // terminator.
    const uint8_t gce[] = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(src->GetTransIndex()), 0};
    wr.Bytes(gce, sizeof gce);
  }
  // One descriptor at 0,0 covering the image, with no local table and no interlace.
  const uint8_t descriptor[] = {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0};
  wr.Bytes(descriptor, sizeof descriptor);
  // GIF's minimum code size is at least 2, even for 2-colour tables.
  const int minBits = tableBits < 2 ? 2 : tableBits;
  wr.U8(uint8_t(minBits));
  // A string table keyed by (prefix code, next index), reset when full.
  const int clear = 1 << minBits, eoi = clear + 1;
  // Entry prefix*256+index holds the code for the prefix's string extended by that index, or -1.
  // Codes stay below 4096, so int16_t holds them.
  std::vector<int16_t> table(size_t(1 << kMaxCodeBits) * 256, -1);
  LzwWriter lzw(wr);
  int codeBits = minBits + 1, next = eoi + 1;
  lzw.Code(clear, codeBits);
  int prefix = -1;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t index = src->GetPixelIndex(x, y);
      if (prefix < 0) {
        prefix = index;
        continue;
      }
      int16_t& entry = table[size_t(prefix) * 256 + index];
      if (entry >= 0) {
        prefix = entry;
        continue;
      }
      // Emits the longest known string when its extension is new.
      lzw.Code(prefix, codeBits);
      if (next < (1 << kMaxCodeBits)) {
        entry = int16_t(next++);
        // Widens one entry later than the decoder does, since the decoder adds each entry one code
        // behind the encoder. Both switch at the same code.
        if (next > (1 << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
      } else {
        // With 4096 codes used, a clear at the current width tells the decoder to reset too.
        lzw.Code(clear, codeBits);
        std::fill(table.begin(), table.end(), -1);
        codeBits = minBits + 1;
        next = eoi + 1;
      }
      prefix = index;
    }
  // Flushes the string still pending after the last pixel.
  if (prefix >= 0) lzw.Code(prefix, codeBits);
  lzw.Code(eoi, codeBits);
  lzw.Finish();
  // GIF trailer.
  wr.U8(0x3B);
  return true;
}

}  // namespace

extern const Codec kGifCodec = {FormatGif, DecodeGif, EncodeGif, nullptr};

}  // namespace imaging
