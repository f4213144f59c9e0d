// The reader's core on the fixtures of make_barcode_fixtures.sh (the working directory),
// beside zbarimg's and dmtxread's readings of the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "BarcodeScan.h"
#include "pgm.h"

namespace {

using Reading = std::vector<std::string>;  // "TYPE:TEXT" a symbol

Reading FileLines(const std::string& path)
{
    Reading lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

Reading ZbarimgReading(const std::string& name)
{
    return FileLines(name + ".zbarimg");
}

// zbarimg's reading, then dmtxread's where it read the fixture.
Reading ToolsReading(const std::string& name)
{
    Reading lines = ZbarimgReading(name);
    for (const std::string& line : FileLines(name + ".dmtxread"))
        lines.push_back(line);
    return lines;
}

std::multiset<std::string> AsMultiset(const Reading& reading)
{
    return {reading.begin(), reading.end()};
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
    if (turn == "0" || turn == "180")
        return options.horizontalLines;
    if (turn == "90" || turn == "270")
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

// One symbol of each symbology the reader reads, with its type and its text as the
// symbol holds it (UPC-A with 12 digits, not as the EAN-13 of 13 it also is).
struct SymbolRow
{
    const char* name;
    const char* reading;
    bool twoDimensional;
};
const SymbolRow kSymbols[] = {
    {"code128", "CODE-128:Parvex-128", false},
    {"code39", "CODE-39:PARVEX39", false},
    {"code93", "CODE-93:PARVEX93", false},
    {"i25", "I2/5:12345678", false},
    {"ean13", "EAN-13:5901234123457", false},
    {"ean8", "EAN-8:96385074", false},
    {"upca", "UPC-A:036000291452", false},
    {"upce", "UPC-E:01234565", false},
    {"isbn13", "ISBN-13:9781234567897", false},
    {"codabar", "Codabar:A40156B", false},
    {"databar", "DataBar:0109501101530010", false},
    {"databarexp", "DataBar-Exp:01988987654321063202012345", false},
    {"qr", "QR-Code:Hello QR", true},
    {"datamatrix", "DataMatrix:Parvex DM-42", true},
};

// Every symbology at every turn, with all passes, with only the pass for that turn and
// with all passes but it. A 2-D code is read at any angle by a pass with both line
// directions of one copy, so no single option reads it, and the other copy still does
// when one option is off. zbarimg and dmtxread read the same at right angles.
TEST(ReadsLikeReferenceTools, SymbologiesTurnsAndOptions)
{
    const std::vector<std::string> names = FileLines("symbols");
    ASSERT_EQ(names.size(), std::size(kSymbols));
    for (const SymbolRow& row : kSymbols) {
        EXPECT_NE(std::find(names.begin(), names.end(), row.name), names.end()) << row.name << " has no fixture";
        const Reading expected = {row.reading};
        for (const std::string turn : {"0", "90", "180", "270", "cw45", "ccw45"}) {
            SCOPED_TRACE(std::string(row.name) + " turned " + turn);
            const std::string name = std::string(row.name) + "-" + turn;
            const GreyImage image = Fixture(name);
            const bool rightAngle = turn.find("45") == std::string::npos;
            if (rightAngle || row.twoDimensional) {
                EXPECT_EQ(ToolsReading(name), expected);
            } else {
                EXPECT_TRUE(ZbarimgReading(name).empty()) << "zbarimg reads this 45-degree fixture";
            }

            EXPECT_EQ(AsReading(Read(image, ScanOptions{})), expected) << "all passes";

            ScanOptions only = NoPass();
            PassFor(only, turn) = true;
            EXPECT_EQ(AsReading(Read(image, only)), row.twoDimensional ? Reading{} : expected) << "its pass only";

            ScanOptions allBut;
            PassFor(allBut, turn) = false;
            EXPECT_EQ(AsReading(Read(image, allBut)), row.twoDimensional ? expected : Reading{}) << "all passes but it";
        }
    }
}

// Positions come back in the page's pixels: the centre of a symbol read on a turned
// page is the centre read on the unturned page, turned the same way about the page's
// centre (convert -rotate turns clockwise about the centre).
TEST(ReadsLikeReferenceTools, TurnedSymbolsAreFoundWhereTheyAre)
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
    for (const std::string symbol : {"code128", "ean13", "codabar", "qr", "datamatrix"}) {
        const auto [x0, y0] = centreOf(Fixture(symbol + "-0"));
        for (const auto& [turn, degrees] : {std::pair<std::string, double>{"cw45", 45.0}, {"ccw45", -45.0},
                                            {"90", 90.0}, {"180", 180.0}, {"270", 270.0}}) {
            SCOPED_TRACE(symbol + "-" + turn);
            const double r = degrees * 3.14159265358979323846 / 180.0;
            const auto [x, y] = centreOf(Fixture(symbol + "-" + turn));
            EXPECT_NEAR(x, x0 * std::cos(r) - y0 * std::sin(r), 6.0);
            EXPECT_NEAR(y, x0 * std::sin(r) + y0 * std::cos(r), 6.0);
        }
    }
}

// Four symbols, the QR-Code read by two passes: each once, in reading order.
TEST(ReadsLikeReferenceTools, PageInReadingOrder)
{
    const GreyImage page = Fixture("page");
    const Reading reading = AsReading(Read(page, ScanOptions{}));
    const Reading zbarimg = ZbarimgReading("page");
    EXPECT_EQ(AsMultiset(reading), AsMultiset(zbarimg));
    EXPECT_EQ(reading, (Reading{"CODE-128:Parvex-128", "EAN-13:5901234123457", "CODE-39:PARVEX39",
                                "QR-Code:Hello QR"}));
}

// Twelve symbols of ten kinds in one read, each once and in reading order, the Data
// Matrix 40 pixels beside the Code 128 included; zbarimg and dmtxread together read the same.
TEST(ReadsLikeReferenceTools, MixedPageInOneCall)
{
    const Reading reading = AsReading(Read(Fixture("mixed"), ScanOptions{}));
    EXPECT_EQ(AsMultiset(reading), AsMultiset(ToolsReading("mixed")));
    EXPECT_EQ(reading, (Reading{"CODE-128:Parvex-128", "UPC-A:036000291452", "DataMatrix:Parvex DM-42",
                                "QR-Code:Hello QR", "CODE-39:PARVEX39", "DataMatrix:turned DM", "EAN-8:96385074",
                                "UPC-E:01234565", "ISBN-13:9781234567897", "DataMatrix:oblong DM", "I2/5:12345678",
                                "EAN-13:5901234123457"}));
}

// A Data Matrix holds ISO 8859-1 unless an ECI says otherwise; both texts arrive as UTF-8.
// dmtxread -U agrees on the first; on the second it decodes the ECI number (26) as a
// character before the text.
TEST(ReadsLikeReferenceTools, DataMatrixTextsAsUtf8)
{
    const Reading latin1 = AsReading(Read(Fixture("latin1-dm"), ScanOptions{}));
    EXPECT_EQ(latin1, Reading{"DataMatrix:Gr\xC3\xB6\xC3\x9F" "e"});
    EXPECT_EQ(latin1, ToolsReading("latin1-dm"));
    const Reading utf8 = AsReading(Read(Fixture("utf8-dm"), ScanOptions{}));
    EXPECT_EQ(utf8, Reading{"DataMatrix:Gr\xC3\xB6\xC3\x9F" "e \xE2\x84\x96" "5"});
    EXPECT_EQ(FileLines("utf8-dm.dmtxread"), Reading{"DataMatrix:\x1AGr\xC3\xB6\xC3\x9F" "e \xE2\x84\x96" "5"});
}

// libdmtx's own test pictures (camera shots, palette and bilevel scans, 70 to 320 pixels):
// each reads as dmtxread reads it.
TEST(ReadsLikeReferenceTools, DataMatrixSamplesOfLibdmtx)
{
    const std::vector<std::string> samples = FileLines("samples");
    ASSERT_GE(samples.size(), 21u);
    size_t read = 0;
    for (const std::string& sample : samples) {
        SCOPED_TRACE(sample);
        const Reading dmtxread = FileLines(sample + ".dmtxread");
        EXPECT_EQ(AsReading(Read(Fixture(sample), ScanOptions{})), dmtxread);
        read += dmtxread.empty() ? 0 : 1;
    }
    EXPECT_GE(read, 17u) << "dmtxread reads fewer samples than it did";
}

TEST(ReadsLikeReferenceTools, WithoutMultipleOnlyTheFirstInReadingOrder)
{
    ScanOptions options;
    options.multiple = false;
    EXPECT_EQ(AsReading(Read(Fixture("page"), options)), Reading{"CODE-128:Parvex-128"});
}

// A zone over the Data Matrix beside the Code 128 and the UPC-A finds it alone, where it is.
TEST(ReadsLikeReferenceTools, ZoneOverADataMatrixFindsOnlyIt)
{
    const GreyImage page = Fixture("mixed");
    std::optional<std::vector<BarcodeSymbol>> found =
        ReadBarcodes(ViewOf(page), PixelZone{660, 60, 120, 110}, ScanOptions{});
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(AsReading(*found), Reading{"DataMatrix:Parvex DM-42"});
    EXPECT_GE(found->front().bounds.left, 676);
    EXPECT_GE(found->front().bounds.top, 76);
    EXPECT_LE(found->front().bounds.right, 680 + 68);
    EXPECT_LE(found->front().bounds.bottom, 80 + 68);
}

TEST(ReadsLikeReferenceTools, ZoneOverOneSymbolFindsOnlyIt)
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
TEST(ReadsLikeReferenceTools, AccuracyDropsSymbolsReadOnFewLines)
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
TEST(ReadsLikeReferenceTools, CustomTurn)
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
