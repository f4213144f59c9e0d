// The C road of the PDF writer timed on one TIFF file, for tools/output-bench.sh:
//   tiff2pdf_convert_bench IN.tif OUT.pdf [JPEG_QUALITY]
// Flate as tiff2pdf -z writes, or JPEG at the quality given; prints the milliseconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "omviratiff2pdf.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tiff2pdf_convert_bench IN.tif OUT.pdf [JPEG_QUALITY]\n");
        return 2;
    }
    EnableZipCompression(true);
    EnableJPEGCompression(argc > 3, argc > 3 ? std::atoi(argv[3]) : 0);
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    const int result = TIFF2PDF(argv[1], argv[2], "", "", "", "", "", "");
    ::QueryPerformanceCounter(&end);
    std::printf("%.0f\n", double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
    return result == 1 ? 0 : 1;
}
