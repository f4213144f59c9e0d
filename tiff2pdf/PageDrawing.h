// Items drawn over the pages of a conversion: text in TrueType fonts embedded as subsets
// of the glyphs the text shows, lines,
// rectangles and images. Pages count from 1; positions are points from the page's
// top-left corner with y going down; colours are clamped to 0..255; text stands on
// its baseline and turns anticlockwise by its rotation in degrees. Identifiers of
// fonts and images count from 1. Items naming a font or image that does not exist
// are left out.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TiffFrameReader.h"
#include "TrueTypeFont.h"

namespace tiff2pdf {

class PdfObjectWriter;

enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

struct ColourKey {
  int red = 0, green = 0, blue = 0;
  int threshold = 0;  // a channel within this distance of the key colour matches
};

class PageDrawing {
 public:
  PageDrawing();
  ~PageDrawing();

  // A font file's bytes, and the face to take from a collection; -1 when they are no
  // TrueType font this writer can embed.
  int AddFont(std::string fontFile, uint32_t face = 0);
  bool HasFont(int fontId) const;
  // An image file's bytes, decoded by the imaging kit; -1 when it cannot be decoded.
  int AddImage(const uint8_t* data, size_t size);
  // The same, with the pixels matching the key colour left transparent.
  int AddImage(const uint8_t* data, size_t size, const ColourKey& key);

  void SetTextColor(int red, int green, int blue);
  void DrawTextAt(int page, double x, double y, const std::string& utf8, int fontId, double size, double rotation);
  // Text beginning (Left), centred on (Centre) or ending at (Right) the point; any
  // other value aligns left.
  void DrawTextAlign(int page, double x, double y, const std::string& utf8, int fontId, double size, int align);
  void DrawLine(int page, double x1, double y1, double x2, double y2, double width, int red, int green, int blue);
  void DrawRectangle(int page, double left, double top, double width, double height, double borderWidth, int red,
                     int green, int blue);
  void DrawFillRectangle(int page, double left, double top, double width, double height, double borderWidth,
                         int red, int green, int blue);
  void DrawImage(int page, int imageId, double left, double top, double widthScale, double heightScale);

  bool IsEmpty() const { return m_items.empty(); }

  // Writes the fonts added and the images the items use; afterwards the entries of the
  // pages' /Font and /XObject dictionaries and PageContent refer to them.
  void WriteResources(PdfObjectWriter& writer, bool flate);
  std::string FontEntries() const;
  std::string ImageEntries() const;
  // Content operators of the page's items in PDF space (origin bottom-left).
  std::string PageContent(int page, double pageHeight) const;

 private:
  struct Font;
  struct Image;
  struct Item;
  std::string TextOperators(const Item& item, double pageHeight) const;
  int AddDecodedImage(const uint8_t* data, size_t size, const ColourKey* key);
  void WriteFont(PdfObjectWriter& writer, Font& font, bool flate);
  void WriteImage(PdfObjectWriter& writer, Image& image, bool flate);

  std::map<int, std::unique_ptr<Font>> m_fonts;
  std::map<int, std::unique_ptr<Image>> m_images;
  std::vector<Item> m_items;
  int m_textColour[3] = {0, 0, 0};
};

}  // namespace tiff2pdf
