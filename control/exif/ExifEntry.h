// One entry of the control's EXIF lists: a tag of the current image, or a text a host
// queued for a tag. Texts are single-byte ANSI strings.
#pragma once

#include "clbase.h"
#include "clstring.h"

class CExifEntry : public CObject
{
public:
    CExifEntry(const CString& name, const CString& value, int tag, WORD propertyType)
        : m_name(name), m_value(value), m_tag(tag), m_propertyType(propertyType)
    {
    }

    CString m_name;
    CString m_value;
    int m_tag;
    // The type code of the image's item; 0 for maker-note records and queued texts.
    WORD m_propertyType;
};
