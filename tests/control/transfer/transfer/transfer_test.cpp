// The transfer members in a running control: the copies give Save's pixels, the clipboard
// and pictures carry them, and the incoming roads (pictures, the clipboard, database
// fields through the ADO doubles) set the page bitmap or leave it alone.
#include "AdoDoubles.h"
#include "gdi_support.h"
#include "PlacedControl.h"

#include <olectl.h>

#include <cstring>
#include <fstream>

namespace {

// Splits a 40 by 30 page at x 20 and y 15 into red, green, blue and yellow quadrants, written as
// 0xRRGGBB.
DWORD Quadrants(int x, int y)
{
    return x < 20 ? (y < 15 ? 0xFF0000 : 0x00FF00) : (y < 15 ? 0x0000FF : 0xFFFF00);
}

// Alternates two colours column by column, so any resampling or shift changes the pixels.
DWORD Stripes(int x, int)
{
    return x % 2 ? 0x204080 : 0xF0E0D0;
}

// Whether this system's pictures write themselves: Wine's IPicture::SaveAsFile writes
// nothing. Asked once.
bool PicturesSaveThemselves()
{
    // The static lambda runs only once: it saves a 1 by 1 bitmap picture to a memory stream and
    // checks whether any bytes arrived.
    static const bool saves = [] {
        BYTE pixels[4] = {};
        HBITMAP bitmap = ::CreateBitmap(1, 1, 1, 32, pixels);
        PICTDESC description = {};
        description.cbSizeofstruct = sizeof(description);
        description.picType = PICTYPE_BITMAP;
        description.bmp.hbitmap = bitmap;
        IPicture* picture = nullptr;
        IStream* stream = nullptr;
        LONG written = 0;
        if (SUCCEEDED(::OleCreatePictureIndirect(&description, IID_IPicture, FALSE, reinterpret_cast<void**>(&picture))) &&
            SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
            picture->SaveAsFile(stream, TRUE, &written);
        STATSTG stat = {};
        // If a creation step failed, stat stays zeroed and the answer is false.
        if (stream != nullptr)
            stream->Stat(&stat, STATFLAG_NONAME);
        if (stream != nullptr)
            stream->Release();
        if (picture != nullptr)
            picture->Release();
        ::DeleteObject(bitmap);
        return stat.cbSize.QuadPart > 0;
    }();
    return saves;
}

const char kNoPictureBytes[] = "IPicture::SaveAsFile writes nothing on this system (Wine): a picture of another "
                               "type than bitmap is not shown";

// Each test starts with a control placed in its own folder and showing a 40 by 30, 150 dpi page of
// Quadrants.
class TransferTest : public IntakeControlTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlaceIntakeControl(L"transfer-"));
        m_page = m_folder + L"page.bmp";
        WriteFileBytes(m_page, MakeBmp(40, 30, 150, Quadrants));
        Call(L"LoadImage", {CVar(m_page.c_str())});
        // Lets the control process the load before the test reads its page.
        PumpMessages(50);
    }
    void TearDown() override
    {
        // Deletes the pages before their files, then removes only the files this fixture may have
        // written, and then the folder.
        Call(L"DeleteAllPages");
        PumpMessages(20);
        for (const wchar_t* name : {L"page.bmp", L"page.rgb", L"saved.bmp", L"field.bmp"})
            ::DeleteFileW((m_folder + name).c_str());
        ::RemoveDirectoryW(m_folder.c_str());
        ScannerTest::TearDown();
    }

    void Put(const wchar_t* name, const CVar& value) { EXPECT_EQ(m_control.Put(name, value), S_OK); }
    // True only for a VT_BOOL result holding VARIANT_TRUE; a failed call or any other type reads
    // as false.
    bool True(const wchar_t* name, std::vector<CVar> args = {})
    {
        const CVar result = Call(name, std::move(args));
        return result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE;
    }
    // What Save writes of the shown picture, as pixels.
    std::vector<BYTE> SavedPixels(SIZE* size)
    {
        const std::wstring base = m_folder + L"saved";
        // Save gives 1 on success here; the pixels it writes are the reference that the copy
        // members are measured against.
        EXPECT_EQ(Call(L"Save", {CVar(base.c_str()), CVar(L"bmp")}).v.iVal, 1);
        HBITMAP saved = static_cast<HBITMAP>(
            ::LoadImageW(nullptr, (base + L".bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        std::vector<BYTE> pixels = PixelsOf(saved, size);
        ::DeleteObject(saved);
        return pixels;
    }
    // The page bitmap's description, and its RGB rows.
    std::string PageBitmap(std::vector<BYTE>* rgb = nullptr)
    {
        ::PageBitmap page = ReadPage();
        if (rgb != nullptr)
            *rgb = page.rgb;
        return page.description;
    }
    // The page bitmap made from the field's bytes by loading them as a file.
    std::string PageBitmapOfFile(const std::vector<BYTE>& bytes, std::vector<BYTE>* rgb)
    {
        // The bytes are written to field.bmp and the FileName property is set to that path, so the
        // page is read back from a file.
        const std::wstring path = m_folder + L"field.bmp";
        WriteFileBytes(path, bytes);
        EXPECT_EQ(m_control.Put(L"FileName", CVar(path.c_str())), S_OK);
        return PageBitmap(rgb);
    }

    std::wstring m_page;
};

// A window of the test's own that holds the clipboard, with a text on it, while it lives.
class CClipboardHolder
{
public:
    // A STATIC window is enough to own the clipboard, so no window class of its own is needed.
    CClipboardHolder()
        : m_window(::CreateWindowW(L"STATIC", L"holder", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr))
    {
        // m_open records whether the clipboard was opened and emptied and the text was set. The
        // clipboard stays open until the destructor, so the control cannot open it meanwhile.
        m_open = ::OpenClipboard(m_window) && ::EmptyClipboard();
        HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 6);
        // Copies the four letters and their terminating zero.
        std::memcpy(::GlobalLock(text), "held", 5);
        ::GlobalUnlock(text);
        // Once SetClipboardData succeeds, the clipboard owns the text block.
        m_open = m_open && ::SetClipboardData(CF_TEXT, text) != nullptr;
    }
    // Closing the clipboard before destroying the window leaves the text on it, which later checks
    // rely on.
    ~CClipboardHolder()
    {
        ::CloseClipboard();
        ::DestroyWindow(m_window);
    }
    bool m_open;

private:
    HWND m_window;
};

// The field as an IUnknown argument.
CVar FieldArgument(CFieldDouble& field)
{
    CVar argument;
    argument.v.vt = VT_UNKNOWN;
    argument.v.punkVal = &field;
    field.AddRef();
    return argument;
}

// The pixels colour(x, y) gives, as top-down RGB rows.
std::vector<BYTE> PixelsFrom(int width, int height, DWORD (*colour)(int, int))
{
    std::vector<BYTE> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD value = colour(x, y);
            rgb.insert(rgb.end(), {static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                                   static_cast<BYTE>(value)});
        }
    return rgb;
}

