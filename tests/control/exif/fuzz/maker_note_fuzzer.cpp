// Raw bytes as a maker note.
#include "ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CExifReader reader;
    reader.ParseMakerNote(data, size);
    return 0;
}
