// The crops and the inversion in a running control, through the test build whose
// ReadPageBitmap hands out the page bitmap: a left drag with panning off selects, Crop cuts
// the page bitmap, the crop exports hand the area out and leave the page alone, and a
// failed write keeps the file it was to replace.
#include "PlacedControl.h"
#include "gdi_support.h"


namespace {

const int kWidth = 60;
const int kHeight = 40;

// Every pixel its own colour; (10, 200, 255) at (3, 2).
DWORD Gradient(int x, int y)
{
    if (x == 3 && y == 2)
        return 0x0AC8FF;
    return static_cast<DWORD>((x * 4) << 16 | (y * 6) << 8 | 100);
}

// Pure red left of x 30, grey 128 right of it.
DWORD RedAndGrey(int x, int)
{
    return x < 30 ? 0xFF0000 : 0x808080;
}

// The RGB rows of the area of the colour function's image.
std::vector<BYTE> AreaPixels(DWORD (*colour)(int, int), int left, int top, int width, int height)
{
    std::vector<BYTE> rgb;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const DWORD value = colour(x, y);
            rgb.insert(rgb.end(), {static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                                   static_cast<BYTE>(value)});
        }
    return rgb;
}

class CropTest : public IntakeControlTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlaceIntakeControl(L"crop-"));
        viewer = Viewer(m_control.Window());
        ASSERT_NE(viewer, nullptr);
        Open(Gradient);
        ASSERT_EQ(m_control.Put(L"EnablePanning", CVar::Bool(false)), S_OK);
    }
    void TearDown() override
    {
        for (const wchar_t* name : {L"page.bmp", L"grey.bmp", L"page.rgb", L"out.png", L"held.png", L"none.png"})
            ::DeleteFileW((m_folder + name).c_str());
        ::RemoveDirectoryW(m_folder.c_str());
        ScannerTest::TearDown();
    }

    // The page opened through FileName, whose GDI+ road keeps the file's name (a second
    // open of the name last read keeps the page bitmap it has).
    void Open(DWORD (*colour)(int, int), const wchar_t* name = L"page.bmp")
    {
        WriteFileBytes(m_folder + name, MakeBmp(kWidth, kHeight, 150, colour));
        ASSERT_EQ(m_control.Put(L"FileName", CVar((m_folder + name).c_str())), S_OK);
        PumpMessages(20);
    }
    // A left drag in the viewer's client area; no page is drawn, so its pixels are the
    // zoomed image's.
    void Drag(POINT from, POINT to)
    {
        ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    bool True(const wchar_t* name, std::vector<CVar> args = {})
    {
        const CVar result = Call(name, std::move(args));
        return result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE;
    }
    // "width height" of the page bitmap, and its RGB rows.
    std::string PageSize(std::vector<BYTE>* rgb = nullptr)
    {
        const PageBitmap page = ReadPage();
        if (rgb != nullptr)
            *rgb = page.rgb;
        return std::to_string(page.width) + " " + std::to_string(page.height);
    }
    std::vector<BYTE> CroppedBitmapPixels(SIZE* size)
    {
        HBITMAP bitmap = HandleOf(Call(L"Crop2HBITMAP"));
        std::vector<BYTE> pixels = PixelsOf(bitmap, size);
        if (bitmap != nullptr)
            ::DeleteObject(bitmap);
        return pixels;
    }

    HWND viewer = nullptr;
};

struct SelectionCase
{
    const char* name;
    POINT from;
    POINT to;
    RECT area;  // left, top, width, height
};

const SelectionCase kSelections[] = {
    {"inside", {10, 5}, {40, 25}, {10, 5, 30, 20}},
    {"ends swapped", {40, 25}, {10, 5}, {10, 5, 30, 20}},
    {"from row 0 and column 0", {0, 0}, {12, 9}, {0, 0, 12, 9}},
    {"partly outside is clipped", {50, 30}, {90, 90}, {50, 30, 10, 10}},
};

