// The kit's Flate: a stream large enough to be compressed in slices reads back with
// zlib's own inflate as the input, byte for byte, and is about as small as one stream;
// threads that cannot be started (pthread_create interposed here, failing from a chosen
// call on) leave the work to fewer threads, down to the caller alone, and a TIFF strip
// whose compression thread cannot start is compressed before the caller goes on.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "deflate.h"
#include "deflated_strip.h"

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

// Bytes as the horizontal predictor leaves 8-bit RGB rows of an A4 page at 300 dpi: each
// less the byte three before it in its row.
std::vector<uint8_t> Differenced(std::vector<uint8_t> bytes) {
  const size_t row = 2480 * 3;
  for (size_t i = bytes.size(); i-- > 0;)
    if (i % row >= 3) bytes[i] = uint8_t(bytes[i] - bytes[i - 3]);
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
    for (imaging::FlateInput kind : {imaging::FlateInput::Any, imaging::FlateInput::PredictedSamples}) {
      const bool predicted = kind == imaging::FlateInput::PredictedSamples;
      SCOPED_TRACE(std::string(c.name) + (predicted ? ", predicted samples" : ""));
      const std::vector<uint8_t> input = predicted ? Differenced(Bytes(c.size, c.content)) : Bytes(c.size, c.content);
      std::vector<uint8_t> stream(17, 0xAB);  // storage from an earlier page is reused
      ASSERT_TRUE(imaging::DeflateBytes(input.data(), input.size(), stream, kind));
      EXPECT_TRUE(Inflated(stream, input.size()) == input) << "the stream does not read back as its input";

      // Runs alone find less than the usual search on some bytes; never much less.
      std::vector<uint8_t> whole(compressBound(uLong(input.size())));
      uLongf wholeSize = uLongf(whole.size());
      ASSERT_EQ(compress2(whole.data(), &wholeSize, input.data(), uLong(input.size()), 3), Z_OK);
      EXPECT_LE(double(stream.size()), double(wholeSize) * (predicted ? 1.10 : 1.01) + 64)
          << stream.size() << " bytes, one stream " << wholeSize;
    }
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

// The rows of a grey page laid out, differenced, compressed and written as a TIFF strip
// with as many threads as are allowed; libtiff reads the rows back.
TEST(DeflatesInSlices, AStripWhoseThreadCannotStartIsCompressedAllTheSame) {
  const size_t width = 3000, height = 2000;
  const std::vector<uint8_t> page = Bytes(width * height, Content::ScannedPage);
  for (int allowed : {-1, 0}) {
    SCOPED_TRACE(allowed < 0 ? "threads start" : "no thread starts");
    const std::string path = testing::TempDir() + "strip.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    g_threadsAsked = 0;
    g_threadsAllowed = allowed;
    std::string error;
    bool written = false;
    {
      imaging::DeflatedStrip strip;
      const auto fillRow = [&](size_t y, uint8_t* row) { std::memcpy(row, &page[y * width], width); };
      ASSERT_TRUE(strip.LayOut(height, width, fillRow, 1));
      strip.Start(tif);
      written = strip.Finish(error);
    }
    const int asked = g_threadsAsked.load();
    g_threadsAllowed = -1;
    TIFFClose(tif);
    ASSERT_TRUE(written) << error;
    EXPECT_GT(asked, 0) << "no thread was asked for";
    tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::vector<uint8_t> row(width);
    size_t rowsDiffering = 0;
    for (uint32_t y = 0; y < height; ++y) {
      ASSERT_EQ(TIFFReadScanline(tif, row.data(), y), 1);
      rowsDiffering += std::memcmp(row.data(), &page[y * width], width) != 0 ? 1 : 0;
    }
    TIFFClose(tif);
    EXPECT_EQ(rowsDiffering, 0u);
  }
}

}  // namespace
