/*
 * Records drawing calls as Items and later turns them into PDF in two passes. WriteResources
 * embeds each embeddable font as a Type0 font over a CIDFontType2 subset of the glyphs its text
 * uses, and each image some item draws as an image XObject, storing their object numbers.
 * PageContent then emits one page's operators naming those objects. Until WriteResources runs
 * every objectNumber is 0, so text and image items produce nothing.
 */
#include "PageDrawing.h"

#include <cmath>
#include <set>

#include "deflate.h"
#include "FontSubset.h"
#include "Md5.h"
#include "PageImageEncoder.h"
#include "PdfNumbers.h"
#include "PdfObjectWriter.h"
#include "TextStrings.h"
#include "image.h"

namespace tiff2pdf {
namespace {

const double kPi = 3.14159265358979323846;

enum class ItemKind { Text, Line, Rectangle, FillRectangle, Image };

// Channels outside 0..255 are pinned to the nearest end: -20 gives 0 and 300 gives 255.
int Clamp255(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// Channels become fractions of 255 before the operator, so {255, 0, 51} gives 1, 0 and 0.2; rg
// sets the fill colour and RG the stroke colour.
std::string Colour(const int rgb[3], const char* op) {
  return PdfNumber(rgb[0] / 255.0) + " " + PdfNumber(rgb[1] / 255.0) + " " + PdfNumber(rgb[2] / 255.0) + " " + op;
}

// Six capital letters drawn from the glyph numbers, as subset names begin.
std::string SubsetTag(const std::set<uint16_t>& glyphs) {
  // The tag depends only on the glyph set, so the same subset always gets the same name; each of
  // the first six digest bytes modulo 26 picks a letter, so a byte of 31 gives 'F'.
  Md5 md5;
  for (uint16_t glyph : glyphs) md5.Update(&glyph, sizeof glyph);
  std::string digest = md5.Final(), tag;
  for (int i = 0; i < 6; ++i) tag += char('A' + uint8_t(digest[i]) % 26);
  return tag;
}

// Codes are two bytes, high byte first, so 0x01A3 becomes 0x01 then 0xA3 before hex encoding.
std::string Hex4(uint16_t value) {
  std::string bytes;
  bytes += char(value >> 8);
  bytes += char(value & 0xFF);
  return HexBytes(bytes);
}

}  // namespace

// Built in stages: WriteResources fills used, WriteFont fills cids and objectNumber, which stays 0
// when the font is not written.
struct PageDrawing::Font {
  TrueTypeFont file;
  // Keyed by glyph, so when several characters share a glyph, emplace keeps the first one and
  // ToUnicode names only that character.
  std::map<uint16_t, uint32_t> used;  // glyph -> the character it shows
  std::map<uint16_t, uint16_t> cids;  // glyph -> its CID in the embedded font
  int objectNumber = 0;
};

struct PageDrawing::Image {
  PageImage pixels;
  bool keyed = false;
  ColourKey key;
  int objectNumber = 0;
};

// One record serves every kind; id names the font of a text item or the image of an image item,
// whose x2 and y2 hold scale factors, not sizes.
struct PageDrawing::Item {
  ItemKind kind = ItemKind::Line;
  int page = 0;
  double x = 0, y = 0, x2 = 0, y2 = 0;  // rectangles and images: left, top, width, height
  double lineWidth = 0;
  int colour[3] = {0, 0, 0};
  std::string text;
  int id = 0;
  double size = 0;
  double rotation = 0;
  TextAlign align = TextAlign::Left;
};

PageDrawing::PageDrawing() = default;
PageDrawing::~PageDrawing() = default;

int PageDrawing::AddFont(std::string fontFile, uint32_t face) {
  auto font = std::make_unique<Font>();
  if (!font->file.Parse(std::move(fontFile), face)) return -1;
  // Fonts and images draw from one counter, so an id names at most one of them.
  int id = int(m_fonts.size() + m_images.size()) + 1;
  m_fonts[id] = std::move(font);
  return id;
}

bool PageDrawing::HasFont(int fontId) const { return m_fonts.count(fontId) != 0; }

int PageDrawing::AddImage(const uint8_t* data, size_t size) { return AddDecodedImage(data, size, nullptr); }

int PageDrawing::AddImage(const uint8_t* data, size_t size, const ColourKey& key) {
  return AddDecodedImage(data, size, &key);
}

int PageDrawing::AddDecodedImage(const uint8_t* data, size_t size, const ColourKey* key) {
  CxImage decoded;
  if (!decoded.Decode(data, size, imaging::FormatUnknown)) return -1;
  if (decoded.AlphaIsValid()) {
    decoded.SetTransColor(imaging::ImageColor::Rgb(255, 255, 255));
    decoded.AlphaStrip();
  }
  auto image = std::make_unique<Image>();
  image->pixels.width = decoded.GetWidth();
  image->pixels.height = decoded.GetHeight();
  image->pixels.colour = PageColour::Rgb;
  // Samples run row by row from the top, three bytes per pixel: a 100 by 50 image takes 15000
  // bytes.
  image->pixels.samples.resize(size_t(decoded.GetWidth()) * decoded.GetHeight() * 3);
  uint8_t* out = image->pixels.samples.data();
  for (uint32_t y = 0; y < decoded.GetHeight(); ++y) {
    for (uint32_t x = 0; x < decoded.GetWidth(); ++x) {
      imaging::ImageColor c = decoded.GetPixelColor(x, y);
      *out++ = c.red;
      *out++ = c.green;
      *out++ = c.blue;
    }
  }
  // The key is stored unclamped; WriteImage clamps its channels and threshold when building /Mask.
  if (key) {
    image->keyed = true;
    image->key = *key;
  }
  int id = int(m_fonts.size() + m_images.size()) + 1;
  m_images[id] = std::move(image);
  return id;
}

void PageDrawing::SetTextColor(int red, int green, int blue) {
  m_textColour[0] = Clamp255(red);
  m_textColour[1] = Clamp255(green);
  m_textColour[2] = Clamp255(blue);
}

void PageDrawing::DrawTextAt(int page, double x, double y, const std::string& utf8, int fontId, double size,
                           double rotation) {
  Item item;
  item.kind = ItemKind::Text;
  item.page = page;
  item.x = x;
  item.y = y;
  item.text = utf8;
  item.id = fontId;
  item.size = size;
  item.rotation = rotation;
  for (int i = 0; i < 3; ++i) item.colour[i] = m_textColour[i];
  m_items.push_back(item);
}

// Always unrotated: it passes rotation 0 and then sets the alignment on the item just pushed.
void PageDrawing::DrawTextAlign(int page, double x, double y, const std::string& utf8, int fontId, double size,
                                int align) {
  DrawTextAt(page, x, y, utf8, fontId, size, 0);
  if (align == int(TextAlign::Centre) || align == int(TextAlign::Right)) m_items.back().align = TextAlign(align);
}

void PageDrawing::DrawLine(int page, double x1, double y1, double x2, double y2, double width, int red, int green,
                           int blue) {
  Item item;
  item.kind = ItemKind::Line;
  item.page = page;
  item.x = x1;
  item.y = y1;
  item.x2 = x2;
  item.y2 = y2;
  item.lineWidth = width > 0 ? width : 0;
  item.colour[0] = Clamp255(red);
  item.colour[1] = Clamp255(green);
  item.colour[2] = Clamp255(blue);
  m_items.push_back(item);
}

// Stored through DrawLine with only the kind changed, so x2 and y2 hold width and height, not a
// second corner.
void PageDrawing::DrawRectangle(int page, double left, double top, double width, double height, double borderWidth,
                                int red, int green, int blue) {
  DrawLine(page, left, top, width, height, borderWidth, red, green, blue);
  m_items.back().kind = ItemKind::Rectangle;
}

void PageDrawing::DrawFillRectangle(int page, double left, double top, double width, double height,
                                    double borderWidth, int red, int green, int blue) {
  DrawLine(page, left, top, width, height, borderWidth, red, green, blue);
  m_items.back().kind = ItemKind::FillRectangle;
}

void PageDrawing::DrawImage(int page, int imageId, double left, double top, double widthScale, double heightScale) {
  Item item;
  item.kind = ItemKind::Image;
  item.page = page;
  item.id = imageId;
  item.x = left;
  item.y = top;
  item.x2 = widthScale;
  item.y2 = heightScale;
  m_items.push_back(item);
}

// Call after every item is added: each font's glyphs come from the text items present now, and
// images no item draws are not written, keeping objectNumber 0.
void PageDrawing::WriteResources(PdfObjectWriter& writer, bool flate) {
  std::set<int> usedImages;
  for (const Item& item : m_items) {
    if (item.kind == ItemKind::Image && m_images.count(item.id)) usedImages.insert(item.id);
    if (item.kind != ItemKind::Text || !m_fonts.count(item.id)) continue;
    Font& font = *m_fonts[item.id];
    for (uint32_t cp : DecodeUtf8(item.text)) font.used.emplace(font.file.GlyphFor(cp), cp);
  }
  // Every font added is embedded, used or not: a font id always names a font.
  for (auto& entry : m_fonts) WriteFont(writer, *entry.second, flate);
  for (int id : usedImages) WriteImage(writer, *m_images[id], flate);
}

// The subset's glyph numbers are the font's CIDs (CIDToGIDMap /Identity); its name
// carries the tag that marks a subset, made of the glyphs it holds.
void PageDrawing::WriteFont(PdfObjectWriter& writer, Font& font, bool flate) {
  const TrueTypeFont& file = font.file;
  // Glyph 0 is always kept, since TextOperators falls back to CID 0 for any glyph missing from
  // cids.
  std::set<uint16_t> glyphs = {0};
  for (const auto& glyph : font.used) glyphs.insert(glyph.first);
  FontSubset subset;
  bool cut = SubsetFont(file.Bytes(), file.Face(), glyphs, subset);
  // A collection cannot be embedded as it is: without its subset the font is left out.
  if (!cut && file.Bytes().compare(0, 4, "ttcf") == 0) return;
  // When subsetting fails on a single font, the whole file is embedded and each CID equals its
  // glyph number.
  font.cids.clear();
  for (uint16_t glyph : glyphs) font.cids[glyph] = cut ? subset.glyphs[glyph] : glyph;
  const std::string& bytes = cut ? subset.bytes : file.Bytes();
  std::string name = cut ? SubsetTag(glyphs) + "+" + file.PostScriptName() : file.PostScriptName();

  // Reserved up front so each object can name ones written after it; a CIDSet object exists only
  // for a subset.
  int type0 = writer.Reserve(), cidFont = writer.Reserve(), descriptor = writer.Reserve();
  int fontFile = writer.Reserve(), toUnicode = writer.Reserve();
  int cidSet = cut ? writer.Reserve() : 0;
  // Set only once the font will be written, so a collection that could not be subset keeps 0 and
  // its text and /Font entry are left out.
  font.objectNumber = type0;

  // /W gives each used glyph's width under its CID, so CID 3 with advance 556 adds 3 [556];
  // unlisted CIDs take /DW 1000.
  std::string widths = "[";
  for (const auto& glyph : font.used)
    widths += " " + std::to_string(font.cids[glyph.first]) + " [" + std::to_string(file.Advance(glyph.first)) + "]";
  widths += " ]";
  writer.WriteObject(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                                " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
  writer.WriteObject(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                  " /CIDSystemInfo << /Registry " + writer.String(cidFont, "Adobe") +
                                  " /Ordering " + writer.String(cidFont, "Identity") +
                                  " /Supplement 0 >> /FontDescriptor " + std::to_string(descriptor) +
                                  " 0 R /DW 1000 /W " + widths + " /CIDToGIDMap /Identity >>");
  const int* box = file.Box();
  // Flag bits: 1 fixed pitch, 32 nonsymbolic, 64 italic; an italic fixed-pitch font gets 97.
  int flags = 32 | (file.FixedPitch() ? 1 : 0) | (file.ItalicAngle() != 0 ? 64 : 0);  // nonsymbolic
  std::string cidSetEntry = cut ? " /CIDSet " + std::to_string(cidSet) + " 0 R" : "";
  writer.WriteObject(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
                                     " /FontBBox [" + std::to_string(box[0]) + " " + std::to_string(box[1]) + " " +
                                     std::to_string(box[2]) + " " + std::to_string(box[3]) + "] /ItalicAngle " +
                                     PdfNumber(file.ItalicAngle()) + " /Ascent " + std::to_string(file.Ascent()) +
                                     " /Descent " + std::to_string(file.Descent()) + " /CapHeight " +
                                     std::to_string(file.CapHeight()) + " /StemV 80 /FontFile2 " +
                                     std::to_string(fontFile) + " 0 R" + cidSetEntry + " >>");
  std::vector<uint8_t> packed;
  std::string lengthEntry = "/Length1 " + std::to_string(bytes.size());
  if (flate && imaging::DeflateBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), packed))
    writer.WriteStream(fontFile, "/Filter /FlateDecode " + lengthEntry, packed.data(), packed.size());
  else
    writer.WriteStream(fontFile, lengthEntry, bytes);
  // PDF/A-1 asks a subset to list its CIDs: one bit each, the first in the high bit.
  if (cut) {
    std::string bits;
    for (const auto& cid : font.cids) {
      // Grows the bit string up to this CID's byte and sets its bit, so CID 10 sets mask 0x20 in
      // byte 1.
      if (bits.size() <= size_t(cid.second / 8)) bits.resize(cid.second / 8 + 1, '\0');
      bits[cid.second / 8] = char(uint8_t(bits[cid.second / 8]) | (0x80 >> (cid.second % 8)));
    }
    writer.WriteStream(cidSet, "", bits);
  }

