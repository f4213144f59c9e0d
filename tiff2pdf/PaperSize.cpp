/*
 * Maps paper names to portrait sizes in points and places an image centred on that paper, scaling
 * it down only when it would not fit. An unknown name gives a page of the image's own size with
 * the image at the origin.
 */
#include "PaperSize.h"

#include <algorithm>
#include <cctype>

namespace tiff2pdf {
namespace {

struct Paper {
  const char* name;
  double widthMm;
  double heightMm;
};

const Paper kPapers[] = {{"a3", 297, 420},  {"a4", 210, 297},     {"a5", 148, 210},    {"b4", 250, 353},
                         {"b5", 176, 250},  {"letter", 215.9, 279.4}, {"legal", 215.9, 355.6}};

double MmToPoints(double mm) { return mm * 72.0 / 25.4; }

}  // namespace

bool PaperSizeByName(const std::string& name, double& width, double& height) {
  std::string lower = name;
  // Each char goes through unsigned char because tolower is undefined for negative values other
  // than EOF.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const Paper& paper : kPapers) {
    if (lower == paper.name) {
      width = MmToPoints(paper.widthMm);
      height = MmToPoints(paper.heightMm);
      return true;
    }
  }
  return false;
}

PageLayout LayoutPage(double imageWidth, double imageHeight, const std::string& paperSize) {
  PageLayout layout;
  double paperWidth, paperHeight;
  if (!PaperSizeByName(paperSize, paperWidth, paperHeight)) {
    layout.pageWidth = layout.imageWidth = imageWidth;
    layout.pageHeight = layout.imageHeight = imageHeight;
    return layout;
  }
  if (imageWidth > imageHeight) std::swap(paperWidth, paperHeight);
  // Example: a 1000 by 800 point image on A4 turns the paper to 841.89 by 595.28, scale min(1,
  // 0.842, 0.744) = 0.744, so the image is 744.1 by 595.28 at x 48.9, y 0.
  double scale = std::min({1.0, paperWidth / imageWidth, paperHeight / imageHeight});
  layout.pageWidth = paperWidth;
  layout.pageHeight = paperHeight;
  layout.imageWidth = imageWidth * scale;
  layout.imageHeight = imageHeight * scale;
  layout.imageX = (paperWidth - layout.imageWidth) / 2;
  layout.imageY = (paperHeight - layout.imageHeight) / 2;
  return layout;
}

}  // namespace tiff2pdf
