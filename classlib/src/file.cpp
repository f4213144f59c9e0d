/*
 * Provides a disk file over C stdio streams, a memory file over a growable byte buffer, and an
 * archive that serializes values and object graphs through either kind of file. A CArchive is
 * fixed to load or store mode; its Read and Write check that mode and then forward to the file.
 * Counts use a short form or a long form. Each class and object gets the next index the first time
 * it is written, so a repeated pointer becomes a back-reference. The reader rebuilds the same
 * table in the same order, so both sides must call Serialize in matching sequence.
 */
#include <cstring>

#include "clfile.h"

#ifdef _WIN32
// Platform seek and tell variants that take and return wide offset types rather than long.
#define CL_FSEEK _fseeki64
#define CL_FTELL _ftelli64
#else
#define CL_FSEEK fseeko
#define CL_FTELL ftello
#endif

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CFile::~CFile()
{
    Close();
}

// Closes any stream already open, so reopening does not leak it. The access bits and the create
// flags choose the fopen mode: read without create gives "rb"; create without modeNoTruncate
// truncates with "w+b" or "wb"; every other case opens the existing file for update and creates it
// only when modeCreate is set.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    Close();
    // The low two bits of the flags hold the access value.
    const UINT access = nOpenFlags & 0x3;
    const bool create = (nOpenFlags & modeCreate) != 0;
    const bool keep = (nOpenFlags & modeNoTruncate) != 0;
    FILE* f = nullptr;
    if (access == modeRead && !create) {
        f = std::fopen(lpszFileName, "rb");
    } else if (create && !keep) {
        f = std::fopen(lpszFileName, access == modeReadWrite ? "w+b" : "wb");
    } else {
        // Write-only access without modeCreate also lands here, so the file must already exist and
        // is opened read/write.
        f = std::fopen(lpszFileName, "r+b");
        if (f == nullptr && create)
            f = std::fopen(lpszFileName, "w+b");
    }
    if (f == nullptr) {
        // Every fopen failure is reported as fileNotFound, whatever its real cause, and pError may
        // be null.
        if (pError != nullptr)
            pError->m_cause = CFileException::fileNotFound;
        return FALSE;
    }
    m_pStream = f;
    m_strFileName = lpszFileName;
    return TRUE;
}

// Clearing the pointer makes repeated Close calls, and the call in the destructor, harmless.
void CFile::Close()
{
    if (m_pStream != nullptr) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
    }
}

// Returns the byte count fread delivered, which is short at end of file; a closed file reads 0
// rather than throwing, unlike Write.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_pStream == nullptr || nCount == 0)
        return 0;
    return static_cast<UINT>(std::fread(lpBuf, 1, nCount, m_pStream));
}

// A closed stream or a short fwrite both throw diskFull.
void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_pStream == nullptr || std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        AfxThrowFileException(CFileException::diskFull);
}

// Any nFrom other than begin or end counts from the current position; the result is the new
// absolute offset.
uint64_t CFile::Seek(int64_t lOff, UINT nFrom)
{
    if (m_pStream == nullptr)
        AfxThrowFileException(CFileException::genericException);
    int whence = nFrom == begin ? SEEK_SET : (nFrom == end ? SEEK_END : SEEK_CUR);
    if (CL_FSEEK(m_pStream, lOff, whence) != 0)
        AfxThrowFileException(CFileException::genericException);
    return static_cast<uint64_t>(CL_FTELL(m_pStream));
}

// Saves the current position, seeks to the end to measure, then restores the position, so the
// stream moves only for the duration of the call; a failed tell yields 0.
uint64_t CFile::GetLength() const
{
    if (m_pStream == nullptr)
        return 0;
    auto here = CL_FTELL(m_pStream);
    CL_FSEEK(m_pStream, 0, SEEK_END);
    auto length = CL_FTELL(m_pStream);
    CL_FSEEK(m_pStream, here, SEEK_SET);
    return length < 0 ? 0 : static_cast<uint64_t>(length);
}

