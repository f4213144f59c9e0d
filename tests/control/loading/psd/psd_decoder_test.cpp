// The document decoder natively: ImageMagick's own files pixel for pixel, the modes it
// cannot write from the test writer against their worked pixels, one table of result
// codes and one of malformed files.
#include "PsdDecoder.h"
#include "PsdWriter.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using psd_test::PsdContent;

namespace {

// 2^28 pixels; every decode here uses it unless a case sets its own limit.
const uint64_t kPixelLimit = uint64_t(1) << 28;

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The decoded picture as R, G, B bytes, top row first.
std::vector<uint8_t> PictureRgb(const CPsdDecoder& decoder)
{
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> row(decoder.Width() * 3);
    for (uint32_t y = 0; y < decoder.Height(); ++y)
    {
        decoder.ConvertRow(y, row.data());
        for (size_t x = 0; x < decoder.Width(); ++x)
            rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return rgb;
}

// Converts the whole row y to read the one pixel at x.
Rgb PixelAt(const CPsdDecoder& decoder, uint32_t x, uint32_t y)
{
    std::vector<uint8_t> row(decoder.Width() * 3);
    decoder.ConvertRow(y, row.data());
    return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

int DecodeContent(const PsdContent& content, CPsdDecoder& decoder, uint64_t limit = kPixelLimit)
{
    return decoder.Decode(psd_test::WritePsd(content), limit);
}

// A one-row document of the given pixels (samples interleaved, channel after channel).
PsdContent Pixels(uint16_t mode, uint16_t channels, uint16_t depth, uint16_t compression,
               const std::vector<uint16_t>& samples)
{
    PsdContent content;
    content.mode = mode;
    content.channels = channels;
    content.depth = depth;
    content.compression = compression;
    content.rows = 1;
    content.columns = static_cast<uint32_t>(samples.size() / channels);
    content.planes = psd_test::PlanesOf(samples, channels, depth);
    return content;
}

// At depth 16 only the high byte of each MSB-first sample is kept, to compare with the decoder's
// 8-bit output. A failed command returns an empty vector, which FirstDifference reports as a size
// mismatch.
std::vector<uint8_t> MagickRgb(const std::string& source, int depth)
{
    std::vector<uint8_t> out;
    // The stored composite, not its colours with the white behind transparent parts taken out.
    const std::string command = "convert -define psd:alpha-unblend=off '" + source + "' -depth " +
                                std::to_string(depth) + " -endian MSB rgb:- 2>/dev/null";
    if (imaging_test::Run(command, &out) != 0)
        return {};
    if (depth == 16)
    {
        std::vector<uint8_t> high;
        for (size_t i = 0; i < out.size(); i += 2)
            high.push_back(out[i]);
        return high;
    }
    return out;
}

// Returns "" when equal, otherwise the first differing pixel as (i / 3 % width, i / 3 / width) and
// its channel, 0 being red.
std::string FirstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, uint32_t width)
{
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
            return "pixel (" + std::to_string(i / 3 % width) + ", " + std::to_string(i / 3 / width) + ") channel " +
                   std::to_string(i % 3) + ": " + std::to_string(expected[i]) + " against " + std::to_string(actual[i]);
    return "";
}

} // namespace

TEST(PsdDecoder, MatchesImageMagickOnTheFilesItWrites)
{
    if (!imaging_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    imaging_test::TempDir temp;
    const std::string pattern = temp.Path("pattern.ppm");
    const std::string alpha = temp.Path("alpha.pgm");
    const std::string palette = temp.Path("palette.png");
    ASSERT_TRUE(imaging_test::WritePattern(pattern, 37, 23));
    ASSERT_TRUE(imaging_test::WriteAlphaPattern(alpha, 37, 23));
    // The 60-colour PNG8 is both the source of the indexed documents and their reference pixels.
    ASSERT_TRUE(imaging_test::Magick("'" + pattern + "' -colors 60 -type Palette PNG8:'" + palette + "'"));
    struct Case
    {
        const char* name;
        std::string sourceOptions;
        // Where the expected pixels come from; empty: the document itself, first image.
        std::string reference;
    };
    const Case cases[] = {
        {"grey", "'" + pattern + "' -colorspace Gray", ""},
        {"rgb", "'" + pattern + "'", ""},
        {"rgb-alpha", "'" + pattern + "' '" + alpha + "' -alpha off -compose CopyOpacity -composite", ""},
        // ImageMagick cannot read its own indexed documents back: the palette image is the reference.
        {"indexed", "'" + palette + "' -type Palette", palette},
    };
    for (const Case& c : cases)
        for (int depth : {8, 16})
            for (const char* compression : {"None", "RLE"})
            {
                // Indexed cases come from an 8-bit palette image and run at depth 8 only.
                if (c.reference.size() > 0 && depth == 16)
                    continue;
                SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(depth) + " " + compression);
                const std::string file = temp.Path(std::string(c.name) + compression + std::to_string(depth) + ".psd");
                ASSERT_TRUE(imaging_test::Magick(c.sourceOptions + " -depth " + std::to_string(depth) + " -compress " +
                                                 compression + " '" + file + "'"));
                CPsdDecoder decoder;
                ASSERT_EQ(decoder.Load(file.c_str(), kPixelLimit), 0);
                ASSERT_TRUE(decoder.HasPicture());
                ASSERT_EQ(decoder.Width(), 37u);
                ASSERT_EQ(decoder.Height(), 23u);
                const std::vector<uint8_t> expected =
                    c.reference.empty() ? MagickRgb(file + "[0]", depth) : MagickRgb(c.reference, 8);
                EXPECT_EQ(FirstDifference(expected, PictureRgb(decoder), 37), "");
            }
}

TEST(PsdDecoder, ResolutionOfImageMagickFiles)
{
    if (!imaging_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    imaging_test::TempDir temp;
    const std::string file = temp.Path("dense.psd");
    // 300 and 150 dots per inch are 11811.02 and 5905.51 per metre, expected as 11811 and 5905.
    ASSERT_TRUE(imaging_test::Magick("-size 8x8 xc:gray -units PixelsPerInch -density 300x150 '" + file + "'"));
    CPsdDecoder decoder;
    ASSERT_EQ(decoder.Load(file.c_str(), kPixelLimit), 0);
    EXPECT_EQ(decoder.XPixelsPerMeter(), 11811);
    EXPECT_EQ(decoder.YPixelsPerMeter(), 5905);
}

// CMYK, Lab, multichannel and duotone, and the PackBits roads of every mode with extra
// channels and at depth 16, against the worked pixels.
TEST(PsdDecoder, ModesFromTheTestWriter)
{
    struct Case
    {
        const char* name;
        uint16_t mode, channels, depth, compression;
        std::vector<uint16_t> samples;
        std::vector<Rgb> expected;
    };
    // The CMYK samples read 255 as no ink, expected near white at 253, and 0 as full ink, giving
    // black. The fifth CMYK channel and each alpha channel leave the colour alone. Lab bytes (136,
    // 208, 195) give red at depth 8 and, as high bytes, at depth 16. Samples of a missing channel
    // read as 254.
    const Case cases[] = {
        {"CMYK raw, no ink and full ink", 4, 4, 8, 0, {255, 255, 255, 255, 0, 0, 0, 0}, {{253, 253, 253}, {0, 0, 0}}},
        {"CMYK PackBits", 4, 4, 8, 1, {255, 255, 255, 255, 0, 0, 0, 0}, {{253, 253, 253}, {0, 0, 0}}},
        {"CMYK PackBits with alpha", 4, 5, 8, 1, {255, 255, 255, 255, 9, 0, 0, 0, 0, 9},
         {{253, 253, 253}, {0, 0, 0}}},
        {"CMYK cyan", 4, 4, 8, 0, {0, 255, 255, 255}, {{0, 253, 253}}},
        {"CMYK raw 16-bit", 4, 4, 16, 0, {65535, 65535, 65535, 65535}, {{254, 254, 254}}},
        {"CMYK PackBits 16-bit", 4, 4, 16, 1, {65535, 65535, 65535, 65535}, {{254, 254, 254}}},
        {"Lab raw", 9, 3, 8, 0, {0, 128, 128, 255, 128, 128, 128, 128, 128, 136, 208, 195},
         {{0, 0, 0}, {253, 253, 253}, {119, 119, 119}, {255, 0, 0}}},
        {"Lab PackBits with alpha", 9, 4, 8, 1, {136, 208, 195, 0, 128, 128, 128, 7}, {{255, 0, 0}, {119, 119, 119}}},
        {"Lab raw 16-bit", 9, 3, 16, 0, {0x8800, 0xD000, 0xC300}, {{255, 0, 0}}},
        {"multichannel of three", 7, 3, 8, 1, {255, 255, 255, 0, 0, 0}, {{254, 254, 254}, {0, 0, 0}}},
        {"multichannel of four", 7, 4, 8, 1, {255, 255, 255, 255}, {{253, 253, 253}}},
        {"multichannel of five", 7, 5, 8, 1, {255, 255, 255, 0, 0}, {{254, 254, 254}}},
        {"multichannel of two", 7, 2, 8, 1, {0, 0}, {{255, 255, 255}}},
        {"duotone raw", 8, 1, 8, 0, {77, 200}, {{77, 77, 77}, {200, 200, 200}}},
        {"duotone 16-bit", 8, 1, 16, 0, {0x12FF}, {{0x12, 0x12, 0x12}}},
        {"grey PackBits 16-bit", 1, 1, 16, 1, {0xABCD, 0x0102}, {{0xAB, 0xAB, 0xAB}, {1, 1, 1}}},
        {"grey PackBits with alpha", 1, 2, 8, 1, {10, 0, 20, 255}, {{10, 10, 10}, {20, 20, 20}}},
        {"grey raw with alpha", 1, 2, 8, 0, {10, 0, 20, 255}, {{10, 10, 10}, {20, 20, 20}}},
        {"RGB PackBits 16-bit", 3, 3, 16, 1, {0x1100, 0x22FF, 0x3380}, {{0x11, 0x22, 0x33}}},
        {"RGB raw with alpha", 3, 4, 8, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {{1, 2, 3}, {5, 6, 7}}},
        {"RGB PackBits, too few channels", 3, 1, 8, 1, {9}, {{9, 254, 254}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPsdDecoder decoder;
        ASSERT_EQ(DecodeContent(Pixels(c.mode, c.channels, c.depth, c.compression, c.samples), decoder), 0);
        ASSERT_TRUE(decoder.HasPicture());
        ASSERT_EQ(decoder.Width(), c.expected.size());
        for (size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(PixelAt(decoder, static_cast<uint32_t>(x), 0), c.expected[x]) << "pixel " << x;
    }
}

// PsdLabToRgb takes signed L, a, b: 53, 80, 67 stand for the stored bytes 136, 208, 195 above,
// whose a and b sit 128 higher (208 - 128 = 80), and both give red.
TEST(PsdDecoder, LabWorkedPixels)
{
    uint8_t rgb[3];
    PsdLabToRgb(53, 80, 67, rgb);
    EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), Rgb({255, 0, 0}));
    PsdLabToRgb(50, 0, 0, rgb);
    EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), Rgb({119, 119, 119}));
}

namespace {

// Three 256-byte planes: red rising, green falling and blue fixed at 7, so index 3 is (3, 252, 7).
std::vector<uint8_t> Palette768()
{
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 256; ++i)
    {
        palette[i] = static_cast<uint8_t>(i);
        palette[256 + i] = static_cast<uint8_t>(255 - i);
        palette[512 + i] = 7;
    }
    return palette;
}

// Pixels computes 4 columns from 12 samples; the shape is then set to 2 by 2, and each plane's 4
// bytes still cover rows times columns.
PsdContent Rgb2x2(uint16_t compression)
{
    PsdContent content = Pixels(3, 3, 8, compression, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    content.rows = 2;
    content.columns = 2;
    return content;
}

} // namespace

// What each result code stands for, and the pictures of result 0.
TEST(PsdDecoder, ResultCodes)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        int result;
        bool picture;
        Rgb firstPixel;
    };
    std::vector<Case> cases;
    // first is compared only for cases expected to have a picture.
    auto add = [&](const char* name, const PsdContent& content, int result, bool picture, Rgb first = {0, 0, 0}) {
        cases.push_back({name, psd_test::WritePsd(content), result, picture, first});
    };
    PsdContent content = Rgb2x2(0);
    add("RGB raw", content, 0, true, {10, 20, 30});
    add("RGB PackBits", Rgb2x2(1), 0, true, {10, 20, 30});
    content.version = 2;
    add("version 2", content, -2, false);
    // Compression codes 2, 3 and 7 are each expected to give a result of their own, with the raw
    // planes behind them.
    for (auto [compression, result] : {std::pair<uint16_t, int>{2, -10}, {3, -11}, {7, -12}})
    {
        content = Rgb2x2(0);
        content.compression = compression;
        add("compression", content, result, false);
    }
    // Mode 0 at depth 1 with 8 columns in the one byte 0xAA: raw is expected to give 0 without a
    // picture, PackBits -9.
    PsdContent bitmap = Pixels(0, 1, 1, 0, {});
    bitmap.columns = 8;
    bitmap.planes = {{0xAA}};
    add("bitmap raw", bitmap, 0, false);
    bitmap.compression = 1;
    add("bitmap PackBits", bitmap, -9, false);
    content = Rgb2x2(0);
    content.layers.resize(40);
    std::vector<uint8_t> endsInLayers = psd_test::WritePsd(content);
    // This drops the 12 image bytes, the 2-byte compression code and 30 of the 40 layer bytes, so
    // the file ends 10 bytes into the layer section.
    endsInLayers.resize(endsInLayers.size() - 12 - 2 - 30);
    cases.push_back({"end inside the layer section", endsInLayers, 0, false, {}});
    content = Rgb2x2(0);
    content.planes[2].pop_back();
    add("raw data one byte short", content, 0, false);
    add("RGB raw of two channels", Pixels(3, 2, 8, 0, {1, 2}), 0, false);
    add("CMYK raw of three channels", Pixels(4, 3, 8, 0, {1, 2, 3}), 0, false);
    add("multichannel raw", Pixels(7, 4, 8, 0, {1, 2, 3, 4}), 0, false);
    add("undefined mode raw", Pixels(5, 3, 8, 0, {1, 2, 3}), 0, false);
    add("undefined mode PackBits", Pixels(5, 3, 8, 1, {1, 2, 3}), 0, true, {255, 255, 255});
    PsdContent deep = Pixels(1, 1, 8, 0, {0});
    deep.depth = 32;
    deep.planes = {{1, 2, 3, 4}};
    add("depth 32 raw", deep, -9, false);
    content = Pixels(2, 1, 8, 0, {3});
    content.colorModeData = Palette768();
    // Palette index 3 is expected to give its colour without resource 1046 and with a count of 16,
    // but white with a count of 0 or a palette one byte short.
    add("indexed without 1046", content, 0, true, {3, 252, 7});
    content.resources = psd_test::IndexedCountResource(0);
    add("indexed with a count of 0", content, 0, true, {255, 255, 255});
    content.resources = psd_test::IndexedCountResource(16);
    add("indexed with a count of 16", content, 0, true, {3, 252, 7});
    content.colorModeData.pop_back();
    add("indexed with 767 palette bytes", content, 0, true, {255, 255, 255});
    content = Rgb2x2(0);
    content.resources = psd_test::ResourceBlock(1007, std::vector<uint8_t>(14 * 3, 1));
    add("1007 of three channels", content, 0, true, {10, 20, 30});
    // The name "odd" plus its length byte is even and gets no pad, while the 3 data bytes get one,
    // so both alignment cases are read.
    content.resources = psd_test::ResourceBlock(1000, std::vector<uint8_t>(3, 1), "odd");
    add("odd block size and name", content, 0, true, {10, 20, 30});
    // PackBits: a 128 header makes nothing; data that ends early keeps the fill.
    PsdContent packed = Pixels(1, 1, 8, 0, {});
    packed.columns = 4;
    std::vector<uint8_t> early = psd_test::WritePsd(packed);
    // The low byte of the 2-byte compression code at the end of the file.
    early[early.size() - 2 + 1] = 1;  // compression PackBits
    psd_test::PutBe16(early, 4);      // the row's count
    early.insert(early.end(), {128, 0, 33});
    cases.push_back({"PackBits 128, a literal, then the end", early, 0, true, {33, 33, 33}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPsdDecoder decoder;
        EXPECT_EQ(decoder.Decode(c.file, kPixelLimit), c.result);
        EXPECT_EQ(decoder.HasPicture(), c.picture);
        // When the decoder disagrees about the picture, the HasPicture check has already failed,
        // and the pixel is not read.
        if (c.picture && decoder.HasPicture())
        {
            EXPECT_EQ(PixelAt(decoder, 0, 0), c.firstPixel);
        }
    }
    CPsdDecoder decoder;
    EXPECT_EQ(decoder.Decode(early, kPixelLimit), 0);
    EXPECT_EQ(PixelAt(decoder, 1, 0), Rgb({254, 254, 254})) << "undecoded samples keep the fill";
    // A missing file is -1.
    EXPECT_EQ(decoder.Load("/nonexistent/no.psd", kPixelLimit), -1);
}

