// One multi-page TIFF file written page by page through the imaging kit, which holds only
// the page at hand in memory (GDI+'s multi-frame encoder keeps every added frame in memory
// under Wine). Never throws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "tiff_page_writer.h"

class CxImage;

// The kit's TIFF codec options a page is written with: the kit's own choice for its depth,
// none, LZW, and Deflate as one strip compressed on every core (libtiff's compression
// numbers).
const uint32_t kKitTiffOwnChoice = 0;
const uint32_t kKitTiffUncompressed = 1;
const uint32_t kKitTiffLzw = 5;
const uint32_t kKitTiffDeflate = 8;

class CKitTiffFile
{
public:
    // Opens path for the pageCount pages it will hold, as a classic TIFF or a BigTIFF; a
    // file that cannot be opened fails every later call.
    CKitTiffFile(const char* path, int pageCount,
                 imaging::TiffFileFormat format = imaging::TiffFileFormat::Classic);
    ~CKitTiffFile();
    CKitTiffFile(const CKitTiffFile&) = delete;
    CKitTiffFile& operator=(const CKitTiffFile&) = delete;

    // Writes the page after the ones before, in the kit's TIFF encoding for it.
    bool Add(const CxImage& page);
    // Completes and closes the file; false when it could not be opened, a page or the close
    // failed.
    bool Finish();
    // Whether a classic file failed because the pages may pass its 4 GiB.
    bool TooLargeForClassic() const;

private:
    std::unique_ptr<FILE, int (*)(FILE*)> m_file;
    std::unique_ptr<imaging::TiffPageWriter> m_pages;
    bool m_tooLarge = false;
};