void CFile::Flush()
{
    if (m_pStream != nullptr)
        std::fflush(m_pStream);
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // The position may lie beyond the data after a Seek, in which case nothing is available.
    // Example: size 10, position 7, nCount 5 gives n = 3 and position 10.
    size_t available = m_position < m_data.size() ? m_data.size() - m_position : 0;
    size_t n = nCount < available ? nCount : available;
    if (n > 0)
        std::memcpy(lpBuf, m_data.data() + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    // A write after seeking past the end grows the buffer to cover the gap as well as the new
    // bytes.
    if (m_position + nCount > m_data.size())
        m_data.resize(m_position + nCount);
    std::memcpy(m_data.data() + m_position, lpBuf, nCount);
    m_position += nCount;
}

// Only a negative target throws; positions past the end are allowed. Example: with 100 bytes,
// Seek(-20, end) gives 80.
uint64_t CMemFile::Seek(int64_t lOff, UINT nFrom)
{
    int64_t base = nFrom == begin ? 0 : (nFrom == end ? static_cast<int64_t>(m_data.size()) : static_cast<int64_t>(m_position));
    int64_t target = base + lOff;
    if (target < 0)
        AfxThrowFileException(CFileException::genericException);
    m_position = static_cast<size_t>(target);
    return static_cast<uint64_t>(target);
}

namespace {

// Marks a null pointer.
const WORD kNullTag = 0x0000;
// Introduces a full class description: schema, name length, then the name.
const WORD kNewClassTag = 0xFFFF;
// High bit set with an index below it is a back-reference to a class; a plain value below 0x8000
// is a back-reference to an object.
const WORD kClassTag = 0x8000;
// Caps the table so indices stay below the class bit and never reach the 0xFFFF tag.
const UINT kMaxMapCount = 0x7FFE;
// Upper bound on a class name read from the archive, which sizes the stack buffer.
const WORD kMaxClassName = 64;

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode)
{
    // Index 0 stands for NULL in both directions.
    m_loadArray.push_back(nullptr);
    m_loadIsClass.push_back(false);
}

// Asking for store on a load archive throws readOnly, and asking for load on a store archive
// throws writeOnly.
void CArchive::CheckMode(UINT nMode) const
{
    if (m_nMode != nMode)
        AfxThrowArchiveException(nMode == store ? CArchiveException::readOnly : CArchiveException::writeOnly);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckMode(load);
    return m_pFile->Read(lpBuf, nMax);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckMode(store);
    m_pFile->Write(lpBuf, nMax);
}

// Any short read throws endOfFile instead of returning a partial count.
void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Checks a claimed length against the bytes left in the file before anything is allocated; a
// position past the end gives FALSE.
BOOL CArchive::HasBytes(uint64_t nBytes) const
{
    uint64_t position = m_pFile->Seek(0, CFile::current);
    uint64_t length = m_pFile->GetLength();
    return length >= position && length - position >= nBytes;
}

// Values below 0xFFFF take 2 bytes; 0xFFFF and above write the 0xFFFF marker followed by 32 bits.
// For example, 300 takes 2 bytes and 70000 takes 6. Values of 2^32 or more throw.
void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    if ((static_cast<uint64_t>(dwCount) >> 32) != 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    *this << static_cast<WORD>(0xFFFF) << static_cast<uint32_t>(dwCount);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    uint32_t dw = 0;
    *this >> dw;
    return dw;
}

// Writes the length prefix and then the raw characters, with no terminator.
CArchive& CArchive::operator<<(const CString& str)
{
    WriteCount(static_cast<DWORD_PTR>(str.GetLength()));
    Write(str.GetString(), static_cast<UINT>(str.GetLength()));
    return *this;
}

CArchive& CArchive::operator>>(CString& str)
{
    DWORD_PTR n = ReadCount();
    // A corrupt count that is larger than the remaining file fails here, before the buffer is
    // sized. Reading into a temporary leaves str unchanged on failure.
    if (!HasBytes(n))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    CString s;
    EnsureRead(s.GetBufferSetLength(static_cast<int>(n)), static_cast<UINT>(n));
    str = s;
    return *this;
}

// Each new class and each new object takes index size+1. Example: the first object of a new class
// writes its class as 1 and the object becomes 2; another object of that class writes 0x8001 and
// becomes 3; writing the first object again writes just 2.
void CArchive::WriteObject(const CObject* pOb)
{
    if (pOb == nullptr) {
        *this << kNullTag;
        return;
    }
    auto known = m_storeMap.find(pOb);
    if (known != m_storeMap.end()) {
        *this << static_cast<WORD>(known->second);
        return;
    }
    const CRuntimeClass* pClass = pOb->GetRuntimeClass();
    // Classes with schema 0xFFFF cannot be stored.
    if (pClass->m_wSchema == 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badClass);
    // Leaves room for both a class entry and an object entry.
    if (m_storeMap.size() + 2 > kMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex);
    auto knownClass = m_storeMap.find(pClass);
    if (knownClass != m_storeMap.end()) {
        *this << static_cast<WORD>(kClassTag | knownClass->second);
    } else {
        const WORD nameLength = static_cast<WORD>(std::strlen(pClass->m_lpszClassName));
        *this << kNewClassTag << static_cast<WORD>(pClass->m_wSchema) << nameLength;
        Write(pClass->m_lpszClassName, nameLength);
        const UINT classIndex = static_cast<UINT>(m_storeMap.size() + 1);
        m_storeMap.emplace(pClass, classIndex);
    }
    // The object is registered before Serialize, so pointers back to it met during its own data
    // are written as back-references.
    const UINT objectIndex = static_cast<UINT>(m_storeMap.size() + 1);
    m_storeMap.emplace(pOb, objectIndex);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Rebuilds the writer's table in the same order: a new class pushes a class entry and a new object
// pushes an object entry, so indices line up. m_loadIsClass keeps class and object slots apart.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    WORD tag = 0;
    *this >> tag;
    if (tag == kNullTag)
        return nullptr;

    const CRuntimeClass* pClass = nullptr;
    if (tag == kNewClassTag) {
        WORD schema = 0, nameLength = 0;
        *this >> schema >> nameLength;
        // The length is bounded before reading into the fixed buffer, which is zero-filled so the
        // name stays terminated.
        if (nameLength == 0 || nameLength > kMaxClassName)
            AfxThrowArchiveException(CArchiveException::badClass);
        char name[kMaxClassName + 1] = {};
        EnsureRead(name, nameLength);
        pClass = CRuntimeClass::FromName(name);
        if (pClass == nullptr)
            AfxThrowArchiveException(CArchiveException::badClass);
        if (pClass->m_wSchema != schema)
            AfxThrowArchiveException(CArchiveException::badSchema);
        if (m_loadArray.size() > kMaxMapCount)
            AfxThrowArchiveException(CArchiveException::badIndex);
        m_loadArray.push_back(pClass);
        m_loadIsClass.push_back(true);
    } else if (tag & kClassTag) {
        UINT index = tag & ~kClassTag;
        if (index == 0 || index >= m_loadArray.size() || !m_loadIsClass[index])
            AfxThrowArchiveException(CArchiveException::badIndex);
        pClass = static_cast<const CRuntimeClass*>(m_loadArray[index]);
    } else {
        // Null slots, meaning index 0 or an object whose Serialize failed, are rejected as bad
        // references.
        if (tag >= m_loadArray.size() || m_loadIsClass[tag] || m_loadArray[tag] == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(const_cast<void*>(m_loadArray[tag]));
        if (pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass);
        return pOb;
    }

    // New objects are checked by class before creation; back-referenced objects are checked with
    // IsKindOf.
    if (pClassRefRequested != nullptr && !pClass->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass);
    CObject* pOb = pClass->CreateObject();
    if (pOb == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass);
    if (m_loadArray.size() > kMaxMapCount) {
        delete pOb;
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    // Registered before its own data, so later references to it resolve.
    const size_t index = m_loadArray.size();
    m_loadArray.push_back(pOb);
    m_loadIsClass.push_back(false);
    try {
        pOb->Serialize(*this);
    } catch (...) {
        m_loadArray[index] = nullptr;
        delete pOb;
        throw;
    }
    return pOb;
}

// Each field is written as a fixed 32-bit value, in member order.
CArchive& operator<<(CArchive& ar, const POINT& pt)
{
    return ar << static_cast<int32_t>(pt.x) << static_cast<int32_t>(pt.y);
}

CArchive& operator<<(CArchive& ar, const SIZE& size)
{
    return ar << static_cast<int32_t>(size.cx) << static_cast<int32_t>(size.cy);
}

CArchive& operator<<(CArchive& ar, const RECT& rect)
{
    return ar << static_cast<int32_t>(rect.left) << static_cast<int32_t>(rect.top)
              << static_cast<int32_t>(rect.right) << static_cast<int32_t>(rect.bottom);
}

CArchive& operator>>(CArchive& ar, POINT& pt)
{
    int32_t v[2];
    // Reads all fields in one EnsureRead, in the order the matching << wrote them.
    ar.EnsureRead(v, sizeof v);
    pt.x = v[0];
    pt.y = v[1];
    return ar;
}

CArchive& operator>>(CArchive& ar, SIZE& size)
{
    int32_t v[2];
    ar.EnsureRead(v, sizeof v);
    size.cx = v[0];
    size.cy = v[1];
    return ar;
}

CArchive& operator>>(CArchive& ar, RECT& rect)
{
    int32_t v[4];
    ar.EnsureRead(v, sizeof v);
    rect.left = v[0];
    rect.top = v[1];
    rect.right = v[2];
    rect.bottom = v[3];
    return ar;
}
