// The one place that calls zbar: an image scanner, and the symbols it finds in a grey
// image along the scan lines asked for. zbar's headers stay behind this file.
#pragma once

#include <string>
#include <vector>

#include "GreyImage.h"
#include "TurnedImage.h"

// zbar declares its C interface inside namespace zbar when compiled as C++.
namespace zbar {
struct zbar_image_scanner_s;
}

struct ScanLines
{
    bool horizontal = false;
    bool vertical = false;
};

struct FoundSymbol
{
    std::string type;  // zbar's name, as zbarimg prints it
    std::string text;  // UTF-8
    std::vector<GreyPoint> outline;
    // How many scan lines read the same text (1 for 2-D symbols).
    int quality = 0;
    bool twoDimensional = false;
};

class CZbarScanner
{
public:
    // Never throws; a scanner zbar could not make finds nothing.
    CZbarScanner();
    ~CZbarScanner();
    CZbarScanner(const CZbarScanner&) = delete;
    CZbarScanner& operator=(const CZbarScanner&) = delete;

    std::vector<FoundSymbol> Scan(const GreyImage& image, ScanLines lines);

private:
    zbar::zbar_image_scanner_s* m_scanner;
};
