// The cross-built MuPDF opens the PDF and XPS fixtures, counts their pages and renders
// every page as the host's native mutool does. make_mupdf_fixtures.sh wrote the
// documents and mutool's renders (NAME-DPIdpi-PAGE.ppm); the test runs in that folder.
#include <mupdf/fitz.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Raster {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgb;
};

// A binary PPM with 8-bit samples, as mutool draw writes it.
bool ReadPpm(const std::string& path, Raster& image)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  int maxval = 0;
  bool ok = std::fscanf(file, "P6 %d %d %d", &image.Width, &image.Height, &maxval) == 3 &&
            maxval == 255 && image.Width > 0 && image.Height > 0 && std::fgetc(file) != EOF;
  if (ok) {
    image.Rgb.resize(size_t(image.Width) * size_t(image.Height) * 3);
    ok = std::fread(image.Rgb.data(), 1, image.Rgb.size(), file) == image.Rgb.size();
  }
  std::fclose(file);
  return ok;
}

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
  const bool rgb = fz_pixmap_components(ctx, pix) == 3;
  if (rgb) {
    const size_t row = size_t(image.Width) * 3;
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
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

// Anti-aliased edges may differ by a few levels between builds; a shape, glyph or
// image that is missing or misplaced changes many pixels by much more.
constexpr int kFarLevels = 40;
constexpr double kMaxMeanLevels = 0.5;
constexpr double kMaxFarShare = 0.001;
constexpr double kMinInkShare = 0.02;

struct Difference {
  double MeanLevels = 0;  // mean absolute difference per sample
  double FarShare = 0;    // pixels with a channel off by more than kFarLevels
};

Difference Compare(const Raster& got, const Raster& want)
{
  Difference d;
  const size_t pixels = want.Rgb.size() / 3;
  size_t total = 0, far = 0;
  for (size_t p = 0; p < pixels; ++p) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int delta = std::abs(int(got.Rgb[p * 3 + c]) - int(want.Rgb[p * 3 + c]));
      total += size_t(delta);
      worst = std::max(worst, delta);
    }
    far += worst > kFarLevels;
  }
  d.MeanLevels = double(total) / double(want.Rgb.size());
  d.FarShare = double(far) / double(pixels);
  return d;
}

// Share of pixels that are not white: a blank reference would make the comparison empty.
double InkShare(const Raster& image)
{
  size_t ink = 0;
  for (size_t i = 0; i < image.Rgb.size(); i += 3)
    ink += image.Rgb[i] < 250 || image.Rgb[i + 1] < 250 || image.Rgb[i + 2] < 250;
  return double(ink) * 3 / double(image.Rgb.size());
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
  for (;;) {
    Raster page;
    const std::string name = std::string(d.File) + "-" + std::to_string(d.Dpi) + "dpi-" +
                             std::to_string(references.size() + 1) + ".ppm";
    if (!ReadPpm(name, page))
      break;
    references.push_back(std::move(page));
  }
  ASSERT_GE(references.size(), 2u) << "no native renders of " << d.File
                                   << " here; make_mupdf_fixtures.sh writes them";

  MuContext mu;
  ASSERT_NE(mu.Ctx, nullptr);
  int pages = 0;
  std::string error;
  fz_document* doc = OpenDocument(mu.Ctx, d.File, pages, error);
  ASSERT_NE(doc, nullptr) << d.File << ": " << error;
  EXPECT_EQ(pages, int(references.size()));

  for (int n = 0; n < pages && n < int(references.size()); ++n) {
    SCOPED_TRACE(std::string(d.File) + " page " + std::to_string(n + 1));
    const Raster& want = references[size_t(n)];
    ASSERT_GE(InkShare(want), kMinInkShare);
    Raster got;
    ASSERT_TRUE(RenderPage(mu.Ctx, doc, n, d.Dpi, got, error)) << error;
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
                           return std::string(info.param.File).substr(8);  // "pdf", "xps"
                         });

TEST(MuPdfOpen, ReportsDocumentsThatDoNotOpen)
{
  MuContext mu;
  ASSERT_NE(mu.Ctx, nullptr);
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