// The mean difference of the channels; 256 for different sizes.
double MeanDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    if (a.size() != b.size() || a.empty())
        return 256;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

bool ClipboardHasText()
{
    // With a null owner the clipboard is opened for the current task; if it cannot be opened, the
    // answer is false.
    if (!::OpenClipboard(nullptr))
        return false;
    const bool has = ::GetClipboardData(CF_TEXT) != nullptr;
    ::CloseClipboard();
    return has;
}

}  // namespace

TEST_F(TransferTest, Copy2HBITMAPGivesSavesPixelsInANewBitmapEachTime)
{
    SIZE savedSize = {};
    const std::vector<BYTE> saved = SavedPixels(&savedSize);
    ASSERT_FALSE(saved.empty());
    // Two calls must give two separate handles, each the caller's to delete, with the same pixels
    // and size as the saved BMP.
    const HBITMAP first = HandleOf(Call(L"Copy2HBITMAP"));
    const HBITMAP second = HandleOf(Call(L"Copy2HBITMAP"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    SIZE size = {};
    EXPECT_EQ(PixelsOf(first, &size), saved);
    EXPECT_EQ(size.cx, savedSize.cx);
    EXPECT_EQ(size.cy, savedSize.cy);
    EXPECT_EQ(PixelsOf(second), saved);
    // DeleteObject succeeding on both handles shows they were live bitmaps left to the caller.
    EXPECT_TRUE(::DeleteObject(first));
    EXPECT_TRUE(::DeleteObject(second));
}

TEST_F(TransferTest, Copy2ClipboardPutsSavesPixelsAsADib)
{
    const std::vector<BYTE> saved = SavedPixels(nullptr);
    ASSERT_TRUE(True(L"Copy2Clipboard"));
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HGLOBAL block = ::GetClipboardData(CF_DIB);
    std::vector<BYTE> rgb;
    if (block != nullptr) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(block));
        EXPECT_EQ(header->biSize, 40u);
        EXPECT_EQ(header->biBitCount, 24);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
        const int width = header->biWidth;
        const int height = header->biHeight;
        // 24-bit rows are padded to four bytes; a width of 40 gives 120 bytes, already a multiple
        // of 4.
        const int stride = (width * 3 + 3) / 4 * 4;
        ASSERT_GE(::GlobalSize(block), 40u + static_cast<size_t>(stride) * height);
        // The rows follow the 40-byte header directly, since a 24-bit BI_RGB block has no table.
        const BYTE* rows = reinterpret_cast<const BYTE*>(header + 1);
        // The rows are stored bottom-up, so the last stored row is the top; each pixel is turned
        // from B, G, R into top-down R, G, B to compare with Save's pixels.
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                const BYTE* pixel = rows + static_cast<size_t>(y) * stride + x * 3;
                rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});
            }
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    // Checked only after CloseClipboard, so a fatal failure never leaves the clipboard open.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rgb, saved);
}