TEST(PsdDecoder, PixelsPerMetre)
{
    struct Case
    {
        std::vector<uint8_t> resources;
        int32_t x, y;
    };
    const Case cases[] = {
        {psd_test::ResolutionResource(300, 300), 11811, 11811},
        {psd_test::ResolutionResource(72, 150), 2834, 5905},
        {{}, 3780, 3780},
    };
    for (const Case& c : cases)
    {
        PsdContent content = Rgb2x2(0);
        content.resources = c.resources;
        CPsdDecoder decoder;
        ASSERT_EQ(DecodeContent(content, decoder), 0);
        EXPECT_EQ(decoder.XPixelsPerMeter(), c.x);
        EXPECT_EQ(decoder.YPixelsPerMeter(), c.y);
    }
}

// Files no writer makes: nothing is read or allocated outside the bytes present.
TEST(PsdDecoder, MalformedFiles)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        int result;
        bool picture;
        uint64_t limit;
    };
    std::vector<Case> cases;
    // A PackBits header with no planes: the sections are valid, but no row counts or data follow,
    // so every decode reaches the end of the file.
    auto header = [](uint16_t channels, uint32_t rows, uint32_t columns) {
        PsdContent content;
        content.channels = channels;
        content.compression = 1;
        content.rows = rows;
        content.columns = columns;
        return psd_test::WritePsd(content);
    };
    // 30001 rows and 0 or 57 channels fail the header check, while 30000 by 30000 by 56 passes it
    // and fails only the pixel limit.
    cases.push_back({"30001 rows", header(3, 30001, 10), -2, false, kPixelLimit});
    cases.push_back({"0 columns", header(3, 10, 0), -2, false, kPixelLimit});
    cases.push_back({"0 channels", header(0, 10, 10), -2, false, kPixelLimit});
    cases.push_back({"57 channels", header(57, 10, 10), -2, false, kPixelLimit});
    cases.push_back({"rows of 2^31", header(3, 0x80000000u, 10), -2, false, kPixelLimit});
    cases.push_back({"30000 x 30000 x 56 PackBits", header(56, 30000, 30000), -9, false, kPixelLimit});
    // 100 by 100 is 10000 pixels: one over a limit of 9999 is refused, and exactly 10000 is
    // accepted.
    cases.push_back({"above a small limit", header(3, 100, 100), -9, false, 9999});
    cases.push_back({"at the limit: counts past the end keep the fill", header(3, 100, 100), 0, true, 10000});
    std::vector<uint8_t> truncated = header(3, 1, 1);
    // 20 of the 26 header bytes.
    truncated.resize(20);
    cases.push_back({"header of 20 bytes", truncated, -2, false, kPixelLimit});
    std::vector<uint8_t> reserved = psd_test::WritePsd(Rgb2x2(0));
    // Byte 9 lies inside the six reserved bytes at 6 to 11.
    reserved[9] = 1;
    cases.push_back({"reserved byte set", reserved, -2, false, kPixelLimit});
    std::vector<uint8_t> colorData = psd_test::WritePsd(Rgb2x2(0));
    // The 26-byte header ends here, so byte 26 is the high byte of the colour-mode length.
    colorData[26] = 0x80;  // colour mode length 2^31
    cases.push_back({"colour mode length 2^31", colorData, 0, false, kPixelLimit});
    std::vector<uint8_t> negative = psd_test::WritePsd(Rgb2x2(0));
    // Bytes 30 to 33 hold the resource length, after the 4-byte colour-mode length of 0.
    for (int i = 30; i < 34; ++i)
        negative[i] = 0xFF;  // resource length -1
    cases.push_back({"negative resource length", negative, -4, false, kPixelLimit});
    std::vector<uint8_t> pastEnd = psd_test::WritePsd(Rgb2x2(0));
    // Its third byte set makes a length of 4096, more than remains.
    pastEnd[32] = 0x10;  // resource length past the end of the file
    cases.push_back({"resource length past the end", pastEnd, -4, false, kPixelLimit});
    PsdContent content = Rgb2x2(0);
    content.resources = psd_test::ResolutionResource(300, 300);
    std::vector<uint8_t> blockPastSection = psd_test::WritePsd(content);
    // Header 26, two section lengths of 4, signature 4, id 2 and empty name 2 lead to the size
    // field, and + 3 is its low byte. The 12 block-header bytes and 18 of data exceed the 28
    // bytes.
    blockPastSection[26 + 4 + 4 + 4 + 2 + 2 + 3] = 18;  // block size 18 in a 28-byte section
    cases.push_back({"block past its section", blockPastSection, -4, false, kPixelLimit});
    std::vector<uint8_t> hugeBlock = psd_test::WritePsd(content);
    for (int i = 0; i < 4; ++i)
        hugeBlock[26 + 4 + 4 + 4 + 2 + 2 + i] = 0xFF;
    cases.push_back({"block size 2^32 - 1", hugeBlock, -4, false, kPixelLimit});
    std::vector<uint8_t> layerPastEnd = psd_test::WritePsd(Rgb2x2(0));
    // Bytes 34 to 37 hold the layer length; setting byte 35 makes it 0x00700000.
    layerPastEnd[26 + 4 + 4 + 1] = 0x70;  // layer length past the end
    cases.push_back({"layer length past the end", layerPastEnd, 0, false, kPixelLimit});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPsdDecoder decoder;
        EXPECT_EQ(decoder.Decode(c.file, c.limit), c.result);
        EXPECT_EQ(decoder.HasPicture(), c.picture);
        if (decoder.HasPicture())
        {
            // Only the 100 by 100 case at the limit has a picture, and its last pixel is expected
            // to keep the fill.
            EXPECT_EQ(PixelAt(decoder, 99, 99), Rgb({254, 254, 254}));
        }
    }
}

// A run that passes a channel's share is cut there; the next channel decodes its own data.
TEST(PsdDecoder, RunsAcrossChannels)
{
    // No samples and no planes, so the file ends at the raw compression code, turned to PackBits
    // below.
    PsdContent content = Pixels(3, 3, 8, 0, {});
    content.columns = 2;
    std::vector<uint8_t> file = psd_test::WritePsd(content);
    file[file.size() - 1] = 1;
    // One row per channel, each with a count of 2 packed bytes.
    for (int i = 0; i < 3; ++i)
        psd_test::PutBe16(file, 2);
    // Red: a run of 5 where 2 fit, then its overflow would be green; green and blue follow.
    file.insert(file.end(), {0xFC, 200, 0xFF, 100, 1, 40, 50});
    CPsdDecoder decoder;
    ASSERT_EQ(decoder.Decode(file, kPixelLimit), 0);
    EXPECT_EQ(PixelAt(decoder, 0, 0), Rgb({200, 100, 40}));
    EXPECT_EQ(PixelAt(decoder, 1, 0), Rgb({200, 100, 50}));
}
