#include <new>

#include "ctlcom.h"

CLConnectionPoint::~CLConnectionPoint()
{
    UnadviseAll();
}

void CLConnectionPoint::UnadviseAll()
{
    std::vector<std::pair<DWORD, IUnknown*>> sinks;
    sinks.swap(m_sinks);
    for (auto& sink : sinks)
        sink.second->Release();
}

std::vector<IUnknown*> CLConnectionPoint::GetSinks() const
{
    std::vector<IUnknown*> sinks;
    sinks.reserve(m_sinks.size());
    for (const auto& sink : m_sinks) {
        sink.second->AddRef();
        sinks.push_back(sink.second);
    }
    return sinks;
}

STDMETHODIMP CLConnectionPoint::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    if (ppvObj == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *ppvObj = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}

// The point lives inside the control: a reference to it is one to the control.
STDMETHODIMP_(ULONG) CLConnectionPoint::AddRef()
{
    return m_pOwner->ExternalAddRef();
}

STDMETHODIMP_(ULONG) CLConnectionPoint::Release()
{
    return m_pOwner->ExternalRelease();
}

STDMETHODIMP CLConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (pIID == nullptr)
        return E_POINTER;
    if (m_piid == nullptr)
        return E_UNEXPECTED;
    *pIID = *m_piid;
    return S_OK;
}

STDMETHODIMP CLConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (ppCPC == nullptr)
        return E_POINTER;
    return m_pOwner->ExternalQueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(ppCPC));
}

STDMETHODIMP CLConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (pdwCookie != nullptr)
        *pdwCookie = 0;
    if (pUnkSink == nullptr || pdwCookie == nullptr)
        return E_POINTER;
    if (m_piid == nullptr)
        return CONNECT_E_CANNOTCONNECT;
    // Event sinks of scripts and containers often answer only for IDispatch.
    IUnknown* pSink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(*m_piid, reinterpret_cast<void**>(&pSink))) &&
        (*m_piid == IID_IPropertyNotifySink ||
         FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pSink)))))
        return CONNECT_E_CANNOTCONNECT;
    try {
        m_sinks.emplace_back(m_dwNextCookie, pSink);
    } catch (const std::bad_alloc&) {
        pSink->Release();
        return E_OUTOFMEMORY;
    }
    *pdwCookie = m_dwNextCookie++;
    return S_OK;
}

STDMETHODIMP CLConnectionPoint::Unadvise(DWORD dwCookie)
{
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == dwCookie) {
            IUnknown* pSink = it->second;
            m_sinks.erase(it);
            pSink->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CLConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (ppEnum == nullptr)
        return E_POINTER;
    std::vector<CONNECTDATA> connections;
    for (const auto& sink : m_sinks)
        connections.push_back({sink.second, sink.first});
    return AfxCreateEnumConnections(connections, ppEnum);
}

namespace {

IUnknown* ItemUnknown(IConnectionPoint* p)
{
    return p;
}

IUnknown* ItemUnknown(const CONNECTDATA& data)
{
    return data.pUnk;
}

template <class IEnum, class T>
class CLEnum : public IEnum
{
public:
    CLEnum(const std::vector<T>& items, const IID& iid) : m_items(items), m_iid(iid)
    {
        for (const T& item : m_items)
            ItemUnknown(item)->AddRef();
    }
    virtual ~CLEnum()
    {
        for (const T& item : m_items)
            ItemUnknown(item)->Release();
    }
    CLEnum(const CLEnum&) = delete;
    CLEnum& operator=(const CLEnum&) = delete;

    STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override
    {
        if (ppvObj == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == m_iid) {
            *ppvObj = static_cast<IEnum*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObj = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(::InterlockedIncrement(&m_cRef)); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG n = ::InterlockedDecrement(&m_cRef);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
    STDMETHOD(Next)(ULONG celt, T* rgelt, ULONG* pceltFetched) override
    {
        if (rgelt == nullptr || (celt > 1 && pceltFetched == nullptr))
            return E_POINTER;
        ULONG n = 0;
        for (; n < celt && m_nPos < m_items.size(); ++n, ++m_nPos) {
            rgelt[n] = m_items[m_nPos];
            ItemUnknown(rgelt[n])->AddRef();
        }
        if (pceltFetched != nullptr)
            *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG celt) override
    {
        size_t left = m_items.size() - m_nPos;
        m_nPos += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override
    {
        m_nPos = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnum** ppEnum) override
    {
        if (ppEnum == nullptr)
            return E_POINTER;
        auto* pClone = new (std::nothrow) CLEnum(m_items, m_iid);
        if (pClone == nullptr)
            return E_OUTOFMEMORY;
        pClone->m_nPos = m_nPos;
        *ppEnum = pClone;
        return S_OK;
    }

private:
    std::vector<T> m_items;
    const IID& m_iid;
    size_t m_nPos = 0;
    LONG m_cRef = 1;
};

} // namespace

HRESULT AfxCreateEnumConnectionPoints(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** ppEnum)
{
    *ppEnum = new (std::nothrow) CLEnum<IEnumConnectionPoints, IConnectionPoint*>(points, IID_IEnumConnectionPoints);
    return *ppEnum != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT AfxCreateEnumConnections(const std::vector<CONNECTDATA>& connections, IEnumConnections** ppEnum)
{
    *ppEnum = new (std::nothrow) CLEnum<IEnumConnections, CONNECTDATA>(connections, IID_IEnumConnections);
    return *ppEnum != nullptr ? S_OK : E_OUTOFMEMORY;
}