TEST_F(TransferTest, AClipboardHeldElsewhereGivesFalseAndKeepsItsData)
{
    const std::string before = PageBitmap();
    {
        CClipboardHolder holder;
        ASSERT_TRUE(holder.m_open);
        EXPECT_FALSE(True(L"Copy2Clipboard"));
        EXPECT_FALSE(True(L"PasteFromClipboard"));
    }
    // The holder's text is still there, so the failing copy did not empty the clipboard.
    EXPECT_TRUE(ClipboardHasText()) << "nothing is emptied";
    EXPECT_EQ(PageBitmap(), before);
}

TEST_F(TransferTest, PasteFromClipboardTakesTheDibAsThePageBitmap)
{
    {
        // Opening and closing the holder at once leaves a clipboard that holds only text.
        CClipboardHolder holder;  // leaves text, no DIB
    }
    const std::string before = PageBitmap();
    EXPECT_FALSE(True(L"PasteFromClipboard")) << "no CF_DIB on the clipboard";
    EXPECT_EQ(PageBitmap(), before);

    // A copy followed by a paste must bring back Save's pixels at the page's size of 40 by 30.
    const std::vector<BYTE> saved = SavedPixels(nullptr);
    ASSERT_TRUE(True(L"Copy2Clipboard"));
    ASSERT_TRUE(True(L"PasteFromClipboard"));
    const ::PageBitmap page = ReadPage();
    const std::vector<BYTE>& rgb = page.rgb;
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 30);
    EXPECT_EQ(rgb, saved);
}

TEST_F(TransferTest, Copy2PictureBoxGivesAPictureThatOwnsItsBitmap)
{
    const std::vector<BYTE> saved = SavedPixels(nullptr);
    CVar result = Call(L"Copy2PictureBox");
    ASSERT_EQ(result.v.vt, VT_DISPATCH);
    ASSERT_NE(result.v.pdispVal, nullptr);
    IPicture* picture = nullptr;
    ASSERT_EQ(result.v.pdispVal->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture)), S_OK);
    OLE_HANDLE handle = 0;
    EXPECT_EQ(picture->get_Handle(&handle), S_OK);
    // The OLE_HANDLE is a 32-bit value, sign-extended back into a handle.
    const HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
    EXPECT_EQ(PixelsOf(bitmap), saved);
    picture->Release();
    // Clearing result drops the last reference to the picture.
    result = CVar();
    BITMAP info = {};
    // GetObjectW failing shows the bitmap was deleted along with the picture.
    EXPECT_EQ(::GetObjectW(bitmap, sizeof info, &info), 0) << "the released picture freed its bitmap";
}

