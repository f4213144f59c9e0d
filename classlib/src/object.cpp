/*
 * Provides runtime class information, class lookup by name, and the exception throwers. Each
 * CRuntimeClass links to its base, so IsKindOf walks that chain, and a schema of 0xFFFF marks a
 * class as not serializable. Each CLClassInit pushes its class onto a singly linked list that
 * FromName searches, so the most recently registered class is checked first.
 */
#include <cstring>

#include "clbase.h"
#include "clfile.h"

// The root class has no base and no factory, and 0xFFFF as schema.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // A class counts as derived from itself, and a null argument never matches, since the walk
    // ends at the first null.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

// Function-local, so registrations from static constructors in any order find it ready.
static CLClassInit*& ClassInitHead()
{
    static CLClassInit* head = nullptr;
    return head;
}

CLClassInit::CLClassInit(CRuntimeClass* pClass) : m_pClass(pClass), m_pNext(ClassInitHead())
{
    ClassInitHead() = this;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == nullptr)
        return nullptr;
    for (CLClassInit* p = ClassInitHead(); p != nullptr; p = p->m_pNext)
        if (std::strcmp(p->m_pClass->m_lpszClassName, lpszClassName) == 0)
            return p->m_pClass;
    return nullptr;
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lpszArchiveName(lpszArchiveName)
{
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName)
{
    // Thrown as a heap pointer, so handlers catch CArchiveException*.
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowFileException(int cause)
{
    throw new CFileException(cause);
}
