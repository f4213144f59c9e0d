// GDI+'s property items: the one seam through which they are listed and set, and the
// writers that put items and queued texts into a bitmap about to be exported.
// Windows only.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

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

// Writes every item of the source into the target: unchanged, or with its queued text
// in place of its value when one is queued. A failed call leaves its status in the
// bitmap concerned and the copy goes on.
void CopyExifItems(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target, const UserExifText& userText);

// Writes what an export carries into the target: the source's items as the copy writes
// them (none for a NULL source), then the five user tags' queued texts as ASCII items.
void WriteExportExif(Gdiplus::Bitmap* source, Gdiplus::Bitmap& target, const UserExifText& userText);
