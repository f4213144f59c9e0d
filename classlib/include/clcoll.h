// Collections: linked lists iterated by POSITION (CObList, CPtrList, CStringList and
// the typed wrapper CTypedPtrList) and the growable array CArray.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "clbase.h"
#include "clfile.h"
#include "clstring.h"

// The list machinery shared by the three lists; a POSITION is a node of the list it came from.
template <class TYPE, class ARG_TYPE>
class CLLinkedList
{
public:
    // Nodes are allocated one by one; the block size is accepted for source compatibility.
    explicit CLLinkedList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    // Deletes every node through RemoveAll; when the elements are pointers, the objects they point
    // to are left alone.
    ~CLLinkedList() { RemoveAll(); }
    // Copying is disabled because a member-wise copy would share the nodes, and both lists would
    // then delete them.
    CLLinkedList(const CLLinkedList&) = delete;
    CLLinkedList& operator=(const CLLinkedList&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty: m_pHead is then null and is dereferenced without a check. The
    // same holds for GetTail and for the Remove calls below.
    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }

    // The value is copied out first because Unlink deletes the node that holds it.
    TYPE RemoveHead() { Node* p = m_pHead; TYPE v = p->data; Unlink(p); return v; }
    TYPE RemoveTail() { Node* p = m_pTail; TYPE v = p->data; Unlink(p); return v; }

    // Both ends go through InsertNode. On an empty list the null neighbour makes the new node both
    // head and tail.
    POSITION AddHead(ARG_TYPE value) { return InsertNode(nullptr, m_pHead, value); }
    POSITION AddTail(ARG_TYPE value) { return InsertNode(m_pTail, nullptr, value); }

    // The next pointer is saved before each delete, because the node cannot be read afterwards.
    void RemoveAll()
    {
        Node* p = m_pHead;
        while (p != nullptr) {
            Node* next = p->next;
            delete p;
            p = next;
        }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return ToPos(m_pHead); }
    POSITION GetTailPosition() const { return ToPos(m_pTail); }
    // Returns the element at rPosition and moves rPosition to the next node. For a list A, B: the
    // head position yields A and moves to B's node; the next call yields B and sets rPosition to
    // NULL, which ends a walk. rPosition must not be NULL.
    TYPE& GetNext(POSITION& rPosition) { Node* p = FromPos(rPosition); rPosition = ToPos(p->next); return p->data; }
    const TYPE& GetNext(POSITION& rPosition) const { Node* p = FromPos(rPosition); rPosition = ToPos(p->next); return p->data; }
    TYPE& GetPrev(POSITION& rPosition) { Node* p = FromPos(rPosition); rPosition = ToPos(p->prev); return p->data; }
    const TYPE& GetPrev(POSITION& rPosition) const { Node* p = FromPos(rPosition); rPosition = ToPos(p->prev); return p->data; }
    TYPE& GetAt(POSITION position) { return FromPos(position)->data; }
    const TYPE& GetAt(POSITION position) const { return FromPos(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { FromPos(pos)->data = value; }
    // Only the removed node's POSITION becomes invalid. Nodes are allocated one by one, so every
    // other position stays usable.
    void RemoveAt(POSITION position) { Unlink(FromPos(position)); }

    // A NULL position means the front, so the new element becomes the head. InsertAfter treats
    // NULL as the end.
    POSITION InsertBefore(POSITION position, ARG_TYPE value)
    {
        if (position == nullptr)
            return AddHead(value);
        Node* p = FromPos(position);
        return InsertNode(p->prev, p, value);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE value)
    {
        if (position == nullptr)
            return AddTail(value);
        Node* p = FromPos(position);
        return InsertNode(p, p->next, value);
    }

    // The 0-based nIndex-th node, or NULL when the list is shorter.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // Walks from the head, so the cost grows with nIndex. With 3 elements, index 2 takes two
        // steps and returns the tail, while index 3 returns NULL.
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        Node* p = m_pHead;
        while (nIndex-- > 0)
            p = p->next;
        return ToPos(p);
    }

protected:
    // next is declared before prev because InsertNode builds nodes with {next, prev, value} in
    // declaration order. Swapping the two fields would swap the links.
    struct Node
    {
        Node* next;
        Node* prev;
        TYPE data;
    };

    // The search starts just after startAfter. Passing the last match back in therefore continues
    // to the following one, and NULL starts at the head.
    template <class Pred>
    POSITION FindIf(POSITION startAfter, Pred pred) const
    {
        Node* p = startAfter == nullptr ? m_pHead : FromPos(startAfter)->next;
        for (; p != nullptr; p = p->next)
            if (pred(p->data))
                return ToPos(p);
        return nullptr;
    }

private:
    // A POSITION is the node's address, reinterpreted. CLPositionTag is only declared, so callers
    // can store and pass a POSITION but cannot use it directly.
    static POSITION ToPos(Node* p) { return reinterpret_cast<POSITION>(p); }
    static Node* FromPos(POSITION pos) { return reinterpret_cast<Node*>(pos); }

    // Links the new node between prev and next. A null prev makes it the head and a null next
    // makes it the tail; each conditional picks which pointer to rewrite. For example, inserting
    // between A and B sets A->next and B->prev to the new node.
    POSITION InsertNode(Node* prev, Node* next, ARG_TYPE value)
    {
        Node* p = new Node{next, prev, value};
        (prev != nullptr ? prev->next : m_pHead) = p;
        (next != nullptr ? next->prev : m_pTail) = p;
        ++m_nCount;
        return ToPos(p);
    }

    // The mirror of InsertNode. A neighbour that is missing means p was the head or the tail, so
    // m_pHead or m_pTail takes over p's link.
    void Unlink(Node* p)
    {
        (p->prev != nullptr ? p->prev->next : m_pHead) = p->next;
        (p->next != nullptr ? p->next->prev : m_pTail) = p->prev;
        delete p;
        --m_nCount;
    }

    // Head and tail are both null exactly when m_nCount is 0.
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};

// A list of object pointers; it never deletes the objects it holds.
class CObList : public CObject, public CLLinkedList<CObject*, CObject*>
{
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(INT_PTR nBlockSize = 10) : CLLinkedList(nBlockSize) {}
    using CLLinkedList::AddHead;
    using CLLinkedList::AddTail;
    void AddHead(CObList* pNewList);
    void AddTail(CObList* pNewList);
    // Matches by pointer identity only, never by the objects' contents.
    POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const
    {
        return FindIf(startAfter, [searchValue](CObject* p) { return p == searchValue; });
    }
    // Stores the count and every object with its class; loading appends what it reads.
    void Serialize(CArchive& ar) override;
};

// Holds untyped pointers and never frees what they point to.
class CPtrList : public CObject, public CLLinkedList<void*, void*>
{
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR nBlockSize = 10) : CLLinkedList(nBlockSize) {}
    POSITION Find(void* searchValue, POSITION startAfter = nullptr) const
    {
        return FindIf(startAfter, [searchValue](void* p) { return p == searchValue; });
    }
};

