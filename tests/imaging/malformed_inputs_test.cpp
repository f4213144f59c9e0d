// Malformed files: for every decoder a table of truncated files, sizes beyond the
// pixel limit or the data present, and corrupt structures, made from a valid file
// of that format. Each must fail cleanly: false, no image, no crash, nothing
// leaked (the native build runs under AddressSanitizer and LeakSanitizer).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <functional>

#include "dng_fixture.h"
#include "support.h"

using namespace imaging_test;

namespace {

using Bytes = std::vector<uint8_t>;
using Mutation = std::function<void(Bytes&)>;

// One malformed variant: a label for the failure message and the change to make to a copy of the
// valid file.
struct Case {
  const char* name;
  Mutation mutate;
};

// One table per decoder: the format number passed to Decode, a factory for a valid file and the
// mutations to try on it. An empty file from the factory makes the test skip.
struct FormatTable {
  const char* name;
  uint32_t format;
  std::function<Bytes()> valid;
  std::vector<Case> cases;
};

// Lets gtest print a table parameter by its name.
std::ostream& operator<<(std::ostream& os, const FormatTable& t) { return os << t.name; }

// The Encode result is not checked here; the reference decode in the test rejects a bad start
// file.
Bytes Encoded(uint32_t bpp, uint32_t format, uint32_t option = 0) {
  CxImage image = MakeImage(bpp);
  image.SetCodecOption(option, format);
  Bytes out;
  image.Encode(out, format);
  return out;
}

// Keeps at most keep bytes; a file that is already shorter is left as it is.
Mutation Cut(size_t keep) {
  return [keep](Bytes& b) { b.resize(std::min(keep, b.size())); };
}
Mutation CutHalf() {
  return [](Bytes& b) { b.resize(b.size() / 2); };
}
// Le16 and Le32 write v low byte first at offset at, while Be16 and Be32 write it high byte first.
// The offset must lie inside the buffer.
Mutation Le16(size_t at, uint32_t v) {
  return [=](Bytes& b) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
}
Mutation Le32(size_t at, uint32_t v) {
  return [=](Bytes& b) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
}
Mutation Be16(size_t at, uint32_t v) {
  return [=](Bytes& b) { b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v); };
}
Mutation Be32(size_t at, uint32_t v) {
  return [=](Bytes& b) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
  };
}
Mutation Byte(size_t at, uint8_t v) {
  return [=](Bytes& b) { b[at] = v; };
}
// The fill stops at the buffer's end, so a range running past it fills only the bytes that exist.
Mutation Fill(size_t from, size_t count, uint8_t v) {
  return [=](Bytes& b) {
    for (size_t i = from; i < from + count && i < b.size(); ++i) b[i] = v;
  };
}
// The whole file is replaced by the text followed by 64 bytes of 0x41 as pixel data.
Mutation Replace(const std::string& text) {
  return [text](Bytes& b) { b.assign(text.begin(), text.end()); b.resize(b.size() + 64, 0x41); };
}
// Applies a and then b to the same buffer.
Mutation Both(Mutation a, Mutation b) {
  return [a, b](Bytes& x) { a(x), b(x); };
}

// Where the bytes of `what` first occur; a missing marker fails the test.
size_t Find(const Bytes& b, const std::string& what) {
  Bytes needle(what.begin(), what.end());
  auto it = std::search(b.begin(), b.end(), needle.begin(), needle.end());
  if (it == b.end()) {
    ADD_FAILURE() << "marker not found in the fixture";
    // Returning 0 after recording the failure lets the mutation go on writing near the start
    // instead of aborting.
    return 0;
  }
  return size_t(it - b.begin());
}

// Changes a PNG or MNG chunk's data and writes its CRC again, so the change reaches
// the decoder instead of failing the checksum.
Mutation Chunk(const char* type, size_t offset, std::vector<uint8_t> value) {
  // at is the offset of the chunk type. The big-endian length sits in the four bytes before it,
  // the data begins at at + 4, and the CRC over type and data follows the data. A match before
  // offset 4 has no room for a length, so the bytes are left unchanged.
  return [=](Bytes& b) {
    size_t at = Find(b, type);
    if (at < 4) return;
    uint32_t length = uint32_t(b[at - 4]) << 24 | b[at - 3] << 16 | b[at - 2] << 8 | b[at - 1];
    for (size_t i = 0; i < value.size(); ++i) b[at + 4 + offset + i] = value[i];
    uint32_t crc = Crc32(&b[at], length + 4);
    for (int i = 0; i < 4; ++i) b[at + 4 + length + i] = uint8_t(crc >> (24 - 8 * i));
  };
}

