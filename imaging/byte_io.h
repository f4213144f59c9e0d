// Bounds-checked reading of file bytes and appending of encoded bytes. Every read
// reports whether the bytes were there, so a truncated file fails instead of
// reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging {

// Integers stored at p, which the caller has checked lies within the data.
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | (uint32_t(Le16(p + 2)) << 16); }
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t Be32(const uint8_t* p) { return (uint32_t(Be16(p)) << 16) | Be16(p + 2); }
inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v & 0xFFFF);
  PutLe16(p + 2, v >> 16);
}

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

  size_t Pos() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }
  const uint8_t* Data() const { return m_data; }

  bool Seek(size_t pos) {
    if (pos > m_size) return false;
    m_pos = pos;
    return true;
  }
  bool Skip(uint64_t n) {
    if (n > Remaining()) return false;
    m_pos += static_cast<size_t>(n);
    return true;
  }
  // n bytes at the current position, which then advances; null when fewer remain.
  const uint8_t* Take(uint64_t n) {
    if (n > Remaining()) return nullptr;
    const uint8_t* p = m_data + m_pos;
    m_pos += static_cast<size_t>(n);
    return p;
  }
  bool Read(void* dst, size_t n) {
    const uint8_t* p = Take(n);
    if (!p) return false;
    if (n) std::memcpy(dst, p, n);
    return true;
  }
  bool U8(uint8_t& v) { return Read(&v, 1); }
  bool U16BE(uint16_t& v) {
    const uint8_t* p = Take(2);
    if (!p) return false;
    v = Be16(p);
    return true;
  }
  bool U32BE(uint32_t& v) {
    const uint8_t* p = Take(4);
    if (!p) return false;
    v = Be32(p);
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void U8(uint8_t v) { m_out.push_back(v); }
  void U16LE(uint32_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U16BE(uint32_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32LE(uint32_t v) {
    U16LE(v & 0xFFFF);
    U16LE(v >> 16);
  }
  void U32BE(uint32_t v) {
    U16BE(v >> 16);
    U16BE(v & 0xFFFF);
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_out.insert(m_out.end(), b, b + n);
  }
  void Fill(uint8_t v, size_t n) { m_out.insert(m_out.end(), n, v); }

 private:
  std::vector<uint8_t>& m_out;
};

}  // namespace imaging
