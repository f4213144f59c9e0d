// The viewer on a running form: scrolling by the control's members and by keys, the
// scroll limits of the enlarging modes, and the cursors it sets.
#include "PlacedControl.h"

#include <cstring>

namespace {

SIZE ClientSize(HWND window)
{
    RECT rc = {};
    ::GetClientRect(window, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

class ViewerTest : public PlacedControlTest
{
protected:
    void ShowLarge(short mode)
    {
        Load(Fixture(L"box.png"));
        ShowPage(1);
        Put(L"View", CVar(mode));
        PumpMessages(50);
        viewer = Viewer(window);
        ASSERT_NE(viewer, nullptr);
        client = ClientSize(viewer);
        // The scroll sizes were taken from the client area before the bars appeared.
        const LONG_PTR style = ::GetWindowLongPtrW(viewer, GWL_STYLE);
        unbarred = {client.cx + ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0),
                    client.cy + ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0)};
    }
    POINT Position() { return {Call(L"GetHorzScrollBarPos").v.iVal, Call(L"GetVertScrollBarPos").v.iVal}; }
    void Key(UINT key)
    {
        ::SendMessageW(viewer, WM_KEYDOWN, key, 0);
        ::SendMessageW(viewer, WM_KEYUP, key, 0);
    }

    HWND viewer = nullptr;
    SIZE client = {};
    SIZE unbarred = {};
};

// box.png is 400 x 300: mode 7 draws it at 800 x 600, more than the 480 x 360 form.
TEST_F(ViewerTest, ScrollCodesAndKeysMoveByATenthOrAPage)
{
    ASSERT_NO_FATAL_FAILURE(ShowLarge(7));
    // A line is a tenth of the client area, a page all of it.
    const long lineX = unbarred.cx / 10, lineY = unbarred.cy / 10;
    ASSERT_GT(800 - client.cx, lineX) << "the drawn image is wider than the client area";
    ASSERT_GT(600 - client.cy, lineY);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        long dx, dy;
    };
    const Step steps[] = {
        {"VScroll line down", [&] { Call(L"VScroll", {CVar(short(SB_LINEDOWN))}); }, 0, lineY},
        {"VScroll line up", [&] { Call(L"VScroll", {CVar(short(SB_LINEUP))}); }, 0, -lineY},
        {"HScroll line right", [&] { Call(L"HScroll", {CVar(short(SB_LINERIGHT))}); }, lineX, 0},
        {"HScroll line left", [&] { Call(L"HScroll", {CVar(short(SB_LINELEFT))}); }, -lineX, 0},
        {"Down", [&] { Key(VK_DOWN); }, 0, lineY},
        {"Right", [&] { Key(VK_RIGHT); }, lineX, 0},
        {"Up", [&] { Key(VK_UP); }, 0, -lineY},
        {"Left", [&] { Key(VK_LEFT); }, -lineX, 0},
        {"Home", [&] { Key(VK_HOME); }, 0, 0},
        {"End", [&] { Key(VK_END); }, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const POINT before = Position();
        step.act();
        const POINT after = Position();
        EXPECT_EQ(after.x - before.x, step.dx);
        EXPECT_EQ(after.y - before.y, step.dy);
    }

    // A page is clamped at the limit, the drawn height less the client area.
    const long maxY = 600 - client.cy;
    Call(L"VScroll", {CVar(short(SB_PAGEDOWN))});
    EXPECT_EQ(Position().y, std::min<long>(unbarred.cy, maxY));
    Call(L"VScroll", {CVar(short(SB_PAGEUP))});
    EXPECT_EQ(Position().y, 0);
    Key(VK_NEXT);
    EXPECT_EQ(Position().y, std::min<long>(unbarred.cy, maxY));
    Key(VK_PRIOR);
    EXPECT_EQ(Position().y, 0);
}

// The positions end at the drawn size less the client area.
TEST_F(ViewerTest, ScrollPositionsStopAtTheirLimit)
{
    const struct { short mode; long width, height; } modes[] = {{6, 600, 450}, {7, 800, 600}};
    for (const auto& row : modes) {
        SCOPED_TRACE(row.mode);
        ASSERT_NO_FATAL_FAILURE(ShowLarge(row.mode));
        Call(L"SetScrollBarPos", {CVar(100000L), CVar(100000L)});
        const POINT pos = Position();
        EXPECT_EQ(pos.x, row.width - client.cx);
        EXPECT_EQ(pos.y, row.height - client.cy);
        Call(L"SetScrollBarPos", {CVar(-5L), CVar(-5L)});
        EXPECT_EQ(Position().x, 0);
        EXPECT_EQ(Position().y, 0);
    }
}

// A 32 x 32 monochrome cursor file with its hot spot at (5, 7).
std::vector<BYTE> CursorFile()
{
    std::vector<BYTE> file(22 + 40 + 8 + 128 + 128, 0);
    auto put16 = [&](size_t at, WORD v) { std::memcpy(&file[at], &v, 2); };
    auto put32 = [&](size_t at, DWORD v) { std::memcpy(&file[at], &v, 4); };
    put16(2, 2);
    put16(4, 1);
    file[6] = 32;
    file[7] = 32;
    put16(10, 5);
    put16(12, 7);
    put32(14, 40 + 8 + 128 + 128);
    put32(18, 22);
    put32(22, 40);
    put32(26, 32);
    put32(30, 64);
    put16(34, 1);
    put16(36, 1);
    put32(62 + 4, 0x00FFFFFF);
    return file;
}

HCURSOR CurrentCursor()
{
    CURSORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetCursorInfo(&info);
    return info.hCursor;
}

void SetCursorOver(HWND viewer)
{
    ::SendMessageW(viewer, WM_SETCURSOR, reinterpret_cast<WPARAM>(viewer), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

TEST_F(ViewerTest, CursorsOverTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(ShowLarge(5));
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring cursorPath = std::wstring(temp) + L"viewer-test.cur";
    const std::vector<BYTE> bytes = CursorFile();
    HANDLE file = ::CreateFileW(cursorPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(file);

    Put(L"ShowCustomCursor", CVar::Bool(true));
    Put(L"CursorFileName", CVar(cursorPath.c_str()));
    SetCursorOver(viewer);
    HCURSOR custom = CurrentCursor();
    ASSERT_NE(custom, nullptr) << "the custom cursor is set over the viewer";
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(custom, &info));
    EXPECT_EQ(info.xHotspot, 5u);
    EXPECT_EQ(info.yHotspot, 7u);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);

    Put(L"CursorFileName", CVar(L"Z:\\no\\such\\cursor.cur"));
    SetCursorOver(viewer);
    EXPECT_EQ(CurrentCursor(), nullptr) << "a missing file gives no cursor";

    // A press shows the panning cursor, the release the arrow.
    Put(L"ShowCustomCursor", CVar::Bool(false));
    const HCURSOR pan = ::LoadCursorW(::GetModuleHandleW(L"scanner.ocx"), MAKEINTRESOURCEW(203));
    ASSERT_NE(pan, nullptr);
    ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(CurrentCursor(), pan);
    ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(CurrentCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
    ::DeleteFileW(cursorPath.c_str());
}

// A press takes the mouse; the release gives it back even when the host turned panning
// off in between, and losing the mouse to another window ends the drag.
TEST_F(ViewerTest, ReleaseAlwaysLetsTheMouseGo)
{
    ASSERT_NO_FATAL_FAILURE(ShowLarge(7));
    ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(::GetCapture(), viewer) << "a press takes the capture";
    Put(L"EnablePanning", CVar::Bool(false));
    ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_NE(::GetCapture(), viewer) << "the release gives it back";
    Put(L"EnablePanning", CVar::Bool(true));
    const POINT before = Position();
    ::SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(Position().x, before.x) << "no drag is left over";
    EXPECT_EQ(Position().y, before.y);

    ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    const HWND form = ::GetAncestor(viewer, GA_ROOT);
    ::SetCapture(form);
    EXPECT_EQ(CurrentCursor(), ::LoadCursorA(nullptr, IDC_ARROW)) << "a lost capture ends the drag";
    ::ReleaseCapture();
    ::SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(Position().x, before.x);
    EXPECT_EQ(Position().y, before.y);
}

} // namespace
