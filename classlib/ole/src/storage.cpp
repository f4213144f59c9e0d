// IPersistStorage of the controls: the properties in a "Contents" stream of the
// container's storage, written as IPersistStreamInit writes them, and the save protocol
// (normal, no scribble, hands off) that says when the control may touch its storage.
#include "ctlcom.h"

namespace {

const WCHAR kContentsStream[] = L"Contents";

} // namespace

void COleControl::HoldStorage(IStorage* pStorage)
{
    if (pStorage != nullptr)
        pStorage->AddRef();
    if (m_pStorage != nullptr)
        m_pStorage->Release();
    m_pStorage = pStorage;
}

STDMETHODIMP COleControlInterfaces::InitNew(IStorage* pStg)
{
    return BeginStorage(pStg, FALSE);
}

STDMETHODIMP COleControlInterfaces::Load(IStorage* pStg)
{
    return BeginStorage(pStg, TRUE);
}

HRESULT COleControlInterfaces::BeginStorage(IStorage* pStg, BOOL bLoad)
{
    if (pStg == nullptr)
        return E_POINTER;
    CL_CONTROL_ENTRY();
    if (m_pControl->m_storageState != COleControl::StorageState::Uninitialized)
        return CO_E_ALREADYINITIALIZED;
    return AfxOleGuard([&]() -> HRESULT {
        HRESULT hr = S_OK;
        if (bLoad)
            hr = LoadContents(pStg);
        else
            ResetProperties();
        if (FAILED(hr))
            return hr;
        m_pControl->HoldStorage(pStg);
        m_pControl->m_storageState = COleControl::StorageState::Normal;
        return S_OK;
    });
}

HRESULT COleControlInterfaces::LoadContents(IStorage* pStg)
{
    IStream* pStm = nullptr;
    HRESULT hr = pStg->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStm);
    if (FAILED(hr))
        return hr;
    hr = LoadProperties(pStm);
    pStm->Release();
    return hr;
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
            m_pControl->HoldStorage(pStgNew);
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
    m_pControl->HoldStorage(nullptr);
    return S_OK;
}
