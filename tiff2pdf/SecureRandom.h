// Random bytes from the platform's cryptographic source, the one seam through which
// the writer draws secrets: BCryptGenRandom on Windows, getrandom elsewhere.
#pragma once

#include <cstddef>
#include <string>

namespace tiff2pdf {

// False when the source gives fewer bytes than asked; bytes is then unusable.
bool SecureRandomBytes(size_t count, std::string& bytes);

}  // namespace tiff2pdf
