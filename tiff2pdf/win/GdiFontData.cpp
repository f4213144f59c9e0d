#include "GdiFontData.h"

#include <windows.h>

namespace tiff2pdf {
namespace {

// A memory DC with a font selected, released on every path.
class SelectedFont {
 public:
  SelectedFont(const LOGFONTW& description) : m_dc(CreateCompatibleDC(nullptr)), m_font(CreateFontIndirectW(&description)) {
    if (m_dc && m_font) m_old = SelectObject(m_dc, m_font);
  }
  ~SelectedFont() {
    if (m_old) SelectObject(m_dc, m_old);
    if (m_font) DeleteObject(m_font);
    if (m_dc) DeleteDC(m_dc);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  HDC Dc() const { return m_old ? m_dc : nullptr; }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old = nullptr;
};

}  // namespace

bool GdiFontFile(const std::wstring& face, bool bold, bool italic, std::string& bytes) {
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW description = {};
  description.lfHeight = -1000;
  description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  description.lfItalic = italic ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lstrcpynW(description.lfFaceName, face.c_str(), LF_FACESIZE);
  SelectedFont font(description);
  HDC dc = font.Dc();
  if (!dc) return false;
  wchar_t chosen[LF_FACESIZE] = L"";
  if (!GetTextFaceW(dc, LF_FACESIZE, chosen) || lstrcmpiW(chosen, face.c_str()) != 0) return false;
  DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return false;
  bytes.resize(size);
  return GetFontData(dc, 0, 0, &bytes[0], size) == size;
}

}  // namespace tiff2pdf
