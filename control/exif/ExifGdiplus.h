// GDI+'s property items: the one seam through which they are listed and set, and the
// writers that put items and queued texts into a bitmap about to be exported.
// Windows only.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

#include "ExifPropertyItem.h"

class CExifPropertySeam
{
public:
    virtual ~CExifPropertySeam() = default;

    // All items of the bitmap, into a buffer that starts with their PropertyItem array.
    // False when GDI+ cannot report or fetch them (the bitmap keeps the status).
    virtual bool GetAll(Gdiplus::Bitmap& bitmap, std::vector<BYTE>& buffer, UINT& count);
    virtual Gdiplus::Status SetOne(Gdiplus::Bitmap& bitmap, const Gdiplus::PropertyItem& item);
};

// The seam in use: GDI+ itself unless a test put another in place (nullptr restores it).
CExifPropertySeam& ExifPropertySeam();
void UseExifPropertySeam(CExifPropertySeam* seam);

// The queued text for a tag, in the ANSI code page; empty when none is queued.
using UserExifText = std::function<std::string(PROPID)>;

// The bitmap's items as GDI+ lists them; none when it cannot.
std::vector<ExifTextItem> BitmapExifItems(Gdiplus::Bitmap& bitmap);

// The items of the image file as GDI+ reads them from it; when GDI+ gives none for a JPEG
// file (as Wine's does not), the items of its EXIF block read here. None for a file that
// cannot be read.
std::vector<ExifTextItem> FileExifItems(const char* path);

// Writes every item of the source into the target: unchanged, or with its queued text
// in place of its value when one is queued. A failed call leaves its status in the
// bitmap concerned and the copy goes on.
void CopyExifItems(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target, const UserExifText& userText);

// Writes what an export carries into the target: the image's items as the copy writes
// them, then the five user tags' queued texts as ASCII items. Returns those items when
// GDI+ did not keep every one of them in the target (Wine's stores none), for the writer
// to put into the file itself; none when it kept them or there were none.
std::vector<ExifTextItem> WriteExportExif(const std::vector<ExifTextItem>& imageItems, Gdiplus::Bitmap& target,
                                          const UserExifText& userText);
