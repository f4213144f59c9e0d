// Every page of every fixture document, rendered by the reader at 96 and 150 dpi, has
// the pixel size of native mutool draw -r DPI and its pixels within the MuPDF render
// test's closeness.
#include "OmviraPDFReader.h"
#include "reader_support.h"

#include <psapi.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <tuple>

namespace {

using mupdf_test::Raster;
using namespace reader_test;

struct Document {
  const char* File;      // ANSI
  const char* Password;  // ANSI
  bool NonAscii;         // the name or the password is written in Windows-1252
};

void PrintTo(const Document& d, std::ostream* os)
{
  *os << d.File;
}

const Document kDocuments[] = {
    {"fixture.pdf", "", false},
    {"fixture.xps", "", false},
    {"fixture.oxps", "", false},
    {"info.pdf", "", false},
    {"B\xFC" "cher.pdf", "", true},
    {"rc4-40.pdf", "kelvane", false},
    {"rc4-128.pdf", "kelvane", false},
    {"aes-128.pdf", "kelvane", false},
    {"aes-256.pdf", "kelvane", false},
    {"owner-rc4-40.pdf", "", false},
    {"owner-aes-256.pdf", "", false},
    {"umlaut-rc4-128.pdf", "Gr\xFC\xDF" "e", true},
    {"umlaut-aes-256.pdf", "Gr\xFC\xDF" "e", true},
    {"info-aes-128.pdf", "kelvane", false},
};

::testing::AssertionResult LooksLike(HBITMAP bitmap, const Raster& want)
{
  if (!bitmap)
    return ::testing::AssertionFailure() << "no bitmap";
  Raster got;
  const std::string wrong = DibPixels(bitmap, got);
  if (!wrong.empty())
    return ::testing::AssertionFailure() << wrong;
  if (got.Width != want.Width || got.Height != want.Height)
    return ::testing::AssertionFailure() << got.Width << " x " << got.Height << " pixels, mutool has "
                                         << want.Width << " x " << want.Height;
  const mupdf_test::Difference d = mupdf_test::Compare(got, want);
  if (d.MeanLevels > mupdf_test::kMaxMeanLevels || d.FarShare > mupdf_test::kMaxFarShare)
    return ::testing::AssertionFailure() << "mean difference " << d.MeanLevels << " levels, "
                                         << d.FarShare * 100 << "% of the pixels far off";
  return ::testing::AssertionSuccess();
}

class ReaderRender : public ::testing::TestWithParam<std::tuple<Document, int>> {};

TEST_P(ReaderRender, EveryPageMatchesMutool)
{
  const Document& d = std::get<0>(GetParam());
  const int dpi = std::get<1>(GetParam());
  if (d.NonAscii && !WesternAnsi())
    GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not the Western one " << d.File
                 << " is spelled in";
  const std::vector<Raster> references = References(d.File, dpi);
  ASSERT_FALSE(references.empty()) << "no mutool renders of " << d.File << "; make_reader_fixtures.sh writes them";

  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument(d.File, d.Password));
  ASSERT_EQ(reader.getPageCount(), int(references.size()));
  // Last page first, so that a page kept from an earlier call would show.
  for (int n = reader.getPageCount() - 1; n >= 0; --n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    ASSERT_GE(mupdf_test::InkShare(references[size_t(n)]), mupdf_test::kMinInkShare);
    reader.Go(n);
    Bitmap page(reader.getPDFHBITMAP(n, float(dpi)));
    EXPECT_TRUE(LooksLike(page.Get(), references[size_t(n)]));
  }
  reader.closeDocument();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderRender,
                         ::testing::Combine(::testing::ValuesIn(kDocuments), ::testing::Values(96, 150)),
                         [](const ::testing::TestParamInfo<std::tuple<Document, int>>& info) {
                           std::string name;
                           for (const char* c = std::get<0>(info.param).File; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name + "_" + std::to_string(std::get<1>(info.param)) + "dpi";
                         });

// Go is meant to precede each render of the same page; a render of another page must
// still show that page, not the one Go loaded.
TEST(ReaderRenderOrder, RendersTheRequestedPageAfterGoToAnother)
{
  const std::vector<Raster> references = References("fixture.pdf", 96);
  ASSERT_EQ(references.size(), 2u);
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));
  reader.Go(0);
  Bitmap second(reader.getPDFHBITMAP(1, 96));
  EXPECT_TRUE(LooksLike(second.Get(), references[1]));
  Bitmap first(reader.getPDFHBITMAP(0, 96));
  EXPECT_TRUE(LooksLike(first.Get(), references[0]));
}

// Each use of the page list is one open-to-close cycle; the same reader goes through
// many of them, over different documents.
TEST(ReaderCycles, RendersAgainAfterReopening)
{
  const std::vector<Raster> pdf = References("fixture.pdf", 96);
  const std::vector<Raster> xps = References("fixture.xps", 96);
  ASSERT_EQ(pdf.size(), 2u);
  ASSERT_EQ(xps.size(), 2u);
  OmviraPDFReader reader;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));
    reader.Go(1);
    Bitmap fromPdf(reader.getPDFHBITMAP(1, 96));
    EXPECT_TRUE(LooksLike(fromPdf.Get(), pdf[1]));
    ASSERT_TRUE(reader.openDocument("fixture.xps", ""));  // closes the PDF first
    reader.Go(1);
    Bitmap fromXps(reader.getPDFHBITMAP(1, 96));
    EXPECT_TRUE(LooksLike(fromXps.Get(), xps[1]));
    reader.closeDocument();
  }
}

// The commit charge of the process, which DeleteObject and MuPDF's frees lower again.
// PagefileUsage is it on Windows as on Wine, which leaves PrivateUsage 0.
size_t CommitCharge()
{
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)))
    return 0;
  return counters.PagefileUsage;
}

// A hundred page-list cycles over both kinds of document leave the memory where the
// first few did: pages, documents, devices, pixmaps and bitmaps are all given back.
TEST(ReaderCycles, GiveTheirMemoryBack)
{
  OmviraPDFReader reader;
  auto cycle = [&reader](const char* file) {
    if (!reader.openDocument(file, ""))
      return false;
    reader.Go(1);
    Bitmap page(reader.getPDFHBITMAP(1, 150));
    reader.closeDocument();
    return page.Get() != NULL;
  };
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(cycle("fixture.pdf") && cycle("fixture.xps"));
  const size_t before = CommitCharge();
  if (before == 0)
    GTEST_SKIP() << "GetProcessMemoryInfo reports no commit charge here";
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(cycle("fixture.pdf") && cycle("fixture.xps"));
  const size_t after = CommitCharge();
  EXPECT_LT(after, before + (size_t(4) << 20)) << "from " << before << " to " << after << " bytes";
}

}  // namespace
