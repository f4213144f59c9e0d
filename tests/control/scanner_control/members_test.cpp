// The control's members through IDispatch, as a container calls them: every member of
// the type library by its kind and argument count, the initial values its getters
// report, the members whose behaviour the control object itself defines, and its
// connection points.
#include "MemberCheck.h"
#include "ScannerControl.h"

namespace {

const WORD kCall = DISPATCH_METHOD;

TEST_F(ScannerTest, EveryTypeLibraryMemberIsInvocableWithItsKindAndArgumentCount)
{
    CScannerControl control(Mode::NoSite);
    ASSERT_TRUE(control.Create());
    CMemberRules rules;
    // The About box is modal: it would wait for a user.
    rules.notCalled = {DISPID_ABOUTBOX};
    // FALSE keeps PrintImage from showing its print dialog.
    rules.boolean = VARIANT_FALSE;
    CMemberCounts counts;
    ASSERT_NO_FATAL_FAILURE(CheckEveryMemberInvocable(control.dispatch.Get(), rules, counts));
    EXPECT_EQ(counts.properties, 88);
    EXPECT_EQ(counts.readOnly, 3);
    EXPECT_EQ(counts.methods, 90) << "91 methods but the About box";
}

// The initial values of the member table, as the getters of a new control report them
// (the persisted properties are checked with persistence). No window: no viewer.
TEST_F(ScannerTest, NewControlReportsTheInitialValuesOfItsMembers)
{
    struct Case
    {
        const wchar_t* name;
        CVar value;
    };
    const Case cases[] = {
        {L"EnablePanning", CVar::Bool(true)},
        {L"PDFPaperSize", CVar(L"")},
        {L"PrintUseDefaultPreference", CVar::Bool(false)},
        {L"PDFOutputPDFA", CVar::Bool(false)},
        {L"AutoFeedEnabled", CVar::Bool(true)},
        {L"DuplexEnabled", CVar::Bool(false)},
        {L"HideProgressBar", CVar::Bool(false)},
        {L"DPI", CVar(short(96))},
        {L"BufferResizeMode", CVar::Bool(false)},
        {L"BufferResizeScale", CVar(0.5)},
        {L"BufferResizeMaxWidth", CVar(short(1200))},
        {L"PDFUseJPEGCompression", CVar::Bool(false)},
        {L"PDFJPEGQuality", CVar(short(90))},
        {L"BarCodeReadScan45CouterRotation", CVar::Bool(true)},
        {L"BarCodeReadScan45Rotation", CVar::Bool(true)},
        {L"BarCodeReadScanAccuracy", CVar::Bool(false)},
        {L"BarCodeReadCustomRotation", CVar(0.0)},
        {L"BarCodeReadScanMultiple", CVar::Bool(true)},
        {L"BarCodeReadScan90Rotation", CVar::Bool(true)},
        {L"BarCodeReadScanWithoutRotation", CVar::Bool(true)},
        {L"PDFRenderDPIX", CVar(short(96))},
        {L"PDFRenderDPIY", CVar(short(96))},
        {L"PrintSetDocumentName", CVar(L"")},
        {L"TextFontName", CVar(L"")},
        {L"PDFCreator", CVar(L"")},
        {L"PDFKeyword", CVar(L"")},
        {L"PDFSubject", CVar(L"")},
        {L"PDFTitle", CVar(L"")},
        {L"PDFProducer", CVar(L"")},
        {L"PDFAuthor", CVar(L"")},
        {L"PrintMarginX", CVar(short(10))},
        {L"PrintMarginY", CVar(short(10))},
        {L"PrintSpaceX", CVar(short(10))},
        {L"PrintSpaceY", CVar(short(10))},
        {L"PrintVertAlign", CVar(short(1))},
        {L"PrintHorzAlign", CVar(short(1))},
        {L"PrintOutline", CVar::Bool(false)},
        {L"PrintStretch", CVar::Bool(false)},
        {L"PrintRowCount", CVar(short(1))},
        {L"PrintColCount", CVar(short(1))},
        {L"PrintStartPage", CVar(short(-1))},
        {L"PrintEndPage", CVar(short(-1))},
        {L"ShowTwainUI", CVar::Bool(false)},
        {L"FileLeft", CVar(0L)},
        {L"FileTop", CVar(0L)},
        {L"TotalPage", CVar(short(0))},
        {L"ViewSize", CVar(0.0)},
        {L"EnableDropFile", CVar::Bool(true)},
        {L"PDFUserPassword", CVar(L"")},
    };
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_TRUE(SameVariant(control.Get(c.name), c.value));
    }
}

class ControlObjectMembers : public ScannerTest, public ::testing::WithParamInterface<Mode>
{
};

