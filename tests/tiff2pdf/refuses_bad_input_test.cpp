// Conversions that cannot succeed return 0, leave no file behind and keep what the
// target held.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>

#include "writer_support.h"

using namespace writer_test;

namespace {

// Written into the target before each failing case, so the case can check the target still holds
// exactly this text.
const char kOldContent[] = "an existing file that must survive";

// Takes the frame by value and returns the changed copy.
TiffFrame WithLzw(TiffFrame frame) {
  frame.compression = COMPRESSION_LZW;
  return frame;
}

// A good first frame, then a second one spoilt by the change.
std::string SpoiltTiff(const TempDir& dir, const std::string& name, void (*spoil)(std::string&)) {
  std::string good = dir.Path("good.tif");
  // The second frame is 200x200 RGB, 120000 raw bytes, so it takes up most of the file after the
  // small first frame.
  WriteTiff(good, {PatternFrame(40, 40, 8, 3, PHOTOMETRIC_RGB),
                   WithLzw(PatternFrame(200, 200, 8, 3, PHOTOMETRIC_RGB))});
  std::string bytes = ReadFile(good);
  spoil(bytes);
  std::string path = dir.Path(name);
  FILE* out = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  // The unspoilt file is removed, leaving only the spoilt one in the folder.
  unlink(good.c_str());
  return path;
}

// libtiff writes each directory after its strips: the cut loses the second one.
void CutOffTheEnd(std::string& bytes) { bytes.resize(bytes.size() - 100); }
// Noise over the second frame's LZW strips.
void Scramble(std::string& bytes) {
  // Overwrites the third quarter of the file with the low byte of i * 37.
  for (size_t i = bytes.size() / 2; i < bytes.size() * 3 / 4; ++i) bytes[i] = char(i * 37);
}

}  // namespace

TEST(RefusesBadInput, NothingWrittenAndTheTargetKept) {
  TempDir dir;
  std::string good = dir.Path("ok.tif");
  ASSERT_TRUE(WriteTiff(good, {PatternFrame(10, 10, 8, 1, PHOTOMETRIC_MINISBLACK)}));
  std::string notTiff = dir.Path("text.tif");
  FILE* text = fopen(notTiff.c_str(), "wb");
  fputs("not a picture at all", text);
  fclose(text);
  std::string truncated = SpoiltTiff(dir, "truncated.tif", CutOffTheEnd);
  std::string scrambled = SpoiltTiff(dir, "scrambled.tif", Scramble);
  // Each case names itself for the trace, gives its input and target, and says whether an old
  // target file is written first. The last two cases cannot create a target, so they have none.
  struct {
    const char* name;
    std::string tiff;
    std::string pdf;
    bool existing;
  } cases[] = {
      {"missing TIFF", dir.Path("absent.tif"), dir.Path("out.pdf"), true},
      {"not a TIFF", notTiff, dir.Path("out.pdf"), true},
      {"second frame's directory cut off", truncated, dir.Path("out.pdf"), true},
      {"undecodable second frame", scrambled, dir.Path("out.pdf"), true},
      {"missing folder", good, dir.Path("no/such/folder/out.pdf"), false},
      {"target is a folder", good, dir.Path(""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.existing) {
      FILE* old = fopen(c.pdf.c_str(), "wb");
      fputs(kOldContent, old);
      fclose(old);
    }
    // The listing is taken after the old target is written. The lists then differ if the
    // conversion leaves a file beside the target or deletes the target.
    std::vector<std::string> before = dir.Files();
    EXPECT_EQ(0, Convert(c.tiff, c.pdf, tiff2pdf::ConversionSettings()));
    EXPECT_EQ(before, dir.Files()) << "no file left beside the target";
    if (c.existing) {
      EXPECT_EQ(kOldContent, ReadFile(c.pdf));
    }
  }
}

TEST(RefusesBadInput, ASuccessfulConversionReplacesTheTargetWhole) {
  if (!HaveTool("qpdf")) GTEST_SKIP() << "skipped: qpdf not installed";
  TempDir dir;
  std::string tiff = dir.Path("ok.tif"), pdf = dir.Path("out.pdf");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(10, 10, 8, 1, PHOTOMETRIC_MINISBLACK)}));
  FILE* old = fopen(pdf.c_str(), "wb");
  fputs(kOldContent, old);
  fclose(old);
  ASSERT_EQ(1, Convert(tiff, pdf, tiff2pdf::ConversionSettings()));
  // qpdf --check exits 0 only for a well-formed PDF.
  EXPECT_EQ(0, writer_test::Run("qpdf --check '" + pdf + "' >/dev/null 2>&1"));
  EXPECT_EQ((std::vector<std::string>{"ok.tif", "out.pdf"}), [&] {
    auto files = dir.Files();
    // Sorted because readdir order is not fixed. Exactly these two names means no file was left
    // behind.
    std::sort(files.begin(), files.end());
    return files;
  }());
}

TEST(RefusesBadInput, FramesOverTheSizeLimitFailWithTheirSize) {
  TempDir dir;
  std::string tiff = dir.Path("big.tif");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(400, 300, 8, 3, PHOTOMETRIC_RGB)}));
  tiff2pdf::ConversionSettings settings;
  // 400 x 300 x 3 = 360000 bytes, over the 100000-byte limit, so the conversion must fail and name
  // the frame's size.
  settings.maxFrameBytes = 100000;
  tiff2pdf::PosixFileAccess files;
  std::string error;
  EXPECT_EQ(0, tiff2pdf::ConvertTiffFile(files, tiff, dir.Path("big.pdf"), settings, nullptr, &error));
  EXPECT_NE(std::string::npos, error.find("400 x 300")) << error;
  EXPECT_FALSE(FileExists(dir.Path("big.pdf")));
}
