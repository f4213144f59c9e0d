#include "deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

namespace imaging {
namespace {

// Level 3 compresses scanned pages about twice as fast as zlib's default 6, and
// only a few percent larger.
const int kFlateLevel = 3;
// Slices of a large stream, and the smallest stream that is sliced.
const size_t kSliceBytes = size_t(1) << 20;
const size_t kDictionaryBytes = 32768;

bool DeflateWhole(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (deflateInit(&stream, kFlateLevel) != Z_OK) return false;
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

// Raw deflate of slice [begin, end) into room (at least deflateBound of it plus a flush),
// primed with the bytes before it; every slice but the last ends on a byte boundary with
// a sync flush, the last with the final block. The bytes written, or 0 on a failure.
size_t DeflateSlice(const uint8_t* data, size_t begin, size_t end, bool last, uint8_t* room, size_t roomBytes) {
  z_stream stream{};
  if (deflateInit2(&stream, kFlateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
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

// work run by the calling thread and by up to one helper a core (at most 8, and fewer than
// slices); a helper that cannot be started means fewer helpers, and every started one is
// joined before the return.
template <class Work>
void RunOnCores(Work& work, size_t slices) {
  const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  std::vector<std::thread> threads;
  try {
    threads.reserve(cores);
    for (unsigned t = 1; t < cores && t < slices; ++t) threads.emplace_back(work);
  } catch (const std::exception&) {
    // No more threads (system_error, or no memory for one): those started and the caller
    // share the slices.
  }
  work();
  for (std::thread& thread : threads) thread.join();
}

// The slices compressed by as many threads as there are cores into slots of out, then
// moved together behind a zlib header, the Adler-32 of the whole input after them.
bool DeflateSliced(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  const size_t slices = (size + kSliceBytes - 1) / kSliceBytes;
  // Room for a slice: its bound, a sync flush's empty stored block and some slack.
  const size_t slot = compressBound(uLong(kSliceBytes)) + 64;
  const size_t header = 2;
  out.resize(header + slices * slot + 4);
  std::vector<size_t> written(slices, 0);
  std::vector<uLong> checks(slices, 0);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < slices; i = next++) {
      size_t begin = i * kSliceBytes, end = std::min(size, begin + kSliceBytes);
      written[i] = DeflateSlice(data, begin, end, i + 1 == slices, out.data() + header + i * slot, slot);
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

bool DeflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  try {
    return size >= 2 * kSliceBytes ? DeflateSliced(data, size, out) : DeflateWhole(data, size, out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

}  // namespace imaging
