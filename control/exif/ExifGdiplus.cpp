#include "ExifGdiplus.h"

#include "ExifReader.h"
#include "ExifUserTags.h"

namespace {

CExifPropertySeam gdiplusSeam;
CExifPropertySeam* currentSeam = &gdiplusSeam;

// The text's UTF-16 code units, from the ANSI code page.
std::u16string Utf16(const std::string& text)
{
    if (text.empty())
        return {};
    const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<wchar_t*>(&wide[0]), units);
    return wide;
}

Gdiplus::Status SetTextItem(Gdiplus::Bitmap& bitmap, PROPID id, WORD type, const std::string& text)
{
    ExifTextItem written = MakeExifTextItem(id, type, Utf16(text));
    Gdiplus::PropertyItem item;
    item.id = written.id;
    item.type = written.type;
    item.length = static_cast<ULONG>(written.bytes.size());
    item.value = written.bytes.data();
    return ExifPropertySeam().SetOne(bitmap, item);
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
    std::vector<CExifTag> records;
    std::vector<BYTE> buffer;
    UINT count = 0;
    m_makerNoteTags.clear();
    if (bitmap == nullptr || !ExifPropertySeam().GetAll(*bitmap, buffer, count))
        return records;
    const auto* items = reinterpret_cast<const Gdiplus::PropertyItem*>(buffer.data());
    for (UINT i = 0; i < count; ++i)
    {
        const ExifPropertyItem item{items[i].id, items[i].length, items[i].type, items[i].value};
        CExifTag record = FormatValue(item, false);
        record.Describe();
        if (!record.m_name.empty())
            records.push_back(std::move(record));
    }
    return records;
}

void CopyExifItems(Gdiplus::Bitmap& source, Gdiplus::Bitmap& target, const UserExifText& userText)
{
    std::vector<BYTE> buffer;
    UINT count = 0;
    if (!ExifPropertySeam().GetAll(source, buffer, count))
        return;
    const auto* items = reinterpret_cast<const Gdiplus::PropertyItem*>(buffer.data());
    for (UINT i = 0; i < count; ++i)
    {
        const std::string text = userText(items[i].id);
        if (text.empty())
            ExifPropertySeam().SetOne(target, items[i]);
        else
            SetTextItem(target, items[i].id, items[i].type, text);
    }
}

void SetAsciiProperty(Gdiplus::Bitmap& bitmap, PROPID tag, const std::string& text)
{
    if (!text.empty())
        SetTextItem(bitmap, tag, ExifTypeAscii, text);
}
