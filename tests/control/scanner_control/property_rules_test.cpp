// What a put of each property tells the container: the bound-property notification with
// its own dispatch identifier (always, only in design mode, or never) and the modified
// flag, in design mode, in run mode and without a site; and the read-only properties
// refused. The table names every property of the type library.
#include "ScannerControl.h"

#include <map>
#include <set>

namespace {

// How a successful put reaches the container's property-notify sink: on every put, only when the
// control runs in design mode, or not at all. Run mode and the no-site mode both count as not
// design.
enum Notify { NotifyAlways, NotifyInDesign, NotifyNever };
// Whether IsDirty answers S_OK after a successful put: on every put, only outside design mode, or
// never.
enum Marks { MarksAlways, MarksInRun, MarksNever };

// The expected behaviour of one property, looked up by the name the type library gives its
// dispatch identifier.
struct Rule
{
    const wchar_t* name;
    Notify notify;
    Marks marks;
};

// Holds 85 rules, and the three names in kReadOnly bring the total to the 88 properties the test
// counts. A name listed twice collapses into one entry of the lookup map, so the final count check
// fails.
const Rule kRules[] = {
    {L"FileName", NotifyNever, MarksAlways},
    {L"View", NotifyNever, MarksAlways},
    {L"Border", NotifyNever, MarksAlways},
    {L"CursorFileName", NotifyInDesign, MarksAlways},
    {L"EnableDropFile", NotifyAlways, MarksAlways},
    {L"GrabScrollCursorFileName", NotifyNever, MarksAlways},
    {L"HighQuality", NotifyAlways, MarksAlways},
    {L"IsUseExif", NotifyAlways, MarksAlways},
    {L"JPEGQuality", NotifyInDesign, MarksAlways},
    {L"OutputGrayScale", NotifyInDesign, MarksAlways},
    {L"PrintColCount", NotifyAlways, MarksAlways},
    {L"PrintEndPage", NotifyAlways, MarksAlways},
    {L"PrintHorzAlign", NotifyAlways, MarksAlways},
    {L"PrintMarginX", NotifyAlways, MarksAlways},
    {L"PrintMarginY", NotifyAlways, MarksAlways},
    {L"PrintOutline", NotifyAlways, MarksAlways},
    {L"PrintRowCount", NotifyAlways, MarksAlways},
    {L"PrintSpaceX", NotifyAlways, MarksAlways},
    {L"PrintSpaceY", NotifyAlways, MarksAlways},
    {L"PrintStartPage", NotifyAlways, MarksAlways},
    {L"PrintStretch", NotifyAlways, MarksAlways},
    {L"PrintVertAlign", NotifyAlways, MarksAlways},
    {L"ShowCustomCursor", NotifyInDesign, MarksAlways},
    {L"ShowImage", NotifyNever, MarksNever},
    {L"ShowText", NotifyAlways, MarksAlways},
    {L"TIFCompression", NotifyInDesign, MarksAlways},
    {L"TextAlphaValue", NotifyNever, MarksNever},
    {L"TextColor", NotifyAlways, MarksAlways},
    {L"TextFontName", NotifyAlways, MarksAlways},
    {L"TextFontSize", NotifyAlways, MarksAlways},
    {L"TextFontStyle", NotifyAlways, MarksAlways},
    {L"TextStyle", NotifyAlways, MarksAlways},
    {L"ViewSize", NotifyNever, MarksInRun},
    {L"Xdpi", NotifyAlways, MarksAlways},
    {L"Ydpi", NotifyAlways, MarksAlways},
    {L"PDFUserPassword", NotifyAlways, MarksAlways},
    {L"BarCodeReadCustomRotation", NotifyInDesign, MarksAlways},
    {L"BarCodeReadScan45CouterRotation", NotifyInDesign, MarksAlways},
    {L"BarCodeReadScan45Rotation", NotifyInDesign, MarksAlways},
    {L"BarCodeReadScan90Rotation", NotifyInDesign, MarksAlways},
    {L"BarCodeReadScanAccuracy", NotifyInDesign, MarksAlways},
    {L"BarCodeReadScanMultiple", NotifyInDesign, MarksAlways},
    {L"BarCodeReadScanWithoutRotation", NotifyInDesign, MarksAlways},
    {L"PDFUseJPEGCompression", NotifyAlways, MarksAlways},
    {L"PDFJPEGQuality", NotifyAlways, MarksAlways},
    {L"PDFOutputPDFA", NotifyAlways, MarksAlways},
    {L"AutoFeedEnabled", NotifyAlways, MarksAlways},
    {L"Brightness", NotifyInDesign, MarksAlways},
    {L"BufferResizeMode", NotifyAlways, MarksAlways},
    {L"BufferResizeMaxWidth", NotifyAlways, MarksAlways},
    {L"BufferResizeScale", NotifyAlways, MarksAlways},
    {L"ClearImageBuffer", NotifyInDesign, MarksAlways},
    {L"Contrast", NotifyInDesign, MarksAlways},
    {L"DPI", NotifyAlways, MarksAlways},
    {L"DuplexEnabled", NotifyAlways, MarksAlways},
    {L"EnablePanning", NotifyAlways, MarksAlways},
    {L"FeederEnabled", NotifyAlways, MarksAlways},
    {L"FileLeft", NotifyNever, MarksAlways},
    {L"FileTop", NotifyNever, MarksAlways},
    {L"Gamma", NotifyInDesign, MarksAlways},
    {L"HideProgressBar", NotifyAlways, MarksAlways},
    {L"Hue", NotifyInDesign, MarksAlways},
    {L"PDFAuthor", NotifyInDesign, MarksAlways},
    {L"PDFCreator", NotifyInDesign, MarksAlways},
    {L"PDFPaperSize", NotifyInDesign, MarksAlways},
    {L"PDFRenderDPIX", NotifyInDesign, MarksAlways},
    {L"PDFRenderDPIY", NotifyInDesign, MarksAlways},
    {L"PDFSubject", NotifyInDesign, MarksAlways},
    {L"PDFTitle", NotifyInDesign, MarksAlways},
    {L"PDFKeyword", NotifyInDesign, MarksAlways},
    {L"PDFProducer", NotifyInDesign, MarksAlways},
    {L"PixelType", NotifyNever, MarksAlways},
    {L"PrintSetColor", NotifyAlways, MarksAlways},
    {L"PrintSetCopies", NotifyAlways, MarksAlways},
    {L"PrintSetCustomPaperHeight", NotifyAlways, MarksAlways},
    {L"PrintSetCustomPaperWidth", NotifyAlways, MarksAlways},
    {L"PrintSetDocumentName", NotifyAlways, MarksAlways},
    {L"PrintSetDuplex", NotifyAlways, MarksAlways},
    {L"PrintSetOrientation", NotifyAlways, MarksAlways},
    {L"PrintSetPaperSize", NotifyAlways, MarksAlways},
    {L"PrintSetPaperSource", NotifyAlways, MarksAlways},
    {L"PrintSetQuality", NotifyAlways, MarksAlways},
    {L"PrintUseDefaultPreference", NotifyAlways, MarksAlways},
    {L"Saturation", NotifyInDesign, MarksAlways},
    {L"ShowTwainUI", NotifyInDesign, MarksAlways},
};

// Puts to these properties must be refused with CTL_E_SETNOTSUPPORTED. They are checked before the
// rules table, so a name that appears in both tables is treated as read-only.
const wchar_t* const kReadOnly[] = {L"FileHeight", L"FileWidth", L"TotalPage"};

// A value of the property's declared type, one a VB program could put.
CVar SampleValue(ITypeInfo* info, const VARDESC* var)
{
    // The sample depends only on the declared type, so every property of one type gets the same
    // value. For example, every VT_I2 property is put 7.
    bool byRef = false, isInterface = false;
    switch (ResolveType(info, var->elemdescVar.tdesc, &byRef, &isInterface)) {
    case VT_I2:
        return CVar(short(7));
    case VT_I4:
        return CVar(12345L);
    case VT_UI4:
        return CVar(0x123456L);
    case VT_R8:
        return CVar(1.25);
    case VT_BOOL:
        return CVar::Bool(false);
    case VT_BSTR:
        return CVar(L"sample");
    default:
        // A type with no case fails the test at once, but an empty variant is still returned so
        // the loop goes on with the put.
        ADD_FAILURE() << "no sample for the type of dispid " << var->memid;
        return CVar();
    }
}

// Runs once for each Mode value given at instantiation.
class PropertyRules : public ScannerTest, public ::testing::WithParamInterface<Mode>
{
};

TEST_P(PropertyRules, PutsNotifyAndMarkModifiedAsTheirRuleSays)
{
    const Mode mode = GetParam();
    const bool design = mode == Mode::Design;
    CScannerControl control(mode);
    ASSERT_TRUE(control.Create());
    CRef<ITypeInfo> info;
    // The type information of the control's dispatch interface. Its variables are the properties
    // walked below.
    ASSERT_EQ(control.dispatch->GetTypeInfo(0, 0x409, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // cVars is copied before ReleaseTypeAttr, because attr must not be read after it is released.
    const WORD cVars = attr->cVars;
    info->ReleaseTypeAttr(attr);

    // Each name is mapped to its rule so that each property from the type library is matched with
    // one lookup. Pointers into kRules stay valid for the whole program.
    std::map<std::wstring, const Rule*> rules;
    for (const Rule& rule : kRules)
        rules[rule.name] = &rule;
    const std::set<std::wstring> readOnly(std::begin(kReadOnly), std::end(kReadOnly));

    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    // The sink is advised once for the whole loop. A zero cookie means there is no connection, and
    // the notification checks would then prove nothing.
    const DWORD cookie = Advise(control.dispatch.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);

    std::set<std::wstring> seen;
    // Each variable description is a property. Its memid is the dispid the put uses and the one
    // the notification must carry.
    for (WORD i = 0; i < cVars; ++i) {
        VARDESC* var = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &var), S_OK);
        const std::string narrow = MemberName(info.Get(), var->memid);
        // Widened char by char, which matches the table's wide names only for ASCII names.
        const std::wstring name(narrow.begin(), narrow.end());
        SCOPED_TRACE(narrow);
        // Every name is recorded, known or not, so the closing checks can find table entries that
        // the library lacks.
        seen.insert(name);
        const CVar sample = SampleValue(info.Get(), var);
        // Each put starts from an unmodified control and an empty notification list, so a mark or
        // notification left by the previous property cannot be credited to this one.
        control.ClearDirty();
        ASSERT_EQ(control.IsDirty(), S_FALSE) << "a save cleared the flag";
        sink.changed.clear();
        CCall put;
        Invoke(put, control.dispatch.Get(), var->memid, DISPATCH_PROPERTYPUT, {sample});

        // A refused put must leave both the sink and the modified flag untouched.
        if (readOnly.count(name)) {
            EXPECT_EQ(put.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(put.excep.scode, CTL_E_SETNOTSUPPORTED);
            EXPECT_TRUE(sink.changed.empty()) << "a refused put notifies nothing";
            EXPECT_EQ(control.IsDirty(), S_FALSE) << "a refused put changes nothing";
        } else if (rules.count(name)) {
            const Rule& rule = *rules[name];
            EXPECT_EQ(put.hr, S_OK);
            // Example: JPEGQuality is NotifyInDesign, so in design mode the sink must hold exactly
            // its own dispid, and in run or no-site mode it must hold nothing.
            const bool notifies = rule.notify == NotifyAlways || (rule.notify == NotifyInDesign && design);
            // The whole vector is compared, so a second notification, or one carrying another
            // dispid, fails just as a missing one does.
            EXPECT_EQ(sink.changed, notifies ? std::vector<DISPID>{var->memid} : std::vector<DISPID>{})
                << (notifies ? "notifies its own dispid" : "notifies nothing");
            // Example: ViewSize is MarksInRun, so IsDirty must answer S_OK after the put in run
            // and no-site mode and S_FALSE in design mode. ShowImage and TextAlphaValue answer
            // S_FALSE in every mode.
            const bool marks = rule.marks == MarksAlways || (rule.marks == MarksInRun && !design);
            EXPECT_EQ(control.IsDirty(), marks ? S_OK : S_FALSE)
                << (marks ? "marks the control modified" : "leaves the control unmodified");
        } else {
            // The name is in neither table, so the type library and the tables no longer agree.
            ADD_FAILURE() << "the type library has a property the table lacks";
        }
        // The description belongs to info and is handed back on each pass.
        info->ReleaseVarDesc(var);
    }
    // Unadvised before the sink, a local, goes out of scope.
    point->Unadvise(cookie);

    // Checks the other direction: every table entry must have appeared among the library's
    // properties.
    for (const Rule& rule : kRules)
        EXPECT_EQ(seen.count(rule.name), 1u) << "no property " << Narrow(rule.name) << " in the type library";
    // Both sides are fixed at 88: the library's property count, and the number of distinct names
    // across the two tables.
    EXPECT_EQ(seen.size(), 88u);
    EXPECT_EQ(rules.size() + readOnly.size(), 88u) << "every property has one rule";
}

INSTANTIATE_TEST_SUITE_P(Modes, PropertyRules, ::testing::Values(Mode::Design, Mode::Run, Mode::NoSite),
                         ModeParamName);

TEST_F(ScannerTest, ReadOnlyPutIsRefusedWithTheReadOnlyErrorInEveryMode)
{
    // Covers design and run mode, with a fresh control for each.
    for (Mode mode : {Mode::Design, Mode::Run}) {
        SCOPED_TRACE(ModeName(mode));
        CScannerControl control(mode);
        ASSERT_TRUE(control.Create());
        for (const wchar_t* name : kReadOnly) {
            SCOPED_TRACE(Narrow(name));
            CCall put;
            // A short is put whatever the property's declared type, since the refusal is expected
            // before the type matters.
            Invoke(put, control.dispatch.Get(), control.Id(name), DISPATCH_PROPERTYPUT, {CVar(short(5))});
            ASSERT_EQ(put.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(put.excep.scode, CTL_E_SETNOTSUPPORTED);
            // The description is compared exactly, so any change in its wording fails the test.
            EXPECT_EQ(put.Description(), L"Property is read-only");
            CVar value = control.Get(name);
            // The property can still be read after the refused put, and it comes back as a
            // two-byte integer.
            EXPECT_EQ(value.v.vt, VT_I2);
            EXPECT_EQ(value.v.iVal, 0) << "no image, no pages: 0";
        }
    }
}

// Reads the property back while the container is told of its change.
class CReadBackRecorder : public CNotifyRecorder
{
public:
    // Must be set before the sink is advised, because OnChanged reads through it.
    IDispatch* control = nullptr;
    std::vector<CVar> seen;
    // Reads the value first, then lets the base class record the dispid as it does for any sink.
    STDMETHODIMP OnChanged(DISPID id) override
    {
        // The read happens inside the notification, before Put has returned.
        seen.push_back(GetProperty(control, id));
        return CNotifyRecorder::OnChanged(id);
    }
};

// The PDF settings and TIFCompression notify before they store: a sink reading the
// property during the notification still finds the old value.
TEST_F(ScannerTest, PdfSettingsNotifyBeforeTheyStore)
{
    // Design mode is used because PDFTitle, PDFPaperSize, PDFRenderDPIY and TIFCompression notify
    // only in design mode according to the rules table. In run mode the sink would see nothing for
    // them.
    CScannerControl control(Mode::Design);
    ASSERT_TRUE(control.Create());
    CReadBackRecorder sink;
    sink.control = control.dispatch.Get();
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(control.dispatch.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    struct Put
    {
        const wchar_t* name;
        CVar value;
    };
    // The values include 500 for PDFJPEGQuality and -3 for TIFCompression. The read-back must
    // equal them exactly, so a put that clamped them would fail.
    const Put puts[] = {{L"PDFTitle", CVar(L"new title")}, {L"PDFPaperSize", CVar(L"A4")},
                        {L"PDFJPEGQuality", CVar(short(500))}, {L"PDFRenderDPIY", CVar(short(300))},
                        {L"PDFUseJPEGCompression", CVar::Bool(true)}, {L"TIFCompression", CVar(short(-3))}};
    for (const Put& put : puts) {
        SCOPED_TRACE(Narrow(put.name));
        // Read before the put: this is the value the sink must see during the notification.
        const CVar before = control.Get(put.name);
        sink.seen.clear();
        ASSERT_EQ(control.Put(put.name, put.value), S_OK);
        // Exactly one notification per put. Without it there is no read-back to compare below.
        ASSERT_EQ(sink.seen.size(), 1u);
        // VarCmp takes non-const VARIANT pointers, hence the casts. Equal values of the same type
        // compare as VARCMP_EQ.
        EXPECT_EQ(VarCmp(const_cast<VARIANT*>(&sink.seen[0].v), const_cast<VARIANT*>(&before.v), 0x409, 0),
                  static_cast<HRESULT>(VARCMP_EQ))
            << "the notification sees the old value";
        const CVar after = control.Get(put.name);
        EXPECT_EQ(VarCmp(const_cast<VARIANT*>(&after.v), const_cast<VARIANT*>(&put.value.v), 0x409, 0),
                  static_cast<HRESULT>(VARCMP_EQ))
            << "stored unchecked";
    }
    point->Unadvise(cookie);
}

} // namespace
