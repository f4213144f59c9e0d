// The cross-built MuPDF opens the PDF and XPS fixtures, counts their pages and renders
// every page as the host's native mutool does. make_mupdf_fixtures.sh wrote the
// documents and mutool's renders (NAME-DPIdpi-PAGE.ppm); the test runs in that folder.
#include <mupdf/fitz.h>

#include "mupdf_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace mupdf_test;

// Owns one fz_context with the document handlers registered; Ctx is null when either step fails,
// and tests assert on it before use. Copying is deleted so the context is dropped only once.
class MuContext {
public:
  MuContext() : Ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))
  {
    if (!Ctx)
      return;
    fz_try(Ctx)
      fz_register_document_handlers(Ctx);
    fz_catch(Ctx)
    {
      fz_drop_context(Ctx);
      Ctx = nullptr;
    }
  }
  ~MuContext() { fz_drop_context(Ctx); }
  MuContext(const MuContext&) = delete;
  MuContext& operator=(const MuContext&) = delete;

  fz_context* Ctx;
};

// The document and its page count, or null and MuPDF's message.
fz_document* OpenDocument(fz_context* ctx, const char* path, int& pages, std::string& error)
{
  fz_document* doc = nullptr;
  // fz_var keeps doc's value across the longjmp out of fz_try, so a document opened before
  // fz_count_pages threw is dropped in the catch block.
  fz_var(doc);
  fz_try(ctx)
  {
    doc = fz_open_document(ctx, path);
    pages = fz_count_pages(ctx, doc);
  }
  fz_catch(ctx)
  {
    fz_drop_document(ctx, doc);
    error = fz_caught_message(ctx);
    return nullptr;
  }
  return doc;
}

// Page `number` (from 0) at `dpi` in RGB without alpha on white, as mutool draw does.
bool RenderPage(fz_context* ctx, fz_document* doc, int number, int dpi, Raster& image,
                std::string& error)
{
  // Page units are 1/72 inch, so 150 dpi gives a zoom of about 2.08.
  const float zoom = dpi / 72.0f;
  fz_pixmap* pix = nullptr;
  fz_var(pix);
  fz_try(ctx)
    pix = fz_new_pixmap_from_page_number(ctx, doc, number, fz_scale(zoom, zoom),
                                         fz_device_rgb(ctx), 0);
  fz_catch(ctx)
  {
    error = fz_caught_message(ctx);
    return false;
  }
  image.Width = fz_pixmap_width(ctx, pix);
  image.Height = fz_pixmap_height(ctx, pix);
  // Only a three-component pixmap is copied; the pixmap is dropped either way before the error is
  // set.
  const bool rgb = fz_pixmap_components(ctx, pix) == 3;
  if (rgb) {
    const size_t row = size_t(image.Width) * 3;
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    // The stride can be larger than Width*3, so rows are copied one at a time without their
    // padding.
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    image.Rgb.resize(row * size_t(image.Height));
    for (int y = 0; y < image.Height; ++y)
      std::copy(samples + y * stride, samples + y * stride + row, image.Rgb.begin() + y * row);
  }
  fz_drop_pixmap(ctx, pix);
  if (!rgb)
    error = "pixmap is not RGB";
  return rgb;
}

struct Document {
  const char* File;
  int Dpi;
};

void PrintTo(const Document& d, std::ostream* os)
{
  *os << d.File << " at " << d.Dpi << " dpi";
}

class MuPdfRender : public ::testing::TestWithParam<Document> {};

TEST_P(MuPdfRender, RendersEveryPageLikeMutool)
{
  const Document& d = GetParam();
  std::vector<Raster> references;
  // References are named NAME-DPIdpi-1.ppm, -2 and so on, for example fixture.pdf-150dpi-1.ppm,
  // and are read until the first one that will not load; their count is the expected page count.
  for (;;) {
    Raster page;
    const std::string name = std::string(d.File) + "-" + std::to_string(d.Dpi) + "dpi-" +
                             std::to_string(references.size() + 1) + ".ppm";
    if (!ReadPpm(name, page))
      break;
    references.push_back(std::move(page));
  }
  // At least two pages are required, so pages after the first are exercised.
  ASSERT_GE(references.size(), 2u) << "no native renders of " << d.File
                                   << " here; make_mupdf_fixtures.sh writes them";

  MuContext mu;
  ASSERT_NE(mu.Ctx, nullptr);
  int pages = 0;
  std::string error;
  fz_document* doc = OpenDocument(mu.Ctx, d.File, pages, error);
  ASSERT_NE(doc, nullptr) << d.File << ": " << error;
  // This check is not fatal: the loop still compares pages up to the smaller of the two counts.
  EXPECT_EQ(pages, int(references.size()));

  for (int n = 0; n < pages && n < int(references.size()); ++n) {
    SCOPED_TRACE(std::string(d.File) + " page " + std::to_string(n + 1));
    const Raster& want = references[size_t(n)];
    // A blank reference would let a blank render pass, so each reference must be inked.
    ASSERT_GE(InkShare(want), kMinInkShare);
    Raster got;
    ASSERT_TRUE(RenderPage(mu.Ctx, doc, n, d.Dpi, got, error)) << error;
    // Sizes are checked before Compare, which indexes got by want's size.
    ASSERT_EQ(got.Width, want.Width);
    ASSERT_EQ(got.Height, want.Height);
    const Difference diff = Compare(got, want);
    EXPECT_LE(diff.MeanLevels, kMaxMeanLevels);
    EXPECT_LE(diff.FarShare, kMaxFarShare);
  }
  fz_drop_document(mu.Ctx, doc);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MuPdfRender,
                         ::testing::Values(Document{"fixture.pdf", 150}, Document{"fixture.xps", 96}),
                         [](const ::testing::TestParamInfo<Document>& info) {
                           // 8 is the length of "fixture.", so every fixture name needs that
                           // prefix for the test names to come out distinct.
                           return std::string(info.param.File).substr(8);  // "pdf", "xps"
                         });

TEST(MuPdfOpen, ReportsDocumentsThatDoNotOpen)
{
  MuContext mu;
  ASSERT_NE(mu.Ctx, nullptr);
  // The broken fixtures and a file that does not exist must each give a null document and a
  // non-empty message.
  for (const char* file : {"broken.pdf", "broken.xps", "missing.pdf"}) {
    SCOPED_TRACE(file);
    int pages = -1;
    std::string error;
    fz_document* doc = OpenDocument(mu.Ctx, file, pages, error);
    EXPECT_EQ(doc, nullptr);
    EXPECT_FALSE(error.empty());
    fz_drop_document(mu.Ctx, doc);
  }
}

}  // namespace