TEST_F(TransferTest, ImportFromPictureBoxTakesThePicture)
{
    // Reloads the page as Stripes, which is then the page copied into the picture and expected
    // back after the import.
    WriteFileBytes(m_page, MakeBmp(40, 30, 150, Stripes));
    Call(L"DeleteAllPages");
    Call(L"LoadImage", {CVar(m_page.c_str())});
    PumpMessages(50);
    const std::vector<BYTE> saved = SavedPixels(nullptr);
    CVar picture = Call(L"Copy2PictureBox");
    ASSERT_EQ(picture.v.vt, VT_DISPATCH);
    std::vector<BYTE> before;
    const std::string description = PageBitmap(&before);
    // A null IDispatch must leave the page as it was.
    Call(L"ImportFromPictureBox", {CVar(static_cast<IDispatch*>(nullptr))});
    EXPECT_EQ(PageBitmap(), description) << "no picture changes nothing";
    Call(L"ImportFromPictureBox", {picture});
    const ::PageBitmap page = ReadPage();
    const std::vector<BYTE>& rgb = page.rgb;
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 30);
    EXPECT_EQ(rgb, saved);
}

// A picture that holds no bitmap (an icon) is read from what it writes of itself.
TEST_F(TransferTest, ImportFromPictureBoxReadsOtherPicturesFromTheirBytes)
{
    const std::string before = PageBitmap();
    // An all-zero AND mask makes every pixel opaque, so the icon shows the XOR mask's colour.
    BYTE andMask[16 * 16 / 8] = {};
    BYTE xorMask[16 * 16 * 4];
    for (size_t i = 0; i < sizeof xorMask; i += 4) {
        // Bytes are B, G, R, A: blue 0x30, green 0x60, red 0x90, which the page must show as R, G,
        // B 0x90, 0x60, 0x30.
        xorMask[i] = 0x30;
        xorMask[i + 1] = 0x60;
        xorMask[i + 2] = 0x90;
        xorMask[i + 3] = 0xFF;
    }
    HICON icon = ::CreateIcon(nullptr, 16, 16, 1, 32, andMask, xorMask);
    ASSERT_NE(icon, nullptr);
    PICTDESC description = {};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_ICON;
    description.icon.hicon = icon;
    IPictureDisp* picture = nullptr;
    // fOwn is TRUE, so the picture takes over the icon.
    ASSERT_EQ(::OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)),
              S_OK);
    Call(L"ImportFromPictureBox", {CVar(static_cast<IDispatch*>(picture))});
    picture->Release();
    // Where pictures write nothing, the import must leave the page unchanged and the rest of the
    // test is skipped.
    if (!PicturesSaveThemselves()) {
        EXPECT_EQ(PageBitmap(), before) << "a picture that writes nothing changes nothing";
        GTEST_SKIP() << kNoPictureBytes;
    }
    const ::PageBitmap page = ReadPage();
    EXPECT_EQ(page.width, 16);
    EXPECT_EQ(page.height, 16);
    ASSERT_EQ(page.rgb.size(), 16u * 16u * 3u);
    EXPECT_EQ(page.rgb[0], 0x90);
    EXPECT_EQ(page.rgb[1], 0x60);
    EXPECT_EQ(page.rgb[2], 0x30);
}

TEST_F(TransferTest, InDesignModeEveryMemberGivesItsEmptyValue)
{
    CScannerControl design(Mode::Design);
    ASSERT_TRUE(design.Create(true, Factory()));
    ASSERT_TRUE(design.Activate());
    // In design mode each of these methods gives S_OK with a zero result; llVal 0 covers a false
    // boolean, a null handle and a null dispatch alike.
    for (const wchar_t* name : {L"Copy2Clipboard", L"Copy2HBITMAP", L"Copy2PictureBox", L"PasteFromClipboard"}) {
        CCall call;
        Invoke(call, design.dispatch.Get(), design.Id(name), DISPATCH_METHOD);
        EXPECT_EQ(call.hr, S_OK) << Narrow(name);
        EXPECT_EQ(call.result.v.llVal, 0) << Narrow(name);
    }
}

