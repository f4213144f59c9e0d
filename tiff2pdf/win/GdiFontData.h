// The file of an installed TrueType font, found by face name through GDI.
#pragma once

#include <string>

namespace tiff2pdf {

// False when GDI has no font of exactly that face (it substitutes another one
// silently: the face it chose is compared with the one asked) or cannot give its data.
bool GdiFontFile(const std::wstring& face, bool bold, bool italic, std::string& bytes);

}  // namespace tiff2pdf
