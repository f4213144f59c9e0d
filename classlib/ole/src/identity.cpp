/*
 * Counts live objects module-wide and gives each COM object an identity that can stand alone or be
 * aggregated. Constructing a COleIdentity raises the module lock count and destroying it lowers
 * it, so the count reaches zero only once every object and every explicit lock is gone. Each
 * object keeps its own reference count, reached through the inner unknown. The External methods go
 * to the outer unknown when one is set and fall back to the internal ones otherwise. Reaching zero
 * references calls OnFinalRelease, which by default deletes the object.
 */
#include "clfactory.h"

namespace {

// Module-wide count of live identities plus explicit locks, changed only through interlocked calls
// so several threads may lock and unlock at once.
LONG g_nLocks = 0;

} // namespace

void AfxOleLockApp()
{
    ::InterlockedIncrement(&g_nLocks);
}

void AfxOleUnlockApp()
{
    ::InterlockedDecrement(&g_nLocks);
}

LONG AfxOleGetLockCount()
{
    // A plain read, so the value may already be stale when it returns if other threads are locking
    // or unlocking.
    return g_nLocks;
}

COleIdentity::COleIdentity()
{
    AfxOleLockApp();
}

COleIdentity::~COleIdentity()
{
    AfxOleUnlockApp();
}

ULONG COleIdentity::InternalAddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_dwRef));
}

ULONG COleIdentity::InternalRelease()
{
    LONG n = ::InterlockedDecrement(&m_dwRef);
    if (n == 0) {
        // A reference taken during the final release (a sink calling back) must not
        // start a second one.
        m_dwRef = 1;
        OnFinalRelease();
    }
    // Returns the value this call saw (0 on the final release) rather than m_dwRef, which
    // OnFinalRelease may already have freed along with the object.
    return static_cast<ULONG>(n);
}

HRESULT COleIdentity::InternalQueryInterface(REFIID iid, LPVOID* ppvObj)
{
    if (ppvObj == nullptr)
        return E_POINTER;
    *ppvObj = nullptr;
    // IID_IUnknown always yields the inner, non-delegating unknown; any other IID is left to
    // GetInterface, and a null result becomes E_NOINTERFACE.
    LPVOID p = iid == IID_IUnknown ? static_cast<IUnknown*>(&m_xInnerUnknown) : GetInterface(iid);
    if (p == nullptr)
        return E_NOINTERFACE;
    // The inner unknown counts on the object itself; every other interface delegates.
    if (p == &m_xInnerUnknown)
        InternalAddRef();
    else
        ExternalAddRef();
    *ppvObj = p;
    return S_OK;
}

ULONG COleIdentity::ExternalAddRef()
{
    // When aggregated, the outer object's count governs lifetime; standing alone, this is
    // InternalAddRef.
    return m_pOuterUnknown != nullptr ? m_pOuterUnknown->AddRef() : InternalAddRef();
}

ULONG COleIdentity::ExternalRelease()
{
    return m_pOuterUnknown != nullptr ? m_pOuterUnknown->Release() : InternalRelease();
}

HRESULT COleIdentity::ExternalQueryInterface(REFIID iid, LPVOID* ppvObj)
{
    if (m_pOuterUnknown != nullptr)
        return m_pOuterUnknown->QueryInterface(iid, ppvObj);
    return InternalQueryInterface(iid, ppvObj);
}

IUnknown* COleIdentity::GetControllingUnknown()
{
    // The identity to compare against: the aggregator when there is one, else the object's own
    // inner unknown.
    return m_pOuterUnknown != nullptr ? m_pOuterUnknown : &m_xInnerUnknown;
}

HRESULT COleIdentity::GetClassID(LPCLSID pClsid)
{
    if (pClsid != nullptr)
        *pClsid = CLSID_NULL;
    // Always reports no class ID, clearing *pClsid to CLSID_NULL when a pointer is given.
    return E_NOTIMPL;
}

void COleIdentity::OnFinalRelease()
{
    delete this;
}

STDMETHODIMP COleIdentity::CInnerUnknown::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    return m_pOwner->InternalQueryInterface(iid, ppvObj);
}

STDMETHODIMP_(ULONG) COleIdentity::CInnerUnknown::AddRef()
{
    return m_pOwner->InternalAddRef();
}

STDMETHODIMP_(ULONG) COleIdentity::CInnerUnknown::Release()
{
    return m_pOwner->InternalRelease();
}