  // Maps each CID back to the character it shows, so viewers can copy and search the text.
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
      "endcodespacerange\n";
  std::vector<std::pair<uint16_t, uint32_t>> pairs;
  for (const auto& glyph : font.used) pairs.emplace_back(font.cids[glyph.first], glyph.second);
  // Blocks hold at most 100 entries, the bfchar limit, so 250 pairs give blocks of 100, 100 and
  // 50.
  for (size_t start = 0; start < pairs.size(); start += 100) {
    size_t count = pairs.size() - start < 100 ? pairs.size() - start : 100;
    cmap += std::to_string(count) + " beginbfchar\n";
    for (size_t i = start; i < start + count; ++i)
      cmap += "<" + Hex4(pairs[i].first) + "> <" + HexBytes(Utf16BeBytes(pairs[i].second)) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  writer.WriteStream(toUnicode, "", cmap);
}

void PageDrawing::WriteImage(PdfObjectWriter& writer, Image& image, bool flate) {
  image.objectNumber = writer.Reserve();
  EncodedImage encoded;
  std::string error;
  ImageEncoding encoding;
  encoding.flate = flate;
  EncodePageImage(image.pixels, encoding, encoded, error);
  std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(image.pixels.width) +
                        " /Height " + std::to_string(image.pixels.height) +
                        " /ColorSpace /DeviceRGB /BitsPerComponent 8";
  if (!encoded.filter.empty()) entries += " /Filter " + encoded.filter;
  if (image.keyed) {
    int key[3] = {Clamp255(image.key.red), Clamp255(image.key.green), Clamp255(image.key.blue)};
    // Each channel masks key ± threshold clamped to 0..255, so red 250 with threshold 10 gives 240
    // 255; pixels inside all three ranges are not painted.
    int t = image.key.threshold < 0 ? 0 : image.key.threshold;
    entries += " /Mask [";
    for (int c : key) entries += " " + std::to_string(Clamp255(c - t)) + " " + std::to_string(Clamp255(c + t));
    entries += " ]";
  }
  writer.WriteStream(image.objectNumber, entries, encoded.data.data(), encoded.data.size());
}

// Written fonts are named /F and their id, the name TextOperators selects; unwritten fonts are
// skipped.
std::string PageDrawing::FontEntries() const {
  std::string fonts;
  for (const auto& entry : m_fonts)
    if (entry.second->objectNumber)
      fonts += " /F" + std::to_string(entry.first) + " " + std::to_string(entry.second->objectNumber) + " 0 R";
  return fonts;
}

std::string PageDrawing::ImageEntries() const {
  std::string images;
  for (const auto& entry : m_images)
    if (entry.second->objectNumber)
      images += " /D" + std::to_string(entry.first) + " " + std::to_string(entry.second->objectNumber) + " 0 R";
  return images;
}

std::string PageDrawing::TextOperators(const Item& item, double pageHeight) const {
  auto found = m_fonts.find(item.id);
  if (found == m_fonts.end() || !found->second->objectNumber) return "";
  const TrueTypeFont& file = found->second->file;
  const std::map<uint16_t, uint16_t>& cids = found->second->cids;
  std::string glyphs;
  long advance = 0;
  // Each character becomes its glyph's CID as four hex digits, and the glyph advances add up to
  // the text's width.
  for (uint32_t cp : DecodeUtf8(item.text)) {
    uint16_t glyph = file.GlyphFor(cp);
    auto cid = cids.find(glyph);
    glyphs += Hex4(cid != cids.end() ? cid->second : 0);
    advance += file.Advance(glyph);
  }
  // Advances are per 1000 units of font size: 2500 units at 12 points is 30 points wide.
  double width = advance * item.size / 1000.0;
  // Centre and Right move the start back along the rotated baseline by half or all of the width;
  // unrotated, 30 points wide and centred starts 15 points left of x.
  double shift = item.align == TextAlign::Centre ? -width / 2 : item.align == TextAlign::Right ? -width : 0;
  double angle = item.rotation * kPi / 180.0;
  double c = std::cos(angle), s = std::sin(angle);
  // y flips to PDF's bottom-up space, so 100 on an 842-point page becomes 742; the matrix [c s -s
  // c] turns the text anticlockwise.
  double x = item.x + shift * c, y = pageHeight - item.y + shift * s;
  return "BT /F" + std::to_string(item.id) + " " + PdfNumber(item.size) + " Tf " + Colour(item.colour, "rg") + " " +
         PdfNumber(c) + " " + PdfNumber(s) + " " + PdfNumber(-s) + " " + PdfNumber(c) + " " + PdfNumber(x) + " " +
         PdfNumber(y) + " Tm <" + glyphs + "> Tj ET\n";
}

std::string PageDrawing::PageContent(int page, double pageHeight) const {
  std::string out;
  for (const Item& item : m_items) {
    if (item.page != page) continue;
    switch (item.kind) {
      case ItemKind::Text:
        out += TextOperators(item, pageHeight);
        break;
      case ItemKind::Line:
        out += PdfNumber(item.lineWidth) + " w " + Colour(item.colour, "RG") + " " + PdfNumber(item.x) + " " +
               PdfNumber(pageHeight - item.y) + " m " + PdfNumber(item.x2) + " " + PdfNumber(pageHeight - item.y2) +
               " l S\n";
        break;
      case ItemKind::Rectangle:
      case ItemKind::FillRectangle: {
        bool fill = item.kind == ItemKind::FillRectangle;
        // PDF places a rectangle by its bottom-left corner: page height 842, top 100 and height 50
        // give 692.
        std::string rect = PdfNumber(item.x) + " " + PdfNumber(pageHeight - item.y - item.y2) + " " +
                           PdfNumber(item.x2) + " " + PdfNumber(item.y2) + " re";
        out += PdfNumber(item.lineWidth) + " w " + Colour(item.colour, "RG") + " ";
        if (fill) out += Colour(item.colour, "rg") + " ";
        // A fill with no border draws no outline around it.
        out += rect + (fill ? (item.lineWidth > 0 ? " B\n" : " f\n") : " S\n");
        break;
      }
      case ItemKind::Image: {
        auto found = m_images.find(item.id);
        if (found == m_images.end() || !found->second->objectNumber) break;
        // cm scales the unit-square image to w by h points and puts its bottom-left corner at page
        // height less top less h.
        double w = found->second->pixels.width * item.x2, h = found->second->pixels.height * item.y2;
        out += "q " + PdfNumber(w) + " 0 0 " + PdfNumber(h) + " " + PdfNumber(item.x) + " " +
               PdfNumber(pageHeight - item.y - h) + " cm /D" + std::to_string(item.id) + " Do Q\n";
        break;
      }
    }
  }
  return out;
}

}  // namespace tiff2pdf
