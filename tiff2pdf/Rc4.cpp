/*
 * RC4 key schedule and keystream. Each Crypt call continues from the stored i, j and permutation,
 * so encrypting in pieces gives the same result as encrypting all at once.
 */
#include "Rc4.h"

#include <utility>

namespace tiff2pdf {

Rc4::Rc4(const std::string& key) {
  for (int i = 0; i < 256; ++i) m_state[i] = uint8_t(i);
  // An empty key leaves the identity permutation.
  if (key.empty()) return;
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = uint8_t(j + m_state[i] + uint8_t(key[i % key.size()]));
    std::swap(m_state[i], m_state[j]);
  }
}

void Rc4::Crypt(uint8_t* data, size_t size) {
  for (size_t k = 0; k < size; ++k) {
    m_i = uint8_t(m_i + 1);
    m_j = uint8_t(m_j + m_state[m_i]);
    std::swap(m_state[m_i], m_state[m_j]);
    data[k] ^= m_state[uint8_t(m_state[m_i] + m_state[m_j])];
  }
}

// A fresh cipher per call, so every call starts the keystream over.
std::string Rc4Crypt(const std::string& key, std::string bytes) {
  Rc4 rc4(key);
  rc4.Crypt(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
  return bytes;
}

}  // namespace tiff2pdf
