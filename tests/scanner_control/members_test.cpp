// The control's members through IDispatch, as a container calls them: every member of
// the type library by its kind and argument count, the initial values its getters
// report, the members whose behaviour the control object itself defines, and its
// connection points.
#include "ScannerControl.h"

namespace {

// These are shorthands for the wFlags that Invoke passes to IDispatch::Invoke.
const WORD kGet = DISPATCH_PROPERTYGET;
const WORD kPut = DISPATCH_PROPERTYPUT;
const WORD kCall = DISPATCH_METHOD;

std::wstring Wide(const std::string& text)
{
    // The text is widened one char at a time, which is right only for ASCII text such as the type
    // library's member names.
    return std::wstring(text.begin(), text.end());
}

// What a result of declared type vt comes back as; OLE_COLOR may come as either long.
bool ResultHasType(const CVar& result, VARTYPE vt)
{
    // A void method returns nothing, so its result must stay VT_EMPTY.
    if (vt == VT_VOID)
        return result.v.vt == VT_EMPTY;
    if (vt == VT_UI4)
        return result.v.vt == VT_UI4 || result.v.vt == VT_I4;
    // An interface result may also be VT_EMPTY, for when no object is handed back.
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
        return result.v.vt == VT_DISPATCH || result.v.vt == VT_UNKNOWN || result.v.vt == VT_EMPTY;
    return result.v.vt == vt;
}

VARTYPE DeclaredType(ITypeInfo* info, const TYPEDESC& desc)
{
    // ResolveType requires both flags as out-parameters; only the VARTYPE is used here.
    bool byRef = false, isInterface = false;
    return ResolveType(info, desc, &byRef, &isInterface);
}

TEST_F(ScannerTest, EveryTypeLibraryMemberIsInvocableWithItsKindAndArgumentCount)
{
    CScannerControl control(Mode::NoSite);
    ASSERT_TRUE(control.Create());
    IDispatch* dispatch = control.dispatch.Get();
    CRef<ITypeInfo> info;
    // 0x409 is the US English locale; the type info is read for it.
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0x409, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The two counts are copied out first because attr must not be used after ReleaseTypeAttr.
    const WORD cVars = attr->cVars, cFuncs = attr->cFuncs;
    info->ReleaseTypeAttr(attr);

    int properties = 0, readOnly = 0, methods = 0;
    for (WORD i = 0; i < cVars; ++i) {
        VARDESC* var = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &var), S_OK);
        const std::string name = MemberName(info.Get(), var->memid);
        SCOPED_TRACE("property " + name);
        // Looking up the name through GetIDsOfNames must give the same DISPID that the type
        // library records.
        EXPECT_EQ(IdOf(dispatch, Wide(name).c_str()), var->memid) << "the dispatch map and the type library agree";
        CCall get;
        Invoke(get, dispatch, var->memid, kGet);
        EXPECT_EQ(get.hr, S_OK);
        EXPECT_TRUE(ResultHasType(get.result, DeclaredType(info.Get(), var->elemdescVar.tdesc)))
            << "the get gives the declared type, not " << get.result.v.vt;
        CCall getWithArgument;
        // A property get that receives an argument has to be refused with a wrong-count error.
        Invoke(getWithArgument, dispatch, var->memid, kGet, {CVar(1)});
        EXPECT_EQ(getWithArgument.hr, DISP_E_BADPARAMCOUNT);
        CCall put;
        // The value just read is written back, so a writable property ends up unchanged. A
        // read-only one must raise an exception whose scode is CTL_E_SETNOTSUPPORTED.
        Invoke(put, dispatch, var->memid, kPut, {get.result});
        if (var->wVarFlags & VARFLAG_FREADONLY) {
            ++readOnly;
            EXPECT_EQ(put.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(put.excep.scode, CTL_E_SETNOTSUPPORTED);
        } else {
            EXPECT_EQ(put.hr, S_OK);
        }
        ++properties;
        info->ReleaseVarDesc(var);
    }

