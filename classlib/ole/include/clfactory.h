// The COM side of library objects: their identity (reference count, aggregation,
// module lock), the class factories with the module's registry of them, the
// standard registration functions and the module object of a control DLL.
#pragma once

// The class library first: it brings windows.h, which the OLE headers need.
#include "clapp.h"

#include <ole2.h>
#include <olectl.h>

#include "clolres.h"

// Objects and class-factory references alive in this module; DllCanUnloadNow is S_OK
// only at zero.
void AfxOleLockApp();
void AfxOleUnlockApp();
LONG AfxOleGetLockCount();

// The COM identity of a library object that containers create: the reference count, an
// outer unknown when aggregated, and the interface table of the derived class. A new
// object holds one reference, which its creator gives up once it has queried the
// interface it hands out.
class COleIdentity
{
public:
    COleIdentity();
    virtual ~COleIdentity();
    COleIdentity(const COleIdentity&) = delete;
    COleIdentity& operator=(const COleIdentity&) = delete;

    // Non-delegating: the object's own count and interfaces.
    ULONG InternalAddRef();
    ULONG InternalRelease();
    HRESULT InternalQueryInterface(REFIID iid, LPVOID* ppvObj);
    // Delegating to the outer object when aggregated; what the interfaces' IUnknown does.
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    HRESULT ExternalQueryInterface(REFIID iid, LPVOID* ppvObj);

    // The unknown that speaks for the whole object: the outer one when aggregated.
    IUnknown* GetControllingUnknown();
    // Before the first query only: makes the object a part of pOuter.
    void SetOuterUnknown(IUnknown* pOuter) { m_pOuterUnknown = pOuter; }
    // The non-delegating unknown an aggregating outer object holds.
    IUnknown* GetInnerUnknown() { return &m_xInnerUnknown; }

    virtual HRESULT GetClassID(LPCLSID pClsid);

protected:
    // The interface for iid without a new reference, or NULL.
    virtual LPVOID GetInterface(REFIID iid) = 0;
    // The last reference went: by default the object deletes itself.
    virtual void OnFinalRelease();

    LONG m_dwRef = 1;
    IUnknown* m_pOuterUnknown = nullptr;

private:
    class CInnerUnknown : public IUnknown
    {
    public:
        explicit CInnerUnknown(COleIdentity* pOwner) : m_pOwner(pOwner) {}
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;
        STDMETHOD_(ULONG, AddRef)() override;
        STDMETHOD_(ULONG, Release)() override;

    private:
        COleIdentity* m_pOwner;
    } m_xInnerUnknown{this};
};

// Registration flags of AfxOleRegisterControlClass and AfxOleRegisterPropertyPageClass.
enum {
    afxRegDefault = 0x0000,
    afxRegInsertable = 0x0001,
    afxRegApartmentThreading = 0x0002,
    afxRegFreeThreading = 0x0004
};

// One class the module serves. Factories are static objects; each joins the module's
// registry when it is constructed, so the DLL entry points find every one.
class COleObjectFactory : public CCmdTarget, public IClassFactory
{
    DECLARE_DYNAMIC(COleObjectFactory)
public:
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance, LPCTSTR lpszProgID);
    ~COleObjectFactory() override;

    REFCLSID GetClassID() const { return m_clsid; }
    LPCTSTR GetProgID() const { return m_lpszProgID; }

    // Writes (TRUE) or removes (FALSE) the class's registry entries; by default the
    // class key with its server and the ProgID.
    virtual BOOL UpdateRegistry(BOOL bRegister);
    // Every factory of the module, in construction order; FALSE when one failed.
    static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
    // The module's factory of a class, or NULL.
    static COleObjectFactory* FindFactory(REFCLSID clsid);
    static COleObjectFactory* GetFirstFactory();
    COleObjectFactory* GetNextFactory() const { return m_pNextFactory; }

    // IClassFactory; references count as module locks.
    STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID iid, LPVOID* ppvObject) override;
    STDMETHOD(LockServer)(BOOL fLock) override;