TEST_F(TransferTest, ReadBinaryTakesTheFieldsImageByTheChunkRules)
{
    const std::vector<BYTE> stripes = MakeBmp(60, 20, 254, Stripes);
    // A 78-byte header with two bytes set, followed by the stripes BMP; the cases show what the
    // control makes of it at each chunk size the field returns.
    std::vector<BYTE> oleObject(78, 0);
    oleObject[20] = 'B';
    oleObject[27] = 'I';
    oleObject.insert(oleObject.end(), stripes.begin(), stripes.end());
    const std::wstring pngBase = m_folder + L"field";
    // The PNG is Save's own output of the shown page, so it decodes to the shown pixels.
    ASSERT_EQ(Call(L"Save", {CVar(pngBase.c_str()), CVar(L"png")}).v.iVal, 1);
    const std::vector<BYTE> png = ReadFileBytes(pngBase + L".png");
    ::DeleteFileW((pngBase + L".png").c_str());
    ASSERT_GT(png.size(), 100u);
    const std::vector<BYTE> shown = SavedPixels(nullptr);
    // Bytes i * 7 + 3, wrapping at 256, that form no image.
    std::vector<BYTE> garbage(500);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<BYTE>(i * 7 + 3);

    // chunkLimit caps each chunk the field returns, whatever the control asks for. lowerBound sets
    // each chunk array's first index, and asText serves BSTRs. read says whether ReadBinary must
    // succeed and replace the page.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        long chunkLimit;
        LONG lowerBound;
        bool asText;
        bool read;
        int width, height, dpi;
        std::vector<BYTE> rgb;
        size_t chunkCalls;  // 0: not checked
    } cases[] = {
        // Save keeps the shown page's 150 dpi while DPI is 96.
        {"a PNG in 100-byte chunks, lower bound 1", png, 100, 1, false, true, 40, 30, 150, shown, 0},
        {"an OLE object header and a BMP", oleObject, 1024, 0, false, true, 60, 20, 254,
         PixelsFrom(60, 20, Stripes), 0},
        {"the OLE header in 30-byte chunks gives no bytes", oleObject, 30, 0, false, false, 0, 0, 0, {}, 1},
        {"10-byte chunks are never taken for the header", oleObject, 10, 0, false, false, 0, 0, 0, {}, 0},
        {"a BMP in 10-byte chunks", stripes, 10, 0, false, true, 60, 20, 254, PixelsFrom(60, 20, Stripes), 0},
        {"exactly 1024 bytes: one chunk, then VT_NULL", MakeBmp(16, 16, 254, Quadrants, 1024), 1024, 0, false, true,
         16, 16, 254, PixelsFrom(16, 16, Quadrants), 2},
        {"garbage", garbage, 1024, 0, false, false, 0, 0, 0, {}, 0},
        {"an empty field", {}, 1024, 0, false, false, 0, 0, 0, {}, 1},
        {"a BSTR field", stripes, 1024, 0, true, false, 0, 0, 0, {}, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> rgbBefore;
        const std::string before = PageBitmap(&rgbBefore);
        // Xdpi is set to 1 before each read, so a refused read is seen to leave it alone and a
        // successful one to replace it with the image's dpi.
        Put(L"Xdpi", CVar(short(1)));
        CFieldDouble field;
        field.m_bytes = row.bytes;
        field.m_chunkLimit = row.chunkLimit;
        field.m_lowerBound = row.lowerBound;
        field.m_asText = row.asText;
        EXPECT_EQ(True(L"ReadBinary", {FieldArgument(field)}), row.read);
        // Whatever the field returns, the control always asks for 1024 bytes.
        for (long asked : field.m_chunkRequests)
            EXPECT_EQ(asked, 1024);
        if (row.chunkCalls != 0) {
            // The 1024-byte case needs two calls: one full chunk, then VT_NULL. The empty and BSTR
            // fields stop after their first call.
            EXPECT_EQ(field.m_chunkRequests.size(), row.chunkCalls);
        }
        const ::PageBitmap page = ReadPage();
        if (!row.read) {
            EXPECT_EQ(page.description, before) << "nothing changes";
            EXPECT_EQ(page.rgb, rgbBefore);
            EXPECT_EQ(m_control.Get(L"Xdpi").v.iVal, 1);
            continue;
        }
        EXPECT_EQ(page.width, row.width);
        EXPECT_EQ(page.height, row.height);
        EXPECT_EQ(page.rgb, row.rgb);
        EXPECT_EQ(m_control.Get(L"Xdpi").v.iVal, row.dpi);
        EXPECT_EQ(m_control.Get(L"Ydpi").v.iVal, row.dpi);
    }
}

