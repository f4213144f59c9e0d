/*
 * Reserved object numbers index m_offsets, whose zero entries mark objects not yet written. Begin
 * stores the byte offset where each object starts, which Put keeps counting. Finish writes one
 * cross-reference entry per reserved number, then the trailer that points back to the table. When
 * a StandardSecurity is set, stream data and hex strings pass through its Crypt with the object's
 * number and generation 0.
 */
#include "PdfObjectWriter.h"

#include <cinttypes>

#include "TextStrings.h"

namespace tiff2pdf {

PdfObjectWriter::PdfObjectWriter(FILE* out, const char* version) : m_out(out) {
  // The comment of bytes above 127 marks the file as binary for transfer programs.
  Put(std::string("%PDF-") + version + "\n%\xE2\xE3\xCF\xD3\n");
}

// Numbers start at 1, because object 0 is the free head of the cross-reference table.
int PdfObjectWriter::Reserve() {
  m_offsets.push_back(0);
  return int(m_offsets.size());
}

void PdfObjectWriter::Put(const void* data, size_t size) {
  if (m_failed || size == 0) return;
  if (fwrite(data, 1, size, m_out) != size) m_failed = true;
  m_offset += size;
}

void PdfObjectWriter::Put(const std::string& text) { Put(text.data(), text.size()); }

void PdfObjectWriter::Begin(int number) {
  // Rejects a number that was never reserved and one already written, so no object's offset is
  // overwritten.
  if (number < 1 || size_t(number) > m_offsets.size() || m_offsets[number - 1] != 0) {
    m_failed = true;
    return;
  }
  m_offsets[number - 1] = m_offset;
  Put(std::to_string(number) + " 0 obj\n");
}

void PdfObjectWriter::WriteObject(int number, const std::string& body) {
  Begin(number);
  Put(body);
  Put("\nendobj\n");
}

void PdfObjectWriter::WriteStream(int number, const std::string& entries, const std::string& data) {
  WriteStream(number, entries, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

void PdfObjectWriter::WriteStream(int number, const std::string& entries, const uint8_t* data, size_t size) {
  Begin(number);
  // RC4 keeps the length, so /Length taken from the unencrypted size still matches the written
  // bytes.
  Put("<< " + entries + " /Length " + std::to_string(size) + " >>\nstream\n");
  if (m_security) {
    Put(m_security->Crypt(number, 0, std::string(reinterpret_cast<const char*>(data), size)));
  } else {
    Put(data, size);
  }
  Put("\nendstream\nendobj\n");
}

std::string PdfObjectWriter::String(int number, const std::string& bytes) const {
  return "<" + HexBytes(m_security ? m_security->Crypt(number, 0, bytes) : bytes) + ">";
}

bool PdfObjectWriter::Finish(int root, int info, int encrypt, const std::string& fileId) {
  uint64_t xref = m_offset;
  Put("xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (uint64_t offset : m_offsets) {
    if (offset == 0) m_failed = true;
    char entry[24];
    // Each entry is exactly 20 bytes: ten offset digits, space, five generation digits, space,
    // 'n', space and newline.
    snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", offset);
    Put(entry);
  }
  std::string trailer = "trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root " +
                        std::to_string(root) + " 0 R";
  if (info) trailer += " /Info " + std::to_string(info) + " 0 R";
  if (encrypt) trailer += " /Encrypt " + std::to_string(encrypt) + " 0 R";
  // The file identifier is never encrypted: the key is derived from it.
  std::string id = "<" + HexBytes(fileId) + ">";
  trailer += " /ID [" + id + " " + id + "] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Put(trailer);
  if (fflush(m_out) != 0) m_failed = true;
  return !m_failed;
}

}  // namespace tiff2pdf
