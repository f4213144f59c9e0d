// Writes the objects of a PDF file in sequence to a stream, keeps their offsets for
// the cross-reference table and encrypts strings and streams when a security handler
// is set. Write errors are remembered and reported by Finish.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "StandardSecurity.h"

namespace tiff2pdf {

class PdfObjectWriter {
 public:
  // The header names the version, "1.4".
  PdfObjectWriter(FILE* out, const char* version);

  void SetSecurity(const StandardSecurity* security) { m_security = security; }
  // A new object number; objects may be written in any order once reserved.
  int Reserve();

  // An object whose body is already formatted (no strings or streams inside).
  void WriteObject(int number, const std::string& body);
  // A stream object: dictionary entries besides /Length, then the (unencrypted) data.
  void WriteStream(int number, const std::string& entries, const std::string& data);
  void WriteStream(int number, const std::string& entries, const uint8_t* data, size_t size);
  // A string inside the body of object number, as hex, encrypted when needed.
  std::string String(int number, const std::string& bytes) const;

  // Writes the cross-reference table and the trailer; false when any write failed or
  // an object was reserved but never written.
  bool Finish(int root, int info, int encrypt, const std::string& fileId);

 private:
  void Put(const std::string& text);
  void Put(const void* data, size_t size);
  void Begin(int number);

  FILE* m_out;
  uint64_t m_offset = 0;
  bool m_failed = false;
  std::vector<uint64_t> m_offsets;  // index = object number - 1; 0 = not written
  const StandardSecurity* m_security = nullptr;
};

}  // namespace tiff2pdf