    for (WORD i = 0; i < cFuncs; ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &func), S_OK);
        const std::string name = MemberName(info.Get(), func->memid);
        SCOPED_TRACE("method " + name);
        // Properties are listed as variables, so every function entry here must be a plain method,
        // not a property accessor.
        EXPECT_EQ(func->invkind, INVOKE_FUNC);
        EXPECT_EQ(IdOf(dispatch, Wide(name).c_str()), func->memid);
        // The About box is modal: it would wait for a user.
        if (func->memid == DISPID_ABOUTBOX) {
            info->ReleaseFuncDesc(func);
            continue;
        }
        CSampleArgs args;
        // FALSE keeps PrintImage from showing its print dialog.
        args.boolean = VARIANT_FALSE;
        // SampleArgs fills one value per declared parameter. The boolean set just above is what it
        // uses for boolean parameters.
        ASSERT_TRUE(SampleArgs(info.Get(), func, args));
        CCall call;
        Invoke(call, dispatch, func->memid, kCall, args.rgvarg.data(), static_cast<UINT>(args.rgvarg.size()));
        EXPECT_EQ(call.hr, S_OK);
        EXPECT_TRUE(ResultHasType(call.result, DeclaredType(info.Get(), func->elemdescFunc.tdesc)))
            << "the result has the declared type, not " << call.result.v.vt;

        // This is a copy of the arguments plus one extra VT_EMPTY argument, one more than the
        // method declares.
        std::vector<VARIANT> tooMany(args.rgvarg);
        VARIANT extra;
        ::VariantInit(&extra);
        tooMany.insert(tooMany.begin(), extra);
        CCall callTooMany;
        Invoke(callTooMany, dispatch, func->memid, kCall, tooMany.data(), static_cast<UINT>(tooMany.size()));
        EXPECT_EQ(callTooMany.hr, DISP_E_BADPARAMCOUNT);
        // A method with no parameters has no too-few case. Otherwise one argument is dropped by
        // skipping the first element.
        if (!args.rgvarg.empty()) {
            CCall callTooFew;
            Invoke(callTooFew, dispatch, func->memid, kCall, args.rgvarg.data() + 1,
                   static_cast<UINT>(args.rgvarg.size() - 1));
            EXPECT_EQ(callTooFew.hr, DISP_E_BADPARAMCOUNT);
        }
        CCall put;
        // Methods take no put, so a property put with a method's DISPID must report the member as
        // not found.
        Invoke(put, dispatch, func->memid, kPut, {CVar(1)});
        EXPECT_EQ(put.hr, DISP_E_MEMBERNOTFOUND) << "a method takes no put";
        ++methods;
        info->ReleaseFuncDesc(func);
    }
    // These counts pin the type library's size: 88 properties, of which 3 are read-only, and 90
    // methods actually invoked.
    EXPECT_EQ(properties, 88);
    EXPECT_EQ(readOnly, 3);
    EXPECT_EQ(methods, 90) << "91 methods but the About box";

    CCall unknown;
    // 999 is a DISPID the control does not have; calling it must give DISP_E_MEMBERNOTFOUND.
    Invoke(unknown, dispatch, 999, kCall);
    EXPECT_EQ(unknown.hr, DISP_E_MEMBERNOTFOUND);
}

// The initial values of the member table, as the getters of a new control report them
// (the persisted properties are checked with persistence). No window: no viewer.
TEST_F(ScannerTest, NewControlReportsTheInitialValuesOfItsMembers)
{
    // Each case pairs a member name with its expected value. The value's VARTYPE is part of what
    // is checked.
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
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        CVar got = control.Get(c.name);
        // The type must match exactly before any value is compared. For example, DPI must come
        // back as VT_I2 holding 96, not as a VT_I4.
        ASSERT_EQ(got.v.vt, c.value.v.vt);
        switch (got.v.vt) {
        case VT_BOOL:
            EXPECT_EQ(got.v.boolVal, c.value.v.boolVal);
            break;
        case VT_I2:
            EXPECT_EQ(got.v.iVal, c.value.v.iVal);
            break;
        case VT_I4:
            EXPECT_EQ(got.v.lVal, c.value.v.lVal);
            break;
        case VT_R8:
            // An exact comparison is fine here because the expected doubles, 0.5 and 0.0, are
            // stored exactly.
            EXPECT_EQ(got.v.dblVal, c.value.v.dblVal);
            break;
        case VT_BSTR:
            EXPECT_EQ(Text(got), Text(c.value));
            break;
        default:
            // A type that no case can produce fails instead of passing silently.
            ADD_FAILURE() << "unexpected type " << got.v.vt;
        }
    }
}