TEST_F(CropTest, CropCutsThePageBitmapFromItsFileToTheSelection)
{
    for (const SelectionCase& c : kSelections) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Open(Gradient));
        Drag(c.from, c.to);
        ASSERT_TRUE(True(L"Crop"));
        std::vector<BYTE> rgb;
        EXPECT_EQ(PageSize(&rgb), std::to_string(c.area.right) + " " + std::to_string(c.area.bottom));
        EXPECT_EQ(rgb, AreaPixels(Gradient, c.area.left, c.area.top, c.area.right, c.area.bottom));
        EXPECT_FALSE(True(L"Crop")) << "the crop empties the selection";
    }
}

// After the inversion the page bitmap has no file: the crop is cut from the bitmap itself.
TEST_F(CropTest, InvertColorGivesTheOpaqueNegativeThatCropThenCuts)
{
    Call(L"InvertColor");
    std::vector<BYTE> rgb;
    ASSERT_EQ(PageSize(&rgb), "60 40");
    const size_t at = (2 * kWidth + 3) * 3;
    ASSERT_GT(rgb.size(), at + 2);
    EXPECT_EQ((Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}), (Rgb{245, 55, 0}));
    Drag({2, 1}, {6, 4});
    ASSERT_TRUE(True(L"Crop"));
    EXPECT_EQ(PageSize(&rgb), "4 3");
    std::vector<BYTE> expected = AreaPixels(Gradient, 2, 1, 4, 3);
    for (BYTE& value : expected)
        value = static_cast<BYTE>(255 - value);
    EXPECT_EQ(rgb, expected);
}

// A crop from the file reads its EXIF lists afresh, which drops the queued texts; a crop of
// the bitmap itself keeps them.
TEST_F(CropTest, OnlyACropFromTheFileDropsTheQueuedExifTexts)
{
    const auto queued = [this] { return Narrow(Text(Call(L"ReadUserExifValue", {CVar(315L)}))); };
    ASSERT_EQ(Call(L"SetExifStringValue", {CVar(L"Artist"), CVar(L"Ada")}).v.boolVal, VARIANT_TRUE);
    Drag({10, 5}, {40, 25});
    ASSERT_TRUE(True(L"Crop"));
    EXPECT_EQ(queued(), "");
    ASSERT_EQ(Call(L"SetExifStringValue", {CVar(L"Artist"), CVar(L"Ada")}).v.boolVal, VARIANT_TRUE);
    Drag({1, 1}, {20, 10});
    ASSERT_TRUE(True(L"Crop"));
    EXPECT_EQ(PageSize(), "19 9");
    EXPECT_EQ(queued(), "Ada");
}

TEST_F(CropTest, EmptyOrOutsideSelectionsCropNothing)
{
    const struct {
        const char* name;
        POINT from;
        POINT to;
    } cases[] = {
        {"no drag", {-1, -1}, {-1, -1}},
        {"a click", {20, 20}, {20, 20}},
        {"zero width", {20, 5}, {20, 30}},
        {"wholly outside", {70, 50}, {90, 60}},
    };
    const std::wstring base = m_folder + L"none";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.from.x >= 0)
            Drag(c.from, c.to);
        EXPECT_EQ(Call(L"Crop2HBITMAP").v.lVal, 0);
        EXPECT_FALSE(True(L"Crop2Clipboard"));
        EXPECT_EQ(Call(L"Crop2ImageFile", {CVar(base.c_str()), CVar(L"png")}).v.iVal, 0);
        EXPECT_FALSE(FileExists(base + L".png"));
        EXPECT_FALSE(True(L"Crop"));
        EXPECT_EQ(PageSize(), "60 40");
    }
}

TEST_F(CropTest, WithPanningOnADragSelectsNothing)
{
    ASSERT_EQ(m_control.Put(L"EnablePanning", CVar::Bool(true)), S_OK);
    Drag({10, 5}, {40, 25});
    EXPECT_EQ(Call(L"Crop2HBITMAP").v.lVal, 0);
    EXPECT_FALSE(True(L"Crop"));
}

