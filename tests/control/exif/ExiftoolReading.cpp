/*
 * Turns exiftool's printed reading into groups of tags by id, and compares value texts made for
 * property items with exiftool's. ParseExiftool builds the ToolReading that FindTag searches.
 * CompareWithExiftool chooses a comparison by the item's type, parsing numbers with Numbers,
 * trimming texts with TrimRight and writing bytes as hex with Hex, and says whether the texts
 * could be compared at all.
 */
#include "ExiftoolReading.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// Each value is truncated to unsigned and printed as two upper-case hex digits, joined by dashes:
// {1, 171} gives "01-AB".
std::string Hex(const std::vector<double>& bytes)
{
    std::string text;
    char digits[4];
    for (double b : bytes)
    {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(b));
        text += (text.empty() ? "" : "-") + std::string(digits);
    }
    return text;
}

// Always comparable; on a mismatch the difference quotes both sides.
ToolComparison Equal(const std::string& ours, const std::string& theirs)
{
    if (ours == theirs)
        return {true, true, ""};
    return {true, false, "ours \"" + ours + "\", exiftool's \"" + theirs + "\""};
}

} // namespace

std::string ExiftoolCommand(const std::string& path)
{
    // -n prints raw numbers, -G1 bracketed group names, -D decimal tag ids, -s short names, -a
    // duplicates, -u unknown tags; ParseExiftool expects exactly this line shape. The path goes in
    // single quotes for the shell.
    return "exiftool -n -G1 -D -s -a -u '" + path + "'";
}

// "[Group] id Name : value" read by hand: std::regex recurses per character, and the
// long lines of some readings overflow a Windows thread's stack.
ToolReading ParseExiftool(std::istream& lines)
{
    ToolReading groups;
    std::string text;
    while (std::getline(lines, text))
    {
        // Strips line ends so readings saved with CR LF parse the same.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t close = text.find(']');
        const size_t colon = text.find(" : ");
        // Only lines starting with "[" whose "]" comes before " : " count; warnings and other text
        // are skipped.
        if (text.empty() || text[0] != '[' || close == std::string::npos || colon == std::string::npos ||
            colon < close)
            continue;
        std::istringstream fields(text.substr(close + 1, colon - close - 1));
        std::string id, name, rest;
        // Between bracket and separator there must be exactly a decimal id and a name: "[ExifIFD]
        // 33434 ExposureTime : 0.004" gives group ExifIFD, id 33434, name ExposureTime, value
        // "0.004".
        if (!(fields >> id >> name) || (fields >> rest) ||
            id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The multimap keeps every tag of one id, since -a prints duplicates.
        groups[text.substr(1, close - 1)].emplace(static_cast<uint32_t>(std::stoul(id)),
                                                   ToolTag{name, text.substr(colon + 3)});
    }
    return groups;
}

const ToolTag* FindTag(const ToolReading& reading, const std::string& group, uint32_t id, const std::string& name)
{
    auto g = reading.find(group);
    if (g == reading.end())
        return nullptr;
    // Returns the first tag of that id in insertion order whose name matches, or simply the first
    // when no name is given.
    auto range = g->second.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (name.empty() || it->second.name == name)
            return &it->second;
    return nullptr;
}

// Each space-separated word must be a whole number or a fraction "a/b": "1/250 5" gives {0.004,
// 5}, while any other word, as in "5mm" or "abc", empties the result.
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> numbers;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
    {
        size_t used = 0;
        try
        {
            const size_t slash = word.find('/');
            double value = std::stod(word, &used);
            // stod stops at the slash, so `used` equals its position only when the numerator fills
            // everything before it; a zero denominator gives 0.
            if (slash != std::string::npos && used == slash)
            {
                const double denominator = std::stod(word.substr(slash + 1));
                value = denominator == 0 ? 0 : value / denominator;
                used = word.size();
            }
            if (used != word.size())
                return {};
            numbers.push_back(value);
        }
        catch (const std::exception&)
        {
            return {};
        }
    }
    return numbers;
}

// Trailing spaces and NULs go, as ASCII values may carry padding and a terminating NUL.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

ToolComparison CompareWithExiftool(const FileItem& item, const std::string& ours, const std::string& theirs)
{
    switch (item.type)
    {
    case ExifTypeAscii:
        return Equal(TrimRight(ours), TrimRight(theirs));
    case ExifTypeShort:
    case ExifTypeLong:
    case ExifTypeSLong:
    case ExifTypeRational:
    case ExifTypeSRational: {
        const std::vector<double> a = Numbers(ours), b = Numbers(theirs);
        // Not comparable when either side yields no numbers or the counts differ, as when exiftool
        // printed words.
        if (a.empty() || a.size() != b.size())
            return {false, false, ""};
        const bool rational = item.type == ExifTypeRational || item.type == ExifTypeSRational;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > (rational ? 0.000005 + std::fabs(b[i]) * 1e-12 : 0))
                return {true, false, "ours \"" + ours + "\", exiftool's \"" + theirs + "\""};
        return {true, true, ""};
    }
    case ExifTypeByte:
    case ExifTypeUndefined: {
        const std::vector<double> bytes = Numbers(theirs);
        // When exiftool printed one number per byte, ours must be those bytes in hex; tag 0x9000
        // never takes this path.
        if (item.id != 0x9000 && bytes.size() == item.value.size() && !bytes.empty())
            return Equal(ours, Hex(bytes));
        // Otherwise, when exiftool's text has one character per byte and is not a binary-data
        // placeholder, its characters are the bytes: 0x9000 must equal the text itself, other tags
        // its hex, so "0220" gives "30-32-32-30".
        if (theirs.size() == item.value.size() && theirs.find("Binary data") == std::string::npos)
        {
            const std::vector<double> chars(theirs.begin(), theirs.end());
            return Equal(ours, item.id == 0x9000 ? theirs : Hex(chars));
        }
        return {false, false, ""};
    }
    default:
        return {false, false, ""};
    }
}
