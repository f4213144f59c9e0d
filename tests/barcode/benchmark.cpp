// The core on a 300-dpi A4 page beside zbarimg, in one run: the core with zbarimg's work
// (the page as it is, horizontal and vertical lines), the core with its defaults (all
// passes), and a zbarimg process on the same file. Each figure is the best of three runs.
// zbarimg's process also waits for D-Bus where none runs, so its processor time (user and
// system, which the core's single thread matches with its wall time) is the figure the
// core is measured against; its wall time is printed beside it.
//   barcode_benchmark PAGE.pgm   (PAGE.pgm.zbarimg: zbarimg's reading, to compare)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <sys/resource.h>

#include "BarcodeScan.h"
#include "pgm.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;

std::set<std::string> Expected(const std::string& page)
{
    std::set<std::string> lines;
    std::ifstream file(page + ".zbarimg");
    for (std::string line; std::getline(file, line);)
        lines.insert(line);
    return lines;
}

std::set<std::string> AsSet(const std::vector<BarcodeSymbol>& symbols)
{
    std::set<std::string> lines;
    for (const BarcodeSymbol& symbol : symbols)
        lines.insert(symbol.type + ":" + symbol.text);
    return lines;
}

double CoreSeconds(const GreyImage& page, const ScanOptions& options, std::set<std::string>& found)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point start = Clock::now();
        std::optional<std::vector<BarcodeSymbol>> symbols = ReadBarcodes(
            ViewOf(page), PixelZone{0, 0, page.width, page.height}, options);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        found = symbols ? AsSet(*symbols) : std::set<std::string>{};
    }
    return best;
}

double ChildrenCpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ProcessTimes
{
    double cpu = 1e9;
    double wall = 1e9;
};

// Best of the runs, or none when zbarimg cannot be started.
std::optional<ProcessTimes> ZbarimgTimes(const std::string& page, std::set<std::string>& found)
{
    const std::string command = "zbarimg -q '" + page + "' 2>/dev/null";
    ProcessTimes best;
    for (int i = 0; i < kRuns; ++i) {
        found.clear();
        const double cpuBefore = ChildrenCpuSeconds();
        const Clock::time_point start = Clock::now();
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return std::nullopt;
        char line[1024];
        while (std::fgets(line, sizeof(line), pipe) != nullptr) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            found.insert(text);
        }
        pclose(pipe);
        best.wall = std::min(best.wall, std::chrono::duration<double>(Clock::now() - start).count());
        best.cpu = std::min(best.cpu, ChildrenCpuSeconds() - cpuBefore);
    }
    return best;
}

bool Report(const char* what, double seconds, const std::set<std::string>& found, const std::set<std::string>& expected,
            double bar, double zbarimgSeconds)
{
    const bool all = found == expected;
    std::printf("%-34s %7.3f s  %zu of %zu symbols", what, seconds, found.size(), expected.size());
    if (bar > 0.0)
        std::printf("  %.2fx zbarimg (bar %.1fx: %s)", seconds / zbarimgSeconds, bar,
                    seconds <= bar * zbarimgSeconds ? "met" : "missed");
    std::printf("\n");
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: barcode_benchmark PAGE.pgm\n");
        return 2;
    }
    const std::string path = argv[1];
    const GreyImage page = ReadPgm(path);
    const std::set<std::string> expected = Expected(path);
    if (page.width == 0 || expected.size() != 5) {
        std::fprintf(stderr, "barcode_benchmark: %s is no 8-bit PGM with five symbols zbarimg reads\n", path.c_str());
        return 2;
    }
    std::printf("barcode benchmark (%s build), %dx%d page, best of %d runs\n", SCANNER_BUILD_TYPE, page.width,
                page.height, kRuns);

    ScanOptions zbarimgWork;
    zbarimgWork.turnedClockwise45 = zbarimgWork.turnedCounter45 = false;
    std::set<std::string> byWork, byDefaults, byZbarimg;
    const double work = CoreSeconds(page, zbarimgWork, byWork);
    const double defaults = CoreSeconds(page, ScanOptions{}, byDefaults);
    const std::optional<ProcessTimes> zbarimg = ZbarimgTimes(path, byZbarimg);
    if (!zbarimg) {
        std::fprintf(stderr, "barcode_benchmark: zbarimg cannot be started\n");
        return 2;
    }
    bool all = Report("core, horizontal + vertical lines", work, byWork, expected, 1.5, zbarimg->cpu);
    all = Report("core, defaults (all passes)", defaults, byDefaults, expected, 6.0, zbarimg->cpu) && all;
    all = Report("zbarimg -q, processor time", zbarimg->cpu, byZbarimg, expected, 0.0, zbarimg->cpu) && all;
    std::printf("zbarimg -q, wall time %7.3f s\n", zbarimg->wall);
    return all ? 0 : 1;
}
