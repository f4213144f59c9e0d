#include "ScribbleFrame.h"

CScribbleBar::~CScribbleBar() = default;

// Tool tips see every message of the bar first.
LRESULT CScribbleBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    ::GetCursorPos(&msg.pt);
    FilterToolTipMessage(&msg);
    return CControlBar::WindowProc(message, wParam, lParam);
}

IMPLEMENT_DYNCREATE(CScribbleFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CScribbleFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CScribbleFrame::~CScribbleFrame() = default;

// No border and no client edge: the frame is the control's whole surface. The base
// adds a client edge, so it is taken off afterwards.
BOOL CScribbleFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style &= ~WS_BORDER;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style |= 0x00000008;
    return TRUE;
}

int CScribbleFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CFrameWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}
