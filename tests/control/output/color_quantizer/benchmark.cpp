// The octree quantizer (256 colours) beside ImageMagick's `convert IN +dither -colors 256`
// on the same 8-bit PPM files, in one run: time and RMSE of each result against its input
// (over every channel, on the scale 0 to 1). Our time is the best of three runs of the
// whole quantization (tree, palette, mapping); ImageMagick's is its process's wall time,
// best of three, with its processor time beside it. Bars: time at most ImageMagick's,
// RMSE at most 1.4 times ImageMagick's.
//   quantizer_benchmark IMAGE.ppm...
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "ColorQuantizerCore.h"

namespace {

using Clock = std::chrono::steady_clock;
// Each quantizer is timed this many times and the fastest run is kept.
constexpr int kRuns = 3;

// Pixels as red, green, blue bytes, rows packed.
struct RgbImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Reads only binary P6 files with a maximum value of 255 and a header without comments. The get()
// consumes the single whitespace byte after the maximum value. A short pixel block makes the read
// fail, and the function returns false.
bool ReadPpm(const std::string& path, RgbImage& image)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    unsigned maxValue = 0;
    file >> magic >> image.width >> image.height >> maxValue;
    if (!file || magic != "P6" || maxValue != 255 || image.width == 0 || image.height == 0)
        return false;
    file.get();
    image.rgb.resize(size_t(image.width) * image.height * 3);
    file.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return bool(file);
}

// Sizes that differ give NAN, which main treats as a failure. As a worked case, one pixel with a
// single channel off by 255 gives sqrt(1 / 3), about 0.577.
double Rmse(const RgbImage& a, const RgbImage& b)
{
    if (a.rgb.size() != b.rgb.size())
        return NAN;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = (int(a.rgb[i]) - int(b.rgb[i])) / 255.0;
        sum += d * d;
    }
    return std::sqrt(sum / double(a.rgb.size()));
}

struct Result
{
    // Seconds start at 1e9 so the first real run always replaces them through std::min.
    double seconds = 1e9;
    double cpuSeconds = 0;
    double rmse = NAN;
    size_t colours = 0;
};

// The quantizer works on GDI+'s row order (blue, green, red); the swap is not timed.
Result OurQuantizer(const RgbImage& input)
{
    std::vector<uint8_t> bgr(input.rgb.size());
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = input.rgb[i + 2];
        bgr[i + 1] = input.rgb[i + 1];
        bgr[i + 2] = input.rgb[i];
    }
    const QuantizerRows24 source = {bgr.data(), ptrdiff_t(input.width) * 3, input.width, input.height};
    std::vector<uint8_t> indices(size_t(input.width) * input.height);
    const QuantizerRows8 target = {indices.data(), ptrdiff_t(input.width), input.width, input.height};
    const bool cancel = false;
    Result result;
    std::vector<uint32_t> palette;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        // A fresh octree is built on every run, so each timing covers the tree, the palette and
        // the mapping. If any step fails, the result keeps its NAN RMSE.
        COctreeQuantizer octree(256);
        if (!octree.AddPixels(source, cancel) || !octree.BuildPalette(palette) ||
            !octree.MapPixels(source, target, cancel))
            return result;
        result.seconds = std::min(result.seconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
    RgbImage output;
    output.width = input.width;
    output.height = input.height;
    output.rgb.resize(input.rgb.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        // Palette entries are ARGB, so red, green and blue come from bits 16, 8 and 0 of each
        // entry.
        const uint32_t argb = palette[indices[i]];
        output.rgb[3 * i] = uint8_t(argb >> 16);
        output.rgb[3 * i + 1] = uint8_t(argb >> 8);
        output.rgb[3 * i + 2] = uint8_t(argb);
    }
    // The quantizer runs inside this process, so its processor-time column simply repeats its wall
    // time.
    result.cpuSeconds = result.seconds;
    result.rmse = Rmse(input, output);
    result.colours = palette.size();
    return result;
}

double ChildrenCpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    // This sums the user and system time of children that have been waited for. The difference
    // taken around one system() call therefore covers that run's shell and convert.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Result ImageMagick(const std::string& path, const RgbImage& input)
{
    std::string folder = (std::filesystem::temp_directory_path() / "quantizer-benchXXXXXX").string();
    Result result;
    // mkdtemp replaces the XXXXXX in the string in place, so folder then names the directory that
    // was created.
    if (mkdtemp(folder.data()) == nullptr)
        return result;
    const std::string output = folder + "/out.ppm";
    const std::string command = "convert '" + path + "' +dither -colors 256 -depth 8 '" + output + "'";
    result.cpuSeconds = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const double cpuBefore = ChildrenCpuSeconds();
        const Clock::time_point start = Clock::now();
        // A failing run stops the loop. If the first run fails, the output file is never read, the
        // RMSE stays NAN and main reports convert as failed.
        if (std::system(command.c_str()) != 0)
            break;
        result.seconds = std::min(result.seconds, std::chrono::duration<double>(Clock::now() - start).count());
        result.cpuSeconds = std::min(result.cpuSeconds, ChildrenCpuSeconds() - cpuBefore);
    }
    RgbImage quantized;
    if (ReadPpm(output, quantized)) {
        result.rmse = Rmse(input, quantized);
        // identify's %k prints the number of distinct colours in the result.
        const std::string count = "identify -format %k '" + output + "'";
        if (FILE* pipe = popen(count.c_str(), "r")) {
            unsigned long n = 0;
            if (std::fscanf(pipe, "%lu", &n) == 1)
                result.colours = n;
            pclose(pipe);
        }
    }
    std::remove(output.c_str());
    rmdir(folder.c_str());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quantizer_benchmark IMAGE.ppm...\n");
        return 2;
    }
    std::printf("quantizer benchmark (%s build), 256 colours, best of %d runs\n", SCANNER_BUILD_TYPE, kRuns);
    std::printf("%-12s %-11s %9s %9s %8s %7s\n", "image", "quantizer", "time s", "cpu s", "RMSE", "colours");
    bool met = true;
    for (int i = 1; i < argc; ++i) {
        RgbImage input;
        if (!ReadPpm(argv[i], input)) {
            std::fprintf(stderr, "quantizer_benchmark: %s is no 8-bit binary PPM\n", argv[i]);
            return 2;
        }
        std::string name = argv[i];
        // When the path has no slash, find_last_of returns npos, npos + 1 wraps to 0 and the whole
        // path is kept.
        name = name.substr(name.find_last_of('/') + 1);
        const Result ours = OurQuantizer(input);
        const Result peer = ImageMagick(argv[i], input);
        // A NAN RMSE marks a failed side. The exit code 2 is shared with usage and read errors,
        // while 1 is kept for missed bars.
        if (std::isnan(ours.rmse) || std::isnan(peer.rmse)) {
            std::fprintf(stderr, "quantizer_benchmark: %s: %s failed\n", name.c_str(),
                         std::isnan(ours.rmse) ? "the octree" : "convert");
            return 2;
        }
        std::printf("%-12s %-11s %9.3f %9.3f %8.4f %7zu\n", name.c_str(), "octree", ours.seconds, ours.cpuSeconds,
                    ours.rmse, ours.colours);
        std::printf("%-12s %-11s %9.3f %9.3f %8.4f %7zu\n", name.c_str(), "ImageMagick", peer.seconds,
                    peer.cpuSeconds, peer.rmse, peer.colours);
        // For example, if ImageMagick's RMSE is 0.02, ours meets the bar up to 0.028.
        const bool fast = ours.seconds <= peer.seconds, close = ours.rmse <= 1.4 * peer.rmse;
        std::printf("%-12s time %.2fx ImageMagick's (bar 1x: %s), RMSE %.2fx (bar 1.4x: %s)\n", name.c_str(),
                    ours.seconds / peer.seconds, fast ? "met" : "missed", ours.rmse / peer.rmse,
                    close ? "met" : "missed");
        met = met && fast && close;
    }
    // The run exits with 0 only when every image meets both bars.
    return met ? 0 : 1;
}