TEST_F(CropTest, Crop2HBITMAPHandsOutTheAreaInANewBitmapEachTime)
{
    Drag({10, 5}, {40, 25});
    HBITMAP first = HandleOf(Call(L"Crop2HBITMAP"));
    HBITMAP second = HandleOf(Call(L"Crop2HBITMAP"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    SIZE size = {};
    EXPECT_EQ(PixelsOf(first, &size), AreaPixels(Gradient, 10, 5, 30, 20));
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    ::DeleteObject(first);
    ::DeleteObject(second);
    EXPECT_EQ(PageSize(), "60 40") << "the page bitmap stays whole";
}

TEST_F(CropTest, OutputGrayScaleTurnsTheCropGrey)
{
    ASSERT_NO_FATAL_FAILURE(Open(RedAndGrey, L"grey.bmp"));
    ASSERT_EQ(m_control.Put(L"OutputGrayScale", CVar::Bool(true)), S_OK);
    Drag({28, 0}, {32, 1});
    SIZE size = {};
    const std::vector<BYTE> rgb = CroppedBitmapPixels(&size);
    ASSERT_EQ(rgb.size(), 4u * 3);
    // Red: 0.30 x 255 = 76.5; grey 128: the double sum falls just below 128.
    EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), (Rgb{76, 76, 76}));
    EXPECT_EQ((Rgb{rgb[9], rgb[10], rgb[11]}), (Rgb{127, 127, 127}));
}

TEST_F(CropTest, Crop2ClipboardPutsTheAreaOnTheClipboardUnlessAnotherWindowHoldsIt)
{
    Drag({10, 5}, {40, 25});
    {
        HWND holder = ::CreateWindowW(L"STATIC", L"holder", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(::OpenClipboard(holder));
        EXPECT_FALSE(True(L"Crop2Clipboard"));
        ::CloseClipboard();
        ::DestroyWindow(holder);
    }
    ASSERT_TRUE(True(L"Crop2Clipboard"));
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HGLOBAL block = ::GetClipboardData(CF_DIB);
    ASSERT_NE(block, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(block));
    EXPECT_EQ(header->biWidth, 30);
    EXPECT_EQ(std::abs(header->biHeight), 20);
    ::GlobalUnlock(block);
    ::CloseClipboard();
}

// The target is held open without delete sharing, so it cannot be replaced: the write
// fails and the old file stays whole.
TEST_F(CropTest, AFailedWriteKeepsTheFileItWasToReplace)
{
    Drag({10, 5}, {40, 25});
    const std::wstring base = m_folder + L"held";
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    WriteFileBytes(base + L".png", old);
    HANDLE held = ::CreateFileW((base + L".png").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Call(L"Crop2ImageFile", {CVar(base.c_str()), CVar(L"png")}).v.iVal, 0);
    EXPECT_EQ(Call(L"Crop2ImageFile", {CVar(base.c_str()), CVar(L"PNG")}).v.iVal, 0);
    ::CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(base + L".png"), old);
    WIN32_FIND_DATAW found = {};
    HANDLE search = ::FindFirstFileW((m_folder + L"*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no attempt is left behind";
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
    EXPECT_EQ(Call(L"Crop2ImageFile", {CVar(base.c_str()), CVar(L"png")}).v.iVal, 1);
    EXPECT_NE(ReadFileBytes(base + L".png"), old);
}

TEST_F(CropTest, InDesignModeEveryMemberGivesItsEmptyValue)
{
    CScannerControl design(Mode::Design);
    ASSERT_TRUE(design.Create(true, Factory()));
    ASSERT_TRUE(design.Activate());
    const std::wstring base = m_folder + L"none";
    const struct {
        const wchar_t* name;
        std::vector<CVar> args;
    } members[] = {
        {L"Crop", {}}, {L"Crop2Clipboard", {}}, {L"Crop2HBITMAP", {}},
        {L"Crop2ImageFile", {CVar(base.c_str()), CVar(L"png")}},
    };
    for (const auto& member : members) {
        CCall call;
        Invoke(call, design.dispatch.Get(), design.Id(member.name), DISPATCH_METHOD, member.args);
        EXPECT_EQ(call.hr, S_OK) << Narrow(member.name);
        EXPECT_EQ(call.result.v.llVal, 0) << Narrow(member.name);
    }
    for (const wchar_t* name : {L"InvertColor", L"Rotate90", L"Rotate180", L"Rotate270"}) {
        CCall call;
        Invoke(call, design.dispatch.Get(), design.Id(name), DISPATCH_METHOD);
        EXPECT_EQ(call.hr, S_OK) << Narrow(name);
    }
    EXPECT_FALSE(FileExists(base + L".png"));
}

}  // namespace
