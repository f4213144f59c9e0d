// Per-thread state of the window layer, shared by the library's own sources.
#pragma once

#include <unordered_map>
#include <vector>

#include "clwnd.h"

struct CLThreadState
{
    CLThreadState() = default;
    ~CLThreadState();
    CLThreadState(const CLThreadState&) = delete;
    CLThreadState& operator=(const CLThreadState&) = delete;

    AFX_MODULE_STATE* pModuleState = nullptr;  // NULL: the module's own static state
    CWnd* pWndInit = nullptr;                 // the object the next created window binds to
    HHOOK hHookCbt = nullptr;
    int nHookDepth = 0;                       // window creations under way on this thread
    MSG lastSentMsg = {};                     // the message being handled, for Default()
    std::unordered_map<HWND, CWnd*> permanentMap;
    std::vector<void (*)()> tempMapCleaners;
};

CLThreadState& AfxGetThreadState();

// Temporary wrappers: one per handle and type, owned by the thread and released by
// AfxDeleteTempObjects; releasing one never releases the handle it wraps.
void AfxDetachTemp(CWnd* p);
void AfxDetachTemp(CDC* p);
void AfxDetachTemp(class CGdiObject* p);
void AfxDetachTemp(CMenu* p);

template <class T, class H>
struct CLTempMap
{
    std::unordered_map<H, T*> map;
    ~CLTempMap() { Clear(); }
    void Clear()
    {
        for (auto& entry : map) {
            AfxDetachTemp(entry.second);
            delete entry.second;
        }
        map.clear();
    }
};

template <class T, class H>
CLTempMap<T, H>& AfxTempMap()
{
    thread_local CLTempMap<T, H> tempMap;
    thread_local bool registered = false;
    if (!registered) {
        registered = true;
        AfxGetThreadState().tempMapCleaners.push_back([] { AfxTempMap<T, H>().Clear(); });
    }
    return tempMap;
}

// The temporary wrapper of h, made by attach(T*, H) the first time.
template <class T, class H, class Attach>
T* AfxTempObject(H h, Attach attach)
{
    auto& tempMap = AfxTempMap<T, H>().map;
    auto found = tempMap.find(h);
    if (found != tempMap.end())
        return found->second;
    T* p = new T;
    attach(p, h);
    tempMap.emplace(h, p);
    return p;
}

// Registers the library's standard window classes of this module on first use.
LPCSTR AfxWndClassName();           // plain windows
LPCSTR AfxFrameOrViewClassName();   // frames, views, MDI children
LPCSTR AfxMDIFrameClassName();      // MDI frames

// Loads a string resource of the current module state; empty when absent.
CString AfxLoadString(UINT nID);

// The full form of a path, or the path as given when it has none within MAX_PATH.
CString AfxFullPath(LPCSTR lpszPath);

// Offers pMsg to the objects of its window and of each parent up to hWndStop;
// bReachedStop tells whether the walk got to hWndStop.
BOOL AfxPreTranslateTree(HWND hWndStop, MSG* pMsg, bool& bReachedStop);

// The open or save dialog for a document file, with the filters of pTemplate, or of
// every template of the application when it is NULL.
BOOL AfxPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                       class CDocTemplate* pTemplate);

// A new object of pClass, or NULL when there is no class, it cannot be created or what
// it creates is not a T.
template <class T>
T* AfxCreateObjectOf(const CRuntimeClass* pClass)
{
    CObject* pObject = pClass != nullptr ? pClass->CreateObject() : nullptr;
    if (pObject != nullptr && !pObject->IsKindOf(RUNTIME_CLASS(T))) {
        delete pObject;
        return nullptr;
    }
    return static_cast<T*>(pObject);
}
