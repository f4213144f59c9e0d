// The TIFFs GDI+ writes (as the control's multi-page output does) convert page for
// page: a 1-bit palette frame and a 32-bit frame whose alpha is laid onto white.
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "OmviraPDFReader.h"
#include "TIFF2PDFConverter.h"

namespace {

// Finds the first encoder whose MIME type is image/tiff and returns its CLSID. The result is false
// if the encoder table is empty or holds no TIFF encoder.
bool TiffEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return false;
  // The table is sized in bytes, because the codec entries point to strings stored after them in
  // the same buffer.
  std::vector<char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(codecs[i].MimeType, L"image/tiff") == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  return false;
}

// The pixel of a page rendered at 72 dpi, as 0xRRGGBB.
DWORD PixelAt(OmviraPDFReader& reader, int page, int x, int y) {
  HBITMAP bitmap = reader.getPDFHBITMAP(page, 72);
  // 0xFFFFFFFF lies outside every 0xRRGGBB value, so a failed render cannot match any expected
  // colour.
  if (!bitmap) return 0xFFFFFFFF;
  DIBSECTION dib = {};
  GetObject(bitmap, sizeof dib, &dib);
  // Rows are read as 3 bytes per pixel in blue, green, red order, so p[2] is red.
  const uint8_t* p = static_cast<const uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + x * 3;
  DWORD rgb = DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
  // The bitmap is freed here, so each call renders the page anew.
  DeleteObject(bitmap);
  return rgb;
}

// Declared before the bitmaps in the test, so GDI+ starts before they are built and shuts down
// only after they are destroyed.
class GdiplusStarted {
 public:
  GdiplusStarted() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
  }
  ~GdiplusStarted() { Gdiplus::GdiplusShutdown(m_token); }

 private:
  ULONG_PTR m_token = 0;
};

}  // namespace

TEST(ReadsGdiplusTiffs, OneBitPaletteAndAlphaFramesBecomePages) {
  GdiplusStarted gdiplus;
  CLSID encoder;
  ASSERT_TRUE(TiffEncoder(encoder));
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring tiff = std::wstring(folder) + L"gdiplus-frames.tif", pdf = std::wstring(folder) + L"gdiplus-frames.pdf";

  Gdiplus::Bitmap colour(40, 30, PixelFormat32bppARGB);
  colour.SetResolution(72, 72);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      colour.SetPixel(x, y, x < 20 ? Gdiplus::Color(255, 0, 0, 255) : Gdiplus::Color(128, 255, 0, 0));
  Gdiplus::Bitmap bilevel(32, 16, PixelFormat1bppIndexed);
  bilevel.SetResolution(72, 72);
  Gdiplus::Rect all(0, 0, 32, 16);
  Gdiplus::BitmapData bits;
  ASSERT_EQ(Gdiplus::Ok, bilevel.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat1bppIndexed, &bits));
  for (int y = 0; y < 16; ++y)
    for (int b = 0; b < 4; ++b) static_cast<uint8_t*>(bits.Scan0)[y * bits.Stride + b] = b < 2 ? 0xFF : 0x00;
  bilevel.UnlockBits(&bits);

  Gdiplus::EncoderParameters parameters;
  parameters.Count = 1;
  ULONG flag = Gdiplus::EncoderValueMultiFrame;
  parameters.Parameter[0].Guid = Gdiplus::EncoderSaveFlag;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].NumberOfValues = 1;
  // The parameter points at flag, so each change of flag below changes what the next save is
  // given.
  parameters.Parameter[0].Value = &flag;
  ASSERT_EQ(Gdiplus::Ok, colour.Save(tiff.c_str(), &encoder, &parameters));
  flag = Gdiplus::EncoderValueFrameDimensionPage;
  // The first save begins a multi-frame file, this one adds the bilevel page, and the flush closes
  // the file.
  ASSERT_EQ(Gdiplus::Ok, colour.SaveAdd(&bilevel, &parameters));
  flag = Gdiplus::EncoderValueFlush;
  ASSERT_EQ(Gdiplus::Ok, colour.SaveAdd(&parameters));

  TIFF2PDFConverter converter;
  ASSERT_EQ(1, converter.TiffToPdf(kTiffToPdfPdfA1b, tiff.c_str(), pdf.c_str(), L"", L"", L"", L"", L"", L"", 0));
  char ansi[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, pdf.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
  OmviraPDFReader reader;
  // The reader takes a narrow path, so the wide path is converted in the ANSI code page.
  ASSERT_TRUE(reader.openDocument(ansi, nullptr));
  EXPECT_EQ(2, reader.getPageCount());
  EXPECT_EQ(0x0000FFu, PixelAt(reader, 0, 5, 5));
  DWORD half = PixelAt(reader, 0, 30, 5);  // half-transparent red onto white
  // Alpha 128 red over white keeps red at 255 and leaves green and blue near 255 - 128 = 127. The
  // tolerance of 2 allows for rounding.
  EXPECT_EQ(0xFFu, half >> 16);
  EXPECT_NEAR(127, int(half >> 8 & 0xFF), 2);
  EXPECT_NEAR(127, int(half & 0xFF), 2);
  EXPECT_EQ(0xFFFFFFu, PixelAt(reader, 1, 3, 3));
  EXPECT_EQ(0x000000u, PixelAt(reader, 1, 20, 3));
  reader.closeDocument();
  DeleteFileW(tiff.c_str());
  DeleteFileW(pdf.c_str());
}
