// Real numbers as PDF writes them: fixed point, no exponent, no trailing zeros.
#pragma once

#include <string>

namespace tiff2pdf {

std::string PdfNumber(double value);

}  // namespace tiff2pdf
