// The images the source delivers: drawn pages numbered in their batch, or a BMP file.
#pragma once

#include "twain.h"

#include <string>
#include <vector>

struct PageFormat {
  int width;
  int height;
  int pixelType;  // TWPT_BW, TWPT_GRAY or TWPT_RGB
  double xResolution;
  double yResolution;
  int number;
};

// A packed DIB of the page in movable global memory: white, the number in black block
// digits at the top left, and a band along the bottom that tells the pixel types apart
// (grey 128; red, green and blue thirds). Null when memory runs out.
HGLOBAL DrawPage(const PageFormat& page);

// The packed DIB of a BMP file (everything after its file header); empty on failure.
std::vector<TW_UINT8> ReadBitmapFile(const std::string& path);

// Global memory holding a copy of bytes; null when memory runs out.
HGLOBAL CopyToGlobal(const std::vector<TW_UINT8>& bytes);
