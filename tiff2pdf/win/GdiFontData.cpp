/*
 * Finds the file of an installed TrueType font through GDI: a memory DC gets a font made from the
 * face name, the face GDI actually chose is checked against the one asked, and GetFontData returns
 * either the whole collection or the single font file. For a collection the selected face's
 * directory is read from GDI and matched byte for byte against each face's directory in the
 * collection to learn its index.
 */
#include "GdiFontData.h"

#include <windows.h>

#include "TrueTypeFont.h"

namespace tiff2pdf {
namespace {

// A memory DC with a font selected, released on every path.
class SelectedFont {
 public:
  SelectedFont(const LOGFONTW& description) : m_dc(CreateCompatibleDC(nullptr)), m_font(CreateFontIndirectW(&description)) {
    // The DC is usable only if both objects exist and the selection succeeded.
    if (m_dc && m_font) m_old = SelectObject(m_dc, m_font);
  }
  ~SelectedFont() {
    // The original object goes back into the DC before the font is deleted, so the font is never
    // deleted while selected.
    if (m_old) SelectObject(m_dc, m_old);
    if (m_font) DeleteObject(m_font);
    if (m_dc) DeleteDC(m_dc);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  // Null unless the font was selected, so callers need check only this.
  HDC Dc() const { return m_old ? m_dc : nullptr; }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old = nullptr;
};

// GetFontData's table tag of a whole collection, 'ttcf' read as a little-endian number.
const DWORD kCollectionTag = 0x66637474;

bool ReadFontData(HDC dc, DWORD table, std::string& bytes) {
  // A first call without a buffer returns the size; 0 or GDI_ERROR means no data.
  DWORD size = GetFontData(dc, table, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return false;
  bytes.resize(size);
  return GetFontData(dc, table, 0, &bytes[0], size) == size;
}

// The face of the collection whose table directory is the selected font's: its first
// 12 + 16 n bytes, as GDI gives them from the face's start.
bool FindCollectionFace(HDC dc, const std::string& collection, uint32_t& faceIndex) {
  char head[12];
  if (GetFontData(dc, 0, 0, head, sizeof head) != sizeof head) return false;
  // The directory's table count is the big-endian 16-bit value at bytes 4..5 of its header.
  size_t tables = size_t(uint8_t(head[4])) << 8 | uint8_t(head[5]);
  std::string directory(12 + tables * 16, '\0');
  if (GetFontData(dc, 0, 0, &directory[0], DWORD(directory.size())) != directory.size()) return false;
  uint64_t at = 0;
  for (uint32_t i = 0; CollectionFaceOffset(collection, i, at); ++i) {
    // The bounds check precedes compare so a directory that would run past the collection is
    // skipped.
    if (at + directory.size() <= collection.size() && collection.compare(size_t(at), directory.size(), directory) == 0) {
      faceIndex = i;
      return true;
    }
  }
  return false;
}

}  // namespace

bool GdiFontFile(const std::wstring& face, bool bold, bool italic, std::string& bytes, uint32_t& faceIndex) {
  // The name plus its terminator must fit lfFaceName.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW description = {};
  // A negative height asks for a character height of 1000 units.
  description.lfHeight = -1000;
  description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  description.lfItalic = italic ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  // Only TrueType fonts are chosen.
  description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lstrcpynW(description.lfFaceName, face.c_str(), LF_FACESIZE);
  SelectedFont font(description);
  HDC dc = font.Dc();
  if (!dc) return false;
  wchar_t chosen[LF_FACESIZE] = L"";
  // GDI substitutes silently, so a face other than the one asked (ignoring case) fails.
  if (!GetTextFaceW(dc, LF_FACESIZE, chosen) || lstrcmpiW(chosen, face.c_str()) != 0) return false;
  faceIndex = 0;
  // A face of a collection is also reported by its index; if it is not found there, the call fails
  // rather than returning the face's data alone.
  if (ReadFontData(dc, kCollectionTag, bytes) && bytes.compare(0, 4, "ttcf") == 0)
    return FindCollectionFace(dc, bytes, faceIndex);
  // Table 0 asks for the whole font file.
  return ReadFontData(dc, 0, bytes);
}

}  // namespace tiff2pdf
