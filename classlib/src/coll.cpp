/*
 * Lets object lists take in another list at either end, and write or read themselves through an
 * archive as a count followed by each object reference in head-to-tail order.
 */
#include "clcoll.h"
#include "clfile.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CStringList, CObject)

void CObList::AddHead(CObList* pNewList)
{
    // Walking backwards keeps the added elements in their order.
    for (POSITION pos = pNewList->GetTailPosition(); pos != nullptr;)
        AddHead(pNewList->GetPrev(pos));
}

void CObList::AddTail(CObList* pNewList)
{
    for (POSITION pos = pNewList->GetHeadPosition(); pos != nullptr;)
        AddTail(pNewList->GetNext(pos));
}

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos != nullptr;)
            ar << GetNext(pos);
        return;
    }
    // Checks the count against the data first: n references need at least 2n bytes, so a count
    // larger than the archive throws end-of-file before any object is read.
    DWORD_PTR n = ar.ReadCount();
    // Every object reference takes at least its two-byte tag.
    if (!ar.HasBytes(static_cast<uint64_t>(n) * 2))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (DWORD_PTR i = 0; i < n; ++i) {
        CObject* pOb = nullptr;
        ar >> pOb;
        AddTail(pOb);
    }
}
