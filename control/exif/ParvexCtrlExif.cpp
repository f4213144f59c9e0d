// The EXIF lists: the tags of the current image, which hosts read by index, and the
// texts hosts queue for ASCII tags, which the exports write in place of the image's.
#include "ParvexCtrl.h"

#include "ExifGdiplus.h"
#include "ExifReader.h"
#include "ExifUserTags.h"

namespace {

// GetExifTagsCount is a short, so the list keeps no more entries than it can count.
const INT_PTR maxExifEntries = 32767;

// A record's text up to its first NUL byte.
CString EntryText(const std::string& text)
{
    // Constructing from c_str() stops at the first NUL, so bytes after an embedded NUL are
    // dropped.
    return CString(text.c_str());
}

// The control's queued texts, as the writers ask for them.
UserExifText QueuedTexts(const CParvexCtrl& control)
{
    // The lambda holds a reference to the control, so it must not outlive it.
    return [&control](PROPID id) { return std::string(control.FindUserExifValue(static_cast<int>(id)).GetString()); };
}

} // namespace

BOOL CParvexCtrl::AppendExifEntry(const CString& name, const CString& value, int tag, WORD propertyType)
{
    // Once the cap is reached every further entry is refused, and FALSE tells the caller to stop.
    if (m_exifList.GetCount() >= maxExifEntries)
        return FALSE;
    // The list owns the entry; ClearExifLists deletes it.
    m_exifList.AddTail(new CExifEntry(name, value, tag, propertyType));
    return TRUE;
}

void CParvexCtrl::ReadExifTags(Gdiplus::Bitmap* bitmap, const char* fileName)
{
    CExifReader reader;
    std::vector<CExifTag> records = reader.ReadAll(bitmap);
    // File items are read only when GDI+ gave no records and a name is given; FileExifItemsOf
    // reuses them for a repeated path.
    if (records.empty() && fileName != nullptr && *fileName != '\0')
        records = reader.ReadItems(FileExifItemsOf(fileName));
    for (const CExifTag& record : records)
    {
        // A refused append ends the whole read, so the remaining records are dropped once the list
        // is full.
        if (!AppendExifEntry(EntryText(record.m_name), EntryText(record.m_value), static_cast<int>(record.m_id),
                             record.m_type))
            break;
        if (record.m_name != "MakerNote")
            continue;
        // Maker-note tags follow their MakerNote record with type 0, so UserExifTagForName never
        // treats them as ASCII. A full list ends only this inner loop; the next outer append then
        // fails and stops the rest.
        for (const CExifTag& note : reader.GetMakerNoteTags())
            if (!AppendExifEntry(EntryText(note.m_name), EntryText(note.m_value), static_cast<int>(note.m_id), 0))
                break;
    }
    // GetExifTagsCount reports this value, which is at most 32767, so its cast to short keeps it.
    m_exifCount = static_cast<int>(m_exifList.GetCount());
}

void CParvexCtrl::ClearExifLists()
{
    // Both lists own their entries, so each one is deleted before RemoveAll drops the pointers.
    for (CTypedPtrList<CObList, CExifEntry*>* list : {&m_exifList, &m_userExifList})
    {
        POSITION position = list->GetHeadPosition();
        while (position != nullptr)
            delete list->GetNext(position);
        list->RemoveAll();
    }
    m_exifCount = 0;
}

// The first queued entry of a tag wins, so a later SetExifStringValue for the same tag does not
// change what the writers get.
CString CParvexCtrl::FindUserExifValue(int tag) const
{
    POSITION position = m_userExifList.GetHeadPosition();
    while (position != nullptr)
    {
        const CExifEntry* entry = m_userExifList.GetNext(position);
        if (entry->m_tag == tag)
            return entry->m_value;
    }
    // An empty value means no text is queued, and the writers keep the image's item.
    return CString();
}

void CParvexCtrl::CopyExifProperties(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target) const
{
    if (source == nullptr || target == nullptr)
        return;
    CopyExifItems(*source, *target, QueuedTexts(*this));
}

const std::vector<ExifTextItem>& CParvexCtrl::FileExifItemsOf(const char* fileName)
{
    // A repeated path returns the cached items without reading the file again; ForgetFileExifItems
    // empties the path to force a new read.
    if (m_fileExifPath != fileName)
    {
        m_fileExifItems = FileExifItems(fileName);
        m_fileExifPath = fileName;
    }
    return m_fileExifItems;
}

void CParvexCtrl::ForgetFileExifItems()
{
    m_fileExifPath.Empty();
    m_fileExifItems.clear();
}

std::vector<ExifTextItem> CParvexCtrl::WriteExportExif(Gdiplus::Bitmap* page, const char* pageFile,
                                                       Gdiplus::Bitmap& target)
{
    // The page's own items come first; the file's items are used only when the page has none.
    std::vector<ExifTextItem> imageItems;
    if (page != nullptr)
        imageItems = BitmapExifItems(*page);
    if (imageItems.empty() && pageFile != nullptr && *pageFile != '\0')
        imageItems = FileExifItemsOf(pageFile);
    return ::WriteExportExif(imageItems, target, QueuedTexts(*this));
}

short CParvexCtrl::GetExifTagsCount()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_exifCount);
}

BSTR CParvexCtrl::GetExifTagsName(short index)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // An out-of-range index gives a null BSTR. FindIndex walks from the head, so a read costs time
    // in proportion to the index.
    if (index < 0 || index >= m_exifList.GetCount())
        return nullptr;
    return m_exifList.GetAt(m_exifList.FindIndex(index))->m_name.AllocSysString();
}

BSTR CParvexCtrl::GetExifTagsValue(short index)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (index < 0 || index >= m_exifList.GetCount())
        return nullptr;
    return m_exifList.GetAt(m_exifList.FindIndex(index))->m_value.AllocSysString();
}

BOOL CParvexCtrl::SetExifStringValue(LPCTSTR strTagName, LPCTSTR strValue)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The entries are gathered in list order, so the backward search in UserExifTagForName picks
    // the entry read last.
    std::vector<ExifListedTag> listed;
    POSITION position = m_exifList.GetHeadPosition();
    while (position != nullptr)
    {
        const CExifEntry* entry = m_exifList.GetNext(position);
        listed.push_back({entry->m_name.GetString(), entry->m_tag, entry->m_propertyType});
    }
    const int tag = UserExifTagForName(strTagName, listed);
    // An unknown name, or one whose tag is not ASCII, queues nothing.
    if (tag == 0)
        return FALSE;
    // The text is only queued here; it reaches a file when a copy or export asks for it.
    m_userExifList.AddTail(new CExifEntry(strTagName, strValue, tag, 0));
    return TRUE;
}
