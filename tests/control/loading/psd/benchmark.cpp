// Decode times of a 300-dpi A4 page (2480 x 3508) as a Photoshop document, RGB at depth
// 8 raw and PackBits and at depth 16, beside ImageMagick's on the same files. Not a
// test: run it by hand.
//   psd_benchmark [FOLDER]
#include "PsdDecoder.h"
#include "PsdWriter.h"
#include "support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

// Each file is decoded kRounds times and only the fastest round counts.
constexpr uint32_t kWidth = 2480, kHeight = 3508;
constexpr int kRounds = 3;

// Returns the fastest of kRounds runs in milliseconds, starting from a bound any real round beats.
// It returns -1 as soon as a run reports failure, so a failed decode is never printed as a time.
double BestMilliseconds(const std::function<bool()>& run)
{
    double best = 1e12;
    for (int i = 0; i < kRounds; ++i)
    {
        const auto start = Clock::now();
        if (!run())
            return -1;
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// A page as scanners deliver it: white paper, lines of dark text and a photo.
psd_test::PsdContent MakePage(uint16_t depth, uint16_t compression)
{
    psd_test::PsdContent content;
    content.rows = kHeight;
    content.columns = kWidth;
    content.depth = depth;
    content.compression = compression;
    content.resources = psd_test::ResolutionResource(300, 300);
    // Bytes per sample: 1 at depth 8, 2 at depth 16, where both bytes get the same 8-bit value, so
    // 250 is stored as 0xFAFA.
    const size_t bytes = depth / 8;
    content.planes.assign(3, std::vector<uint8_t>(size_t(kWidth) * kHeight * bytes));
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            uint8_t rgb[3] = {250, 248, 244};
            const bool photo = x > 300 && x < 2180 && y > 2000 && y < 3200;
            // Text fills alternate 24-row bands inside the margins, with a dotted pattern and a
            // blank 40-pixel column in every seven. This gives PackBits long white runs beside
            // short literals.
            const bool text = !photo && y > 300 && y < 1900 && (y / 24) % 2 == 0 && x > 250 && x < 2230 &&
                              ((x * 7 + y * 3) % 23) < 9 && ((x / 40) % 7) != 0;
            if (photo)
                rgb[0] = uint8_t((x - 300) * 255 / 1880), rgb[1] = uint8_t((y - 2000) * 255 / 1200),
                rgb[2] = uint8_t((x + y) % 256);
            else if (text)
                rgb[0] = rgb[1] = rgb[2] = uint8_t(20 + (x * y) % 30);
            // The sample offset inside each channel's plane, shared by all three channels.
            const size_t i = (size_t(y) * kWidth + x) * bytes;
            for (int k = 0; k < 3; ++k)
                for (size_t b = 0; b < bytes; ++b)
                    content.planes[k][i + b] = rgb[k];
        }
    return content;
}

// The whole decode as the control runs it: the file read, every row drawn.
bool DecodeAll(const std::string& file, std::vector<uint8_t>& bits)
{
    CPsdDecoder decoder;
    if (decoder.Load(file.c_str(), CxImage::GetPixelLimit()) != 0 || !decoder.HasPicture())
        return false;
    // Rows are padded to a multiple of 4 bytes: 2480 * 3 = 7440 already is, while a width of 5
    // would give 15, rounded to 16.
    const size_t stride = (decoder.Width() * 3 + 3) & ~size_t(3);
    bits.resize(stride * decoder.Height());
    for (uint32_t y = 0; y < decoder.Height(); ++y)
        decoder.ConvertRow(y, bits.data() + (decoder.Height() - 1 - y) * stride);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("psd_benchmark: build type %s, %ux%u RGB, best of %d\n", SCANNER_BUILD_TYPE, kWidth, kHeight, kRounds);
    imaging_test::TempDir temp;
    const std::string dir = argc > 1 ? argv[1] : "";
    const bool magick = imaging_test::HaveTool("convert");
    struct Row
    {
        const char* name;
        uint16_t depth, compression;
    };
    const Row rows[] = {{"8-bit raw", 8, 0}, {"8-bit PackBits", 8, 1}, {"16-bit raw", 16, 0}, {"16-bit PackBits", 16, 1}};
    std::printf("%-18s %12s %14s %8s\n", "file", "core ms", "convert ms", "ratio");
    int slower = 0;
    for (const Row& row : rows)
    {
        // Names run from "page8raw.psd" to "page16rle.psd", written into FOLDER when one is given,
        // otherwise into the temporary folder.
        const std::string file = (dir.empty() ? temp.Path("") : dir + "/") + "page" + std::to_string(row.depth) +
                                 (row.compression ? "rle" : "raw") + ".psd";
        if (!imaging_test::WriteFile(file, psd_test::WritePsd(MakePage(row.depth, row.compression))))
            return 1;
        std::vector<uint8_t> bits;
        const double core = BestMilliseconds([&] { return DecodeAll(file, bits); });
        // Without convert the peer time is -1; "[0]" asks for the first image of the document
        // only.
        const double peer = magick ? BestMilliseconds([&] {
            return imaging_test::Run("convert '" + file + "[0]' rgb:- > /dev/null 2>&1") == 0;
        })
                                   : -1;
        // The ratio prints as 0 when there is no peer time.
        std::printf("%-18s %12.1f %14.1f %8.2f\n", row.name, core, peer, peer > 0 ? core / peer : 0.0);
        // A failed decode, or one slower than ImageMagick's, makes the exit code 1.
        if (core < 0 || (peer > 0 && core > peer))
            ++slower;
    }
    return slower == 0 ? 0 : 1;
}
