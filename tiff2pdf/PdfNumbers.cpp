#include "PdfNumbers.h"

#include <cmath>
#include <cstdio>

namespace tiff2pdf {

std::string PdfNumber(double value) {
  // Clamped far beyond any page so that no exponent is ever written.
  if (!std::isfinite(value)) value = 0;
  if (value > 1e9) value = 1e9;
  if (value < -1e9) value = -1e9;
  char text[40];
  snprintf(text, sizeof text, "%.4f", value);
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

}  // namespace tiff2pdf