protected:
    // A new object of the class (through its run-time class by default), with its one
    // reference, or NULL.
    virtual COleIdentity* OnCreateObject();

    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    LPCTSTR m_lpszProgID;

private:
    COleObjectFactory* m_pNextFactory = nullptr;
};

// A factory whose registration the class writes itself (controls, property pages).
class COleObjectFactoryEx : public COleObjectFactory
{
public:
    using COleObjectFactory::COleObjectFactory;
};

// In the class declaration: the nested factory class with its UpdateRegistry, the
// static factory object, the class identifier and GetClassID.
#define DECLARE_OLECREATE_EX(class_name) \
public: \
    class class_name##Factory : public COleObjectFactoryEx \
    { \
    public: \
        class_name##Factory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance, \
                            LPCTSTR lpszProgID) \
            : COleObjectFactoryEx(clsid, pRuntimeClass, bMultiInstance, lpszProgID) {} \
        BOOL UpdateRegistry(BOOL bRegister) override; \
    }; \
    static class_name##Factory factory; \
    static const GUID guid; \
    HRESULT GetClassID(LPCLSID pClsid) override;

#define IMPLEMENT_OLECREATE_EX(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
    class_name::class_name##Factory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), FALSE, \
                                                        external_name); \
    HRESULT class_name::GetClassID(LPCLSID pClsid) \
    { \
        *pClsid = guid; \
        return S_OK; \
    }

// Registry entries. Each function writes under HKEY_CLASSES_ROOT and, when a step fails,
// takes back what it wrote; the unregistering ones remove exactly those entries.
//   CLSID\{clsid}                 the type name (string idTypeName of hInstance)
//     InprocServer32              the module's path; ThreadingModel "Apartment"
//     ProgID                      pszProgID
//     Control                     (a control)
//     Insertable                  (afxRegInsertable)
//     MiscStatus                  "0"; its subkey 1 holds dwMiscStatus in decimal
//     Verb                        a subkey per verb the control answers, named by the verb's
//                                 number: "<name>,<menu flags>,<attributes>"
//     ToolboxBitmap32             "<module path>, <idBitmap>"
//     TypeLib                     {tlid}
//     Version                     "<major>.<minor>"
//   <ProgID>                      the type name; its CLSID subkey {clsid}
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor);
// CLSID\{clsid} with the type name and InprocServer32 (with ThreadingModel by nRegFlags).
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags = afxRegApartmentThreading);
// Removes CLSID\{clsid}, and the ProgID when it names this class. Entries that are
// already gone are no failure.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID);
// Registers the type library of the module (its resource TYPELIB 1), or of the file
// pszFileName in the module's folder; it must be the library tlid.
BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCTSTR pszFileName = nullptr,
                           LPCTSTR pszHelpDir = nullptr);
// Removes this process's registration of library tlid: the given version (every
// version for 0.0), under every locale it was registered with unless lcid names one.
// A library that is not registered is no failure.
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor = 0, WORD wVerMinor = 0, LCID lcid = 0);
// The bodies of a control module's DllRegisterServer and DllUnregisterServer: its type
// library tlid (embedded as TYPELIB 1), then the classes of every factory. A failure
// gives SELFREG_E_TYPELIB or SELFREG_E_CLASS, and registration stops before any class
// when the library cannot be registered.
HRESULT AfxOleRegisterServer(REFGUID tlid);
HRESULT AfxOleUnregisterServer(REFGUID tlid, WORD wVerMajor, WORD wVerMinor);

// The class library's DLL entry points, for DllGetClassObject and DllCanUnloadNow. The
// module is also kept while the container has not yet dispatched the message that
// releases the window layer's temporary objects after a call into the control.
HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
HRESULT AfxDllCanUnloadNow();

// The module object of a control DLL: one static instance; the library's DLL entry
// point runs InitInstance when the DLL loads and ExitInstance when it unloads.
class COleControlModule : public CWinApp
{
    DECLARE_DYNAMIC(COleControlModule)
public:
    explicit COleControlModule(LPCTSTR lpszAppName = nullptr) : CWinApp(lpszAppName) {}
};