// This fixture combines ScannerTest with a Mode parameter, so every test runs once in design mode
// and once in run mode.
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
    // The put is accepted but has no effect on the getter.
    EXPECT_EQ(control.Get(L"EnableDropFile").v.boolVal, VARIANT_TRUE) << "EnableDropFile always reads TRUE";

    ASSERT_EQ(control.Put(L"PDFUserPassword", CVar(L"secret")), S_OK);
    CVar password = control.Get(L"PDFUserPassword");
    EXPECT_EQ(password.v.vt, VT_BSTR);
    EXPECT_EQ(Text(password), L"") << "the password cannot be read back";

    ASSERT_EQ(control.Put(L"Border", CVar::Bool(false)), S_OK);
    EXPECT_EQ(control.Get(L"Border").v.boolVal, VARIANT_FALSE);
    ASSERT_EQ(control.Put(L"Border", CVar(5)), S_OK);
    // CVar(5) is not a VARIANT_BOOL, yet it reads back as VARIANT_TRUE.
    EXPECT_EQ(control.Get(L"Border").v.boolVal, VARIANT_TRUE) << "any non-zero value is TRUE";

    ASSERT_EQ(control.Put(L"IsUseExif", CVar::Bool(false)), S_OK);
    EXPECT_EQ(control.Get(L"IsUseExif").v.boolVal, VARIANT_FALSE);

    // Without the viewer frame a HighQuality put notifies and marks, but stores nothing.
    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(control.dispatch.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    // Clearing the dirty flag first means IsDirty afterwards reflects only this one put.
    control.ClearDirty();
    ASSERT_EQ(control.Put(L"HighQuality", CVar::Bool(false)), S_OK);
    // Exactly one change notification must arrive, carrying HighQuality's DISPID.
    EXPECT_EQ(sink.changed, std::vector<DISPID>{control.Id(L"HighQuality")});
    EXPECT_EQ(control.Get(L"HighQuality").v.boolVal, VARIANT_TRUE) << "the value stays";
    EXPECT_EQ(control.IsDirty(), S_OK);
    // The sink is a local object, so it is unadvised before the later puts and before it goes out
    // of scope.
    point->Unadvise(cookie);

    // ViewSize: nothing at all in design mode; in run mode it marks the control modified.
    control.ClearDirty();
    ASSERT_EQ(control.Put(L"ViewSize", CVar(2.5)), S_OK);
    EXPECT_EQ(control.Get(L"ViewSize").v.dblVal, 0.0) << "no frame: 0.0";
    // Design mode must leave the control clean; run mode must mark it modified.
    EXPECT_EQ(control.IsDirty(), design ? S_FALSE : S_OK);
    CPropertyBag bag;
    CRef<IPersistPropertyBag> persist;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    // The bag is saved with the dirty flag cleared and with all properties written. This shows the
    // stored ViewSize, not what the getter computes.
    ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(bag.values[L"ViewSize"].v.dblVal, 0.0) << "the put stored nothing";

    // View: marked modified, but with no image shown nothing is stored.
    control.ClearDirty();
    ASSERT_EQ(control.Put(L"View", CVar(short(3))), S_OK);
    // With no image shown, View reads 0 after a put of 3.
    EXPECT_EQ(control.Get(L"View").v.iVal, 0);
    EXPECT_EQ(control.IsDirty(), S_OK);

    // ShowImage and TextAlphaValue puts change nothing.
    const CVar showImage = control.Get(L"ShowImage");
    const CVar alpha = control.Get(L"TextAlphaValue");
    // The opposite of the current ShowImage value, and TextAlphaValue plus one, are written. Both
    // must leave the getters unchanged.
    ASSERT_EQ(control.Put(L"ShowImage", CVar::Bool(showImage.v.boolVal == VARIANT_FALSE)), S_OK);
    ASSERT_EQ(control.Put(L"TextAlphaValue", CVar(short(alpha.v.iVal + 1))), S_OK);
    EXPECT_EQ(control.Get(L"ShowImage").v.boolVal, showImage.v.boolVal);
    EXPECT_EQ(control.Get(L"TextAlphaValue").v.iVal, alpha.v.iVal);

    // DrawImage and DirectMergePDF take their arguments and do nothing else.
    CCall draw;
    // The arguments are of the declared kinds, and the path does not exist. The call must still
    // succeed and return nothing.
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
    CRef<IPersist> persist;
    // The class ID must be reachable both through IPersist and through the registered ProgID.
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IPersist, persist.OutVoid()), S_OK);
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(::IsEqualCLSID(clsid, kScannerClsid));
    CLSID byProgId = GUID_NULL;
    EXPECT_EQ(::CLSIDFromProgID(kProgId, &byProgId), S_OK);
    EXPECT_TRUE(::IsEqualCLSID(byProgId, kScannerClsid));

    CRef<IOleObject> ole;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    // The OLEMISC flags are compared as one whole value, so adding or removing any flag fails this
    // check.
    EXPECT_EQ(misc, 0x20191u);
    LPOLESTR userType = nullptr;
    ASSERT_EQ(ole->GetUserType(USERCLASSTYPE_FULL, &userType), S_OK);
    EXPECT_STREQ(userType, L"Scanner Control");
    ::CoTaskMemFree(userType);
    // The initial size is 200 x 200 pixels.
    SIZEL extent = {};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // The extent is in HIMETRIC units, where one inch is 2540 units. At 96 dpi, 200 pixels is 200
    // × 2540 / 96 = 5291.67, which MulDiv rounds to 5292.
    EXPECT_EQ(extent.cx, ::MulDiv(200, 2540, dpiX));
    EXPECT_EQ(extent.cy, ::MulDiv(200, 2540, dpiY));

    CRef<IDispatch> primary;
    // The primary dispinterface must also be reachable by its own IID.
    EXPECT_EQ(control.dispatch->QueryInterface(kDScanner, primary.OutVoid()), S_OK);

    CRef<ISpecifyPropertyPages> specify;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_ISpecifyPropertyPages, specify.OutVoid()), S_OK);
    CAUUID pages = {};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    // The control must name exactly one property page, kPageClsid. The page must also be creatable
    // on its own and have the title General.
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_TRUE(::IsEqualCLSID(pages.pElems[0], kPageClsid));
    ::CoTaskMemFree(pages.pElems);
    CRef<IPropertyPage> page;
    ASSERT_EQ(::CoCreateInstance(kPageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.OutVoid()), S_OK);
    PROPPAGEINFO info = {};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"General");
    ::CoTaskMemFree(info.pszTitle);
    ::CoTaskMemFree(info.pszDocString);
    ::CoTaskMemFree(info.pszHelpFile);
}

TEST_F(ScannerTest, EventsAndPropertyNotificationsHaveTheirConnectionPoints)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    CRef<IConnectionPointContainer> container;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()), S_OK);
    CRef<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.Out()), S_OK);
    std::vector<IID> iids;
    IConnectionPoint* point = nullptr;
    // Every connection point the enumerator returns comes with a reference that must be released
    // here.
    while (points->Next(1, &point, nullptr) == S_OK) {
        IID iid;
        EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
        iids.push_back(iid);
        point->Release();
    }
    // The enumerator must list exactly two connection points, in this order: the event interface
    // first, then property notifications.
    ASSERT_EQ(iids.size(), 2u);
    EXPECT_TRUE(iids[0] == kDScannerEvents);
    EXPECT_TRUE(iids[1] == IID_IPropertyNotifySink);

    CEventRecorder sink;
    CRef<IConnectionPoint> events;
    const DWORD cookie = Advise(control.dispatch.Get(), kDScannerEvents, &sink, events.Out());
    ASSERT_NE(cookie, 0u);
    // Unadvise must succeed and must release the control's reference, so only the test's own
    // reference to the sink remains.
    EXPECT_EQ(events->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.Refs(), 1u) << "the control let go of the sink";
}

} // namespace
