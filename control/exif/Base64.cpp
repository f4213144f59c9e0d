/*
 * Turns a byte buffer into Base64 text, three input bytes to four characters.
 */
#include "Base64.h"

static const std::string base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(const uint8_t* bytes, size_t length)
{
    std::string text;
    // This is the exact output length: 5 bytes give 2 groups, so 8 characters.
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3)
    {
        const size_t left = length - i;
        // A short final group is zero-filled, and the padding lines below cover the missing bytes:
        // one byte left gives two characters and "==".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        text += base64Alphabet[(group >> 18) & 0x3F];
        text += base64Alphabet[(group >> 12) & 0x3F];
        text += left > 1 ? base64Alphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? base64Alphabet[group & 0x3F] : '=';
    }
    return text;
}
