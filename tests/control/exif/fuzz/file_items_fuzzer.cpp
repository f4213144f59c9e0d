// Bytes taken as a JPEG and as a TIFF: the JPEG's EXIF items read, and the items read put
// back into the JPEG and into the TIFF (with a text item when none were read), then read
// again.
#include "ExifFileItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ExifTextItem> items = ReadJpegExifItems(data, size);
    if (items.empty())
        items.push_back({0x013B, ExifTypeAscii, {'A', 'd', 'a', 0}});
    std::vector<uint8_t> jpeg(data, data + size);
    if (PutJpegExifItems(jpeg, items))
        ReadJpegExifItems(jpeg.data(), jpeg.size());
    std::vector<uint8_t> tiff(data, data + size);
    PutTiffExifItems(tiff, items);
    return 0;
}
