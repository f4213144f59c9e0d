// One readable EXIF record: the property id, a category, a name and the value as text,
// and the type code of the item it was formatted from (0 for the records that a Canon
// array's fields add). The texts are byte strings of single-byte characters and may
// hold NUL bytes.
// Plain C++17, no Windows headers: built into the control and natively for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ExifPropertyItem.h"

class CExifTag
{
public:
    CExifTag() = default;
    CExifTag(uint32_t id, std::string category, std::string name, std::string value);

    // Completes a record of a bitmap's own item: category and name from the tag table
    // ("Unknown Property" for an id it lacks) and, for enumerated tags, the readable value.
    void Describe();

    // Names a formatted Olympus maker-note entry 0x0200 + index (index 0 to 9) and may
    // rewrite its value; entries without a name stay unnamed.
    void DescribeOlympusTag(const ExifPropertyItem& item, unsigned index);

    // Appends one named record per known field of a Canon maker-note array, and names
    // this record for the entries that are listed as they are. Fields past the entry's
    // value give no record.
    void ExpandCanonTag(const ExifPropertyItem& item, std::vector<CExifTag>& records);

    uint32_t m_id = 0;
    std::string m_category;
    std::string m_name;
    std::string m_value;
    uint16_t m_type = 0;
};