// Sets the value of a tag of the first directory of a little-endian TIFF.
Mutation TiffTag(uint16_t tag, uint32_t value) {
  return [=](Bytes& b) {
    // The offset of the first directory is the little-endian 32-bit value at byte 4. After a
    // 2-byte count, each 12-byte entry holds tag, type, count and value. Type 3 (SHORT) takes the
    // value in two bytes and other types in four. Every entry with the tag is changed, and a
    // missing tag leaves the file unchanged.
    uint32_t ifd = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
    uint16_t count = uint16_t(b[ifd] | b[ifd + 1] << 8);
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = ifd + 2 + 12 * size_t(i);
      if ((b[e] | b[e + 1] << 8) != tag) continue;
      uint16_t type = uint16_t(b[e + 2] | b[e + 3] << 8);
      if (type == 3) {
        b[e + 8] = uint8_t(value), b[e + 9] = uint8_t(value >> 8);
      } else {
        for (int k = 0; k < 4; ++k) b[e + 8 + k] = uint8_t(value >> (8 * k));
      }
    }
  };
}

// Returns empty when convert is missing or fails, which makes that table skip. It writes a 37 x 23
// pattern as PPM and converts it with the given options, quoting the paths for the shell.
Bytes MagickFixture(const std::string& name, const std::string& options) {
  if (!HaveTool("convert")) return {};
  TempDir dir;
  std::string pattern = dir.Path("p.ppm"), out = dir.Path(name);
  if (!WritePattern(pattern, 37, 23) || !Magick("'" + pattern + "' " + options + " '" + out + "'")) return {};
  return ReadFile(out);
}

Bytes DngFixture() {
  TempDir dir;
  std::string path = dir.Path("x.dng");
  // A 64 x 48 DNG from the fixture writer, or empty when writing fails.
  return WriteDng(path, 64, 48) ? ReadFile(path) : Bytes();
}

