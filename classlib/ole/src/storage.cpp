// IPersistStorage of the controls: the properties in a "Contents" stream of the
// container's storage, written as IPersistStreamInit writes them, and the save protocol
// (normal, no scribble, hands off) that says when the control may touch its storage.
#include "ctlcom.h"

namespace {

const WCHAR kContentsStream[] = L"Contents";

} // namespace

#define CL_CONTROL_ENTRY() CL_OLE_ENTRY(m_pControl->m_pModuleState)

STDMETHODIMP COleControlInterfaces::InitNew(IStorage* pStg)
{
    if (pStg == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    if (m_pControl->m_storageState != COleControl::StorageState::Uninitialized)
        return CO_E_ALREADYINITIALIZED;
    return AfxOleGuard([&]() -> HRESULT {
        ResetProperties();
        pStg->AddRef();
        m_pControl->m_pStorage = pStg;
        m_pControl->m_storageState = COleControl::StorageState::Normal;
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::Load(IStorage* pStg)
{
    if (pStg == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    if (m_pControl->m_storageState != COleControl::StorageState::Uninitialized)
        return CO_E_ALREADYINITIALIZED;
    return AfxOleGuard([&]() -> HRESULT {
        IStream* pStm = nullptr;
        HRESULT hr = pStg->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStm);
        if (FAILED(hr))
            return hr;
        hr = LoadProperties(pStm);
        pStm->Release();
        if (FAILED(hr))
            return hr;
        pStg->AddRef();
        m_pControl->m_pStorage = pStg;
        m_pControl->m_storageState = COleControl::StorageState::Normal;
        return S_OK;
    });
}

// Until SaveCompleted the control writes nothing more into any storage. A save into the
// storage it holds is the document's save, and the control is no longer modified; a save
// into another is a copy until SaveCompleted hands that storage over.
STDMETHODIMP COleControlInterfaces::Save(IStorage* pStgSave, BOOL fSameAsLoad)
{
    if (pStgSave == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    const COleControl::StorageState state = m_pControl->m_storageState;
    if (state != COleControl::StorageState::Uninitialized && state != COleControl::StorageState::Normal)
        return E_UNEXPECTED;
    return AfxOleGuard([&]() -> HRESULT {
        IStream* pStm = nullptr;
        HRESULT hr = pStgSave->CreateStream(kContentsStream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                            &pStm);
        if (FAILED(hr))
            return hr;
        hr = SaveProperties(pStm);
        pStm->Release();
        if (FAILED(hr))
            return hr;
        if (fSameAsLoad)
            m_pControl->SetModifiedFlag(FALSE);
        m_pControl->m_storageState = COleControl::StorageState::NoScribble;
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::SaveCompleted(IStorage* pStgNew)
{
    CL_CONTROL_ENTRY();
    const COleControl::StorageState state = m_pControl->m_storageState;
    const bool handsOff = state == COleControl::StorageState::HandsOffAfterSave || state == COleControl::StorageState::HandsOffFromNormal;
    if (state != COleControl::StorageState::NoScribble && !handsOff)
        return E_UNEXPECTED;
    // A control that let go of its storage needs one to go on with.
    if (handsOff && pStgNew == nullptr)
        return E_INVALIDARG;
    return AfxOleGuard([&]() -> HRESULT {
        if (pStgNew != nullptr) {
            pStgNew->AddRef();
            if (m_pControl->m_pStorage != nullptr)
                m_pControl->m_pStorage->Release();
            m_pControl->m_pStorage = pStgNew;
            if (state != COleControl::StorageState::HandsOffFromNormal)
                m_pControl->SetModifiedFlag(FALSE);
        }
        m_pControl->m_storageState = COleControl::StorageState::Normal;
        if (m_pControl->m_pOleAdviseHolder != nullptr && state != COleControl::StorageState::HandsOffFromNormal)
            m_pControl->m_pOleAdviseHolder->SendOnSave();
        return S_OK;
    });
}

STDMETHODIMP COleControlInterfaces::HandsOffStorage()
{
    CL_CONTROL_ENTRY();
    COleControl::StorageState& state = m_pControl->m_storageState;
    if (state == COleControl::StorageState::Normal)
        state = COleControl::StorageState::HandsOffFromNormal;
    else if (state == COleControl::StorageState::NoScribble)
        state = COleControl::StorageState::HandsOffAfterSave;
    else
        return E_UNEXPECTED;
    if (m_pControl->m_pStorage != nullptr)
        m_pControl->m_pStorage->Release();
    m_pControl->m_pStorage = nullptr;
    return S_OK;
}
