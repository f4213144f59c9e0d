// The reader's core on the fixtures of make_barcode_fixtures.sh (the working directory),
// beside zbarimg's reading of the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

#include "BarcodeScan.h"
#include "pgm.h"

namespace {

using Reading = std::vector<std::string>;  // "TYPE:TEXT" a symbol

Reading ZbarimgReading(const std::string& name)
{
    Reading lines;
    std::ifstream file(name + ".zbarimg");
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

Reading AsReading(const std::vector<BarcodeSymbol>& symbols)
{
    Reading reading;
    for (const BarcodeSymbol& symbol : symbols)
        reading.push_back(symbol.type + ":" + symbol.text);
    return reading;
}

std::vector<BarcodeSymbol> Read(const GreyImage& image, const ScanOptions& options)
{
    std::optional<std::vector<BarcodeSymbol>> found =
        ReadBarcodes(ViewOf(image), PixelZone{0, 0, image.width, image.height}, options);
    EXPECT_TRUE(found.has_value());
    return found.value_or(std::vector<BarcodeSymbol>{});
}

ScanOptions NoPass()
{
    ScanOptions options;
    options.horizontalLines = options.verticalLines = false;
    options.turnedClockwise45 = options.turnedCounter45 = false;
    return options;
}

// The option whose pass reads a code at the turn of the fixture.
bool& PassFor(ScanOptions& options, const std::string& turn)
{
    if (turn == "0")
        return options.horizontalLines;
    if (turn == "90")
        return options.verticalLines;
    if (turn == "cw45")
        return options.turnedClockwise45;
    return options.turnedCounter45;
}

GreyImage Fixture(const std::string& name)
{
    GreyImage image = ReadPgm(name + ".pgm");
    EXPECT_GT(image.width, 0) << name << ".pgm is missing or unreadable";
    return image;
}

}  // namespace

// Every symbology at every turn, with all passes, with only the pass for that turn and
// with all passes but it. A QR-Code needs both line directions of one copy, so no single
// pass reads it, and the other copy still does when one option is off.
TEST(ReadsLikeZbarimg, SymbologiesTurnsAndOptions)
{
    const std::vector<std::string> symbols = Lines("symbols");
    ASSERT_EQ(symbols.size(), 9u);
    for (const std::string& symbol : symbols) {
        const Reading expected = ZbarimgReading(symbol + "-0");
        ASSERT_EQ(expected.size(), 1u) << symbol;
        const bool twoDimensional = symbol == "qr";
        for (const std::string turn : {"0", "90", "cw45", "ccw45"}) {
            SCOPED_TRACE(symbol + " turned " + turn);
            const std::string name = symbol + "-" + turn;
            const GreyImage image = Fixture(name);
            if (turn == "0" || turn == "90") {
                EXPECT_EQ(ZbarimgReading(name), expected);
            } else if (!twoDimensional) {
                EXPECT_TRUE(ZbarimgReading(name).empty()) << "zbarimg reads this 45-degree fixture";
            }

            EXPECT_EQ(AsReading(Read(image, ScanOptions{})), expected) << "all passes";

            ScanOptions only = NoPass();
            PassFor(only, turn) = true;
            EXPECT_EQ(AsReading(Read(image, only)), twoDimensional ? Reading{} : expected) << "its pass only";

            ScanOptions allBut;
            PassFor(allBut, turn) = false;
            EXPECT_EQ(AsReading(Read(image, allBut)), twoDimensional ? expected : Reading{}) << "all passes but it";
        }
    }
}

// Positions come back in the page's pixels: the centre of a symbol read on a turned
// page is the centre read on the unturned page, turned the same way about the page's
// centre (convert -rotate turns clockwise about the centre).
TEST(ReadsLikeZbarimg, TurnedSymbolsAreFoundWhereTheyAre)
{
    auto centreOf = [](const GreyImage& image) {
        const std::vector<BarcodeSymbol> found = Read(image, ScanOptions{});
        EXPECT_EQ(found.size(), 1u);
        if (found.empty())
            return std::pair<double, double>{0.0, 0.0};
        const SymbolBounds& b = found[0].bounds;
        return std::pair<double, double>{(b.left + b.right) / 2.0 - image.width / 2.0,
                                         (b.top + b.bottom) / 2.0 - image.height / 2.0};
    };
    for (const std::string symbol : {"code128", "ean13", "codabar", "qr"}) {
        const auto [x0, y0] = centreOf(Fixture(symbol + "-0"));
        for (const auto& [turn, degrees] : {std::pair<std::string, double>{"cw45", 45.0}, {"ccw45", -45.0}, {"90", 90.0}}) {
            SCOPED_TRACE(symbol + "-" + turn);
            const double r = degrees * 3.14159265358979323846 / 180.0;
            const auto [x, y] = centreOf(Fixture(symbol + "-" + turn));
            EXPECT_NEAR(x, x0 * std::cos(r) - y0 * std::sin(r), 6.0);
            EXPECT_NEAR(y, x0 * std::sin(r) + y0 * std::cos(r), 6.0);
        }
    }
}

// Four symbols, the QR-Code read by two passes: each once, in reading order.
TEST(ReadsLikeZbarimg, PageInReadingOrder)
{
    const GreyImage page = Fixture("page");
    const Reading reading = AsReading(Read(page, ScanOptions{}));
    const Reading zbarimg = ZbarimgReading("page");
    EXPECT_EQ(std::multiset<std::string>(reading.begin(), reading.end()),
              std::multiset<std::string>(zbarimg.begin(), zbarimg.end()));
    EXPECT_EQ(reading, (Reading{"CODE-128:Parvex-128", "EAN-13:5901234123457", "CODE-39:PARVEX39",
                                "QR-Code:Hello QR"}));
}

TEST(ReadsLikeZbarimg, WithoutMultipleOnlyTheFirstInReadingOrder)
{
    ScanOptions options;
    options.multiple = false;
    EXPECT_EQ(AsReading(Read(Fixture("page"), options)), Reading{"CODE-128:Parvex-128"});
}

TEST(ReadsLikeZbarimg, ZoneOverOneSymbolFindsOnlyIt)
{
    const GreyImage page = Fixture("page");
    std::optional<std::vector<BarcodeSymbol>> found =
        ReadBarcodes(ViewOf(page), PixelZone{780, 60, 500, 160}, ScanOptions{});
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(AsReading(*found), Reading{"EAN-13:5901234123457"});
    // The position is on the page, inside the place the symbol was put.
    EXPECT_GE(found->front().bounds.left, 800);
    EXPECT_GE(found->front().bounds.top, 80);
    EXPECT_LE(found->front().bounds.right, 800 + 452);
    EXPECT_LE(found->front().bounds.bottom, 80 + 112);
}

// A Code 128 two rows tall is read from two scan lines; accuracy asks four.
TEST(ReadsLikeZbarimg, AccuracyDropsSymbolsReadOnFewLines)
{
    ScanOptions accurate;
    accurate.accuracy = true;
    const GreyImage thin = Fixture("thin");
    EXPECT_EQ(ZbarimgReading("thin"), Reading{"CODE-128:Parvex-128"});
    EXPECT_EQ(AsReading(Read(thin, ScanOptions{})), Reading{"CODE-128:Parvex-128"});
    EXPECT_EQ(AsReading(Read(thin, accurate)), Reading{});
    EXPECT_EQ(AsReading(Read(Fixture("code128-0"), accurate)), Reading{"CODE-128:Parvex-128"});
    EXPECT_EQ(AsReading(Read(Fixture("qr-0"), accurate)), Reading{"QR-Code:Hello QR"});
}

// The custom turn alone, on a code turned 45 degrees clockwise: angles that reduce to
// 45 read it; 0 (off), another angle and a NaN (no pass) do not.
TEST(ReadsLikeZbarimg, CustomTurn)
{
    const GreyImage image = Fixture("code128-cw45");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        bool on;
        double angle;
        bool found;
    } rows[] = {{false, 45.0, false}, {true, 45.0, true},  {true, 405.0, true}, {true, -315.0, true},
                {true, 225.0, true},  {true, 10.0, false}, {true, nan, false},
                {true, std::numeric_limits<double>::infinity(), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("custom " + std::to_string(row.on) + " angle " + std::to_string(row.angle));
        ScanOptions options = NoPass();
        options.customTurn = row.on;
        options.customAngle = row.angle;
        EXPECT_EQ(AsReading(Read(image, options)), row.found ? Reading{"CODE-128:Parvex-128"} : Reading{});
    }
}
