// Little-endian byte builders for property items and maker notes in the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ExifPropertyItem.h"

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline Bytes Shorts(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values)
        Put16(out, v);
    return out;
}

inline Bytes Longs(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values)
        Put32(out, v);
    return out;
}

inline Bytes Text(const std::string& text, bool withNul = true)
{
    Bytes out(text.begin(), text.end());
    if (withNul)
        out.push_back(0);
    return out;
}

inline ExifPropertyItem Item(uint32_t id, uint16_t type, const Bytes& bytes)
{
    return {id, static_cast<uint32_t>(bytes.size()), type, bytes.data()};
}

// A maker note: an optional Olympus header, one directory, its next-directory offset
// and the data of the values longer than 4 bytes, which follow in the order added.
// The offsets of the data count from `firstOffset` for the first value's position,
// as a camera writes offsets that count from its file's TIFF header.
class NoteBuilder
{
public:
    explicit NoteBuilder(bool olympus = false, uint32_t firstOffset = 0x400) : m_olympus(olympus), m_firstOffset(firstOffset) {}

    // An entry whose value is `value`; `count` elements of `type`. A value of up to
    // 4 bytes goes into the entry; a longer one into the data part.
    NoteBuilder& Entry(uint16_t tag, uint16_t type, uint32_t count, const Bytes& value)
    {
        m_entries.push_back({tag, type, count, value, false, 0});
        return *this;
    }

    // An entry with a raw offset field, whatever its value's length.
    NoteBuilder& EntryAt(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset)
    {
        m_entries.push_back({tag, type, count, {}, true, offset});
        return *this;
    }

    NoteBuilder& NextDirectory(uint32_t offset)
    {
        m_next = offset;
        return *this;
    }

    Bytes Build() const
    {
        Bytes note;
        if (m_olympus)
            note = {'O', 'L', 'Y', 'M', 'P', 0, 1, 0};
        Put16(note, static_cast<uint32_t>(m_entries.size()));
        Bytes data;
        for (const auto& e : m_entries)
        {
            Put16(note, e.tag);
            Put16(note, e.type);
            Put32(note, e.count);
            if (e.raw)
                Put32(note, e.offset);
            else if (e.value.size() <= 4)
            {
                Bytes field = e.value;
                field.resize(4, 0);
                note.insert(note.end(), field.begin(), field.end());
            }
            else
            {
                Put32(note, m_firstOffset + static_cast<uint32_t>(data.size()));
                data.insert(data.end(), e.value.begin(), e.value.end());
            }
        }
        Put32(note, m_next);
        note.insert(note.end(), data.begin(), data.end());
        return note;
    }

private:
    struct Entry_
    {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        Bytes value;
        bool raw;
        uint32_t offset;
    };
    bool m_olympus;
    uint32_t m_firstOffset;
    uint32_t m_next = 0;
    std::vector<Entry_> m_entries;
};
