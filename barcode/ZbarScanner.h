// The one place that calls zbar: an image scanner, and the symbols it finds in a grey
// image along the scan lines asked for. zbar's headers stay behind this file.
#pragma once

#include <vector>

#include "FoundSymbol.h"
#include "GreyImage.h"

// zbar declares its C interface inside namespace zbar when compiled as C++.
namespace zbar {
struct zbar_image_scanner_s;
}

struct ScanLines
{
    bool horizontal = false;
    bool vertical = false;
};

class CZbarScanner
{
public:
    // Never throws; a scanner zbar could not make finds nothing. UPC-A, UPC-E and
    // ISBN-13 are reported by their own names, not as the EAN-13 they also are.
    CZbarScanner();
    ~CZbarScanner();
    CZbarScanner(const CZbarScanner&) = delete;
    CZbarScanner& operator=(const CZbarScanner&) = delete;

    std::vector<FoundSymbol> Scan(const GreyImage& image, ScanLines lines);

private:
    zbar::zbar_image_scanner_s* m_scanner;
};
