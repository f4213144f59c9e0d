// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks). Plain C++17.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string EncodeBase64(const uint8_t* bytes, size_t length);
