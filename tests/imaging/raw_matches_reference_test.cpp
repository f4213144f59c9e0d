// Camera raw: a small DNG (dng_fixture.h) is developed by the kit and compared with LibRaw's own
// dcraw_emu; RAW files are also found by content when the format number is wrong.
#include <gtest/gtest.h>

#include "dng_fixture.h"
#include "support.h"

using namespace imaging_test;

namespace {

TEST(RawMatchesReference, DngDevelopsAsDcrawEmuDoes) {
  if (!HaveTool("dcraw_emu")) GTEST_SKIP() << "dcraw_emu (libraw-bin) is not installed";
  TempDir dir;
  std::string dng = dir.Path("shot.dng");
  ASSERT_TRUE(WriteDng(dng, 64, 48));
  ASSERT_EQ(imaging_test::Run("dcraw_emu '" + dng + "' >/dev/null 2>&1"), 0);
  CxImage reference(dir.Path("shot.dng.ppm").c_str(), imaging::FormatPnm);
  ASSERT_TRUE(reference.IsValid()) << "dcraw_emu wrote no PPM";

  for (uint32_t format : {uint32_t(imaging::FormatRaw), uint32_t(imaging::FormatUnknown), uint32_t(imaging::FormatTif)}) {
    SCOPED_TRACE(format);
    CxImage image(dng.c_str(), format);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetType(), imaging::FormatRaw);
    EXPECT_EQ(image.GetBpp(), 24u);
    EXPECT_EQ(Compare(FromImage(reference), FromImage(image)), "");
  }
}

TEST(RawMatchesReference, NotARawFileFails) {
  TempDir dir;
  std::string path = dir.Path("plain.tif");
  CxImage source = MakeImage(24);
  ASSERT_TRUE(source.Save(path.c_str(), imaging::FormatTif));
  CxImage image;
  EXPECT_TRUE(image.Load(path.c_str(), imaging::FormatRaw)) << "a plain TIFF falls back to the TIFF decoder";
  EXPECT_EQ(image.GetType(), imaging::FormatTif);
  std::vector<uint8_t> junk(4096, 0x33);
  EXPECT_FALSE(image.Decode(junk.data(), junk.size(), imaging::FormatRaw));
}

}  // namespace
