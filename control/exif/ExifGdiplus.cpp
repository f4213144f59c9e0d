/*
 * Moves EXIF property items between GDI+ bitmaps, image files and ExifTextItem values. All listing
 * and setting goes through ExifPropertySeam(), a file-wide pointer that starts at a seam calling
 * GDI+ directly and that UseExifPropertySeam can swap. Reads copy each item's bytes into owned
 * vectors; writes point PropertyItem structs at those vectors and set them one at a time.
 */
#include "ExifGdiplus.h"

#include "ExifFileItems.h"
#include "ExifReader.h"
#include "ExifUserTags.h"
#include "FileBytes.h"

namespace {

CExifPropertySeam gdiplusSeam;
CExifPropertySeam* currentSeam = &gdiplusSeam;

// The text's UTF-16 code units, from the ANSI code page.
std::u16string Utf16(const std::string& text)
{
    if (text.empty())
        return {};
    // The first call, with no output buffer, only returns the number of UTF-16 units needed; the
    // second fills a string sized to that count.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<wchar_t*>(&wide[0]), units);
    return wide;
}

// Whether GDI+ reports an item of every id.
bool KeepsEvery(Gdiplus::Bitmap& bitmap, const std::vector<ExifTextItem>& items)
{
    // An id whose item size reads as 0 counts as not kept; an empty list gives true.
    for (const ExifTextItem& item : items)
        if (bitmap.GetPropertyItemSize(item.id) == 0)
            return false;
    return true;
}

} // namespace

std::vector<ExifTextItem> BitmapExifItems(Gdiplus::Bitmap& bitmap)
{
    std::vector<BYTE> buffer;
    UINT count = 0;
    std::vector<ExifTextItem> items;
    if (!ExifPropertySeam().GetAll(bitmap, buffer, count))
        return items;
    // Each item's value pointer points further into this same buffer, so the bytes are copied out
    // before the buffer is destroyed.
    const auto* raw = reinterpret_cast<const Gdiplus::PropertyItem*>(buffer.data());
    items.reserve(count);
    for (UINT i = 0; i < count; ++i)
    {
        const auto* value = static_cast<const uint8_t*>(raw[i].value);
        items.push_back({raw[i].id, raw[i].type, std::vector<uint8_t>(value, value + raw[i].length)});
    }
    return items;
}

namespace {

// Items are non-const because PropertyItem::value needs a non-const pointer; SetOne's status is
// ignored, so a failed item does not stop the loop.
void SetItems(Gdiplus::Bitmap& bitmap, std::vector<ExifTextItem>& items)
{
    for (ExifTextItem& written : items)
    {
        Gdiplus::PropertyItem item;
        item.id = written.id;
        item.type = written.type;
        item.length = static_cast<ULONG>(written.bytes.size());
        item.value = written.bytes.data();
        ExifPropertySeam().SetOne(bitmap, item);
    }
}

QueuedExifText Utf16Texts(const UserExifText& userText)
{
    // The lambda holds userText by reference, so it is only valid while userText lives.
    return [&userText](uint32_t id) { return Utf16(userText(id)); };
}

} // namespace

bool CExifPropertySeam::GetAll(Gdiplus::Bitmap& bitmap, std::vector<BYTE>& buffer, UINT& count)
{
    UINT size = 0;
    count = 0;
    if (bitmap.GetPropertySize(&size, &count) != Gdiplus::Ok)
        return false;
    if (count == 0)
        return true;
    buffer.assign(size, 0);
    return bitmap.GetAllPropertyItems(size, count, reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data())) ==
           Gdiplus::Ok;
}

Gdiplus::Status CExifPropertySeam::SetOne(Gdiplus::Bitmap& bitmap, const Gdiplus::PropertyItem& item)
{
    return bitmap.SetPropertyItem(&item);
}

CExifPropertySeam& ExifPropertySeam()
{
    return *currentSeam;
}

void UseExifPropertySeam(CExifPropertySeam* seam)
{
    currentSeam = seam != nullptr ? seam : &gdiplusSeam;
}

std::vector<CExifTag> CExifReader::ReadAll(Gdiplus::Bitmap* bitmap)
{
    return ReadItems(bitmap != nullptr ? BitmapExifItems(*bitmap) : std::vector<ExifTextItem>());
}

std::vector<ExifTextItem> FileExifItems(const char* path)
{
    std::vector<ExifTextItem> items;
    {
        const std::u16string widePath = Utf16(path);
        Gdiplus::Bitmap file(reinterpret_cast<const WCHAR*>(widePath.c_str()));
        if (file.GetLastStatus() == Gdiplus::Ok)
            items = BitmapExifItems(file);
    }
    if (!items.empty())
        return items;
    std::vector<uint8_t> bytes;
    ReadFileBytes(path, bytes);
    return ReadJpegExifItems(bytes.data(), bytes.size());
}

void CopyExifItems(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target, const UserExifText& userText)
{
    std::vector<ExifTextItem> items = CopiedExifItems(BitmapExifItems(source), Utf16Texts(userText));
    SetItems(target, items);
}

std::vector<ExifTextItem> WriteExportExif(const std::vector<ExifTextItem>& imageItems, Gdiplus::Bitmap& target,
                                          const UserExifText& userText)
{
    std::vector<ExifTextItem> items = ExportedExifItems(imageItems, Utf16Texts(userText));
    SetItems(target, items);
    // An empty result tells the caller GDI+ kept every item, so nothing is left to write into the
    // file.
    if (KeepsEvery(target, items))
        items.clear();
    return items;
}
