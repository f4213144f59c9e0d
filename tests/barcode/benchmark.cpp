// The core on a 300-dpi A4 page of eight symbols beside zbarimg and dmtxread, in one run:
// the core with its defaults (all passes and the Data Matrix search), the core with
// zbarimg's lines only (the page as it is, horizontal and vertical, and the Data Matrix
// search), a zbarimg process and a dmtxread process on the same file. The core's and
// zbarimg's figures are the best of three runs; dmtxread, which takes far longer, runs
// once. The processes also wait for D-Bus where none runs (zbarimg), so their processor
// time (user and system, which the core's single thread matches with its wall time) is
// the figure the core is measured against; their wall time is printed beside it.
// The goal: the core with its defaults takes at most zbarimg's and dmtxread's time
// together and finds every symbol either of them finds, and nothing that is not there.
//   barcode_benchmark PAGE.pgm   (PAGE.pgm.symbols: what the page carries)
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
using Reading = std::set<std::string>;  // "TYPE:TEXT" a symbol
constexpr int kCoreRuns = 3;
constexpr int kZbarimgRuns = 3;
constexpr size_t kPageSymbols = 8;

Reading PageSymbols(const std::string& page)
{
    Reading lines;
    std::ifstream file(page + ".symbols");
    for (std::string line; std::getline(file, line);)
        lines.insert(line);
    return lines;
}

Reading AsReading(const std::vector<BarcodeSymbol>& symbols)
{
    Reading lines;
    for (const BarcodeSymbol& symbol : symbols)
        lines.insert(symbol.type + ":" + symbol.text);
    return lines;
}

double CoreSeconds(const GreyImage& page, const ScanOptions& options, Reading& found)
{
    double best = 1e9;
    for (int i = 0; i < kCoreRuns; ++i) {
        const Clock::time_point start = Clock::now();
        std::optional<std::vector<BarcodeSymbol>> symbols = ReadBarcodes(
            ViewOf(page), PixelZone{0, 0, page.width, page.height}, options);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        found = symbols ? AsReading(*symbols) : Reading{};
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

// Best of the runs of the command, each output line prefixed and kept as one symbol;
// none when the command cannot be started.
std::optional<ProcessTimes> ProcessRuns(const std::string& command, int runs, const std::string& prefix,
                                        Reading& found)
{
    ProcessTimes best;
    for (int i = 0; i < runs; ++i) {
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
            found.insert(prefix + text);
        }
        if (pclose(pipe) == -1)
            return std::nullopt;
        best.wall = std::min(best.wall, std::chrono::duration<double>(Clock::now() - start).count());
        best.cpu = std::min(best.cpu, ChildrenCpuSeconds() - cpuBefore);
    }
    return best;
}

void Report(const char* what, double seconds, const Reading& found, const Reading& page)
{
    std::printf("%-46s %8.3f s  %zu of %zu symbols:", what, seconds, found.size(), page.size());
    for (const std::string& symbol : found)
        std::printf(" %s%s", symbol.c_str(), page.count(symbol) != 0 ? "" : " (not on the page)");
    std::printf("\n");
}

bool Contains(const Reading& all, const Reading& part)
{
    for (const std::string& symbol : part) {
        if (all.count(symbol) == 0)
            return false;
    }
    return true;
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
    const Reading onPage = PageSymbols(path);
    if (page.width == 0 || onPage.size() != kPageSymbols) {
        std::fprintf(stderr, "barcode_benchmark: %s is no 8-bit PGM with a list of its eight symbols\n", path.c_str());
        return 2;
    }
    std::printf("barcode benchmark (%s build), %dx%d page, core best of %d runs\n", SCANNER_BUILD_TYPE, page.width,
                page.height, kCoreRuns);

    ScanOptions zbarimgLines;
    zbarimgLines.turnedClockwise45 = zbarimgLines.turnedCounter45 = false;
    Reading byLines, byDefaults, byZbarimg, byDmtxread;
    const double lines = CoreSeconds(page, zbarimgLines, byLines);
    const double defaults = CoreSeconds(page, ScanOptions{}, byDefaults);
    // The UPC and ISBN types on, as the core has them, so that both name a symbol alike.
    const std::optional<ProcessTimes> zbarimg = ProcessRuns(
        "zbarimg -q -Supca.enable -Supce.enable -Sisbn13.enable '" + path + "' 2>/dev/null", kZbarimgRuns, "",
        byZbarimg);
    const std::optional<ProcessTimes> dmtxread = ProcessRuns("dmtxread -n -U '" + path + "'", 1, "DataMatrix:", byDmtxread);
    if (!zbarimg || !dmtxread) {
        std::fprintf(stderr, "barcode_benchmark: zbarimg or dmtxread cannot be started\n");
        return 2;
    }
    Report("core, defaults (all passes, Data Matrix)", defaults, byDefaults, onPage);
    Report("core, zbarimg's lines only, Data Matrix", lines, byLines, onPage);
    Report("zbarimg -q, processor time (best of 3)", zbarimg->cpu, byZbarimg, onPage);
    Report("dmtxread -n -U, processor time (one run)", dmtxread->cpu, byDmtxread, onPage);
    std::printf("%-46s %8.3f s / %.3f s\n", "zbarimg, dmtxread wall time", zbarimg->wall, dmtxread->wall);

    Reading either = byZbarimg;
    either.insert(byDmtxread.begin(), byDmtxread.end());
    const double peers = zbarimg->cpu + dmtxread->cpu;
    const bool fast = defaults <= peers;
    const bool complete = Contains(byDefaults, either) && Contains(onPage, byDefaults);
    std::printf("goal: at most zbarimg + dmtxread (%.3f s): %.3f s, %.2fx: %s; every symbol either finds and nothing "
                "else: %s\n",
                peers, defaults, defaults / peers, fast ? "met" : "missed", complete ? "met" : "missed");
    return fast && complete ? 0 : 1;
}
