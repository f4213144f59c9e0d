// Bounds-checked reading of file bytes and appending of encoded bytes. Every read
// reports whether the bytes were there, so a truncated file fails instead of
// reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

  size_t Size() const { return m_size; }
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
  bool U16LE(uint16_t& v) {
    const uint8_t* p = Take(2);
    if (!p) return false;
    v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return true;
  }
  bool U16BE(uint16_t& v) {
    const uint8_t* p = Take(2);
    if (!p) return false;
    v = static_cast<uint16_t>((p[0] << 8) | p[1]);
    return true;
  }
  bool U32LE(uint32_t& v) {
    const uint8_t* p = Take(4);
    if (!p) return false;
    v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    return true;
  }
  bool U32BE(uint32_t& v) {
    const uint8_t* p = Take(4);
    if (!p) return false;
    v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return true;
  }
  bool S32LE(int32_t& v) {
    uint32_t u;
    if (!U32LE(u)) return false;
    v = static_cast<int32_t>(u);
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
  size_t Size() const { return m_out.size(); }
  void PatchU32LE(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<uint8_t>& m_out;
};

}  // namespace imaging
