/*
 * Wraps one zbar image scanner that lives as long as the object. The constructor creates it and
 * enables UPC-A, UPC-E and ISBN-13; each Scan sets which scan lines to use, hands zbar the packed
 * grey pixels and turns each symbol it reports into a FoundSymbol.
 */
#include "ZbarScanner.h"

#include <zbar.h>

using namespace zbar;

namespace {

FoundSymbol TakeSymbol(const zbar_symbol_t* symbol)
{
    FoundSymbol found;
    const zbar_symbol_type_t type = zbar_symbol_get_type(symbol);
    found.type = zbar_get_symbol_name(type);
    const char* data = zbar_symbol_get_data(symbol);
    // When zbar gives no data the text stays empty; the length comes from zbar, so bytes after an
    // embedded zero are kept.
    if (data != nullptr)
        found.text.assign(data, zbar_symbol_get_data_length(symbol));
    const unsigned corners = zbar_symbol_get_loc_size(symbol);
    for (unsigned i = 0; i < corners; ++i)
        found.outline.push_back({static_cast<double>(zbar_symbol_get_loc_x(symbol, i)),
                                 static_cast<double>(zbar_symbol_get_loc_y(symbol, i))});
    found.quality = zbar_symbol_get_quality(symbol);
    // Only QR and SQ codes count as 2-D, and the accuracy filter keeps those whatever their
    // quality.
    found.twoDimensional = type == ZBAR_QRCODE || type == ZBAR_SQCODE;
    return found;
}

}  // namespace

CZbarScanner::CZbarScanner() : m_scanner(zbar_image_scanner_create())
{
    // Without a scanner every Scan returns nothing and the destructor has nothing to destroy.
    if (m_scanner == nullptr)
        return;
    for (const zbar_symbol_type_t type : {ZBAR_UPCA, ZBAR_UPCE, ZBAR_ISBN13})
        zbar_image_scanner_set_config(m_scanner, type, ZBAR_CFG_ENABLE, 1);
}

CZbarScanner::~CZbarScanner()
{
    if (m_scanner != nullptr)
        zbar_image_scanner_destroy(m_scanner);
}

// Y density is the spacing of horizontal scan lines, X density that of vertical ones;
// 1 is every line, as zbarimg scans, 0 none.
std::vector<FoundSymbol> CZbarScanner::Scan(const GreyImage& image, ScanLines lines)
{
    std::vector<FoundSymbol> symbols;
    if (m_scanner == nullptr || image.width <= 0 || image.height <= 0)
        return symbols;
    // Both densities are set on every call because the scanner keeps the settings of the previous
    // Scan.
    zbar_image_scanner_set_config(m_scanner, ZBAR_NONE, ZBAR_CFG_Y_DENSITY, lines.horizontal ? 1 : 0);
    zbar_image_scanner_set_config(m_scanner, ZBAR_NONE, ZBAR_CFG_X_DENSITY, lines.vertical ? 1 : 0);

    zbar_image_t* zimage = zbar_image_create();
    if (zimage == nullptr)
        return symbols;
    // Y800 is zbar's 8-bit grey format, which matches GreyImage's one byte a pixel in packed rows.
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
    zbar_image_set_data(zimage, image.pixels.data(), image.pixels.size(), nullptr);
    if (zbar_scan_image(m_scanner, zimage) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(zimage); symbol != nullptr;
             symbol = zbar_symbol_next(symbol))
            symbols.push_back(TakeSymbol(symbol));
    }
    zbar_image_destroy(zimage);
    return symbols;
}
