/*
 * Keeps the module's class factories in a list that each static COleObjectFactory joins when
 * constructed and leaves when destroyed; FindFactory and UpdateRegistryAll walk that list. Each
 * factory is also the IClassFactory handed to COM. CreateInstance builds the object from the
 * runtime class through OnCreateObject, and references to the factory lock the module rather than
 * keep a count.
 */
#include "olinternal.h"

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

namespace {

// The module's factories, first constructed first; a function-local head, because the
// factories are static objects of other translation units.
COleObjectFactory*& FirstFactory()
{
    static COleObjectFactory* pFirst = nullptr;
    return pFirst;
}

} // namespace

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance,
                                     LPCTSTR lpszProgID)
    : m_clsid(clsid), m_pRuntimeClass(pRuntimeClass), m_bMultiInstance(bMultiInstance), m_lpszProgID(lpszProgID)
{
    // Appending at the tail keeps the list in construction order.
    COleObjectFactory** ppLink = &FirstFactory();
    while (*ppLink != nullptr)
        ppLink = &(*ppLink)->m_pNextFactory;
    *ppLink = this;
}

COleObjectFactory::~COleObjectFactory()
{
    // Walking link pointers lets the head and an inner factory be unlinked by the same assignment.
    for (COleObjectFactory** ppLink = &FirstFactory(); *ppLink != nullptr; ppLink = &(*ppLink)->m_pNextFactory) {
        if (*ppLink == this) {
            *ppLink = m_pNextFactory;
            break;
        }
    }
}

COleObjectFactory* COleObjectFactory::GetFirstFactory()
{
    return FirstFactory();
}

COleObjectFactory* COleObjectFactory::FindFactory(REFCLSID clsid)
{
    // If two factories share a CLSID, the first one constructed is found.
    for (COleObjectFactory* p = FirstFactory(); p != nullptr; p = p->m_pNextFactory)
        if (::IsEqualCLSID(p->m_clsid, clsid))
            return p;
    return nullptr;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    return AfxOleRegisterServerClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, afxRegApartmentThreading);
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    BOOL bResult = TRUE;
    // Every factory is tried even after one fails, and the result is FALSE if any of them failed.
    for (COleObjectFactory* p = FirstFactory(); p != nullptr; p = p->m_pNextFactory)
        if (!p->UpdateRegistry(bRegister))
            bResult = FALSE;
    return bResult;
}

COleIdentity* COleObjectFactory::OnCreateObject()
{
    if (m_pRuntimeClass == nullptr)
        return nullptr;
    CObject* pObject = m_pRuntimeClass->CreateObject();
    // An object of a class that is not a COleIdentity is deleted, and the factory reports NULL.
    COleIdentity* pIdentity = dynamic_cast<COleIdentity*>(pObject);
    if (pIdentity == nullptr)
        delete pObject;
    return pIdentity;
}

STDMETHODIMP COleObjectFactory::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    if (ppvObj == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *ppvObj = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}

// The factory is static; its references keep the module loaded.
STDMETHODIMP_(ULONG) COleObjectFactory::AddRef()
{
    // The returned counts are fixed numbers and mean nothing to callers.
    AfxOleLockApp();
    return 2;
}

STDMETHODIMP_(ULONG) COleObjectFactory::Release()
{
    AfxOleUnlockApp();
    return 1;
}

STDMETHODIMP COleObjectFactory::CreateInstance(LPUNKNOWN pUnkOuter, REFIID iid, LPVOID* ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    *ppvObject = nullptr;
    // An aggregating outer object may only ask for the inner unknown.
    if (pUnkOuter != nullptr && iid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    COleIdentity* pObject = nullptr;
    // Whatever stops the object from being made, the caller hears E_OUTOFMEMORY.
    try {
        pObject = OnCreateObject();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    if (pObject == nullptr)
        return E_OUTOFMEMORY;
    HRESULT hr;
    if (pUnkOuter != nullptr) {
        // The aggregated object hands back its inner unknown, carrying the creation's reference,
        // which the outer object then owns.
        pObject->SetOuterUnknown(pUnkOuter);
        *ppvObject = pObject->GetInnerUnknown();
        hr = S_OK;
    } else {
        hr = pObject->InternalQueryInterface(iid, ppvObject);
        // The query's reference is the caller's; the creation's goes (and with it the
        // object, when the query failed).
        pObject->InternalRelease();
    }
    return hr;
}

STDMETHODIMP COleObjectFactory::LockServer(BOOL fLock)
{
    // Server locks are counted the same way as factory references, through AfxOleLockApp and
    // AfxOleUnlockApp.
    if (fLock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}
