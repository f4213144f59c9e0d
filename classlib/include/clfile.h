// Files and archives: CFile on the C runtime, CMemFile in memory, and CArchive, the
// little-endian binary stream that documents and their objects serialise through.
#pragma once

#include <cstdio>
#include <map>
#include <type_traits>
#include <vector>

#include "clbase.h"
#include "clgeom.h"
#include "clstring.h"

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030, shareDenyNone = 0x0040,
        modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000,
        typeText = 0x4000, typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile() override;

    // FALSE when the file cannot be opened; pError, when given, gets the cause.
    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual void Close();
    // Returns the bytes read, fewer at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes everything or throws CFileException.
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual uint64_t Seek(int64_t lOff, UINT nFrom);
    virtual uint64_t GetLength() const;
    virtual void Flush();
    void SeekToBegin() { Seek(0, begin); }
    CString GetFilePath() const { return m_strFileName; }

protected:
    CString m_strFileName;

private:
    FILE* m_pStream = nullptr;
};

// A file in a growable memory block owned by the object.
class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    CMemFile() = default;
    CMemFile(const BYTE* pData, UINT nSize) : m_data(pData, pData + nSize) {}

    BOOL Open(LPCSTR, UINT, CFileException* = nullptr) override { return TRUE; }
    void Close() override {}
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    uint64_t Seek(int64_t lOff, UINT nFrom) override;
    uint64_t GetLength() const override { return m_data.size(); }
    void Flush() override {}

    const std::vector<BYTE>& GetData() const { return m_data; }

private:
    std::vector<BYTE> m_data;
    size_t m_position = 0;
};

class CArchive
{
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* pFile, UINT nMode);
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    CFile* GetFile() const { return m_pFile; }
    void Flush() { m_pFile->Flush(); }
    void Close() { Flush(); }

    // Raw bytes; Read returns what the file still had.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Counts are one WORD below 0xFFFF, else 0xFFFF and a DWORD.
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // Objects are written with their class (by name and schema) the first time, and as a
    // back-reference after that; NULL is written as 0.
    void WriteObject(const CObject* pOb);
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);

    CArchive& operator<<(BYTE by) { return WriteValue(by); }
    CArchive& operator<<(WORD w) { return WriteValue(w); }
    CArchive& operator<<(int16_t n) { return WriteValue(n); }
    CArchive& operator<<(int32_t n) { return WriteValue(n); }
    CArchive& operator<<(uint32_t n) { return WriteValue(n); }
    CArchive& operator<<(int64_t n) { return WriteValue(n); }
    CArchive& operator<<(uint64_t n) { return WriteValue(n); }
    CArchive& operator<<(float f) { return WriteValue(f); }
    CArchive& operator<<(double d) { return WriteValue(d); }
    CArchive& operator<<(const CString& str);
    CArchive& operator<<(const CObject* pOb) { WriteObject(pOb); return *this; }

    CArchive& operator>>(BYTE& by) { return ReadValue(by); }
    CArchive& operator>>(WORD& w) { return ReadValue(w); }
    CArchive& operator>>(int16_t& n) { return ReadValue(n); }
    CArchive& operator>>(int32_t& n) { return ReadValue(n); }
    CArchive& operator>>(uint32_t& n) { return ReadValue(n); }
    CArchive& operator>>(int64_t& n) { return ReadValue(n); }
    CArchive& operator>>(uint64_t& n) { return ReadValue(n); }
    CArchive& operator>>(float& f) { return ReadValue(f); }
    CArchive& operator>>(double& d) { return ReadValue(d); }
    CArchive& operator>>(CString& str);
    CArchive& operator>>(CObject*& pOb) { pOb = ReadObject(nullptr); return *this; }

#if defined(_WIN32)
    // LONG and DWORD are 'long' on Windows and so need their own overloads there.
    CArchive& operator<<(LONG n) { return WriteValue(n); }
    CArchive& operator<<(DWORD n) { return WriteValue(n); }
    CArchive& operator>>(LONG& n) { return ReadValue(n); }
    CArchive& operator>>(DWORD& n) { return ReadValue(n); }
#endif

    // Exact reads: a short read throws CArchiveException::endOfFile.
    void EnsureRead(void* lpBuf, UINT nCount);
    // Whether a load can still read nBytes; counts read from a file are checked with it
    // before anything is allocated for them.
    BOOL HasBytes(uint64_t nBytes) const;

private:
    template <class T>
    CArchive& WriteValue(T value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain data only");
        Write(&value, sizeof value);
        return *this;
    }
    template <class T>
    CArchive& ReadValue(T& value)
    {
        EnsureRead(&value, sizeof value);
        return *this;
    }
    void CheckMode(UINT nMode) const;

    CFile* m_pFile;
    UINT m_nMode;
    // Written objects and classes by their index in the stream (shared index space).
    std::map<const void*, UINT> m_storeMap;
    std::vector<const void*> m_loadArray;
    std::vector<bool> m_loadIsClass;
};

// The geometry records are stored as their 32-bit fields in order.
CArchive& operator<<(CArchive& ar, const POINT& pt);
CArchive& operator<<(CArchive& ar, const SIZE& size);
CArchive& operator<<(CArchive& ar, const RECT& rect);
CArchive& operator>>(CArchive& ar, POINT& pt);
CArchive& operator>>(CArchive& ar, SIZE& size);
CArchive& operator>>(CArchive& ar, RECT& rect);