// The members whose behaviour the control object itself gives, in each mode, without a
// window (so without the viewer frame).
TEST_P(ControlObjectMembers, BehaveAsTheControlObjectDefinesThem)
{
    const bool design = GetParam() == Mode::Design;
    CScannerControl control(GetParam());
    ASSERT_TRUE(control.Create());

    ASSERT_EQ(control.Put(L"EnableDropFile", CVar::Bool(false)), S_OK);
    EXPECT_EQ(control.Get(L"EnableDropFile").v.boolVal, VARIANT_TRUE) << "EnableDropFile always reads TRUE";

    ASSERT_EQ(control.Put(L"PDFUserPassword", CVar(L"secret")), S_OK);
    CVar password = control.Get(L"PDFUserPassword");
    EXPECT_EQ(password.v.vt, VT_BSTR);
    EXPECT_EQ(Text(password), L"") << "the password cannot be read back";

    ASSERT_EQ(control.Put(L"Border", CVar::Bool(false)), S_OK);
    EXPECT_EQ(control.Get(L"Border").v.boolVal, VARIANT_FALSE);
    ASSERT_EQ(control.Put(L"Border", CVar(5)), S_OK);
    EXPECT_EQ(control.Get(L"Border").v.boolVal, VARIANT_TRUE) << "any non-zero value is TRUE";

    ASSERT_EQ(control.Put(L"IsUseExif", CVar::Bool(false)), S_OK);
    EXPECT_EQ(control.Get(L"IsUseExif").v.boolVal, VARIANT_FALSE);

    // Without the viewer frame a HighQuality put notifies and marks, but stores nothing.
    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(control.dispatch.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    control.ClearDirty();
    ASSERT_EQ(control.Put(L"HighQuality", CVar::Bool(false)), S_OK);
    EXPECT_EQ(sink.changed, std::vector<DISPID>{control.Id(L"HighQuality")});
    EXPECT_EQ(control.Get(L"HighQuality").v.boolVal, VARIANT_TRUE) << "the value stays";
    EXPECT_EQ(control.IsDirty(), S_OK);
    point->Unadvise(cookie);

    // ViewSize: nothing at all in design mode; in run mode it marks the control modified.
    control.ClearDirty();
    ASSERT_EQ(control.Put(L"ViewSize", CVar(2.5)), S_OK);
    EXPECT_EQ(control.Get(L"ViewSize").v.dblVal, 0.0) << "no frame: 0.0";
    EXPECT_EQ(control.IsDirty(), design ? S_FALSE : S_OK);
    CPropertyBag bag;
    CRef<IPersistPropertyBag> persist;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(bag.values[L"ViewSize"].v.dblVal, 0.0) << "the put stored nothing";

    // View: marked modified, but with no image shown nothing is stored.
    control.ClearDirty();
    ASSERT_EQ(control.Put(L"View", CVar(short(3))), S_OK);
    EXPECT_EQ(control.Get(L"View").v.iVal, 0);
    EXPECT_EQ(control.IsDirty(), S_OK);

    // TextFontStyle is stored only while the viewer frame exists.
    ASSERT_EQ(control.Put(L"TextFontStyle", CVar(short(3))), S_OK);
    EXPECT_EQ(control.Get(L"TextFontStyle").v.iVal, 0) << "no frame: the value stays";

    // ShowImage and TextAlphaValue puts change nothing.
    const CVar showImage = control.Get(L"ShowImage");
    const CVar alpha = control.Get(L"TextAlphaValue");
    ASSERT_EQ(control.Put(L"ShowImage", CVar::Bool(showImage.v.boolVal == VARIANT_FALSE)), S_OK);
    ASSERT_EQ(control.Put(L"TextAlphaValue", CVar(short(alpha.v.iVal + 1))), S_OK);
    EXPECT_EQ(control.Get(L"ShowImage").v.boolVal, showImage.v.boolVal);
    EXPECT_EQ(control.Get(L"TextAlphaValue").v.iVal, alpha.v.iVal);

    // DrawImage and DirectMergePDF take their arguments and do nothing else.
    CCall draw;
    Invoke(draw, control.dispatch.Get(), control.Id(L"DrawImage"), kCall,
           {CVar(short(1)), CVar(short(2)), CVar(L"Z:\\no\\such\\image.png"), CVar(0xFF00L), CVar(short(128))});
    EXPECT_EQ(draw.hr, S_OK);
    EXPECT_EQ(draw.result.v.vt, VT_EMPTY);
    CCall merge;
    Invoke(merge, control.dispatch.Get(), control.Id(L"DirectMergePDF"), kCall, {CVar(L"Z:\\no\\such\\out.pdf")});
    EXPECT_EQ(merge.hr, S_OK);
    EXPECT_EQ(merge.result.v.vt, VT_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(Modes, ControlObjectMembers, ::testing::Values(Mode::Design, Mode::Run), ModeParamName);

TEST_F(ScannerTest, ControlHasItsClassIdentityAndStatus)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    ASSERT_NO_FATAL_FAILURE(
        ExpectClassAndStatus(control.dispatch.Get(), kScannerClsid, 0x20191, L"Scanner Control", kDScanner));
    CLSID byProgId = GUID_NULL;
    EXPECT_EQ(::CLSIDFromProgID(kProgId, &byProgId), S_OK);
    EXPECT_TRUE(::IsEqualCLSID(byProgId, kScannerClsid));

    CRef<IOleObject> ole;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    // The initial size is 200 x 200 pixels.
    SIZEL extent = {};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(extent.cx, ::MulDiv(200, 2540, dpiX));
    EXPECT_EQ(extent.cy, ::MulDiv(200, 2540, dpiY));

    CRef<IPropertyPage> page;
    ExpectOnePropertyPage(control.dispatch.Get(), kPageClsid, L"General", page.Out());
}

TEST_F(ScannerTest, EventsAndPropertyNotificationsHaveTheirConnectionPoints)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    const std::vector<IID> iids = ConnectionInterfaces(control.dispatch.Get());
    ASSERT_EQ(iids.size(), 2u);
    EXPECT_TRUE(iids[0] == kDScannerEvents);
    EXPECT_TRUE(iids[1] == IID_IPropertyNotifySink);

    CEventRecorder sink;
    CRef<IConnectionPoint> events;
    const DWORD cookie = Advise(control.dispatch.Get(), kDScannerEvents, &sink, events.Out());
    ASSERT_NE(cookie, 0u);
    EXPECT_EQ(events->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.Refs(), 1u) << "the control let go of the sink";
}

} // namespace
