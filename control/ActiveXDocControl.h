// A control that hosts the class library's document/view machinery in its own window:
// each instance runs its own GDI+ session and owns a single-document template whose
// frame is a borderless child that always fills the control (run mode only). The frame,
// with its view and everything the view holds, outlives a window the container destroys:
// it waits under a message-only parent and returns into the next window.
#pragma once

#include "clole.h"
#include "cldoc.h"

#include <gdiplus.h>

class CScribbleView;

// Creates its frame as a child of the control window instead of a top-level window.
class CActiveXDocTemplate : public CSingleDocTemplate
{
    DECLARE_DYNAMIC(CActiveXDocTemplate)
public:
    CActiveXDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                        CRuntimeClass* pViewClass);
    ~CActiveXDocTemplate() override;

    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;

    CWnd* m_parent = nullptr;
    CFrameWnd* m_frame = nullptr;
    CString m_documentPath;

private:
    // Saves the kept document to its path, or marks it unmodified when it has none.
    void SettleDocument();
    friend class CActiveXDocControl;
};

class CActiveXDocControl : public COleControl
{
    DECLARE_DYNAMIC(CActiveXDocControl)
public:
    CActiveXDocControl();
    ~CActiveXDocControl() override;

    void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    // Destroys the frame, live or waiting, with its view; derived controls call it from
    // their destructor, while their view's handlers can still reach them.
    void DestroyFrame();

    CActiveXDocTemplate* m_docTemplate = nullptr;
    Gdiplus::GdiplusStartupInput m_gdiplusStartupInput;
    ULONG_PTR m_gdiplusToken = 0;
    bool m_gdiplusStarted = false;  // only a successful start is shut down
    BOOL m_border = TRUE;
    CFrameWnd* m_frame = nullptr;
    // The frame while the control has no window; NULL otherwise.
    CFrameWnd* m_waitingFrame = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The waiting frame becomes the child that fills the new window; one that cannot is
    // destroyed, and a new frame is made instead.
    void TakeBackWaitingFrame();
    // Moves the frame over the whole client area.
    void FitFrameToClient();
};
