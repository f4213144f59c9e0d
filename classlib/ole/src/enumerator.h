// An enumerator over a copy of its items, for the IEnumXxx interfaces the controls hand
// out. Each item type says how a copy holds what it points to: interfaces take a
// reference, verbs a copy of their name (the caller of Next frees what it gets).
#pragma once

#include <new>
#include <vector>

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

inline void CLHoldItem(IConnectionPoint* p)
{
    p->AddRef();
}

inline void CLDropItem(IConnectionPoint* p)
{
    p->Release();
}

inline void CLHoldItem(CONNECTDATA& data)
{
    data.pUnk->AddRef();
}

inline void CLDropItem(CONNECTDATA& data)
{
    data.pUnk->Release();
}

// The name becomes a task-allocator copy of its own; NULL when there is no memory for it.
void CLHoldItem(OLEVERB& verb);
void CLDropItem(OLEVERB& verb);

template <class IEnum, class T>
class CLEnum : public IEnum
{
public:
    CLEnum(const std::vector<T>& items, const IID& iid) : m_items(items), m_iid(iid)
    {
        for (T& item : m_items)
            CLHoldItem(item);
    }
    virtual ~CLEnum()
    {
        for (T& item : m_items)
            CLDropItem(item);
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
            CLHoldItem(rgelt[n]);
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
