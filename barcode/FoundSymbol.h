// A symbol as one reading engine finds it in a grey image, before the reader's core
// places it on the page.
#pragma once

#include <string>
#include <vector>

#include "TurnedImage.h"

struct FoundSymbol
{
    std::string type;  // the symbology's own name: "EAN-13", "UPC-A", "QR-Code", "DataMatrix"...
    std::string text;  // UTF-8
    std::vector<GreyPoint> outline;  // in pixels of the image searched
    // How many scan lines read the same text (1 for 2-D symbols).
    int quality = 0;
    bool twoDimensional = false;
};
