// The viewer: the view the control's frame holds. It shows nothing yet; the control
// gives it its grab cursor and its back-pointer when the window is created.
#pragma once

#include "cldoc.h"

class CParvexCtrl;

class CScribbleView : public CScrollView
{
    DECLARE_DYNCREATE(CScribbleView)
public:
    CScribbleView() = default;
    ~CScribbleView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    HCURSOR m_grabCursor = nullptr;
    CParvexCtrl* m_control = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};
