// RC4 stream cipher, as the standard security handler of PDF needs it.
#pragma once

#include <cstdint>
#include <string>

namespace tiff2pdf {

class Rc4 {
 public:
  explicit Rc4(const std::string& key);
  // Encrypts or decrypts in place (the same operation), continuing the key stream.
  void Crypt(uint8_t* data, size_t size);

 private:
  uint8_t m_state[256];
  uint8_t m_i = 0;
  uint8_t m_j = 0;
};

std::string Rc4Crypt(const std::string& key, std::string bytes);

}  // namespace tiff2pdf
