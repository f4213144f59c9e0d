#include "deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "cores.h"

namespace imaging {
namespace {

// Level 3 compresses scanned pages about twice as fast as zlib's default 6, and
// only a few percent larger.
const int kFlateLevel = 3;
// Slices of a large stream, and the smallest stream that is sliced.
const size_t kSliceBytes = size_t(1) << 20;
const size_t kDictionaryBytes = 32768;
// A run-searched stream below this fraction of its input (paper, text) is searched the
// usual way too, which finds the repeated shapes of text and costs little there.
const size_t kWellCompressed = 4;

bool DeflateWhole(const uint8_t* data, size_t size, int strategy, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (deflateInit2(&stream, kFlateLevel, Z_DEFLATED, MAX_WBITS, 8, strategy) != Z_OK) return false;
  out.resize(deflateBound(&stream, uLong(size)));
  stream.next_in = const_cast<Bytef*>(data);
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  // Fed in slices: avail_in is 32-bit, a frame may be larger.
  size_t left = size;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_in == 0 && left > 0) {
      uInt slice = left > (1u << 30) ? (1u << 30) : uInt(left);
      stream.avail_in = slice;
      left -= slice;
    }
    if (stream.avail_out == 0) {
      size_t used = out.size();
      out.resize(used * 2);
      stream.next_out = out.data() + used;
      stream.avail_out = uInt(out.size() - used);
    }
    status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

// The first strategy tried on the input, and whether a stream that small asks for the
// usual search as well.
int FirstStrategy(FlateInput input) { return input == FlateInput::PredictedSamples ? Z_RLE : Z_DEFAULT_STRATEGY; }

bool WorthTheUsualSearch(FlateInput input, size_t written, size_t size) {
  return input == FlateInput::PredictedSamples && written != 0 && written < size / kWellCompressed;
}

bool DeflateOneStream(const uint8_t* data, size_t size, FlateInput input, std::vector<uint8_t>& out) {
  if (!DeflateWhole(data, size, FirstStrategy(input), out)) return false;
  if (!WorthTheUsualSearch(input, out.size(), size)) return true;
  try {
    std::vector<uint8_t> searched;
    if (DeflateWhole(data, size, Z_DEFAULT_STRATEGY, searched) && searched.size() < out.size()) out.swap(searched);
  } catch (const std::bad_alloc&) {
    // No room for the second stream: the run-searched one stands.
  }
  return true;
}

// v of n bytes, or false when there is no memory for them (on a helper thread, where an
// exception would end the process).
bool Resized(std::vector<uint8_t>& v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Raw deflate of slice [begin, end) into room (at least deflateBound of it plus a flush),
// primed with the bytes before it; every slice but the last ends on a byte boundary with
// a sync flush, the last with the final block. The bytes written, or 0 on a failure.
size_t DeflateSlice(const uint8_t* data, size_t begin, size_t end, bool last, int strategy, uint8_t* room,
                    size_t roomBytes) {
  z_stream stream{};
  if (deflateInit2(&stream, kFlateLevel, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK) return 0;
  size_t primed = std::min(begin, kDictionaryBytes);
  bool ok = primed == 0 || deflateSetDictionary(&stream, data + begin - primed, uInt(primed)) == Z_OK;
  stream.next_in = const_cast<Bytef*>(data + begin);
  stream.avail_in = uInt(end - begin);
  stream.next_out = room;
  stream.avail_out = uInt(roomBytes);
  int status = ok ? deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
  ok = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  size_t written = ok ? size_t(stream.total_out) : 0;
  deflateEnd(&stream);
  return written;
}

// The slice deflated into room with the input's first strategy and, where that is worth
// it, once more the usual way through spare, the smaller kept; the bytes in room.
size_t DeflateSliceOf(FlateInput input, const uint8_t* data, size_t begin, size_t end, bool last, uint8_t* room,
                      size_t roomBytes, std::vector<uint8_t>& spare) {
  const size_t written = DeflateSlice(data, begin, end, last, FirstStrategy(input), room, roomBytes);
  if (!WorthTheUsualSearch(input, written, end - begin) || !Resized(spare, roomBytes)) return written;
  const size_t usual = DeflateSlice(data, begin, end, last, Z_DEFAULT_STRATEGY, spare.data(), roomBytes);
  if (usual == 0 || usual >= written) return written;
  std::memcpy(room, spare.data(), usual);
  return usual;
}

// The slices compressed by as many threads as there are cores into slots of out, then
// moved together behind a zlib header, the Adler-32 of the whole input after them.
bool DeflateSliced(const uint8_t* data, size_t size, FlateInput input, std::vector<uint8_t>& out) {
  const size_t slices = (size + kSliceBytes - 1) / kSliceBytes;
  // Room for a slice: its bound, a sync flush's empty stored block and some slack.
  const size_t slot = compressBound(uLong(kSliceBytes)) + 64;
  const size_t header = 2;
  out.resize(header + slices * slot + 4);
  std::vector<size_t> written(slices, 0);
  std::vector<uLong> checks(slices, 0);
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<uint8_t> searched;
    for (size_t i = next++; i < slices; i = next++) {
      size_t begin = i * kSliceBytes, end = std::min(size, begin + kSliceBytes);
      written[i] = DeflateSliceOf(input, data, begin, end, i + 1 == slices, out.data() + header + i * slot, slot,
                                  searched);
      checks[i] = adler32(adler32(0L, Z_NULL, 0), data + begin, uInt(end - begin));
    }
  };
  RunOnCores(work, slices);

  // The header zlib writes for this level: deflate, a 32 KB window, "fast" compression.
  out[0] = 0x78;
  out[1] = 0x5E;
  size_t at = header;
  uLong check = adler32(0L, Z_NULL, 0);
  for (size_t i = 0; i < slices; ++i) {
    if (written[i] == 0) return false;
    std::memmove(out.data() + at, out.data() + header + i * slot, written[i]);
    at += written[i];
    size_t length = std::min(size, (i + 1) * kSliceBytes) - i * kSliceBytes;
    check = adler32_combine(check, checks[i], z_off_t(length));
  }
  for (int shift = 24; shift >= 0; shift -= 8) out[at++] = uint8_t(check >> shift);
  out.resize(at);
  return true;
}

}  // namespace

bool DeflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, FlateInput input) {
  try {
    return size >= 2 * kSliceBytes ? DeflateSliced(data, size, input, out) : DeflateOneStream(data, size, input, out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

}  // namespace imaging
