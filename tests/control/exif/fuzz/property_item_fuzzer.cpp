// An item built from bytes: id (2 bytes), type (1 byte), the rest its value; formatted
// in and outside a maker note, then described.
#include "ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const ExifPropertyItem item{static_cast<uint32_t>(data[0] | (data[1] << 8)), static_cast<uint32_t>(size - 3),
                                data[2], data + 3};
    CExifReader reader;
    reader.FormatValue(item, true);
    CExifTag record = reader.FormatValue(item, false);
    record.Describe();
    return 0;
}
