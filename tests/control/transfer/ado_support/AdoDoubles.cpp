/*
 * Builds and reads one-dimensional byte-array variants, and implements the Field double's working
 * members on top of them. GetChunk walks m_bytes from a private cursor and hands each slice out
 * through ByteArrayVariant. put_Value unpacks what it is given through BytesOf and keeps it.
 * ServeLastValue then makes the last kept value the bytes GetChunk serves and rewinds the cursor,
 * so a written value can be read back.
 */
#include "AdoDoubles.h"

#include <algorithm>
#include <cstring>

// The array holds bytes.size() elements starting at index lowerBound, so {1,2,3} with lowerBound 1
// takes indices 1 to 3. If SafeArrayCreate fails, the variant comes back still VT_EMPTY, which
// GetChunk reports as out of memory.
VARIANT ByteArrayVariant(const std::vector<BYTE>& bytes, LONG lowerBound)
{
    VARIANT v;
    ::VariantInit(&v);
    SAFEARRAYBOUND bound = {static_cast<ULONG>(bytes.size()), lowerBound};
    SAFEARRAY* array = ::SafeArrayCreate(VT_UI1, 1, &bound);
    if (array == nullptr)
        return v;
    void* data = nullptr;
    ::SafeArrayAccessData(array, &data);
    // An empty vector gives a zero-length array, and the copy is skipped for it.
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    ::SafeArrayUnaccessData(array);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

// Accepts only a one-dimensional VT_UI1 array; on any false return, bytes is left as it was.
bool BytesOf(const VARIANT& value, std::vector<BYTE>& bytes)
{
    if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr || ::SafeArrayGetDim(value.parray) != 1)
        return false;
    LONG low = 0, high = -1;
    ::SafeArrayGetLBound(value.parray, 1, &low);
    ::SafeArrayGetUBound(value.parray, 1, &high);
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(value.parray, &data)))
        return false;
    const BYTE* first = static_cast<const BYTE*>(data);
    // The count comes from the bounds, so bounds 1..3 give 3 bytes; when high is below low (an
    // empty array) it gives none.
    bytes.assign(first, first + (high >= low ? high - low + 1 : 0));
    ::SafeArrayUnaccessData(value.parray);
    return true;
}

STDMETHODIMP CFieldDouble::QueryInterface(REFIID riid, void** ppv)
{
    // Every accepted IID hands out the same Field15 pointer and adds a reference, which the caller
    // must Release.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_AdoField15) {
        *ppv = static_cast<Field15*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CFieldDouble::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP CFieldDouble::get_ActualSize(ADO_LONGPTR* size)
{
    *size = static_cast<ADO_LONGPTR>(m_bytes.size());
    return S_OK;
}

STDMETHODIMP CFieldDouble::put_Value(VARIANT value)
{
    // The refusal comes before anything is recorded, so a refused value never reaches m_valuesPut.
    if (m_refuseValue)
        return E_FAIL;
    std::vector<BYTE> bytes;
    if (!BytesOf(value, bytes))
        return DISP_E_TYPEMISMATCH;
    m_valuesPut.push_back(bytes);
    return S_OK;
}

STDMETHODIMP CFieldDouble::GetChunk(long length, VARIANT* chunk)
{
    m_chunkRequests.push_back(length);
    ::VariantInit(chunk);
    if (length < 0)
        return E_INVALIDARG;
    // Once the cursor reaches the end, and from the first call for an empty m_bytes, every call
    // gives VT_NULL with S_OK.
    if (m_position >= m_bytes.size()) {
        chunk->vt = VT_NULL;
        return S_OK;
    }
    // The slice is the smallest of the size asked, m_chunkLimit and what remains: with 5 bytes, a
    // limit of 3 and 1024 asked, the first call gives 3 bytes and the second 2.
    const size_t n = std::min({size_t(length), size_t(m_chunkLimit), m_bytes.size() - m_position});
    const std::vector<BYTE> part(m_bytes.begin() + m_position, m_bytes.begin() + m_position + n);
    m_position += n;
    // With m_asText the same slice goes out as a BSTR holding those raw bytes.
    if (m_asText) {
        chunk->vt = VT_BSTR;
        chunk->bstrVal = ::SysAllocStringByteLen(reinterpret_cast<const char*>(part.data()), UINT(n));
        return S_OK;
    }
    *chunk = ByteArrayVariant(part, m_lowerBound);
    return chunk->vt == VT_EMPTY ? E_OUTOFMEMORY : S_OK;
}

void CFieldDouble::ServeLastValue()
{
    // With nothing put, the field serves no bytes.
    m_bytes = m_valuesPut.empty() ? std::vector<BYTE>() : m_valuesPut.back();
    m_position = 0;
}
