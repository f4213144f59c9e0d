// A page's number in its batch drawn as block digits, so a test can read the order of
// the pages back from their pixels: three digits of a 5x7 font, one cell per font dot,
// one empty cell column between digits, scaled with the page.
#pragma once

#include <algorithm>

namespace page_number {

constexpr int kDigits = 3;
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = kGlyphWidth + 1;

struct Layout {
  int cell;  // 0: the page is too small (under 20 x 10 pixels) to carry a number
  int left;
  int top;
};

inline Layout LayoutFor(int width, int height) {
  int cell = std::min(width / (kDigits * kAdvance + 2), height / (kGlyphHeight + 3));
  return {std::max(cell, 0), cell, cell};
}

inline bool GlyphDot(int digit, int col, int row) {
  static const unsigned char kFont[10][kGlyphHeight] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};
  return (kFont[digit][row] >> (kGlyphWidth - 1 - col)) & 1;
}

// Calls dot(x0, y0, size) for every inked cell of number (0..999), top-down coordinates.
template <class Dot>
void Draw(int width, int height, int number, Dot dot) {
  Layout layout = LayoutFor(width, height);
  if (layout.cell == 0) return;
  int digits[kDigits] = {number / 100 % 10, number / 10 % 10, number % 10};
  for (int i = 0; i < kDigits; ++i)
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (GlyphDot(digits[i], col, row))
          dot(layout.left + (i * kAdvance + col) * layout.cell, layout.top + row * layout.cell,
              layout.cell);
}

// The number drawn by Draw, or -1; dark(x, y) tells whether a pixel (top-down) is ink.
template <class Dark>
int Read(int width, int height, Dark dark) {
  Layout layout = LayoutFor(width, height);
  if (layout.cell == 0) return -1;
  int number = 0;
  for (int i = 0; i < kDigits; ++i) {
    int found = -1;
    for (int digit = 0; digit < 10 && found < 0; ++digit) {
      bool same = true;
      for (int row = 0; row < kGlyphHeight && same; ++row)
        for (int col = 0; col < kGlyphWidth && same; ++col) {
          int x = layout.left + (i * kAdvance + col) * layout.cell + layout.cell / 2;
          int y = layout.top + row * layout.cell + layout.cell / 2;
          same = dark(x, y) == GlyphDot(digit, col, row);
        }
      if (same) found = digit;
    }
    if (found < 0) return -1;
    number = number * 10 + found;
  }
  return number;
}

}  // namespace page_number
