/*
 * Keeps a control's connection point: a list of sinks, each paired with the cookie Advise returned
 * and holding one reference of its own. Advise stores a sink under the point's interface, or under
 * IDispatch when the sink lacks it, and gives cookies that rise by one per successful connection.
 * Unadvise, UnadviseAll and the destructor drop those references. The point's own reference count
 * is the owning control's, and the two enumerator factories at the end wrap vectors in CLEnum.
 */
#include <new>

#include "ctlcom.h"
#include "enumerator.h"

CLConnectionPoint::~CLConnectionPoint()
{
    UnadviseAll();
}

void CLConnectionPoint::UnadviseAll()
{
    // The member list is emptied before any sink is released, so a call back into the point during
    // a sink's Release finds no connections.
    std::vector<std::pair<DWORD, IUnknown*>> sinks;
    sinks.swap(m_sinks);
    for (auto& sink : sinks)
        sink.second->Release();
}

// Each returned pointer carries a new reference the caller must release, so the sinks stay alive
// even if they unadvise while events are fired.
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
    // The point belongs to the control, so the container is the control itself, asked through its
    // delegating unknown.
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
    // The sink is asked for the point's interface first; only when that fails and the point is not
    // IPropertyNotifySink does IDispatch stand in.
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
            // The entry leaves the list before its reference is released.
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
