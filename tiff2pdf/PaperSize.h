// Paper sizes by name and the placement of a page image on the paper.
#pragma once

#include <string>

namespace tiff2pdf {

struct PageLayout {
  double pageWidth = 0;  // points
  double pageHeight = 0;
  double imageX = 0;  // image rectangle, from the bottom-left corner
  double imageY = 0;
  double imageWidth = 0;
  double imageHeight = 0;
};

// Portrait width and height in points of A3, A4, A5, B4, B5, Letter or Legal, in any
// letter case; false for any other name.
bool PaperSizeByName(const std::string& name, double& width, double& height);

// The image at its natural size in points. On a named paper (turned to landscape for a
// landscape image) it is centred and shrunk, keeping its proportions, only when it
// does not fit; an empty or unknown name makes the page the image's size.
PageLayout LayoutPage(double imageWidth, double imageHeight, const std::string& paperSize);

}  // namespace tiff2pdf
