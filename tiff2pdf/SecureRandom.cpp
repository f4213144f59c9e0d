/*
 * Fills a string with count bytes from the operating system's random source; a request for zero
 * bytes succeeds without calling it.
 */
#include "SecureRandom.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <cerrno>
#include <sys/random.h>
#endif

namespace tiff2pdf {

bool SecureRandomBytes(size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  if (count == 0) return true;
#ifdef _WIN32
  return BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bytes[0]), ULONG(count),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#else
  size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted, so it is called again until the
  // string is full.
  while (filled < count) {
    ssize_t n = getrandom(&bytes[filled], count - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    filled += size_t(n);
  }
  return true;
#endif
}

}  // namespace tiff2pdf