TEST_F(TransferTest, ReadBinaryWithoutAFieldGivesFalse)
{
    CCall call;
    CVar notAField;
    notAField.v.vt = VT_UNKNOWN;
    // A VT_UNKNOWN holding a null pointer must give S_OK with a false result, not a failed call.
    notAField.v.punkVal = nullptr;
    Invoke(call, m_control.dispatch.Get(), m_control.Id(L"ReadBinary"), DISPATCH_METHOD, {notAField});
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(call.result.v.boolVal, VARIANT_FALSE);
    CVar stream;
    IStream* memory = nullptr;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, &memory), S_OK);
    stream.v.vt = VT_UNKNOWN;
    // A memory stream is a live COM object, so here the refusal must come from the interfaces it
    // answers, not from a null pointer.
    stream.v.punkVal = memory;
    EXPECT_FALSE(True(L"ReadBinary", {stream})) << "an object that is no Field";
}

namespace {

// The names of the files in the temporary folder that start with the prefix.
std::vector<std::wstring> TempFilesStartingWith(const wchar_t* prefix)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // Matches the prefix followed by anything in the system's temporary folder; with no match the
    // list is empty.
    HANDLE search = ::FindFirstFileW((std::wstring(temp) + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

}  // namespace

TEST_F(TransferTest, WriteBinaryThenReadBinaryBringsThePageBackAsJpeg)
{
    const std::vector<BYTE> shown = SavedPixels(nullptr);
    const std::wstring jpegBase = m_folder + L"saved";
    // The JPEG that Save writes is the reference: WriteBinary must put exactly those bytes.
    ASSERT_EQ(Call(L"Save", {CVar(jpegBase.c_str()), CVar(L"jpg")}).v.iVal, 1);
    const std::vector<BYTE> saved = ReadFileBytes(jpegBase + L".jpg");
    ::DeleteFileW((jpegBase + L".jpg").c_str());
    CFieldDouble field;
    EXPECT_TRUE(True(L"WriteBinary", {FieldArgument(field)}));
    // Exactly one put_Value: the field receives the whole JPEG as one value.
    ASSERT_EQ(field.m_valuesPut.size(), 1u);
    const std::vector<BYTE>& jpeg = field.m_valuesPut[0];
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg, saved) << "the field holds the bytes of the page's JPEG";
    EXPECT_TRUE(TempFilesStartingWith(L"tmpsa").empty()) << "the JPEG is gone when the call ends";
    // Saving all pages to a PDF must not leave such a file either.
    ASSERT_TRUE(True(L"SaveAllPage2PDF", {CVar((m_folder + L"after.pdf").c_str()), CVar::Bool(true), CVar(short(0))}));
    ::DeleteFileW((m_folder + L"after.pdf").c_str());
    EXPECT_TRUE(TempFilesStartingWith(L"tmpsa").empty()) << "and after a PDF save";

    // The double now serves the JPEG it was given, so ReadBinary reads the very bytes WriteBinary
    // wrote.
    field.ServeLastValue();
    ASSERT_TRUE(True(L"ReadBinary", {FieldArgument(field)}));
    const ::PageBitmap page = ReadPage();
    const std::vector<BYTE>& rgb = page.rgb;
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 30);
    // JPEG's halved chroma blurs the quadrants' edges on so small a page (a mean near 8);
    // another image would differ by far more, and the quadrants keep their colours.
    EXPECT_LT(MeanDifference(rgb, shown), 16.0);
    EXPECT_EQ(rgb.size(), shown.size());
    if (rgb.size() == shown.size()) {
        // Pixel (10, 7) lies inside the red quadrant, at (7 * 40 + 10) * 3 = 870; its red byte
        // must stay high and its green byte low.
        const size_t middleOfFirstQuadrant = (7 * 40 + 10) * 3;
        EXPECT_GT(rgb[middleOfFirstQuadrant], 240);
        EXPECT_LT(rgb[middleOfFirstQuadrant + 1], 16);
    }
}

