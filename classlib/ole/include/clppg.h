// COlePropertyPage: a property page of controls, a dialog resource shown as a child of
// the container's property frame, talking to the controls through their IDispatch.
#pragma once

// The class library first: it brings windows.h, which the OLE headers need.
#include "cldlg.h"

#include <ole2.h>
#include <olectl.h>
#include <ocidl.h>

#include <vector>

#include "clfactory.h"

class COlePropertyPageSite;

class COlePropertyPage : public CDialog, public COleIdentity
{
    DECLARE_DYNAMIC(COlePropertyPage)
public:
    // idDlg: the page's dialog resource (a child dialog); idCaption: the tab's title.
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    // The controls the page edits, each as its IDispatch.
    LPDISPATCH* GetObjectArray(ULONG* pnObjects);
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bDirty; }
    // The page size in pixels, from the dialog template and its font.
    SIZE GetPageSize() const { return m_sizePage; }
    CString GetCaption() const;

    BOOL OnInitDialog() override;
    // Property exchange of the page: UpdateData(FALSE) when the page shows, TRUE on Apply.
    void DoDataExchange(CDataExchange* pDX) override;
    // Puts a property on every object when the page applies (see DDP_PostProcessing).
    void QueuePropertyPut(LPCSTR pszPropName, const VARIANT& value);
    // Sends the queued puts to the objects; TRUE when every put succeeded.
    BOOL FlushPropertyPuts();

    void OnOK() override {}
    void OnCancel() override {}
    // A change in one of the page's controls makes the page dirty.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    LPVOID GetInterface(REFIID iid) override;
    void OnFinalRelease() override;

private:
    friend class COlePropertyPageSite;
    HRESULT Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal);
    HRESULT Deactivate();
    HRESULT SetObjects(ULONG cObjects, IUnknown** ppUnk);
    void ReleaseObjects();
    void MeasureTemplate();

    COlePropertyPageSite* m_pInterfaces;
    IPropertyPageSite* m_pPageSite = nullptr;
    std::vector<IDispatch*> m_objects;
    struct PendingPut
    {
        CString strName;
        VARIANT value;
    };
    std::vector<PendingPut> m_pending;
    UINT m_idCaption;
    SIZE m_sizePage = {0, 0};
    BOOL m_bDirty = FALSE;
    BOOL m_bLoading = FALSE;
};

// Data exchange of property pages: in a load (FALSE) the dialog control gets the first
// object's property; in a save (TRUE) the control's value is queued for every object,
// and DDP_PostProcessing, last in DoDataExchange, sends the queue.
void DDP_Text(CDataExchange* pDX, int nCtrlID, CString& value, LPCSTR pszPropName);
void DDP_Text(CDataExchange* pDX, int nCtrlID, long& value, LPCSTR pszPropName);
void DDP_Check(CDataExchange* pDX, int nCtrlID, BOOL& value, LPCSTR pszPropName);
void DDP_PostProcessing(CDataExchange* pDX);
