// The C road of the PDF writer timed on one TIFF file, for tools/output-bench.sh:
//   tiff2pdf_convert_bench IN.tif OUT.pdf [JPEG_QUALITY]
// Flate as tiff2pdf -z writes, or JPEG at the quality given. Prints one line of
// milliseconds: "total READ ENCODE", the whole conversion, then its first two phases
// timed apart on the same file (reading the frames through the writer's buffered stream,
// and compressing them); the rest of the total is building and writing the objects.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "PageImageEncoder.h"
#include "TiffFrameReader.h"
#include "omviratiff2pdf.h"
#include "stream_buffer.h"

namespace {

double Now()
{
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

struct Phases {
    double read = 0;
    double encode = 0;
};

// Every frame read and encoded once more, the two steps timed apart; false on a failure.
bool TimePhases(const char* path, const tiff2pdf::ImageEncoding& encoding, Phases& phases)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    imaging::UseLargeBuffer(file);
    bool ok = true;
    {
        tiff2pdf::TiffFrameReader reader(file, uint64_t(1) << 31);
        tiff2pdf::PageImage page;
        ok = reader.IsOpen();
        while (ok && reader.HasMoreFrames()) {
            double start = Now();
            ok = reader.ReadFrame(page, encoding.flate && !encoding.jpeg);
            phases.read += Now() - start;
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: tiff2pdf_convert_bench IN.tif OUT.pdf [JPEG_QUALITY]\n");
        return 2;
    }
    const bool jpeg = argc > 3;
    const int quality = jpeg ? std::atoi(argv[3]) : 0;
    EnableZipCompression(true);
    EnableJPEGCompression(jpeg, quality);
    const double start = Now();
    const int result = TIFF2PDF(argv[1], argv[2], "", "", "", "", "", "");
    const double total = Now() - start;
    tiff2pdf::ImageEncoding encoding;
    encoding.jpeg = jpeg;
    encoding.jpegQuality = quality;
    Phases phases;
    if (result != 1 || !TimePhases(argv[1], encoding, phases))
        return 1;
    std::printf("%.0f %.0f %.0f\n", total, phases.read, phases.encode);
    return 0;
}