// Elements are passed as char pointers, and each node's CString is constructed from the pointer it
// is given.
class CStringList : public CObject, public CLLinkedList<CString, const char*>
{
    DECLARE_DYNAMIC(CStringList)
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : CLLinkedList(nBlockSize) {}
    // Exact, case-sensitive match.
    POSITION Find(const char* searchValue, POSITION startAfter = nullptr) const
    {
        return FindIf(startAfter, [searchValue](const CString& s) { return s == searchValue; });
    }
};

// A CObList or CPtrList whose elements are of one pointer type.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS
{
public:
    // Every getter static_casts the stored base pointer without a check. Only TYPE pointers should
    // therefore go into the list.
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION InsertBefore(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertBefore(pos, newElement); }
    POSITION InsertAfter(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertAfter(pos, newElement); }
};

// Element serialisation of CArray: raw bytes for plain data; other types provide an overload.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount);

// The elements live in a std::vector, so GetData is contiguous and invalidated by any call that
// changes the size.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject
{
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // Returns -1 for an empty array.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised; nGrowBy is accepted for source compatibility.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        (void)nGrowBy;
        // A negative size empties the array.
        m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    // Index turns a negative index into the largest size_t, so vector::at throws std::out_of_range
    // instead of wrapping to a valid element.
    const TYPE& GetAt(INT_PTR nIndex) const { return m_data.at(Index(nIndex)); }
    TYPE& GetAt(INT_PTR nIndex) { return m_data.at(Index(nIndex)); }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data.at(Index(nIndex)) = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data.at(Index(nIndex)); }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data.at(Index(nIndex)); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }

    // With size 2 and nIndex 5, the array grows to 6 with value-initialised elements and then
    // element 5 is set. A negative index falls through to SetAt, which throws.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        SetAt(nIndex, newElement);
    }
    // Returns the new element's index, which is the new size minus one.
    INT_PTR Add(ARG_TYPE newElement)
    {
        m_data.push_back(newElement);
        return GetUpperBound();
    }
    // Returns the index at which src's first element now sits, which is the old size.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return old;
    }
    void Copy(const CArray& src) { m_data = src.m_data; }
    // Inserting past the end grows the array up to the insertion point first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            return;
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), newElement);
    }
    // Removes what exists of [nIndex, nIndex + nCount).
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize())
            return;
        // With size 5, nIndex 3 and nCount 10, last is clamped to 5, so only elements 3 and 4 go.
        INT_PTR last = nIndex + nCount > GetSize() ? GetSize() : nIndex + nCount;
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
    }

    void Serialize(CArchive& ar) override;

private:
    static size_t Index(INT_PTR nIndex) { return nIndex < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(nIndex); }
    std::vector<TYPE> m_data;
};

// For example, 1000 four-byte ints move as one 4000-byte block. The byte count must fit the UINT
// that Write and EnsureRead take, so more than 0xFFFFFFFF bytes throws.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    static_assert(std::is_trivially_copyable<TYPE>::value, "give SerializeElements an overload for this type");
    // A zero or negative count reads and writes nothing. This also keeps a null GetData of an
    // empty array from being used.
    if (nCount <= 0)
        return;
    uint64_t bytes = static_cast<uint64_t>(nCount) * sizeof(TYPE);
    if (bytes > 0xFFFFFFFFu)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (ar.IsStoring())
        ar.Write(pElements, static_cast<UINT>(bytes));
    else
        ar.EnsureRead(pElements, static_cast<UINT>(bytes));
}

// CString is not trivially copyable, so each string goes through the archive's own operators, one
// after another.
template <>
inline void SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}

// Writes the count and then the elements. Loading resizes the array to the stored count, and every
// element is then overwritten by the read, so earlier contents do not survive.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    } else {
        DWORD_PTR n = ar.ReadCount();
        // Every element takes at least one byte, so a count beyond the data is corrupt.
        if (!ar.HasBytes(n))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        // Reached only after HasBytes accepts n, so the resize cannot follow a corrupt count.
        SetSize(static_cast<INT_PTR>(n));
    }
    SerializeElements<TYPE>(ar, GetData(), GetSize());
}
