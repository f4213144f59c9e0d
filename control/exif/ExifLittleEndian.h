// Little-endian reads of property-item and maker-note values. Plain C++17.
#pragma once

#include <cstdint>

#include "ExifPropertyItem.h"

// p must have two readable bytes here (four for ReadExif32); the first is least significant, so 34
// 12 reads as 0x1234.
inline uint16_t ReadExif16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadExif32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline const uint8_t* ExifValueBytes(const ExifPropertyItem& item)
{
    return static_cast<const uint8_t*>(item.value);
}
