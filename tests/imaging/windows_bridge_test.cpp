// The Windows bridges: packed DIBs in global memory and bitmap handles carry an
// image at 1, 8, 24 and 32 bits there and back unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

using imaging_test::Compare;
using imaging_test::FromImage;
using imaging_test::MakeImage;
using imaging_test::Pixels;

namespace {

// The image as its opaque colours (what a bitmap without alpha keeps).
Pixels Opaque(Pixels p) {
  // Every fourth byte from index 3 is the alpha of an RGBA pixel.
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

// Copies the image's DIB bytes into a movable global block. It returns null if the image gives no
// DIB or the allocation fails, and the caller frees the block with GlobalFree.
HGLOBAL PackedDib(const CxImage& image) {
  std::vector<uint8_t> dib;
  if (!image.CopyToDIB(dib)) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (!block) return nullptr;
  // A movable block has no fixed address until it is locked; it is unlocked again so the handle
  // can be passed on.
  std::memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  return block;
}

// The parameter is the bit depth under test.
class WindowsBridge : public ::testing::TestWithParam<uint32_t> {};

TEST_P(WindowsBridge, PackedDibHandleRoundTrip) {
  CxImage source = MakeImage(GetParam());
  HGLOBAL block = PackedDib(source);
  ASSERT_NE(block, nullptr);
  CxImage image;
  ASSERT_TRUE(image.CreateFromHANDLE(block)) << image.GetLastError();
  // The block is freed before the comparison, so the image must hold its own copy of the pixels.
  GlobalFree(block);
  EXPECT_EQ(image.GetBpp(), GetParam());
  EXPECT_EQ(image.GetXDPI(), 300);
  EXPECT_EQ(Compare(FromImage(source), FromImage(image)), "");

  HGLOBAL copy = static_cast<HGLOBAL>(image.CopyToHandle());
  ASSERT_NE(copy, nullptr);
  // The low byte of the flags is GMEM_INVALID_HANDLE for a handle that is not a global block.
  EXPECT_NE(GlobalFlags(copy) & 0xFF, GMEM_INVALID_HANDLE);
  CxImage again;
  ASSERT_TRUE(again.CreateFromHANDLE(copy));
  GlobalFree(copy);
  EXPECT_EQ(Compare(FromImage(source), FromImage(again)), "");
}

TEST_P(WindowsBridge, DibSectionHandleRoundTrip) {
  CxImage source = MakeImage(GetParam());
  // With no device context, the bitmap keeps the image's own depth, as the next checks expect.
  HBITMAP section = source.MakeBitmap(nullptr);
  ASSERT_NE(section, nullptr);
  BITMAP bm;
  ASSERT_TRUE(GetObjectA(section, sizeof bm, &bm));
  EXPECT_EQ(bm.bmBitsPixel, GetParam());
  EXPECT_EQ(bm.bmWidth, 37);
  CxImage image;
  ASSERT_TRUE(image.CreateFromHBITMAP(section, nullptr, GetParam() == 32)) << image.GetLastError();
  DeleteObject(section);
  EXPECT_EQ(image.GetBpp(), GetParam());
  EXPECT_EQ(Compare(FromImage(source), FromImage(image)), "");

  CxImage noAlpha;
  section = source.MakeBitmap(nullptr);
  ASSERT_TRUE(noAlpha.CreateFromHBITMAP(section));
  DeleteObject(section);
  EXPECT_EQ(noAlpha.GetBpp(), GetParam() == 32 ? 24u : GetParam());
  EXPECT_EQ(Compare(Opaque(FromImage(source)), FromImage(noAlpha)), "");
}

TEST_P(WindowsBridge, DeviceBitmapKeepsTheColours) {
  CxImage source = MakeImage(GetParam());
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // With the screen's context, the bitmap takes the screen's depth instead of the image's.
  HBITMAP bitmap = source.MakeBitmap(screen);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm;
  ASSERT_TRUE(GetObjectA(bitmap, sizeof bm, &bm));
  // The bitmap is deleted before skipping, because GTEST_SKIP returns from the test.
  if (bm.bmBitsPixel < 24) {
    DeleteObject(bitmap);
    GTEST_SKIP() << "the screen has " << bm.bmBitsPixel << " bits per pixel; colours cannot survive";
  }
  CxImage image;
  ASSERT_TRUE(image.CreateFromHBITMAP(bitmap));
  DeleteObject(bitmap);
  EXPECT_EQ(image.GetBpp(), 24u);
  EXPECT_EQ(Compare(Opaque(FromImage(source)), FromImage(image)), "");
}

// Test names end in the depth, such as "1bit" or "32bit".
INSTANTIATE_TEST_SUITE_P(Depths, WindowsBridge, ::testing::Values(1u, 8u, 24u, 32u),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST(WindowsBridgeFailures, NullAndForeignHandlesFail) {
  CxImage image = MakeImage(24);
  EXPECT_FALSE(image.CreateFromHANDLE(nullptr));
  // The failed call leaves an image that was valid before with no image.
  EXPECT_FALSE(image.IsValid());
  EXPECT_FALSE(image.CreateFromHBITMAP(nullptr));
  // Sixteen bytes of 0x5A are not a DIB, so creating from them must fail.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::memset(GlobalLock(junk), 0x5A, 16);
  GlobalUnlock(junk);
  EXPECT_FALSE(image.CreateFromHANDLE(junk));
  GlobalFree(junk);
  CxImage empty;
  EXPECT_EQ(empty.MakeBitmap(nullptr), nullptr);
  EXPECT_EQ(empty.CopyToHandle(), nullptr);
}

TEST(WindowsBridgeFailures, PageFileFromADibIsAStandardBmp) {
  // The scan hand-off: a DIB handle in, a BMP file out, read back equal.
  CxImage source = MakeImage(8);
  HGLOBAL block = PackedDib(source);
  CxImage page(imaging::FormatUnknown);
  ASSERT_TRUE(page.CreateFromHANDLE(block));
  GlobalFree(block);
  char dir[MAX_PATH], path[MAX_PATH];
  ASSERT_TRUE(GetTempPathA(MAX_PATH, dir));
  // GetTempFileNameA creates the file as well as naming it; it is deleted once read back.
  ASSERT_TRUE(GetTempFileNameA(dir, "img", 0, path));
  ASSERT_TRUE(page.Save(path, imaging::FormatBmp)) << page.GetLastError();
  CxImage back(path, imaging::FormatBmp);
  DeleteFileA(path);
  ASSERT_TRUE(back.IsValid());
  // The 8-bit depth survives the round trip through the handle and the BMP file.
  EXPECT_EQ(back.GetBpp(), 8u);
  EXPECT_EQ(Compare(FromImage(source), FromImage(back)), "");
}

}  // namespace
