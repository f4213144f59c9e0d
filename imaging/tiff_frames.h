// The frames of a TIFF file, told without decoding any of them, and read one at a time
// where the file lies.
#pragma once

class CxImage;

namespace imaging {

// The frames (directories) of the TIFF file, counted along its directory chain: no pixel
// is read and nothing larger than a directory is allocated, so any frame size is counted.
// 0 when the file cannot be opened or is no TIFF libtiff reads.
long CountTiffFrames(const char* path);

// Frame `frame` (0-based) of the TIFF file into out, reading only the directory chain up
// to it and its own strips, under the kit's pixel limit; nothing else is tried when that
// fails (false, with the reason in out's GetLastError and out left without an image).
bool LoadTiffFrame(const char* path, long frame, CxImage& out);

}  // namespace imaging
