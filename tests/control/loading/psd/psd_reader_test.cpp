// The reader under Wine: the DIB section it makes for a document, its pixels against the
// decoder's rows, and who deletes it.
#include "PsdReader.h"
#include "PsdWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// GetTempPathA gives the folder with its trailing backslash, so the name is simply appended. An
// empty string means the file could not be opened, and nothing is written in that case.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return "";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// Builds a 5 x 7 document of 8-bit samples in the given mode, channel count and compression.
psd_test::PsdContent Page(uint16_t mode, uint16_t channels, uint16_t compression)
{
    psd_test::PsdContent content;
    content.mode = mode;
    content.channels = channels;
    content.compression = compression;
    content.rows = 5;
    content.columns = 7;
    std::vector<uint16_t> samples;
    // Each channel holds 35 samples, one per pixel. The sample values (i * 37) & 255 vary from
    // pixel to pixel, so a row swapped or shifted shows up in the comparison.
    for (int i = 0; i < 35 * channels; ++i)
        samples.push_back(static_cast<uint16_t>((i * 37) & 255));
    content.planes = psd_test::PlanesOf(samples, channels, 8);
    return content;
}

} // namespace

TEST(PsdReader, SectionHoldsTheDecodersRows)
{
    struct Case
    {
        const char* name;
        psd_test::PsdContent content;
    };
    psd_test::PsdContent dense = Page(3, 3, 1);
    // ResolutionResource(300, 200) should turn into 11811 and 7874 pixels per metre, which are 300
    // / 0.0254 and 200 / 0.0254 rounded. Documents without the resource expect 3780 on both axes.
    dense.resources = psd_test::ResolutionResource(300, 200);
    const Case cases[] = {{"RGB raw", Page(3, 3, 0)}, {"RGB PackBits at 300 x 200", dense},
                          {"grey", Page(1, 1, 0)}, {"CMYK", Page(4, 4, 1)}, {"Lab", Page(9, 3, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = psd_test::WritePsd(c.content);
        const std::string path = WriteTemp("psd_reader_test.psd", bytes);
        CPsdReader reader;
        ASSERT_EQ(reader.Load(path.c_str()), 0);
        ::DeleteFileA(path.c_str());
        ASSERT_NE(reader.m_bitmap, nullptr);
        DIBSECTION section = {};
        ASSERT_EQ(::GetObject(reader.m_bitmap, sizeof section, &section), static_cast<int>(sizeof section));
        EXPECT_EQ(section.dsBmih.biSize, 40u);
        EXPECT_EQ(section.dsBmih.biWidth, 7);
        EXPECT_EQ(section.dsBmih.biHeight, 5) << "bottom-up";
        EXPECT_EQ(section.dsBmih.biBitCount, 24);
        EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
        const bool resolution = !c.content.resources.empty();
        EXPECT_EQ(section.dsBmih.biXPelsPerMeter, resolution ? 11811 : 3780);
        EXPECT_EQ(section.dsBmih.biYPelsPerMeter, resolution ? 7874 : 3780);
        EXPECT_EQ(reader.m_header.columns, 7);
        EXPECT_EQ(reader.m_colorModeData.length, 0);
        CPsdDecoder decoder;
        // A separate decoder reads the same bytes and gives the reference rows that the section's
        // pixels must match.
        ASSERT_EQ(decoder.Decode(bytes, 1u << 20), 0);
        std::vector<uint8_t> row(7 * 3);
        const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
        for (uint32_t y = 0; y < 5; ++y)
        {
            decoder.ConvertRow(y, row.data());
            // The section is bottom-up, so decoder row y is stored at row 4 - y. Each stored row
            // is 24 bytes wide (21 padded to four), so only the first 21 bytes are compared.
            EXPECT_EQ(std::memcmp(bits + (4 - y) * section.dsBm.bmWidthBytes, row.data(), row.size()), 0)
                << "row " << y;
        }
    }
}

TEST(PsdReader, OwnershipAndResults)
{
    const std::string path = WriteTemp("psd_reader_own.psd", psd_test::WritePsd(Page(3, 3, 0)));
    HBITMAP kept = nullptr;
    HBITMAP dropped = nullptr;
    {
        CPsdReader keeping;
        ASSERT_EQ(keeping.Load(path.c_str()), 0);
        kept = keeping.m_bitmap;
        // The flag is set after Load and before the end of scope, because it only takes effect
        // when the reader is destroyed.
        keeping.m_keepBitmap = true;
        CPsdReader dropping;
        ASSERT_EQ(dropping.Load(path.c_str()), 0);
        dropped = dropping.m_bitmap;
    }
    BITMAP info;
    EXPECT_NE(::GetObject(kept, sizeof info, &info), 0) << "a kept bitmap is the caller's";
    // The dropping reader deleted its bitmap at the end of the block, so GetObject on that handle
    // fails and returns 0.
    EXPECT_EQ(::GetObject(dropped, sizeof info, &info), 0) << "the reader deletes what it keeps";
    ::DeleteObject(kept);

    // Mode 4 with only three raw channels still loads with result 0, but it yields no bitmap.
    psd_test::PsdContent raw4 = Page(4, 3, 0);
    const std::string shortRaw = WriteTemp("psd_reader_short.psd", psd_test::WritePsd(raw4));
    CPsdReader noPicture;
    EXPECT_EQ(noPicture.Load(shortRaw.c_str()), 0);
    EXPECT_EQ(noPicture.m_bitmap, nullptr) << "CMYK raw of three channels has no picture";
    CPsdReader missing;
    // A path that cannot be opened returns -1 and leaves the header and colour-mode lengths at -1.
    EXPECT_EQ(missing.Load("C:\\no such folder\\none.psd"), -1);
    EXPECT_EQ(missing.m_header.channels, -1);
    EXPECT_EQ(missing.m_colorModeData.length, -1);
    ::DeleteFileA(path.c_str());
    ::DeleteFileA(shortRaw.c_str());
}