// Most start files come from the kit's own encoder. MNG and PSD come from ImageMagick, and raw
// from the DNG fixture. The offsets below index into those files.
std::vector<FormatTable> Tables() {
  std::vector<FormatTable> t;
  // In the BMP header, 10 is the pixel data offset, 18 and 22 are width and height, 28 is the bit
  // count, 30 is the compression and 46 is the colour count. Run-length compression 1 together
  // with 24 bits forms an invalid pair.
  t.push_back({"bmp", imaging::FormatBmp, [] { return Encoded(8, imaging::FormatBmp); },
               {{"header only", Cut(30)},
                {"half the rows", CutHalf()},
                {"width 2^31-1", Le32(18, 0x7FFFFFFF)},
                {"100000 x 100000", Both(Le32(18, 100000), Le32(22, 100000))},
                {"3 bits a pixel", Le16(28, 3)},
                {"compression 9", Le32(30, 9)},
                {"RLE on 24 bits", Both(Le16(28, 24), Le32(30, 1))},
                {"colour count 2^32-1 without offset", Both(Le32(46, 0xFFFFFFFF), Le32(10, 0))}}});
  // Bytes 6 and 8 are the screen width and height. d is where the test takes the image descriptor
  // to start, after 13 header bytes and 768 bytes of colour table. Its width and height are at d +
  // 5 and d + 7, the code size at d + 10, and the first data byte at d + 12.
  t.push_back({"gif", imaging::FormatGif, [] { return Encoded(8, imaging::FormatGif); },
               {{"header only", Cut(20)},
                {"half the raster", CutHalf()},
                {"65535 x 65535", [](Bytes& b) {
                   size_t d = 13 + 768;
                   Le16(6, 0xFFFF)(b), Le16(8, 0xFFFF)(b), Le16(d + 5, 0xFFFF)(b), Le16(d + 7, 0xFFFF)(b);
                 }},
                {"code size 0", Byte(13 + 768 + 10, 0)},
                {"codes beyond the table", Fill(13 + 768 + 12, 40, 0xFF)},
                {"unknown block", Byte(13 + 768, 0x99)}}});
  // IHDR data holds the width at 0, the height at 4, the bit depth at 8 and the colour type at 9.
  // The last 12 bytes are the end chunk. "bad checksum" flips an IDAT byte without rewriting the
  // CRC, unlike Chunk, so only the checksum test can catch it.
  t.push_back({"png", imaging::FormatPng, [] { return Encoded(24, imaging::FormatPng); },
               {{"signature and header", Cut(30)},
                {"half the data", CutHalf()},
                {"without end chunk", [](Bytes& b) { b.resize(b.size() - 12); }},
                {"width 2^31-1", Chunk("IHDR", 0, {0x7F, 0xFF, 0xFF, 0xFF})},
                {"40000 x 40000", Chunk("IHDR", 0, {0, 0, 0x9C, 0x40, 0, 0, 0x9C, 0x40})},
                {"colour type 5", Chunk("IHDR", 9, {5})},
                {"bit depth 3", Chunk("IHDR", 8, {3})},
                {"corrupt deflate data", Chunk("IDAT", 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
                {"bad checksum", [](Bytes& b) { b[Find(b, "IDAT") + 6] ^= 0x55; }}}});
  // After the SOF0 marker, the height is at + 5 and the width at + 7. The byte at DQT + 4 selects
  // the table number. "scan ends early" writes an end-of-image marker 40 bytes into the scan.
  t.push_back({"jpeg", imaging::FormatJpg, [] { return Encoded(24, imaging::FormatJpg); },
               {{"markers only", Cut(100)},
                {"65000 x 65000", [](Bytes& b) {
                   size_t sof = Find(b, "\xff\xc0");
                   Be16(sof + 5, 65000)(b), Be16(sof + 7, 65000)(b);
                 }},
                {"width 0", [](Bytes& b) { Be16(Find(b, "\xff\xc0") + 7, 0)(b); }},
                {"quantisation table 9", [](Bytes& b) { b[Find(b, "\xff\xdb") + 4] = 0x09; }},
                {"scan ends early", [](Bytes& b) {
                   size_t sos = Find(b, "\xff\xda");
                   b[sos + 40] = 0xFF, b[sos + 41] = 0xD9;
                 }}}});
  // The directory entry for the single image starts at 6: its data size is at 14 and its data
  // offset at 18. The bitmap header follows at 22, with the width at + 4 and the bit count at +
  // 14.
  t.push_back({"ico", imaging::FormatIco, [] { return Encoded(24, imaging::FormatIco); },
               {{"directory only", Cut(22)},
                {"half the image", CutHalf()},
                {"no images", Le16(4, 0)},
                {"image beyond the file", Le32(18, 0xFFFFFF00)},
                {"image size beyond the file", Le32(14, 0x7FFFFFFF)},
                {"width 2^31-1", Le32(22 + 4, 0x7FFFFFFF)},
                {"5 bits a pixel", Le16(22 + 14, 5)}}});
  // The tags are 256 width, 257 length, 258 bits per sample, 259 compression and 273 strip
  // offsets. Le32 at 4 moves the first directory out of the file.
  t.push_back({"tiff", imaging::FormatTif, [] { return Encoded(24, imaging::FormatTif, 1); },
               {{"header only", Cut(16)},
                {"half the file", CutHalf()},
                {"strip runs past the end", [](Bytes& b) { TiffTag(273, uint32_t(b.size() - 10))(b); }},
                {"width 2^31-1", TiffTag(256, 0x7FFFFFFF)},
                {"50000 x 50000", Both(TiffTag(256, 50000), TiffTag(257, 50000))},
                {"strips beyond the file", TiffTag(273, 0x7FFFFF00)},
                {"unknown compression", TiffTag(259, 9999)},
                {"3 bits a sample", TiffTag(258, 3)},
                {"directory beyond the file", Le32(4, 0x7FFFFFF0)}}});
  // In the 18-byte header, 1 is the colour map type, 2 the image type, 5 the map length, 7 the map
  // entry size, 12 and 14 the size, and 16 the pixel depth.
  t.push_back({"tga", imaging::FormatTga, [] { return Encoded(24, imaging::FormatTga); },
               {{"header only", Cut(18)},
                {"half the pixels", CutHalf()},
                {"65535 x 65535", Both(Le16(12, 0xFFFF), Le16(14, 0xFFFF))},
                {"type 4", Byte(2, 4)},
                {"13 bits a pixel", Byte(16, 13)},
                {"colour map beyond 256 entries", [](Bytes& b) {
                   Byte(1, 1)(b), Byte(2, 1)(b), Le16(5, 300)(b), Byte(7, 24)(b), Byte(16, 8)(b);
                 }}}});
  // In the 128-byte header, 2 is the encoding and 3 the bits a pixel. The maxima at 8 and 10 are
  // inclusive, so 0xFFFF declares 65536. 65 is the plane count and 66 the bytes a line.
  t.push_back({"pcx", imaging::FormatPcx, [] { return Encoded(8, imaging::FormatPcx); },
               {{"header only", Cut(128)},
                {"half the runs", CutHalf()},
                {"65536 x 65536", Both(Le16(8, 0xFFFF), Le16(10, 0xFFFF))},
                {"line shorter than the image", Le16(66, 1)},
                {"7 planes", Byte(65, 7)},
                {"encoding 5", Byte(2, 5)},
                {"3 bits a pixel", Byte(3, 3)}}});
  // Width and height use a multi-byte integer in which a set high bit means another byte follows.
  // Eight 0xFF bytes therefore never end the width.
  t.push_back({"wbmp", imaging::FormatWbmp, [] { return Encoded(1, imaging::FormatWbmp); },
               {{"header only", Cut(3)},
                {"half the rows", CutHalf()},
                {"2^28 x 23", [](Bytes& b) { b = {0, 0, 0x81, 0x80, 0x80, 0x80, 0x00, 23, 1, 2, 3, 4}; }},
                {"type 5", Byte(0, 5)},
                {"endless width", Fill(2, 8, 0xFF)}}});
  // In the SIZ segment, the width is at + 6, the height at + 10 and the component count at + 38.
  // "tile part marker lost" zeroes the first start-of-tile marker.
  for (uint32_t format : {uint32_t(imaging::FormatJp2), uint32_t(imaging::FormatJpc)}) {
    const bool jp2 = format == imaging::FormatJp2;
    t.push_back({jp2 ? "jp2" : "jpc", format, [format] { return Encoded(24, format); },
                 {{"boxes only", Cut(jp2 ? 60 : 20)},
                  {"half the code stream", CutHalf()},
                  {"2^31-1 x 2^31-1", [](Bytes& b) {
                     size_t siz = Find(b, "\xff\x51");
                     Be32(siz + 6, 0x7FFFFFFF)(b), Be32(siz + 10, 0x7FFFFFFF)(b);
                   }},
                  {"no components", [](Bytes& b) { Be16(Find(b, "\xff\x51") + 38, 0)(b); }},
                  {"tile part marker lost", [](Bytes& b) { Fill(Find(b, "\xff\x90"), 2, 0x00)(b); }}}});
  }
  t.push_back({"pgx", imaging::FormatPgx, [] { return Encoded(24, imaging::FormatPgx); },
               {{"header only", Cut(5)},
                {"half the samples", CutHalf()},
                {"100000 x 100000", Replace("PG ML + 8 100000 100000\n")},
                {"depth 0", Replace("PG ML + 0 4 4\n")},
                {"depth 40", Replace("PG ML + 40 4 4\n")},
                {"byte order XX", Replace("PG XX + 8 4 4\n")},
                {"no line end", Replace("PG ML + 8 4 4")}}});
  t.push_back({"pnm", imaging::FormatPnm, [] { return Encoded(24, imaging::FormatPnm); },
               {{"magic only", Cut(4)},
                {"half the pixels", CutHalf()},
                {"100000 x 100000", Replace("P6\n100000 100000\n255\n")},
                {"maximum 0", Replace("P6\n4 4\n0\n")},
                {"maximum 70000", Replace("P5\n4 4\n70000\n")},
                {"width not a number", Replace("P6\nab 4\n255\n")},
                {"letters in an ASCII raster", Replace("P2\n2 2\n255\n1 x 3 4\n")},
                {"number beyond 32 bits", Replace("P5\n99999999999 1\n255\n")}}});
  // In the big-endian 32-byte header, 4 and 8 are the size, 12 the depth, 20 the type and 28 the
  // colour map length. "map cut" keeps the header and 100 further bytes.
  t.push_back({"ras", imaging::FormatRas, [] { return Encoded(8, imaging::FormatRas); },
               {{"header only", Cut(20)},
                {"half the rows", CutHalf()},
                {"65536 x 65536", Both(Be32(4, 0x10000), Be32(8, 0x10000))},
                {"7 bits a pixel", Be32(12, 7)},
                {"type 9", Be32(20, 9)},
                {"map of 1000 bytes", Be32(28, 1000)},
                {"map cut", Cut(32 + 100)}}});
  t.push_back({"ska", imaging::FormatSka, [] { return Encoded(8, imaging::FormatSka); },
               {{"header only", Cut(5)},
                {"half the pixels", CutHalf()},
                {"65535 x 65535", Both(Le16(0, 0xFFFF), Le16(2, 0xFFFF))},
                {"exponent 5", Byte(4, 5)}}});
  // MHDR starts with the frame width and height. The IHDR and IDAT changes hit the first embedded
  // image.
  t.push_back({"mng", imaging::FormatMng, [] { return MagickFixture("m.mng", "-type truecolor"); },
               {{"signature and header", Cut(30)},
                {"half the data", CutHalf()},
                {"2^31-1 x 2^31-1", Chunk("MHDR", 0, {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF})},
                {"image colour type 9", Chunk("IHDR", 9, {9})},
                {"corrupt deflate data", Chunk("IDAT", 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}}});
  // In the PSD header, 12 is the channel count, 14 and 18 are height and width, 22 the depth and
  // 24 the colour mode. The length of the colour mode data section follows at 26.
  t.push_back({"psd", imaging::FormatPsd, [] { return MagickFixture("s.psd", "-type truecolor -compress RLE"); },
               {{"header only", Cut(26)},
                {"half the data", CutHalf()},
                {"30000 x 30000", Both(Be32(14, 30000), Be32(18, 30000))},
                {"no channels", Be16(12, 0)},
                {"depth 7", Be16(22, 7)},
                {"mode 12", Be16(24, 12)},
                {"colour data beyond the file", Be32(26, 0x7FFFFFFF)}}});
  // The DNG is TIFF-structured, so the same tag writer changes its width and its strip offsets.
  t.push_back({"raw", imaging::FormatRaw, DngFixture,
               {{"header only", Cut(16)},
                {"half the mosaic", CutHalf()},
                {"width 2^31-1", TiffTag(256, 0x7FFFFFFF)},
                {"mosaic beyond the file", TiffTag(273, 0x7FFFFF00)}}});
  return t;
}

class MalformedInputs : public ::testing::TestWithParam<FormatTable> {};

// The reference decode shows that the mutation, not the start file, causes each failure. Each
// mutated copy is decoded twice: once with its format number and once with FormatUnknown, so
// content detection is also covered.
TEST_P(MalformedInputs, FailCleanly) {
  const FormatTable& table = GetParam();
  Bytes valid = table.valid();
  if (valid.empty()) GTEST_SKIP() << "no valid " << table.name << " file to start from (ImageMagick missing?)";
  CxImage reference;
  ASSERT_TRUE(reference.Decode(valid.data(), valid.size(), table.format)) << "the unchanged file must decode";
  for (const Case& c : table.cases) {
    Bytes bytes = valid;
    c.mutate(bytes);
    for (uint32_t format : {table.format, uint32_t(imaging::FormatUnknown)}) {
      CxImage image;
      EXPECT_FALSE(image.Decode(bytes.data(), bytes.size(), format)) << table.name << ": " << c.name;
      EXPECT_FALSE(image.IsValid());
      EXPECT_EQ(image.GetNumFrames(), 0);
      EXPECT_STRNE(image.GetLastError(), "") << c.name;
    }
  }
}

// The table names become the test names, such as Decoders/MalformedInputs.FailCleanly/bmp.
INSTANTIATE_TEST_SUITE_P(Decoders, MalformedInputs, ::testing::ValuesIn(Tables()),
                         [](const auto& info) { return std::string(info.param.name); });

// Decode of null with size 0, Decode of one byte under every format number below FormatCount, and
// Load of a missing or null path all fail. The constructor that takes a path leaves an invalid
// object with no frames.
TEST(MalformedInputs, EmptyAndMissingFiles) {
  CxImage image;
  EXPECT_FALSE(image.Decode(nullptr, 0, imaging::FormatBmp));
  uint8_t one = 0;
  for (uint32_t f = 0; f < imaging::FormatCount; ++f) EXPECT_FALSE(image.Decode(&one, 1, f)) << f;
  EXPECT_FALSE(image.Load("/nonexistent/file.png", imaging::FormatPng));
  EXPECT_FALSE(image.Load(nullptr, imaging::FormatPng));
  CxImage fromFile("/nonexistent/file.tif", imaging::FormatTif);
  EXPECT_FALSE(fromFile.IsValid());
  EXPECT_EQ(fromFile.GetNumFrames(), 0);
}

// A limit one pixel below 37 x 23 refuses the PNG. After the limit is restored, the same object
// decodes the file.
TEST(MalformedInputs, PixelLimitStopsLargeButValidImages) {
  Bytes png = Encoded(24, imaging::FormatPng);
  uint64_t limit = CxImage::GetPixelLimit();
  CxImage::SetPixelLimit(37 * 23 - 1);
  CxImage image;
  EXPECT_FALSE(image.Decode(png.data(), png.size(), imaging::FormatPng));
  CxImage::SetPixelLimit(limit);
  EXPECT_TRUE(image.Decode(png.data(), png.size(), imaging::FormatPng));
}

// The process's largest resident size so far, in bytes.
uint64_t PeakResident() {
  // ru_maxrss is taken as kilobytes, hence the factor of 1024.
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return uint64_t(usage.ru_maxrss) * 1024;
}

// A BMP header declaring 16000 x 16000 pixels over two rows: refused from its size before
// the 768 MB image is made (and zero-filled) for rows the file does not hold, from memory
// and from the file.
TEST(MalformedInputs, BmpRowsBeyondTheFileAreRefusedBeforeTheImageIsMade) {
  // At 16000 pixels of 3 bytes, each row is 48000 bytes, already a multiple of 4. The buffer holds
  // the 54-byte header and only two rows, while the size field at 2 claims all 16000.
  const uint32_t side = 16000, stride = side * 3;
  Bytes bmp(54 + 2 * size_t(stride), 0);
  bmp[0] = 'B', bmp[1] = 'M';
  const auto put32 = [&bmp](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  // The header holds the data offset 54, a 40-byte info header, the width and height, then 1 plane
  // and 24 bits.
  put32(2, 54 + stride * side), put32(10, 54), put32(14, 40), put32(18, side), put32(22, side);
  bmp[26] = 1, bmp[28] = 24;
  TempDir dir;
  const std::string path = dir.Path("cut.bmp");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bmp.data(), 1, bmp.size(), f), bmp.size());
  std::fclose(f);
  // Peak resident size is a high-water mark. Growth under 64 MB across both decodes therefore
  // shows neither one allocated the 768,000,000-byte image.
  const uint64_t before = PeakResident();
  CxImage image;
  EXPECT_FALSE(image.Decode(bmp.data(), bmp.size(), imaging::FormatBmp));
  EXPECT_STREQ(image.GetLastError(), "truncated DIB pixel data");
  CxImage fromFile;
  EXPECT_FALSE(fromFile.Load(path.c_str(), imaging::FormatBmp)) << "from the file";
  const uint64_t grown = PeakResident() - before;
  EXPECT_LT(grown, uint64_t(64) << 20) << "the peak resident size grew by " << (grown >> 20) << " MB";
}

// A valid JPEG 2000 file (JP2 or bare code stream) whose size segment is rewritten
// to declare `count` 8-bit components of width x height in tiles of tileW x tileH;
// the tile data stays that of the valid file.
Bytes Jpeg2000WithSize(uint32_t format, uint16_t count, uint32_t width, uint32_t height, uint32_t tileW,
                       uint32_t tileH) {
  Bytes b = Encoded(24, format);
  const size_t siz = Find(b, "\xff\x51");
  // Lsiz at siz + 2 counts from itself, so the old segment ends 2 + Lsiz bytes after the marker.
  const size_t oldEnd = siz + 2 + (size_t(b[siz + 2]) << 8 | b[siz + 3]);
  Bytes head(b.begin() + siz, b.begin() + siz + 40);  // marker to component count
  Be32(6, width)(head), Be32(10, height)(head);
  Be32(22, tileW)(head), Be32(26, tileH)(head);
  // The image and tile offsets are zeroed so the declared size is the whole grid.
  Be32(14, 0)(head), Be32(18, 0)(head), Be32(30, 0)(head), Be32(34, 0)(head);
  Be16(38, count)(head);
  // Each component gets three bytes: a depth byte of 7 for 8-bit samples and 1 x 1 sampling. For 3
  // components the segment is 40 + 9 bytes, so Lsiz is 47.
  for (uint16_t c = 0; c < count; ++c) head.insert(head.end(), {7, 1, 1});
  Be16(2, uint32_t(head.size() - 2))(head);
  Bytes out(b.begin(), b.begin() + siz);
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), b.begin() + oldEnd, b.end());
  if (format == imaging::FormatJp2) {  // the image header box says the same
    const size_t ihdr = Find(out, "ihdr");
    Be32(ihdr + 4, height)(out), Be32(ihdr + 8, width)(out), Be16(ihdr + 12, count)(out);
    const size_t box = Find(out, "jp2c") - 4;  // the code stream box grows with the segment
    // The jp2c length is rewritten to reach the end of the output, so that box must be the last
    // one.
    Be32(box, uint32_t(out.size() - box))(out);
  }
  return out;
}

