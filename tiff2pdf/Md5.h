// MD5 message digest (RFC 1321), as the standard security handler of PDF needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tiff2pdf {

class Md5 {
 public:
  Md5();
  void Update(const void* data, size_t size);
  void Update(const std::string& bytes) { Update(bytes.data(), bytes.size()); }
  // The 16-byte digest; the object must not be updated afterwards.
  std::string Final();

 private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint64_t m_length = 0;
  uint8_t m_buffer[64];
};

std::string Md5Digest(const std::string& bytes);

}  // namespace tiff2pdf
