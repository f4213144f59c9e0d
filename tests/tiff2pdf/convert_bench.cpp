// The PDF road of SaveAllPage2PDF timed phase by phase on the pages of one uncompressed
// TIFF file, for tools/output-bench.sh:
//   tiff2pdf_convert_bench IN.tif TEMP.tif OUT.pdf [JPEG_QUALITY]
// The pages are read (as the control reads its page files), written by the kit as the
// control's temporary TIFF (a BigTIFF of deflated strips), and that file converted by the
// C road: Flate as tiff2pdf -z writes, or JPEG at the quality given. Prints one line of
// milliseconds: "READ TEMPORARY CONVERSION FRAMES ENCODE", the first three the phases of
// the road (the kit compresses a page while the next is read, so READ runs beside the
// compression of the page before and TEMPORARY is what is left to wait for); FRAMES and ENCODE time the conversion's first two phases apart on the same
// file (reading the frames through the writer's buffered stream, and compressing those
// that are not copied as they are); the rest of the conversion is building and writing
// the objects.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "PageImageEncoder.h"
#include "TiffFrameReader.h"
#include "image.h"
#include "omviratiff2pdf.h"
#include "stream_buffer.h"
#include "tiff_page_writer.h"

namespace {

const uint64_t kMaxFrameBytes = uint64_t(1) << 31;
const uint32_t kDeflate = 8;

double Now()
{
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

struct Phases {
    double read = 0;
    double temporary = 0;
    double conversion = 0;
    double frames = 0;
    double encode = 0;
};

// An 8-bit RGB frame as a kit page, deflated as the control's temporary TIFF.
bool KitPage(const tiff2pdf::PageImage& frame, CxImage& page)
{
    if (frame.bitsPerComponent != 8 || frame.colour != tiff2pdf::PageColour::Rgb ||
        !page.Create(frame.width, frame.height, 24, imaging::FormatTif))
        return false;
    for (uint32_t y = 0; y < frame.height; ++y) {
        const uint8_t* s = &frame.samples[size_t(y) * frame.RowBytes()];
        uint8_t* d = page.GetRow(y);
        for (uint32_t x = 0; x < frame.width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    page.SetXDPI(long(frame.xdpi + 0.5));
    page.SetYDPI(long(frame.ydpi + 0.5));
    page.SetCodecOption(kDeflate, imaging::FormatTif);
    return true;
}

// The pages of in written into temp one at a time, reading and writing timed apart.
bool WriteTemporary(const char* in, const char* temp, Phases& phases)
{
    FILE* source = std::fopen(in, "rb");
    FILE* target = std::fopen(temp, "w+b");
    bool ok = source != nullptr && target != nullptr;
    if (ok) {
        imaging::UseLargeBuffer(source);
        imaging::UseLargeBuffer(target);
        tiff2pdf::TiffFrameReader reader(source, kMaxFrameBytes);
        imaging::TiffPageWriter writer(target, 0, imaging::TiffFileFormat::Big);
        tiff2pdf::PageImage frame;
        ok = reader.IsOpen();
        while (ok && reader.HasMoreFrames()) {
            double start = Now();
            CxImage page;
            ok = reader.ReadFrame(frame) && KitPage(frame, page);
            phases.read += Now() - start;
            start = Now();
            ok = ok && writer.AddPage(page);
            phases.temporary += Now() - start;
        }
        const double start = Now();
        ok = ok && writer.Finish();
        phases.temporary += Now() - start;
    }
    if (source != nullptr)
        std::fclose(source);
    if (target != nullptr)
        ok = std::fclose(target) == 0 && ok;
    return ok;
}

// Every frame of the temporary read and encoded once more, the two steps timed apart.
bool TimeConversionPhases(const char* path, const tiff2pdf::ImageEncoding& encoding, Phases& phases)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    imaging::UseLargeBuffer(file);
    bool ok = true;
    {
        tiff2pdf::TiffFrameReader reader(file, kMaxFrameBytes);
        tiff2pdf::PageImage page;
        ok = reader.IsOpen();
        while (ok && reader.HasMoreFrames()) {
            double start = Now();
            ok = reader.ReadFrame(page, encoding.flate && !encoding.jpeg);
            phases.frames += Now() - start;
            start = Now();
            tiff2pdf::EncodedImage encoded;
            std::string error;
            ok = ok && (page.deflated || tiff2pdf::EncodePageImage(page, encoding, encoded, error));
            phases.encode += Now() - start;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tiff2pdf_convert_bench IN.tif TEMP.tif OUT.pdf [JPEG_QUALITY]\n");
        return 2;
    }
    const bool jpeg = argc > 4;
    const int quality = jpeg ? std::atoi(argv[4]) : 0;
    Phases phases;
    if (!WriteTemporary(argv[1], argv[2], phases))
        return 1;
    EnableZipCompression(true);
    EnableJPEGCompression(jpeg, quality);
    const double start = Now();
    const int result = TIFF2PDF(argv[2], argv[3], "", "", "", "", "", "");
    phases.conversion = Now() - start;
    tiff2pdf::ImageEncoding encoding;
    encoding.jpeg = jpeg;
    encoding.jpegQuality = quality;
    if (result != 1 || !TimeConversionPhases(argv[2], encoding, phases))
        return 1;
    std::printf("%.0f %.0f %.0f %.0f %.0f\n", phases.read, phases.temporary, phases.conversion, phases.frames,
                phases.encode);
    return 0;
}
