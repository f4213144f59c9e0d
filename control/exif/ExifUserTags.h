// The texts a host queues for ASCII tags and the items the writers make of them.
// Plain C++17: the GDI+ adapter writes these items, tests check them natively.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ExifPropertyItem.h"

// The five tags the exports write from queued texts, in the order they are written.
extern const uint32_t userExifTags[5];

// A tag of the image's list as the name rule sees it: its name, its id and the type
// code of its item (0 when it has none, as for maker-note records).
struct ExifListedTag
{
    std::string name;
    int32_t tag;
    uint16_t type;
};

// The tag a text queued under this name is written to: one of the five fixed names
// (compared case-sensitively), else the last listed tag of exactly that name when it
// holds an ASCII item. 0 when the name gives no tag.
int32_t UserExifTagForName(const std::string& name, const std::vector<ExifListedTag>& listed);

// An item the writers write for a text: every UTF-16 code unit's low byte and a 0
// byte, with the given type; UserComment is always written as UNDEFINED behind the
// 8-byte character code "ASCII\0\0\0".
ExifTextItem MakeExifTextItem(uint32_t id, uint16_t type, const std::u16string& text);

// The queued text for a tag; empty when none is queued.
using QueuedExifText = std::function<std::u16string(uint32_t)>;

// The items a copy writes, in order: every item of the image, unchanged, or with its
// queued text in place of its value (in the item's type) when one is queued.
std::vector<ExifTextItem> CopiedExifItems(const std::vector<ExifTextItem>& imageItems, const QueuedExifText& queued);

// The items an export writes, in order: the copy's, then an ASCII item for each of the
// five user tags that has a queued text. A bitmap keeps one item an id, so a later item
// replaces an earlier one of its id.
std::vector<ExifTextItem> ExportedExifItems(const std::vector<ExifTextItem>& imageItems, const QueuedExifText& queued);
