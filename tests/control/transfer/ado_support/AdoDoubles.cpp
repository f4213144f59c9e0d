#include "AdoDoubles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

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
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    ::SafeArrayUnaccessData(array);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = array;
    return v;
}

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
    bytes.assign(first, first + (high >= low ? high - low + 1 : 0));
    ::SafeArrayUnaccessData(value.parray);
    return true;
}

STDMETHODIMP CFieldDouble::QueryInterface(REFIID riid, void** ppv)
{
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
    if (m_position >= m_bytes.size()) {
        chunk->vt = VT_NULL;
        return S_OK;
    }
    const size_t n = std::min({size_t(length), size_t(m_chunkLimit), m_bytes.size() - m_position});
    const std::vector<BYTE> part(m_bytes.begin() + m_position, m_bytes.begin() + m_position + n);
    m_position += n;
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
    m_bytes = m_valuesPut.empty() ? std::vector<BYTE>() : m_valuesPut.back();
    m_position = 0;
}

std::vector<std::string>& CStreamDouble::Log()
{
    static std::vector<std::string> log;
    return log;
}

STDMETHODIMP CStreamDouble::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_AdoStream) {
        *ppv = static_cast<_Stream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CStreamDouble::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

STDMETHODIMP CStreamDouble::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP CStreamDouble::get_Size(ADO_LONGPTR* size)
{
    *size = static_cast<ADO_LONGPTR>(m_bytes.size());
    return S_OK;
}

STDMETHODIMP CStreamDouble::get_Position(ADO_LONGPTR* position)
{
    *position = static_cast<ADO_LONGPTR>(m_position);
    return S_OK;
}

STDMETHODIMP CStreamDouble::put_Position(ADO_LONGPTR position)
{
    if (position < 0 || size_t(position) > m_bytes.size())
        return E_INVALIDARG;
    m_position = size_t(position);
    return S_OK;
}

STDMETHODIMP CStreamDouble::get_Type(StreamTypeEnum* type)
{
    *type = m_type;
    return S_OK;
}

STDMETHODIMP CStreamDouble::put_Type(StreamTypeEnum type)
{
    Log().push_back("Type=" + std::to_string(type));
    m_type = type;
    return S_OK;
}

STDMETHODIMP CStreamDouble::get_State(ObjectStateEnum* state)
{
    *state = m_open ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CStreamDouble::Read(long numBytes, VARIANT* bytes)
{
    Log().push_back("Read(" + std::to_string(numBytes) + ")");
    ::VariantInit(bytes);
    if (!m_open || m_type != adTypeBinary)
        return E_FAIL;
    const size_t rest = m_bytes.size() - m_position;
    const size_t n = numBytes == adReadAll ? rest : std::min(rest, size_t(numBytes < 0 ? 0 : numBytes));
    *bytes = ByteArrayVariant(std::vector<BYTE>(m_bytes.begin() + m_position, m_bytes.begin() + m_position + n));
    m_position += n;
    return S_OK;
}

STDMETHODIMP CStreamDouble::Open(VARIANT source, ConnectModeEnum mode, StreamOpenOptionsEnum options, BSTR, BSTR)
{
    Log().push_back("Open(" + std::to_string(source.vt) + "," + std::to_string(mode) + "," +
                    std::to_string(options) + ")");
    if (m_open)
        return E_FAIL;
    m_open = true;
    return S_OK;
}

STDMETHODIMP CStreamDouble::Close()
{
    Log().push_back("Close");
    if (!m_open)
        return E_FAIL;
    m_open = false;
    m_bytes.clear();
    m_position = 0;
    return S_OK;
}

STDMETHODIMP CStreamDouble::Write(VARIANT buffer)
{
    Log().push_back("Write");
    std::vector<BYTE> bytes;
    if (!m_open || m_type != adTypeBinary || !BytesOf(buffer, bytes))
        return E_FAIL;
    m_bytes.resize(std::max(m_bytes.size(), m_position + bytes.size()));
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + m_position);
    m_position += bytes.size();
    return S_OK;
}

STDMETHODIMP CStreamDouble::Flush()
{
    Log().push_back("Flush");
    return m_open ? S_OK : E_FAIL;
}

STDMETHODIMP CStreamDouble::LoadFromFile(BSTR fileName)
{
    Log().push_back("LoadFromFile");
    if (!m_open || fileName == nullptr)
        return E_FAIL;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return E_FAIL;
    m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    m_position = 0;
    return S_OK;
}

namespace {

class CStreamDoubleFactory : public IClassFactory
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* stream = new CStreamDouble;
        const HRESULT hr = stream->QueryInterface(riid, ppv);
        stream->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

CStreamDoubleFactory g_streamFactory;

} // namespace

CStreamDoubleRegistration::CStreamDoubleRegistration()
{
    m_hr = ::CoRegisterClassObject(CLSID_AdoStream, &g_streamFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                   &m_cookie);
}

CStreamDoubleRegistration::~CStreamDoubleRegistration()
{
    if (SUCCEEDED(m_hr))
        ::CoRevokeClassObject(m_cookie);
}
