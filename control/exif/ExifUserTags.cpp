/*
 * Turns texts queued under tag names into the EXIF text items the writers write. A name resolves
 * to a tag through the five fixed names first and then the image's listed tags. The writers then
 * ask a QueuedExifText callback for each id. A copy only rewrites items the image already has,
 * while an export also appends, after the copied items, an ASCII item for each user tag with a
 * queued text.
 */
#include "ExifUserTags.h"

#include <iterator>

#include "ExifPropertyItem.h"

// ExportedExifItems appends the user items in this order.
const uint32_t userExifTags[5] = {ExifTagImageTitle, ExifTagImageDescription, ExifTagArtist, ExifTagCopyright,
                                  ExifTagUserComment};

namespace {

struct FixedName
{
    const char* name;
    int32_t tag;
};

const FixedName fixedNames[] = {
    {"ImageTitle", ExifTagImageTitle}, {"ImageDescription", ExifTagImageDescription}, {"Artist", ExifTagArtist},
    {"Copyright", ExifTagCopyright},   {"UserComment", ExifTagUserComment},
};

} // namespace

int32_t UserExifTagForName(const std::string& name, const std::vector<ExifListedTag>& listed)
{
    // A fixed name wins even when the image lists a tag of the same name.
    for (const FixedName& fixed : fixedNames)
        if (name == fixed.name)
            return fixed.tag;
    // The search runs from the back, so the last listed tag of the name decides: if that one is
    // not ASCII, 0 is returned even when an earlier one of the same name is.
    for (auto entry = listed.rbegin(); entry != listed.rend(); ++entry)
        if (entry->name == name)
            return entry->type == ExifTypeAscii ? entry->tag : 0;
    return 0;
}

ExifTextItem MakeExifTextItem(uint32_t id, uint16_t type, const std::u16string& text)
{
    ExifTextItem item{id, type, {}};
    // UserComment's type is replaced whatever type the caller passed.
    if (id == ExifTagUserComment)
    {
        static const uint8_t characterCode[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
        item.type = ExifTypeUndefined;
        item.bytes.assign(std::begin(characterCode), std::end(characterCode));
    }
    for (char16_t unit : text)
        item.bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    item.bytes.push_back(0);
    return item;
}

std::vector<ExifTextItem> CopiedExifItems(const std::vector<ExifTextItem>& imageItems, const QueuedExifText& queued)
{
    std::vector<ExifTextItem> written;
    written.reserve(imageItems.size());
    for (const ExifTextItem& item : imageItems)
    {
        const std::u16string text = queued(item.id);
        // An empty queued text keeps the image's item exactly as it is.
        written.push_back(text.empty() ? item : MakeExifTextItem(item.id, item.type, text));
    }
    return written;
}

std::vector<ExifTextItem> ExportedExifItems(const std::vector<ExifTextItem>& imageItems, const QueuedExifText& queued)
{
    std::vector<ExifTextItem> written = CopiedExifItems(imageItems, queued);
    for (uint32_t tag : userExifTags)
    {
        const std::u16string text = queued(tag);
        if (!text.empty())
            written.push_back(MakeExifTextItem(tag, ExifTypeAscii, text));
    }
    return written;
}
