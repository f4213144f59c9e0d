// Test support: exiftool's reading of a file as "exiftool -n -G1 -D -s -a -u" prints it,
// by group and tag id, and the comparison of one of our value texts with exiftool's.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "ExifFiles.h"

struct ToolTag
{
    std::string name;
    std::string value;
};

// exiftool's tags of one group by id: "[Group] id Name : value" lines.
using ToolGroup = std::multimap<uint32_t, ToolTag>;
using ToolReading = std::map<std::string, ToolGroup>;

// The command that prints the reading of path.
std::string ExiftoolCommand(const std::string& path);
ToolReading ParseExiftool(std::istream& lines);

// The tag of that id (and name, when one is given) in the group; NULL when none.
const ToolTag* FindTag(const ToolReading& reading, const std::string& group, uint32_t id,
                       const std::string& name = "");

std::vector<double> Numbers(const std::string& text);
std::string TrimRight(std::string text);

// Our value text of the item against exiftool's: not comparable (exiftool converted the
// value or printed binary data), or equal, or not with what differs.
struct ToolComparison
{
    bool comparable;
    bool equal;
    std::string difference;
};
ToolComparison CompareWithExiftool(const FileItem& item, const std::string& ours, const std::string& theirs);