// openjpeg sets up every declared tile while reading the header and allocates every
// declared component before decoding, so a small file that declares many of either
// is refused from its header, with its reason; the same size with three components
// in one tile passes those checks (and fails later on its data).
TEST(MalformedInputs, JpegTwoThousandHeadersBeyondTheirData) {
  struct Row {
    uint16_t components;
    uint32_t width, height, tileW, tileH;
    const char* reason;  // nullptr: neither check refuses it
  };
  // In tiles of 9 x 7, a 9 x 262151 image is one column of 37451 tiles. 2048 x 2048 in 16 x 16
  // tiles is 16384 tiles. Neither exceeds the 2048 x 2048 pixel limit.
  const Row rows[] = {
      {1000, 2048, 2048, 2048, 2048, "components outside the limit"},
      {3, 2048, 2048, 2048, 2048, nullptr},
      {3, 9, 262151, 9, 7, "tiles beyond the data present"},
      {3, 2048, 2048, 16, 16, "tiles beyond the data present"},
  };
  const uint64_t limit = CxImage::GetPixelLimit();
  // The limit is set so every row's size passes it, leaving only the component and tile checks to
  // refuse.
  CxImage::SetPixelLimit(2048 * 2048);
  for (uint32_t format : {uint32_t(imaging::FormatJpc), uint32_t(imaging::FormatJp2)}) {
    for (const Row& r : rows) {
      Bytes bytes = Jpeg2000WithSize(format, r.components, r.width, r.height, r.tileW, r.tileH);
      CxImage image;
      EXPECT_FALSE(image.Decode(bytes.data(), bytes.size(), format));
      const std::string error = image.GetLastError();
      const std::string name = std::to_string(r.components) + " components, " + std::to_string(r.width) + " x " +
                               std::to_string(r.height) + " in tiles of " + std::to_string(r.tileW) + " x " +
                               std::to_string(r.tileH) + ": " + error;
      if (r.reason) {
        EXPECT_NE(error.find(r.reason), std::string::npos) << name;
      } else {
        // The row without a reason still fails, but its error must name neither header check.
        EXPECT_EQ(error.find("outside the limit"), std::string::npos) << name;
        EXPECT_EQ(error.find("beyond the data"), std::string::npos) << name;
      }
    }
  }
  CxImage::SetPixelLimit(limit);
}

}  // namespace
