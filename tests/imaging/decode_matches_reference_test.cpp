// Every decoder against ImageMagick: a fixture written by ImageMagick at test time
// is decoded by the kit and compared pixel for pixel with ImageMagick's decode of
// the same file, at each bit depth the format has. Where ImageMagick cannot write a
// variant (1-bit PCX and Sun raster, 4-bit PCX), the kit's encoder writes it.
#include <gtest/gtest.h>

#include "support.h"

using namespace imaging_test;

namespace {

// One fixture variant. Cases are written positionally, so the two defaulted fields at the end are
// set only by the PCX and Sun raster rows that need them; every other row keeps kitBpp at 0 and no
// read options.
struct DecodeCase {
  const char* name;
  const char* file;     // fixture name; its extension or prefix tells ImageMagick the format
  const char* options;  // ImageMagick options between the input and the output
  uint32_t format;      // the number the kit is asked to decode with
  uint32_t bpp;         // depth the kit must produce
  bool alpha;           // the fixture carries the alpha ramp
  int tolerance;        // 1 where 16-bit samples are reduced (ImageMagick truncates)
  uint32_t kitBpp = 0;  // when not 0, the kit writes the fixture from its test image of this depth
  const char* readOptions = "";  // ImageMagick options for its reference decode
};

// Lets gtest print a case by its name rather than its raw bytes when a parameterised test fails.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }

// Holds no state of its own; each DecodeCase from kCases becomes one separate instance of the test
// below.
class DecodeMatchesReference : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeMatchesReference, PixelsEqualImageMagicksDecode) {
  const DecodeCase& c = GetParam();
  // Both convert and identify are required, and if either is missing the case is skipped rather
  // than failed.
  if (!HaveTool("convert") || !HaveTool("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  // Each case writes its pattern, alpha ramp and fixture into its own temporary folder.
  TempDir dir;
  std::string pattern = dir.Path("pattern.ppm"), alpha = dir.Path("alpha.pgm");
  // The colour pattern and the alpha ramp share the same 37 by 23 size, so the composite lines
  // them up pixel for pixel.
  ASSERT_TRUE(WritePattern(pattern, 37, 23));
  ASSERT_TRUE(WriteAlphaPattern(alpha, 37, 23));
  std::string fixture = dir.Path(c.file);
  std::string out = fixture;
  if (std::string(c.file).find(':') != std::string::npos) {
    // "BMP3:x.bmp": the prefix picks ImageMagick's writer.
    std::string f = c.file;
    // For BMP3:b1.bmp the fixture becomes dir/b1.bmp and out becomes BMP3:dir/b1.bmp. Only
    // ImageMagick's writer sees the prefix; the kit and the reference decode both open the plain
    // fixture path.
    fixture = dir.Path(f.substr(f.find(':') + 1));
    out = f.substr(0, f.find(':') + 1) + fixture;
  }
  // A kit-written fixture ignores options and the alpha flag, but its expected pixels still come
  // from ImageMagick's decode below, so the kit's encoder and decoder are not checked only against
  // each other.
  if (c.kitBpp) {
    CxImage source = MakeImage(c.kitBpp);
    ASSERT_TRUE(source.Save(fixture.c_str(), c.format)) << source.GetLastError();
  } else {
    std::string input =
        c.alpha ? "'" + pattern + "' '" + alpha + "' -compose copy-opacity -composite" : "'" + pattern + "'";
    ASSERT_TRUE(Magick(input + " " + c.options + " '" + out + "'")) << "ImageMagick could not write " << c.file;
  }

  Pixels expected;
  // readOptions apply only to this reference decode, as with pcx_1bit's -negate that inverts
  // ImageMagick's reading of a bilevel PCX to match the kit's.
  ASSERT_TRUE(MagickDecode(fixture, expected, c.readOptions));
  // Two passes over the same file: first with the case's format number, then with FormatUnknown so
  // the kit must recognise the file itself. The scoped trace tells which pass a failure came from.
  for (uint32_t format : {c.format, uint32_t(imaging::FormatUnknown)}) {
    SCOPED_TRACE(format ? "given format" : "detected format");
    CxImage image;
    ASSERT_TRUE(image.Load(fixture.c_str(), format)) << image.GetLastError();
    // In the second pass this checks that format detection picked the case's format.
    EXPECT_EQ(image.GetType(), c.format);
    // The kit's depth can differ from the file's. For example, 16-bit gray comes back at 8 bits,
    // while 48-bit colour and RGB565 BMP come back at 24.
    EXPECT_EQ(image.GetBpp(), c.bpp);
    // Compare yields an empty string when every sample agrees within c.tolerance; any other string
    // is printed as the failure.
    EXPECT_EQ(Compare(expected, FromImage(image), c.tolerance), "");
  }
}

// Fields in order are name, fixture, writer options, format, expected depth, alpha and tolerance,
// then optionally kitBpp and readOptions. A prefix such as PNG8:, PNG48: or BMP3: chooses
// ImageMagick's writer; otherwise the extension does. Tolerance is 1 where 12- or 16-bit samples
// are reduced and in most CMYK and associated-alpha cases, and 3 for JNG; the other cases must
// match exactly. Both pcx_1bit and ras_1bit, along with pcx_4bit and ras_8bit_kit, take their
// fixture from the kit's encoder.
const DecodeCase kCases[] = {
    {"bmp_1bit", "BMP3:b1.bmp", "-colors 2 -type palette", imaging::FormatBmp, 1, false, 0},
    {"bmp_4bit", "BMP3:b4.bmp", "-colors 16 -type palette", imaging::FormatBmp, 4, false, 0},
    {"bmp_8bit", "BMP3:b8.bmp", "-colors 200 -type palette", imaging::FormatBmp, 8, false, 0},
    {"bmp_8bit_rle", "BMP3:b8r.bmp", "-colors 200 -type palette -compress RLE", imaging::FormatBmp, 8, false, 0},
    {"bmp_16bit_565", "b16.bmp", "-define bmp:subtype=RGB565", imaging::FormatBmp, 24, false, 0},
    {"bmp_24bit", "BMP3:b24.bmp", "-type truecolor", imaging::FormatBmp, 24, false, 0},
    {"bmp_24bit_os2", "BMP2:b24c.bmp", "-type truecolor", imaging::FormatBmp, 24, false, 0},
    {"bmp_32bit_v5", "BMP:b32.bmp", "-type truecolormatte", imaging::FormatBmp, 32, true, 0},
    {"gif_1bit", "g1.gif", "-colors 2", imaging::FormatGif, 1, false, 0},
    {"gif_4bit", "g4.gif", "-colors 16", imaging::FormatGif, 4, false, 0},
    {"gif_8bit", "g8.gif", "-colors 200", imaging::FormatGif, 8, false, 0},
    {"gif_interlaced", "gi.gif", "-colors 200 -interlace GIF", imaging::FormatGif, 8, false, 0},
    {"gif_transparent", "gt.gif", "-colors 100", imaging::FormatGif, 8, true, 0},
    {"jpeg_gray", "jg.jpg", "-colorspace gray -quality 85", imaging::FormatJpg, 8, false, 0},
    {"jpeg_24bit", "j24.jpg", "-quality 85", imaging::FormatJpg, 24, false, 0},
    {"jpeg_progressive", "jp.jpg", "-quality 85 -interlace JPEG", imaging::FormatJpg, 24, false, 0},
    {"jpeg_cmyk", "jc.jpg", "-colorspace CMYK -quality 90", imaging::FormatJpg, 24, false, 1},
    {"png_1bit", "PNG8:p1.png", "-colors 2 -define png:bit-depth=1", imaging::FormatPng, 1, false, 0},
    {"png_4bit", "PNG8:p4.png", "-colors 16 -define png:bit-depth=4", imaging::FormatPng, 4, false, 0},
    {"png_8bit", "PNG8:p8.png", "-colors 200", imaging::FormatPng, 8, false, 0},
    {"png_8bit_trans", "PNG8:p8t.png", "-colors 100", imaging::FormatPng, 8, true, 0},
    {"png_gray", "pg.png", "-colorspace gray -depth 8", imaging::FormatPng, 8, false, 0},
    {"png_gray16", "pg16.png", "-colorspace gray -depth 16", imaging::FormatPng, 8, false, 1},
    {"png_gray_alpha", "pga.png", "-colorspace gray", imaging::FormatPng, 32, true, 0},
    {"png_24bit", "PNG24:p24.png", "", imaging::FormatPng, 24, false, 0},
    {"png_48bit", "PNG48:p48.png", "", imaging::FormatPng, 24, false, 1},
    {"png_32bit", "PNG32:p32.png", "", imaging::FormatPng, 32, true, 0},
    {"png_interlaced", "PNG32:pi.png", "-interlace PNG", imaging::FormatPng, 32, true, 0},
    {"ico_8bit", "i8.ico", "-colors 200", imaging::FormatIco, 8, false, 0},
    {"ico_32bit", "i32.ico", "", imaging::FormatIco, 32, true, 0},
    {"tif_1bit_g4", "t1.tif", "-monochrome -compress Group4", imaging::FormatTif, 1, false, 0},
    {"tif_1bit_g3", "t1g3.tif", "-monochrome -compress Fax", imaging::FormatTif, 1, false, 0},
    {"tif_4bit_palette", "t4.tif", "-colors 16 -type palette -compress LZW", imaging::FormatTif, 4, false, 0},
    {"tif_8bit_palette", "t8.tif", "-colors 200 -type palette -compress Zip", imaging::FormatTif, 8, false, 0},
    {"tif_8bit_gray", "tg.tif", "-colorspace gray -depth 8 -compress LZW", imaging::FormatTif, 8, false, 0},
    {"tif_16bit_gray", "tg16.tif", "-colorspace gray -depth 16", imaging::FormatTif, 8, false, 0},
    {"tif_24bit_lzw", "t24.tif", "-type truecolor -compress LZW", imaging::FormatTif, 24, false, 0},
    {"tif_24bit_packbits", "t24r.tif", "-type truecolor -compress RLE", imaging::FormatTif, 24, false, 0},
    {"tif_24bit_jpeg", "t24j.tif", "-type truecolor -compress JPEG -quality 85", imaging::FormatTif, 24, false, 0},
    {"tif_48bit", "t48.tif", "-type truecolor -depth 16", imaging::FormatTif, 24, false, 0},
    {"tif_32bit", "t32.tif", "-type truecolormatte -compress Zip", imaging::FormatTif, 32, true, 0},
    {"tif_tiled", "tt.tif", "-type truecolor -define tiff:tile-geometry=16x16", imaging::FormatTif, 24, false, 0},
    {"tif_planar", "tp.tif", "-type truecolor -interlace plane", imaging::FormatTif, 24, false, 0},
    {"tif_cmyk", "tc.tif", "-colorspace CMYK", imaging::FormatTif, 24, false, 1},
    {"tif_cmyk_16bit", "tc16.tif", "-colorspace CMYK -depth 16 -compress LZW", imaging::FormatTif, 24, false, 1},
    {"tif_cmyk_jpeg", "tcj.tif", "-colorspace CMYK -compress JPEG -quality 90", imaging::FormatTif, 24, false, 1},
    {"tif_cmyk_tiled", "tct.tif", "-colorspace CMYK -define tiff:tile-geometry=16x16", imaging::FormatTif, 24, false, 1},
    {"tif_12bit_gray", "tg12.tif", "-colorspace gray -depth 12 -compress LZW", imaging::FormatTif, 8, false, 1},
    {"tif_36bit", "t36.tif", "-type truecolor -depth 12", imaging::FormatTif, 24, false, 1},
    {"tif_48bit_alpha_12bit", "t48a.tif", "-type truecolormatte -depth 12", imaging::FormatTif, 32, true, 1},
    {"tif_lzma", "tlz.tif", "-type truecolor -compress LZMA", imaging::FormatTif, 24, false, 0},
    {"tif_zstd", "tzs.tif", "-type truecolor -depth 16 -compress Zstd", imaging::FormatTif, 24, false, 1},
    {"tif_webp", "twp.tif", "-type truecolor -depth 8 -compress WebP", imaging::FormatTif, 24, false, 0},
    {"tif_webp_alpha", "twpa.tif", "-type truecolormatte -depth 8 -compress WebP", imaging::FormatTif, 32, true, 0},
    // Associated alpha: the colour is stored multiplied by it, and read divided again.
    {"tif_32bit_associated", "ta8.tif", "-type truecolormatte -define tiff:alpha=associated -compress Zip",
     imaging::FormatTif, 32, true, 1},
    {"tif_64bit_associated", "ta16.tif", "-type truecolormatte -depth 16 -define tiff:alpha=associated",
     imaging::FormatTif, 32, true, 1},
    {"tif_gray_alpha_associated", "tga.tif", "-colorspace gray -define tiff:alpha=associated", imaging::FormatTif, 32,
     true, 1},
    // Tiles go through libtiff's RGBA reader, which multiplies unassociated alpha in.
    {"tif_tiled_alpha", "tta.tif", "-type truecolormatte -define tiff:tile-geometry=16x16", imaging::FormatTif, 32, true,
     0},
    {"tif_tiled_associated", "ttaa.tif", "-type truecolormatte -define tiff:tile-geometry=16x16 -define tiff:alpha=associated",
     imaging::FormatTif, 32, true, 1},
    {"tga_8bit", "a8.tga", "-colors 200 -type palette", imaging::FormatTga, 8, false, 0},
    {"tga_gray", "ag.tga", "-colorspace gray", imaging::FormatTga, 8, false, 0},
    {"tga_24bit", "a24.tga", "-type truecolor", imaging::FormatTga, 24, false, 0},
    {"tga_24bit_rle", "a24r.tga", "-type truecolor -compress RLE", imaging::FormatTga, 24, false, 0},
    {"tga_32bit", "a32.tga", "", imaging::FormatTga, 32, true, 0},
    // ImageMagick 6 reads a set bit of a bilevel PCX as black; ZSoft's and netpbm's
    // readers, and the kit, as white (index 1 of the black-and-white pair).
    {"pcx_1bit", "x1.pcx", "", imaging::FormatPcx, 1, false, 0, 1, "-negate"},
    {"pcx_4bit", "x4.pcx", "", imaging::FormatPcx, 4, false, 0, 4},
    {"pcx_8bit", "x8.pcx", "-colors 200 -type palette", imaging::FormatPcx, 8, false, 0},
    {"pcx_8bit_16_colours", "x8s.pcx", "-colors 16 -type palette", imaging::FormatPcx, 8, false, 0},
    {"pcx_24bit", "x24.pcx", "-type truecolor", imaging::FormatPcx, 24, false, 0},
    {"pcx_32bit", "x32.pcx", "", imaging::FormatPcx, 32, true, 0},
    {"wbmp_1bit", "w.wbmp", "-monochrome", imaging::FormatWbmp, 1, false, 0},
    {"jp2_gray", "k8.jp2", "-colorspace gray", imaging::FormatJp2, 8, false, 0},
    {"jp2_24bit", "k24.jp2", "", imaging::FormatJp2, 24, false, 0},
    {"jp2_32bit", "k32.jp2", "", imaging::FormatJp2, 32, true, 0},
    {"j2k_24bit", "k24.j2k", "", imaging::FormatJpc, 24, false, 0},
    {"jpc_gray", "J2K:k8.jpc", "-colorspace gray", imaging::FormatJpc, 8, false, 0},
    {"pgx_8bit", "v8.pgx", "-colorspace gray", imaging::FormatPgx, 8, false, 0},
    {"pbm_binary", "n1.pbm", "", imaging::FormatPnm, 1, false, 0},
    {"pbm_ascii", "n1a.pbm", "-compress none", imaging::FormatPnm, 1, false, 0},
    {"pgm_binary", "n8.pgm", "", imaging::FormatPnm, 8, false, 0},
    {"pgm_16bit", "n16.pgm", "-depth 16", imaging::FormatPnm, 8, false, 1},
    {"pgm_ascii", "n8a.pgm", "-compress none", imaging::FormatPnm, 8, false, 0},
    {"ppm_binary", "n24.ppm", "", imaging::FormatPnm, 24, false, 0},
    {"ppm_ascii", "n24a.ppm", "-compress none", imaging::FormatPnm, 24, false, 0},
    {"ras_1bit", "r1.ras", "", imaging::FormatRas, 1, false, 0, 1},
    {"ras_8bit_kit", "r8k.ras", "", imaging::FormatRas, 8, false, 0, 8},
    {"ras_8bit", "r8.ras", "-colors 200 -type palette", imaging::FormatRas, 8, false, 0},
    {"ras_24bit", "r24.ras", "-type truecolor", imaging::FormatRas, 24, false, 0},
    {"mng_24bit", "m24.mng", "-type truecolor", imaging::FormatMng, 24, false, 0},
    {"mng_32bit", "m32.mng", "", imaging::FormatMng, 32, true, 0},
    {"jng_24bit", "m24.jng", "-quality 90", imaging::FormatMng, 24, false, 3},
    {"psd_gray", "s8.psd", "-colorspace gray", imaging::FormatPsd, 8, false, 0},
    {"psd_24bit", "s24.psd", "-type truecolor", imaging::FormatPsd, 24, false, 0},
    {"psd_rle", "s24r.psd", "-type truecolor -compress RLE", imaging::FormatPsd, 24, false, 0},
};

// Each case becomes its own test with its name as the suffix, as in
// Formats/DecodeMatchesReference.PixelsEqualImageMagicksDecode/bmp_1bit. Names must therefore stay
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeMatchesReference, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
