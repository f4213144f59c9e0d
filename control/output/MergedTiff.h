// The direct-scan merges' multi-page TIFF: the first frame of each file, in the order
// given, written one page at a time through the imaging kit, so that only the page at
// hand is held in memory and no number of pages makes the file fail on size.
#pragma once

#include <vector>

#include "classlib.h"

// What the merged file is for: DirectMergeTIF's output, LZW in 24 bits as a classic TIFF
// (a BigTIFF only when the pages may pass the 4 GiB of a classic one), or the temporary
// TIFF of DirectMergePDF, each page one deflated strip that the converter copies as it is,
// in a BigTIFF.
enum class MergedTiffUse { Output, PdfPages };

// Writes the files' frames into tiffPath; an unreadable file adds no page (the reader says
// why in the debug output). False, with tiffPath left as it was, when no file could be read;
// false when the file could not be written.
bool WriteMergedTiff(const std::vector<CString>& files, const CString& tiffPath, MergedTiffUse use);
