// The kit's Flate: a stream large enough to be compressed in slices reads back with
// zlib's own inflate as the input, byte for byte, and is about as small as one stream;
// threads that cannot be started (pthread_create interposed here, failing from a chosen
// call on) leave the work to fewer threads, down to the caller alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "deflate.h"

// Thread creations allowed before every later one fails with EAGAIN; -1 allows all.
std::atomic<int> g_threadsAllowed{-1};
std::atomic<int> g_threadsAsked{0};

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  ++g_threadsAsked;
  int allowed = g_threadsAllowed.load();
  while (allowed >= 0) {
    if (allowed == 0) return EAGAIN;
    if (g_threadsAllowed.compare_exchange_weak(allowed, allowed - 1)) break;
  }
  return real(thread, attributes, start, argument);
}

namespace {

enum class Content { ScannedPage, Zeros, Noise };

// A page's samples as a scan gives them: a shaded paper tone with grain and dark lines.
std::vector<uint8_t> Bytes(size_t size, Content content) {
  std::vector<uint8_t> bytes(size, 0);
  std::mt19937 random(7);
  for (size_t i = 0; i < size; ++i) {
    switch (content) {
      case Content::ScannedPage:
        bytes[i] = uint8_t((i / 3000) % 40 == 0 ? 30 + random() % 20 : 200 + (i / 7919) % 30 + random() % 6);
        break;
      case Content::Zeros:
        break;
      case Content::Noise:
        bytes[i] = uint8_t(random());
        break;
    }
  }
  return bytes;
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  uLongf size = uLongf(out.size());
  if (uncompress(out.data(), &size, stream.data(), uLong(stream.size())) != Z_OK) return {};
  out.resize(size);
  return out;
}

TEST(DeflatesInSlices, EveryStreamReadsBackAsItsInput) {
  struct Case {
    const char* name;
    size_t size;
    Content content;
  };
  const size_t MiB = size_t(1) << 20;
  const Case cases[] = {
      {"one slice short of slicing", 2 * MiB - 1, Content::ScannedPage},
      {"two slices exactly", 2 * MiB, Content::ScannedPage},
      {"a byte into a third slice", 2 * MiB + 1, Content::ScannedPage},
      {"an A4 page at 300 dpi", 2480 * 3508 * 3, Content::ScannedPage},
      {"zeros", 5 * MiB + 12345, Content::Zeros},
      {"noise that does not compress", 3 * MiB + 7, Content::Noise},
      {"small", 1000, Content::ScannedPage},
      {"empty", 0, Content::Zeros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> input = Bytes(c.size, c.content);
    std::vector<uint8_t> stream(17, 0xAB);  // storage from an earlier page is reused
    ASSERT_TRUE(imaging::DeflateBytes(input.data(), input.size(), stream));
    EXPECT_TRUE(Inflated(stream, input.size()) == input) << "the stream does not read back as its input";

    std::vector<uint8_t> whole(compressBound(uLong(input.size())));
    uLongf wholeSize = uLongf(whole.size());
    ASSERT_EQ(compress2(whole.data(), &wholeSize, input.data(), uLong(input.size()), 3), Z_OK);
    EXPECT_LE(double(stream.size()), double(wholeSize) * 1.01 + 64)
        << stream.size() << " bytes, one stream " << wholeSize;
  }
}

TEST(DeflatesInSlices, ThreadsThatCannotStartMeanFewerThreads) {
  const size_t MiB = size_t(1) << 20;
  const std::vector<uint8_t> input = Bytes(12 * MiB + 5, Content::ScannedPage);
  for (int allowed : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(allowed) + " threads start");
    g_threadsAsked = 0;
    g_threadsAllowed = allowed;
    std::vector<uint8_t> stream;
    const bool deflated = imaging::DeflateBytes(input.data(), input.size(), stream);
    const int asked = g_threadsAsked.load();
    g_threadsAllowed = -1;
    if (asked == 0) {
      printf("SKIPPED: one core, so no thread is started and none can fail\n");
      exit(77);
    }
    EXPECT_GT(asked, allowed) << "no thread creation failed";
    ASSERT_TRUE(deflated);
    EXPECT_TRUE(Inflated(stream, input.size()) == input) << "the stream does not read back as its input";
  }
}

}  // namespace
