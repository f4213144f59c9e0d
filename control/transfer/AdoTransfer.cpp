/*
 * Moves raw bytes between ADO Field objects and byte vectors. Each public call first gets the
 * field's Field15 interface through QueryField. Reading pulls GetChunk pieces into AppendChunk,
 * which checks each variant, strips a leading OLE header and enforces the size limit. Writing
 * wraps the whole vector in a byte SAFEARRAY from MakeByteArray and assigns it as the field's
 * Value. CScopedVariant and CComRef release every variant and interface on each return path.
 */
#include "AdoTransfer.h"

#include "AdoInterfaces.h"
#include "ComRef.h"
#include "DebugLine.h"

#include <cstring>

namespace {

const long kChunkBytes = 1024;
const size_t kOleHeaderBytes = 78;

// One line per failed ADO call, with its result.
bool Succeeded(HRESULT hr, const char* call)
{
    if (SUCCEEDED(hr))
        return true;
    DebugLine("ADO", "%s failed, 0x%08lX", call, static_cast<unsigned long>(hr));
    return false;
}

bool QueryField(IUnknown* pField, CComRef<Field15>& field)
{
    // A null pointer fails without a log line; the two QueryInterface calls log their own
    // failures, and the intermediate IDispatch is released when the function returns.
    if (pField == nullptr)
        return false;
    CComRef<IDispatch> dispatch;
    return Succeeded(pField->QueryInterface(IID_IDispatch, dispatch.OutVoid()), "QueryInterface(IDispatch)") &&
           Succeeded(dispatch->QueryInterface(IID_AdoField15, field.OutVoid()), "QueryInterface(Field15)");
}

// Clears the variant it holds.
struct CScopedVariant
{
    // Initialised to VT_EMPTY so the destructor's VariantClear does nothing when no call ever
    // filled the value.
    CScopedVariant() { ::VariantInit(&value); }
    ~CScopedVariant() { ::VariantClear(&value); }
    CScopedVariant(const CScopedVariant&) = delete;
    CScopedVariant& operator=(const CScopedVariant&) = delete;
    VARIANT value;
};

// Appends the chunk's bytes, the OLE header skipped when first; *appended is how many.
bool AppendChunk(const VARIANT& chunk, bool first, std::vector<BYTE>& bytes, size_t* appended)
{
    if (chunk.vt != (VT_ARRAY | VT_UI1) || chunk.parray == nullptr || ::SafeArrayGetDim(chunk.parray) != 1) {
        DebugLine("ADO", "a field chunk that is not a byte array");
        return false;
    }
    LONG lower = 0;
    LONG upper = -1;
    if (!Succeeded(::SafeArrayGetLBound(chunk.parray, 1, &lower), "chunk bound") ||
        !Succeeded(::SafeArrayGetUBound(chunk.parray, 1, &upper), "chunk bound"))
        return false;
    // Computed in 64 bits so upper - lower + 1 cannot overflow; bounds 0..1023 give 1024, and an
    // empty array (upper below lower) gives 0.
    const size_t length = upper >= lower ? static_cast<size_t>(static_cast<LONGLONG>(upper) - lower + 1) : 0;
    void* data = nullptr;
    if (!Succeeded(::SafeArrayAccessData(chunk.parray, &data), "chunk data"))
        return false;
    const BYTE* start = static_cast<const BYTE*>(data);
    size_t skip = 0;
    // Only the first chunk is checked. A 1024-byte first chunk carrying the header appends 1024 -
    // 78 = 946 bytes; a matching chunk shorter than 78 bytes is skipped whole, so appended is 0
    // and the read ends there.
    if (first && length >= 28 && start[20] == 'B' && start[27] == 'I')
        skip = length < kOleHeaderBytes ? length : kOleHeaderBytes;
    *appended = length - skip;
    // The limit is checked before inserting, so a failing chunk adds nothing, and the data is
    // unaccessed on both paths.
    const bool fits = bytes.size() + *appended <= kMaxFieldBytes;
    if (fits)
        bytes.insert(bytes.end(), start + skip, start + length);
    ::SafeArrayUnaccessData(chunk.parray);
    if (!fits)
        DebugLine("ADO", "a field beyond the size limit");
    return fits;
}

// A byte-array variant (VT_ARRAY | VT_UI1, lower bound 0) holding the bytes.
bool MakeByteArray(const std::vector<BYTE>& bytes, VARIANT* value)
{
    if (bytes.size() > kMaxFieldBytes)
        return false;
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (array == nullptr) {
        DebugLine("ADO", "no byte array for the field's value");
        return false;
    }
    void* data = nullptr;
    if (!Succeeded(::SafeArrayAccessData(array, &data), "value data")) {
        ::SafeArrayDestroy(array);
        return false;
    }
    // An empty vector yields a zero-length array and no copy.
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    ::SafeArrayUnaccessData(array);
    value->vt = VT_ARRAY | VT_UI1;
    value->parray = array;
    return true;
}

}  // namespace

bool ReadFieldBytes(IUnknown* pField, std::vector<BYTE>& bytes)
{
    CComRef<Field15> field;
    if (!QueryField(pField, field))
        return false;
    // Cleared only once the field is had, so a bad pField leaves the caller's bytes as they were;
    // later failures leave the bytes gathered so far.
    bytes.clear();
    for (bool first = true;; first = false) {
        CScopedVariant chunk;
        if (!Succeeded(field->GetChunk(kChunkBytes, &chunk.value), "Field.GetChunk"))
            return false;
        if (chunk.value.vt == VT_NULL)
            return true;
        size_t appended = 0;
        if (!AppendChunk(chunk.value, first, bytes, &appended))
            return false;
        if (appended == 0)
            return true;
    }
}

bool WriteBytesToField(const std::vector<BYTE>& bytes, IUnknown* pField)
{
    CComRef<Field15> field;
    CScopedVariant value;
    // The array in value is destroyed when the function returns, whether put_Value succeeded or
    // not.
    return QueryField(pField, field) && MakeByteArray(bytes, &value.value) &&
           Succeeded(field->put_Value(value.value), "Field.Value");
}
