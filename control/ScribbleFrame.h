// The borderless frame that holds the viewer inside the control window, and the tool
// bar class it carries (constructed with the frame, never created as a window).
#pragma once

#include "clframe.h"

class CScribbleBar : public CToolBar
{
public:
    ~CScribbleBar() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CScribbleFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CScribbleFrame)
public:
    CScribbleFrame() = default;
    ~CScribbleFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    CScribbleBar m_toolBar;

protected:
    DECLARE_MESSAGE_MAP()
};
