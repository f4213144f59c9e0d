// Files that do not open, resolutions and page numbers that give no render, the pixel
// limit, and calls with no document open: each fails with false, 0, NULL or "" and
// leaves the reader usable.
#include "OmviraPDFReader.h"
#include "image.h"
#include "reader_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using mupdf_test::Raster;
using namespace reader_test;

void ExpectNoDocument(OmviraPDFReader& reader)
{
  EXPECT_EQ(reader.getPageCount(), 0);
  reader.Go(0);
  EXPECT_EQ(reader.getPDFHBITMAP(0, 96), HBITMAP(NULL));
  EXPECT_FALSE(reader.IsEncrypted());
  EXPECT_EQ(reader.getVersionNo(), 0);
  EXPECT_STREQ(reader.getTitle(), "");
  EXPECT_STREQ(reader.getAuthor(), "");
  EXPECT_STREQ(reader.getCreationDate(), "");
}

TEST(ReaderBadInput, FilesThatDoNotOpen)
{
  OmviraPDFReader reader;
  for (const char* file : {"broken.pdf", "broken.xps", "empty.pdf", "missing.pdf", "missing.xps", ""}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(reader.openDocument("info.pdf", ""));  // an open document the failure must close
    EXPECT_FALSE(reader.openDocument(file, ""));
    ExpectNoDocument(reader);
  }
  EXPECT_FALSE(reader.openDocument(nullptr, ""));
  ExpectNoDocument(reader);
}

TEST(ReaderBadInput, CallsWithoutADocument)
{
  OmviraPDFReader reader;
  ExpectNoDocument(reader);
  reader.closeDocument();
  reader.closeDocument();
  ExpectNoDocument(reader);
  ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));
  reader.closeDocument();
  ExpectNoDocument(reader);
}

TEST(ReaderBadInput, ResolutionsWithoutARender)
{
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));
  const float cases[] = {0.0f, -1.0f, -96.0f, 0.999f, 32767.0f, 1e30f,
                         std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float dpi : cases) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    reader.Go(0);
    EXPECT_EQ(reader.getPDFHBITMAP(0, dpi), HBITMAP(NULL));
  }
  // The smallest resolution renders, and the refusals left the reader as it was:
  // the 240 x 160 point page is 4 x 3 pixels at 1 dpi, rounded outwards.
  reader.Go(0);
  Bitmap tiny(reader.getPDFHBITMAP(0, 1));
  Raster pixels;
  ASSERT_EQ(DibPixels(tiny.Get(), pixels), "");
  EXPECT_EQ(pixels.Width, 4);
  EXPECT_EQ(pixels.Height, 3);
  const std::vector<Raster> references = References("fixture.pdf", 96);
  ASSERT_FALSE(references.empty());
  Bitmap page(reader.getPDFHBITMAP(0, 96));
  ASSERT_EQ(DibPixels(page.Get(), pixels), "");
  EXPECT_EQ(pixels.Width, references[0].Width);
  EXPECT_EQ(pixels.Height, references[0].Height);
}

TEST(ReaderBadInput, PagesOutOfRange)
{
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("fixture.xps", ""));
  const int count = reader.getPageCount();
  ASSERT_EQ(count, 2);
  for (int index : {-1, count, count + 1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("page " + std::to_string(index));
    reader.Go(index);
    EXPECT_EQ(reader.getPDFHBITMAP(index, 96), HBITMAP(NULL));
  }
  reader.Go(count - 1);
  Bitmap last(reader.getPDFHBITMAP(count - 1, 96));
  EXPECT_NE(last.Get(), HBITMAP(NULL));
}

// The imaging kit's limit on pixels holds for renders: a page one pixel above it gives
// NULL, one at it renders.
TEST(ReaderBadInput, PixelLimitOfTheImagingKit)
{
  const std::vector<Raster> references = References("fixture.pdf", 150);
  ASSERT_FALSE(references.empty());
  const uint64_t pixels = uint64_t(references[0].Width) * uint64_t(references[0].Height);
  const uint64_t saved = CxImage::GetPixelLimit();
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));
  reader.Go(0);
  CxImage::SetPixelLimit(pixels - 1);
  HBITMAP above = reader.getPDFHBITMAP(0, 150);
  CxImage::SetPixelLimit(pixels);
  Bitmap at(reader.getPDFHBITMAP(0, 150));
  CxImage::SetPixelLimit(saved);
  EXPECT_EQ(above, HBITMAP(NULL));
  if (above)
    ::DeleteObject(above);
  EXPECT_NE(at.Get(), HBITMAP(NULL));
}

}  // namespace
