// The file of an installed TrueType font, found by face name through GDI.
#pragma once

#include <cstdint>
#include <string>

namespace tiff2pdf {

// False when GDI has no font of exactly that face (it substitutes another one
// silently: the face it chose is compared with the one asked) or cannot give its data.
// A font of a collection (.ttc) gives the whole collection and the number of its face
// there: GDI's data of the face alone keeps the collection's table offsets.
bool GdiFontFile(const std::wstring& face, bool bold, bool italic, std::string& bytes, uint32_t& faceIndex);

}  // namespace tiff2pdf