// Two controls writing in turn each hand their field their own page: every write has a
// temporary JPEG of its own, so one control's write never takes the other's file.
TEST_F(TransferTest, TwoControlsWritingInTurnEachWriteTheirOwnPage)
{
    // A second control in run mode, 240 by 180, shows a 24 by 16 stripes page, so its JPEG differs
    // from the first control's 40 by 30 quadrants.
    CScannerControl second(Mode::Run);
    ASSERT_TRUE(second.Create(true, Factory()));
    ASSERT_TRUE(second.Activate(240, 180));
    const std::wstring stripes = m_folder + L"field.bmp";
    WriteFileBytes(stripes, MakeBmp(24, 16, 96, Stripes));
    CCall load;
    Invoke(load, second.dispatch.Get(), second.Id(L"LoadImage"), DISPATCH_METHOD, {CVar(stripes.c_str())});
    ASSERT_EQ(load.hr, S_OK);
    PumpMessages(50);

    CFieldDouble first;
    CFieldDouble other;
    // The two controls write in turn for three rounds, and each field must receive three identical
    // values.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(True(L"WriteBinary", {FieldArgument(first)}));
        CCall write;
        Invoke(write, second.dispatch.Get(), second.Id(L"WriteBinary"), DISPATCH_METHOD, {FieldArgument(other)});
        EXPECT_EQ(write.result.v.boolVal, VARIANT_TRUE);
    }
    ASSERT_EQ(first.m_valuesPut.size(), 3u);
    ASSERT_EQ(other.m_valuesPut.size(), 3u);
    for (int round = 1; round < 3; ++round) {
        EXPECT_EQ(first.m_valuesPut[round], first.m_valuesPut[0]) << "round " << round;
        EXPECT_EQ(other.m_valuesPut[round], other.m_valuesPut[0]) << "round " << round;
    }
    // The two controls' values differ, so neither took the other's file.
    EXPECT_NE(first.m_valuesPut[0], other.m_valuesPut[0]);
    // Each field's JPEG read back is its own control's page.
    for (CFieldDouble* field : {&first, &other}) {
        field->ServeLastValue();
        ASSERT_TRUE(True(L"ReadBinary", {FieldArgument(*field)}));
        const ::PageBitmap page = ReadPage();
        // Each page read back has its own control's size.
        EXPECT_EQ(page.width, field == &first ? 40 : 24);
        EXPECT_EQ(page.height, field == &first ? 30 : 16);
    }
}

TEST_F(TransferTest, WriteBinaryGivesFalseWhenTheValueIsNotStored)
{
    CFieldDouble refusing;
    refusing.m_refuseValue = true;
    // A put_Value that fails turns into a false result.
    EXPECT_FALSE(True(L"WriteBinary", {FieldArgument(refusing)})) << "a field that refuses the value";
    CVar nothing;
    nothing.v.vt = VT_UNKNOWN;
    nothing.v.punkVal = nullptr;
    EXPECT_FALSE(True(L"WriteBinary", {nothing})) << "no field";
    // With no pages left, WriteBinary must fail without storing any value.
    Call(L"DeleteAllPages");
    PumpMessages(20);
    CFieldDouble field;
    EXPECT_FALSE(True(L"WriteBinary", {FieldArgument(field)})) << "no page to write";
    EXPECT_TRUE(field.m_valuesPut.empty());
    EXPECT_TRUE(TempFilesStartingWith(L"tmpsa").empty()) << "no JPEG is left behind";
}
