// Whether a name ends in a text, compared case-sensitively as the file roads choose.
#pragma once

#include <cstddef>
#include <cstring>

inline bool EndsWith(const char* text, size_t length, const char* ending)
{
    const size_t n = std::strlen(ending);
    return length >= n && std::memcmp(text + length - n, ending, n) == 0;
}

inline bool EndsWith(const char* text, const char* ending)
{
    return EndsWith(text, std::strlen(text), ending);
}
