// The test control (testctl/) through COM, as containers use it: creation by ProgID,
// IDispatch driven by its dispatch map, type information, persistence, events,
// property notifications, pictures, the property page, in-place activation in the
// system container "AtlAxWin", and the DLL entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "AtlHost.h"
#include "DesignSite.h"
#include "MemberCheck.h"
#include "test_support.h"

namespace {

// NewControl resolves this ProgID to the control's CLSID.
const wchar_t kProgId[] = L"OleTest.OleTestCtrl.1";
// Class, property-page class, dispatch and event interface IDs; the tests only compare these with
// what the control and the registry report.
const CLSID kClsid = {0x1d75f50e, 0xaf85, 0x4bad, {0xbd, 0xda, 0x64, 0x4f, 0xd9, 0xde, 0xc7, 0x7a}};
const CLSID kPageClsid = {0x3b2a789d, 0x30e0, 0x424b, {0x83, 0x82, 0xe7, 0xe3, 0x1f, 0x68, 0xe3, 0x74}};
const IID kDOleTest = {0x1260cc59, 0xa25c, 0x4bb3, {0xb2, 0xbf, 0x83, 0x6b, 0x89, 0x56, 0x4f, 0x7e}};
const IID kDOleTestEvents = {0xcd615567, 0x9d22, 0x4a2d, {0xb9, 0x93, 0x55, 0xa1, 0x2b, 0xfd, 0x4c, 0x86}};
// The class served by the copy without a type library, reached only through that DLL's own entry
// points.
const CLSID kNoTypeLibClsid = {0x1c383f98, 0xe215, 0x401a, {0x95, 0x6c, 0x9e, 0x7a, 0xe7, 0xe8, 0x48, 0xd6}};

// DISPIDs of the dispatch map: properties from 1 to 10 and methods from 20 to 28. The event IDs
// belong to the event interface, so they can reuse 1 and 2.
enum : DISPID {
    idCaption = 1, idCount = 2, idNumber = 3, idRatio = 4, idEnabled = 5, idBackColor = 6, idHasWindow = 7,
    idDrawCount = 8, idBorder = 9, idUserMode = 10, idSetArea = 20, idGetArea = 21, idScale = 22, idDescribe = 23,
    idFireSignal = 24, idFireAfter = 25, idFireAdjust = 26, idMakePicture = 27, idPictureColor = 28,
    eventSignal = 1, eventAdjust = 2,
};

// Invoke flags for a property put and for a method call.
const WORD kPut = DISPATCH_PROPERTYPUT;
const WORD kCall = DISPATCH_METHOD;

class OleControlTest : public ::testing::Test
{
protected:
    // Each test runs in its own single-threaded OLE apartment; if initialisation fails, the test
    // stops here.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override
    {
        // Dispatches messages still queued for the test's windows before OLE is uninitialised.
        PumpMessages(50);
        ::OleUninitialize();
    }

    // A new control, created by ProgID and started as a new control (InitNew).
    void NewControl(CRef<IDispatch>& control)
    {
        // A fatal assertion here ends only this helper, and control is then left unset.
        CLSID clsid;
        ASSERT_EQ(::CLSIDFromProgID(kProgId, &clsid), S_OK);
        ASSERT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()), S_OK);
        CRef<IPersistStreamInit> persist;
        ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
        // InitNew loads the defaults, as a container does for a new object. Tests that use
        // CoCreateInstance alone leave it out so that Load can be the first initialisation.
        ASSERT_EQ(persist->InitNew(), S_OK);
    }
};

TEST_F(OleControlTest, CreatedByProgIdReportsItsClass)
{
    CRef<IDispatch> control;
    NewControl(control);
    ASSERT_NO_FATAL_FAILURE(
        ExpectClassAndStatus(control.Get(), kClsid, 0x20191, L"Class library test control", kDOleTest));
    // InitNew gives Caption its default, "Test".
    EXPECT_EQ(Text(GetProperty(control.Get(), idCaption)), L"Test");
}

TEST_F(OleControlTest, EveryTypeLibraryMemberIsInvocableWithItsKindAndArgumentCount)
{
    CRef<IDispatch> control;
    NewControl(control);
    CMemberRules rules;
    // Its timer needs the window, which a control that is not in place lacks.
    rules.raises = {{idFireAfter, CTL_E_ILLEGALFUNCTIONCALL}};
    CMemberCounts counts;
    ASSERT_NO_FATAL_FAILURE(CheckEveryMemberInvocable(control.Get(), rules, counts));
    // Ten properties, three of them read-only, and nine methods, IDs 20 to 28.
    EXPECT_EQ(counts.properties, 10);
    EXPECT_EQ(counts.readOnly, 3);
    EXPECT_EQ(counts.methods, 9);
}

TEST_F(OleControlTest, ReadOnlyPutIsRefusedWithTheReadOnlyError)
{
    CRef<IDispatch> control;
    NewControl(control);
    CCall put;
    // DrawCount is read-only, so the put raises an exception that carries CTL_E_SETNOTSUPPORTED in
    // its EXCEPINFO, and the value stays 0.
    Invoke(put, control.Get(), idDrawCount, kPut, {CVar(7)});
    ASSERT_EQ(put.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(put.excep.scode, CTL_E_SETNOTSUPPORTED);
    EXPECT_EQ(put.Description(), L"Property is read-only");
    EXPECT_EQ(GetProperty(control.Get(), idDrawCount).v.lVal, 0);
}

TEST_F(OleControlTest, ArgumentsAreCoercedOrRefusedWithTheFailingIndex)
{
    struct Case
    {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<CVar> args;
        HRESULT hr;
        UINT argErr;  // checked when hr fails
    };
    // How the rows coerce: "12" fits a short, "twelve" does not convert, and 100000 is above
    // 32767. Because rgvarg holds the arguments last first, argErr 3 points at the first of four.
    const Case cases[] = {
        {"a string 12 into a short", idCount, kPut, {CVar(L"12")}, S_OK, 0},
        {"a word into a short", idCount, kPut, {CVar(L"twelve")}, DISP_E_TYPEMISMATCH, 0},
        {"a long too big for a short", idCount, kPut, {CVar(100000L)}, DISP_E_OVERFLOW, 0},
        {"a string into a double", idSetArea, kCall, {CVar(L"1.5"), CVar(2), CVar(3), CVar(4)}, S_OK, 0},
        // The third parameter is rgvarg[1]: arguments are stored last first.
        {"a word as the third of four", idSetArea, kCall, {CVar(1), CVar(2), CVar(L"x"), CVar(4)}, DISP_E_TYPEMISMATCH,
         1},
        {"a word as the first of four", idSetArea, kCall, {CVar(L"x"), CVar(2), CVar(3), CVar(4)}, DISP_E_TYPEMISMATCH,
         3},
        {"numbers into a string and a boolean", idDescribe, kCall, {CVar(L"7"), CVar(7), CVar(0)}, S_OK, 0},
        {"too few arguments", idDescribe, kCall, {CVar(1), CVar(L"a")}, DISP_E_BADPARAMCOUNT, 0},
    };
    CRef<IDispatch> control;
    NewControl(control);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCall call;
        Invoke(call, control.Get(), c.id, c.flags, c.args);
        EXPECT_EQ(call.hr, c.hr);
        // DISP_E_BADPARAMCOUNT carries no argument index, so argErr is compared only for coercion
        // errors.
        if (FAILED(c.hr) && c.hr != DISP_E_BADPARAMCOUNT) {
            EXPECT_EQ(call.argErr, c.argErr);
        }
    }
    CVar count = GetProperty(control.Get(), idCount);
    EXPECT_EQ(count.v.vt, VT_I2);
    EXPECT_EQ(count.v.iVal, 12) << "the refused puts left the coerced value alone";
    CCall describe;
    // Describe gives Prefix followed by Index, upper-cased when Upper is set. Here "7" converts to
    // Index 7 and 7 to Prefix "7", so the result is "77".
    Invoke(describe, control.Get(), idDescribe, kCall, {CVar(L"7"), CVar(7), CVar(0)});
    EXPECT_EQ(Text(describe.result), L"77");
}

TEST_F(OleControlTest, BooleansAreAutomationBooleans)
{
    CRef<IDispatch> control;
    NewControl(control);
    CCall accepted;
    Invoke(accepted, control.Get(), idSetArea, kCall, {CVar(0.0), CVar(0.0), CVar(1.0), CVar(1.0)});
    // SetArea answers in VT_BOOL form: the all-positive rectangle is taken, and the one with -1 as
    // its third argument is refused.
    ASSERT_EQ(accepted.result.v.vt, VT_BOOL);
    EXPECT_EQ(accepted.result.v.boolVal, VARIANT_TRUE);
    CCall refused;
    Invoke(refused, control.Get(), idSetArea, kCall, {CVar(0.0), CVar(0.0), CVar(-1.0), CVar(1.0)});
    ASSERT_EQ(refused.result.v.vt, VT_BOOL);
    EXPECT_EQ(refused.result.v.boolVal, VARIANT_FALSE);

    // Any non-zero value is TRUE, which goes out as -1.
    ASSERT_EQ(PutProperty(control.Get(), idEnabled, CVar(5)), S_OK);
    CVar on = GetProperty(control.Get(), idEnabled);
    EXPECT_EQ(on.v.vt, VT_BOOL);
    EXPECT_EQ(on.v.boolVal, VARIANT_TRUE);
    ASSERT_EQ(PutProperty(control.Get(), idEnabled, CVar(0)), S_OK);
    EXPECT_EQ(GetProperty(control.Get(), idEnabled).v.boolVal, VARIANT_FALSE);
}

TEST_F(OleControlTest, ByReferenceParametersWriteBackIntoTheCallersVariables)
{
    CRef<IDispatch> control;
    NewControl(control);
    CCall set;
    Invoke(set, control.Get(), idSetArea, kCall, {CVar(1.5), CVar(2.5), CVar(3.5), CVar(4.5)});
    ASSERT_EQ(set.hr, S_OK);

    // double* given as double references...
    double values[4] = {};
    VARIANT byRef[4];
    // rgvarg holds arguments last first, so byRef[3 - i] carries parameter i and values[i]
    // receives output i.
    for (int i = 0; i < 4; ++i) {
        byRef[3 - i].vt = VT_R8 | VT_BYREF;
        byRef[3 - i].pdblVal = &values[i];
    }
    CCall direct;
    Invoke(direct, control.Get(), idGetArea, kCall, byRef, 4);
    ASSERT_EQ(direct.hr, S_OK);
    // GetArea writes back the four values SetArea stored, 1.5 to 4.5 in order.
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[3], 4.5);

    // ...and as a script's variables: references to empty variants.
    CVar vars[4];
    VARIANT refs[4];
    for (int i = 0; i < 4; ++i) {
        // A reference to a VT_EMPTY variant: the control sets the variant itself, giving VT_R8 and
        // the value.
        refs[3 - i].vt = VT_VARIANT | VT_BYREF;
        refs[3 - i].pvarVal = &vars[i].v;
    }
    CCall script;
    Invoke(script, control.Get(), idGetArea, kCall, refs, 4);
    ASSERT_EQ(script.hr, S_OK);
    EXPECT_EQ(vars[1].v.vt, VT_R8);
    EXPECT_EQ(vars[1].v.dblVal, 2.5);

    // short*: a short reference, and a variable holding a string that converts.
    short value = 7;
    VARIANT scaleArgs[2];
    // scaleArgs[1] is the first parameter, the short scaled through its reference; scaleArgs[0] is
    // the factor 3.
    scaleArgs[1].vt = VT_I2 | VT_BYREF;
    scaleArgs[1].piVal = &value;
    scaleArgs[0].vt = VT_I2;
    scaleArgs[0].iVal = 3;
    CCall scale;
    Invoke(scale, control.Get(), idScale, kCall, scaleArgs, 2);
    ASSERT_EQ(scale.hr, S_OK);
    // Scale returns the old value 7 and writes 7 * 3 = 21 through the reference.
    EXPECT_EQ(scale.result.v.iVal, 7) << "the value before";
    EXPECT_EQ(value, 21);

    // A referenced variant holding "4" is converted in place to VT_I2 and then scaled: 4 * 3 = 12.
    CVar text(L"4");
    scaleArgs[1].vt = VT_VARIANT | VT_BYREF;
    scaleArgs[1].pvarVal = &text.v;
    CCall scaleText;
    Invoke(scaleText, control.Get(), idScale, kCall, scaleArgs, 2);
    ASSERT_EQ(scaleText.hr, S_OK);
    EXPECT_EQ(text.v.vt, VT_I2);
    EXPECT_EQ(text.v.iVal, 12);

    CVar word(L"four");
    scaleArgs[1].pvarVal = &word.v;
    CCall scaleWord;
    Invoke(scaleWord, control.Get(), idScale, kCall, scaleArgs, 2);
    EXPECT_EQ(scaleWord.hr, DISP_E_TYPEMISMATCH);
    // argErr 1 names the first parameter, which is rgvarg[1] of two.
    EXPECT_EQ(scaleWord.argErr, 1u);
    EXPECT_EQ(Text(word), L"four") << "a refused variable keeps its value";
}

TEST_F(OleControlTest, NamedArgumentsFollowTheTypeLibraryNames)
{
    CRef<IDispatch> control;
    NewControl(control);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Describe"), const_cast<LPOLESTR>(L"Upper"),
                        const_cast<LPOLESTR>(L"Prefix"), const_cast<LPOLESTR>(L"Index")};
    DISPID ids[4] = {};
    // Names after the first are parameters of it, so their IDs are positions: Index 0, Prefix 1,
    // Upper 2.
    ASSERT_EQ(control->GetIDsOfNames(IID_NULL, names, 4, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], idDescribe);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 1);
    EXPECT_EQ(ids[3], 0);
    CVar upper = CVar::Bool(true), prefix(L"p"), index(5);
    // Bitwise copies: args shares prefix's string, which the CVar still owns and frees, so args
    // must not be cleared.
    VARIANT args[3] = {upper.v, prefix.v, index.v};
    CCall call;
    // The named DISPIDs are passed in the same order as args, so the arguments need not follow the
    // parameter order: Prefix "p" upper-cased, then Index 5, gives "P5".
    Invoke(call, control.Get(), idDescribe, kCall, args, 3, &ids[1], 3);
    ASSERT_EQ(call.hr, S_OK);
    EXPECT_EQ(Text(call.result), L"P5");
}

TEST_F(OleControlTest, TypeInfoServesEveryLocaleContainersPass)
{
    CRef<IDispatch> control;
    NewControl(control);
    UINT count = 0;
    ASSERT_EQ(control->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    // The library is registered for 0x409 only, which LoadRegTypeLib alone would need.
    const LCID locales[] = {0x409, 0, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, 0x407, 0x809, 0x411};
    for (LCID lcid : locales) {
        SCOPED_TRACE(testing::Message() << "locale 0x" << std::hex << lcid);
        CRef<ITypeInfo> info;
        // Neutral, default, registered and unregistered locales all get the same dispatch type
        // info.
        ASSERT_EQ(control->GetTypeInfo(0, lcid, info.Out()), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_TRUE(::IsEqualGUID(attr->guid, kDOleTest));
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        info->ReleaseTypeAttr(attr);
    }
    CRef<ITypeInfo> none;
    // Only index 0 exists, which matches the count of 1.
    EXPECT_EQ(control->GetTypeInfo(1, 0x409, none.Out()), DISP_E_BADINDEX);
}

TEST_F(OleControlTest, ClassInfoNamesTheCoclassAndTheDefaultSource)
{
    CRef<IDispatch> control;
    NewControl(control);
    CRef<IProvideClassInfo2> classInfo;
    ASSERT_EQ(control->QueryInterface(IID_IProvideClassInfo2, classInfo.OutVoid()), S_OK);
    CRef<ITypeInfo> coclass;
    ASSERT_EQ(classInfo->GetClassInfo(coclass.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(::IsEqualGUID(attr->guid, kClsid));
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    coclass->ReleaseTypeAttr(attr);
    GUID source = GUID_NULL;
    // The default source is the event interface that the event tests advise on.
    ASSERT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(::IsEqualGUID(source, kDOleTestEvents));
    // Any other GUID kind is refused.
    EXPECT_EQ(classInfo->GetGUID(0x1234, &source), E_INVALIDARG);
}

// Puts a value of each persisted kind that differs from its default.
void SetPersistedProperties(IDispatch* control)
{
    // A fatal assertion ends only this helper. The defaults it moves away from include Caption
    // "Test", Count 3, Ratio 0.5, Enabled true and BackColor 0xFF8000.
    ASSERT_EQ(PutProperty(control, idCaption, CVar(L"Saved caption")), S_OK);
    ASSERT_EQ(PutProperty(control, idCount, CVar(short(-12))), S_OK);
    ASSERT_EQ(PutProperty(control, idNumber, CVar(-70000L)), S_OK);
    ASSERT_EQ(PutProperty(control, idRatio, CVar(2.25)), S_OK);
    ASSERT_EQ(PutProperty(control, idEnabled, CVar::Bool(false)), S_OK);
    ASSERT_EQ(PutProperty(control, idBackColor, CVar(0x123456L)), S_OK);
    ASSERT_EQ(PutProperty(control, idBorder, CVar::Bool(true)), S_OK);
}

// Checks, on any control, the values SetPersistedProperties put.
void ExpectPersistedProperties(IDispatch* control)
{
    EXPECT_EQ(Text(GetProperty(control, idCaption)), L"Saved caption");
    EXPECT_EQ(GetProperty(control, idCount).v.iVal, -12);
    EXPECT_EQ(GetProperty(control, idNumber).v.lVal, -70000);
    EXPECT_EQ(GetProperty(control, idRatio).v.dblVal, 2.25);
    EXPECT_EQ(GetProperty(control, idEnabled).v.boolVal, VARIANT_FALSE);
    EXPECT_EQ(GetProperty(control, idBackColor).v.lVal, 0x123456);
    EXPECT_EQ(GetProperty(control, idBorder).v.boolVal, VARIANT_TRUE);
}

TEST_F(OleControlTest, PropertyBagRoundTripKeepsEveryValue)
{
    CRef<IDispatch> control;
    NewControl(control);
    SetPersistedProperties(control.Get());
    CRef<IPersistPropertyBag> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    CPropertyBag bag;
    // With fSaveAllProperties TRUE every property is written, defaults included.
    ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);

    // The version and the two extent entries come before the seven properties.
    const std::vector<std::wstring> names = {L"_Version", L"_ExtentX", L"_ExtentY", L"Caption", L"Count", L"Number",
                                             L"Ratio", L"Enabled", L"BackColor", L"Border"};
    EXPECT_EQ(bag.values.size(), names.size());
    for (const std::wstring& name : names)
        EXPECT_EQ(bag.values.count(name), 1u) << Narrow(name);
    EXPECT_EQ(bag.values[L"_Version"].v.lVal, 0x00010000);
    // The bag keeps each property's type: Count as VT_I2, Enabled as VT_BOOL.
    EXPECT_EQ(bag.values[L"Count"].v.vt, VT_I2);
    EXPECT_EQ(bag.values[L"Enabled"].v.vt, VT_BOOL);

    CRef<IDispatch> loaded;
    // Created without InitNew, so Load is the first initialisation.
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, loaded.OutVoid()), S_OK);
    CRef<IPersistPropertyBag> loadedPersist;
    ASSERT_EQ(loaded->QueryInterface(IID_IPersistPropertyBag, loadedPersist.OutVoid()), S_OK);
    ASSERT_EQ(loadedPersist->Load(&bag, nullptr), S_OK);
    ExpectPersistedProperties(loaded.Get());

    CPropertyBag again;
    ASSERT_EQ(loadedPersist->Save(&again, TRUE, TRUE), S_OK);
    ASSERT_EQ(again.values.size(), bag.values.size());
    // Saving the loaded control reproduces the first bag, value for value.
    ExpectBagHolds(again, bag.values);

    // Saving only what differs from the defaults leaves the default Ratio out.
    ASSERT_EQ(PutProperty(loaded.Get(), idRatio, CVar(0.5)), S_OK);
    CPropertyBag changed;
    ASSERT_EQ(loadedPersist->Save(&changed, TRUE, FALSE), S_OK);
    EXPECT_EQ(changed.values.count(L"Ratio"), 0u);
    EXPECT_EQ(changed.values.count(L"Caption"), 1u);
}

TEST_F(OleControlTest, PropertyBagMissingOrUnreadableNamesGiveTheirDefaults)
{
    CRef<IDispatch> control;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()), S_OK);
    CRef<IPersistPropertyBag> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    // Values as a page's parameters give them: text, converted by the control.
    CPropertyBag bag;
    bag.values[L"Caption"] = CVar(L"From the bag");
    bag.values[L"Number"] = CVar(L"123");
    // Text that does not convert to a short is skipped, so Count keeps its default 3.
    bag.values[L"Count"] = CVar(L"not a number");
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
    EXPECT_EQ(Text(GetProperty(control.Get(), idCaption)), L"From the bag");
    EXPECT_EQ(GetProperty(control.Get(), idNumber).v.lVal, 123);
    EXPECT_EQ(GetProperty(control.Get(), idCount).v.iVal, 3);
    // Properties missing from the bag keep their defaults: Ratio 0.5, Enabled true, BackColor
    // 0xFF8000.
    EXPECT_EQ(GetProperty(control.Get(), idRatio).v.dblVal, 0.5);
    EXPECT_EQ(GetProperty(control.Get(), idEnabled).v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(GetProperty(control.Get(), idBackColor).v.lVal, 0xFF8000);
    // Ten reads, the version, both extents and the seven properties, each asked for even when the
    // bag lacks it.
    EXPECT_EQ(bag.reads.size(), 10u) << "every property was asked for by name";
}

TEST_F(OleControlTest, StreamRoundTripGivesIdenticalBytesInTheStableLayout)
{
    CRef<IDispatch> control;
    NewControl(control);
    SetPersistedProperties(control.Get());
    const std::vector<BYTE> saved = SaveStreamBytes(control.Get());

    // The layout: count, version, the extent, then the properties in exchange order.
    CRef<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    SIZEL extent = {};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    std::vector<BYTE> expected;
    // The first DWORD counts the bytes after it; 0 holds its place until the count is patched in
    // below.
    Append<DWORD>(expected, 0);
    Append<DWORD>(expected, 0x00010000);
    Append<int32_t>(expected, extent.cx);
    Append<int32_t>(expected, extent.cy);
    AppendString(expected, L"Saved caption");
    Append<int16_t>(expected, -12);
    Append<int32_t>(expected, -70000);
    Append<double>(expected, 2.25);
    // Each boolean takes one byte: Enabled false is 0, Border true is 1.
    Append<uint8_t>(expected, 0);
    Append<uint32_t>(expected, 0x123456);
    Append<uint8_t>(expected, 1);
    // The count leaves out its own four bytes.
    const DWORD size = static_cast<DWORD>(expected.size() - 4);
    std::memcpy(expected.data(), &size, 4);
    EXPECT_EQ(saved, expected);

    CRef<IDispatch> loaded;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, loaded.OutVoid()), S_OK);
    ASSERT_EQ(LoadStreamBytes(loaded.Get(), saved), S_OK);
    ExpectPersistedProperties(loaded.Get());
    // A loaded control saves back the same bytes.
    EXPECT_EQ(SaveStreamBytes(loaded.Get()), saved);

    CRef<IPersistStreamInit> persist;
    ASSERT_EQ(loaded->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    ULARGE_INTEGER max = {};
    ASSERT_EQ(persist->GetSizeMax(&max), S_OK);
    // GetSizeMax reports exactly the saved size, count included.
    EXPECT_EQ(max.QuadPart, saved.size());
}

TEST_F(OleControlTest, TruncatedStreamIsRefused)
{
    CRef<IDispatch> control;
    NewControl(control);
    SetPersistedProperties(control.Get());
    const std::vector<BYTE> saved = SaveStreamBytes(control.Get());
    ASSERT_GT(saved.size(), 40u);
    // Cuts at 3 and 7 split the count and the version, 4 and 8 end right after them, 0 is empty,
    // and 20 lands past the 16 bytes of header and extent, inside the properties.
    const size_t cuts[] = {0, 3, 4, 7, 8, 20, saved.size() / 2, saved.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(testing::Message() << "the first " << cut << " of " << saved.size() << " bytes");
        CRef<IDispatch> loaded;
        ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, loaded.OutVoid()), S_OK);
        std::vector<BYTE> part(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(FAILED(LoadStreamBytes(loaded.Get(), part)));
    }
    // A count that ends inside the exchange: refused, and the control keeps its defaults.
    std::vector<BYTE> shortCount(saved);
    // A count of 20 with 24 bytes kept: version and extent take 12 of those 20, leaving 8 bytes,
    // too few for all the properties.
    const DWORD twenty = 20;
    std::memcpy(shortCount.data(), &twenty, 4);
    shortCount.resize(24);
    CRef<IDispatch> loaded;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, loaded.OutVoid()), S_OK);
    EXPECT_TRUE(FAILED(LoadStreamBytes(loaded.Get(), shortCount)));
    EXPECT_EQ(Text(GetProperty(loaded.Get(), idCaption)), L"Test");
    EXPECT_EQ(GetProperty(loaded.Get(), idCount).v.iVal, 3);
}

TEST_F(OleControlTest, StreamLoadReadsOnlyItsOwnData)
{
    CRef<IDispatch> control;
    NewControl(control);
    std::vector<BYTE> bytes = SaveStreamBytes(control.Get());
    const size_t own = bytes.size();
    // Bytes after the control's data stand for the container's next object in a shared stream.
    bytes.insert(bytes.end(), {'n', 'e', 'x', 't'});
    ULONGLONG position = 0;
    // position receives the stream's seek position after Load.
    ASSERT_EQ(LoadStreamBytes(control.Get(), bytes, &position), S_OK);
    EXPECT_EQ(position, own) << "the container's next object starts where the control's data ends";
}

TEST_F(OleControlTest, DirtyFlagFollowsPutsAndSaves)
{
    CRef<IDispatch> control;
    NewControl(control);
    CRef<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    // InitNew leaves the control unmodified.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(PutProperty(control.Get(), idCount, CVar(short(9))), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    CRef<IStream> stream;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that keeps the flag";
    // fClearDirty TRUE clears the flag.
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    CCall refused;
    // The put of HasWindow is refused, and the flag stays clear.
    Invoke(refused, control.Get(), idHasWindow, kPut, {CVar::Bool(true)});
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "a refused put changes nothing";
}

// A compound file of the test's own, removed when the last reference goes.
void NewDocfile(CRef<IStorage>& storage)
{
    // A null name gives a temporary docfile; STGM_DELETEONRELEASE removes it with the last
    // reference.
    ASSERT_EQ(::StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                                 storage.Out()),
              S_OK);
}

// The bytes of the storage's stream name, or nothing when it has none.
std::vector<BYTE> StreamBytes(IStorage* storage, const wchar_t* name)
{
    std::vector<BYTE> bytes;
    CRef<IStream> stream;
    // A missing stream gives an empty vector, the same as an empty stream.
    if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Out())))
        return bytes;
    BYTE buf[512];
    ULONG got = 0;
    // Reads in 512-byte chunks until Read returns no bytes.
    while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0)
        bytes.insert(bytes.end(), buf, buf + got);
    return bytes;
}

TEST_F(OleControlTest, OleSaveIntoACompoundFileAndOleLoadRoundTripTheProperties)
{
    CRef<IStorage> storage;
    ASSERT_NO_FATAL_FAILURE(NewDocfile(storage));
    CRef<IDispatch> control;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()), S_OK);
    CRef<IPersistStorage> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStorage, persist.OutVoid()), S_OK);
    // InitNew keeps this storage, so later saves with fSameAsLoad TRUE write into it.
    ASSERT_EQ(persist->InitNew(storage.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    SetPersistedProperties(control.Get());
    EXPECT_EQ(persist->IsDirty(), S_OK);

    // OleSave writes the CLSID into the storage and then calls Save with fSameAsLoad TRUE.
    ASSERT_EQ(::OleSave(persist.Get(), storage.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "saved into the storage it holds";
    // Save left the control in no-scribble state; SaveCompleted with null ends it and keeps the
    // same storage.
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);
    CLSID saved = GUID_NULL;
    ASSERT_EQ(::ReadClassStg(storage.Get(), &saved), S_OK);
    EXPECT_TRUE(::IsEqualGUID(saved, kClsid));
    // The Contents stream holds the bytes IPersistStreamInit writes.
    EXPECT_EQ(StreamBytes(storage.Get(), L"Contents"), SaveStreamBytes(control.Get()))
        << "the storage holds what the stream would";

    CRef<IDispatch> loaded;
    // OleLoad reads the class from the storage, creates the control and loads it.
    ASSERT_EQ(::OleLoad(storage.Get(), IID_IDispatch, nullptr, loaded.OutVoid()), S_OK);
    ExpectPersistedProperties(loaded.Get());
    CRef<IPersistStorage> loadedPersist;
    ASSERT_EQ(loaded->QueryInterface(IID_IPersistStorage, loadedPersist.OutVoid()), S_OK);
    EXPECT_EQ(loadedPersist->IsDirty(), S_FALSE);
    // An initialised control refuses a second Load or InitNew.
    EXPECT_EQ(loadedPersist->Load(storage.Get()), CO_E_ALREADYINITIALIZED);
    EXPECT_EQ(loadedPersist->InitNew(storage.Get()), CO_E_ALREADYINITIALIZED);
}

TEST_F(OleControlTest, StorageSaveFollowsTheNoScribbleAndHandsOffStates)
{
    CRef<IStorage> storage, copy, moved;
    ASSERT_NO_FATAL_FAILURE(NewDocfile(storage));
    ASSERT_NO_FATAL_FAILURE(NewDocfile(copy));
    ASSERT_NO_FATAL_FAILURE(NewDocfile(moved));
    CRef<IDispatch> control;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()), S_OK);
    CRef<IPersistStorage> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStorage, persist.OutVoid()), S_OK);
    EXPECT_EQ(persist->HandsOffStorage(), E_UNEXPECTED) << "no storage yet";
    ASSERT_EQ(persist->InitNew(storage.Get()), S_OK);
    EXPECT_EQ(persist->SaveCompleted(nullptr), E_UNEXPECTED) << "no save to complete";

    // A copy: the control stays modified, and writes nothing until SaveCompleted.
    ASSERT_EQ(PutProperty(control.Get(), idCount, CVar(short(9))), S_OK);
    // fSameAsLoad FALSE writes a copy into another storage.
    ASSERT_EQ(persist->Save(copy.Get(), FALSE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Between Save and SaveCompleted the control refuses to save again.
    EXPECT_EQ(persist->Save(storage.Get(), TRUE), E_UNEXPECTED) << "no scribble";
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a copy leaves the control modified";
    EXPECT_FALSE(StreamBytes(copy.Get(), L"Contents").empty());

    // Saved, then told to let go: it needs a storage to go on with.
    ASSERT_EQ(persist->Save(storage.Get(), TRUE), S_OK);
    ASSERT_EQ(persist->HandsOffStorage(), S_OK);
    EXPECT_EQ(persist->Save(storage.Get(), TRUE), E_UNEXPECTED) << "hands off";
    // After HandsOffStorage the control holds no storage, so a null SaveCompleted is refused and a
    // new storage must be given.
    EXPECT_EQ(persist->SaveCompleted(nullptr), E_INVALIDARG);
    ASSERT_EQ(persist->SaveCompleted(moved.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    // Saved as another storage: that one becomes the control's, which is then unmodified.
    ASSERT_EQ(PutProperty(control.Get(), idCount, CVar(short(10))), S_OK);
    ASSERT_EQ(persist->Save(copy.Get(), FALSE), S_OK);
    // Naming the copy in SaveCompleted makes it the control's storage and clears the dirty flag.
    ASSERT_EQ(persist->SaveCompleted(copy.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(persist->HandsOffStorage(), S_OK);
    // The original storage is handed back, so saves with fSameAsLoad go to it again.
    ASSERT_EQ(persist->SaveCompleted(storage.Get()), S_OK);
    ASSERT_EQ(persist->Save(storage.Get(), TRUE), S_OK) << "normal again";
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);
    // The control is released and a fresh one loads the copy, where Count 10 was saved.
    persist.Reset();
    control.Reset();
    CRef<IDispatch> loaded;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, loaded.OutVoid()), S_OK);
    ASSERT_EQ(loaded->QueryInterface(IID_IPersistStorage, persist.OutVoid()), S_OK);
    ASSERT_EQ(persist->Load(copy.Get()), S_OK);
    EXPECT_EQ(GetProperty(loaded.Get(), idCount).v.iVal, 10);
}

TEST_F(OleControlTest, StorageWithoutOrWithBrokenContentsIsRefused)
{
    CRef<IStorage> empty, broken;
    ASSERT_NO_FATAL_FAILURE(NewDocfile(empty));
    ASSERT_NO_FATAL_FAILURE(NewDocfile(broken));
    CRef<IStream> stream;
    ASSERT_EQ(broken->CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Out()),
              S_OK);
    // A count of 100 followed only by the version, so the stream ends long before the count is
    // met.
    const DWORD longerThanWhatFollows[] = {100, 0x00010000};
    ASSERT_EQ(stream->Write(longerThanWhatFollows, sizeof longerThanWhatFollows, nullptr), S_OK);
    stream.Reset();

    CRef<IDispatch> control;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()), S_OK);
    CRef<IPersistStorage> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStorage, persist.OutVoid()), S_OK);
    // An empty storage has no Contents stream.
    EXPECT_EQ(persist->Load(empty.Get()), STG_E_FILENOTFOUND);
    EXPECT_TRUE(FAILED(persist->Load(broken.Get())));
    EXPECT_EQ(Text(GetProperty(control.Get(), idCaption)), L"Test") << "the defaults";
    EXPECT_EQ(persist->InitNew(empty.Get()), S_OK) << "a failed load leaves the control to be initialised";
}

TEST_F(OleControlTest, VerbsAreListedByTheControlAndByTheRegistry)
{
    struct Verb
    {
        LONG number;
        std::wstring name;
        DWORD flags;
        DWORD attribs;
        bool operator==(const Verb& o) const
        {
            return number == o.number && name == o.name && flags == o.flags && attribs == o.attribs;
        }
    };
    // The enumerator allocates each name in task memory, and the caller frees it; sorting by verb
    // number makes the enumeration order irrelevant.
    auto read = [](IEnumOLEVERB* verbs) {
        std::vector<Verb> list;
        OLEVERB verb = {};
        while (verbs->Next(1, &verb, nullptr) == S_OK) {
            list.push_back({verb.lVerb, verb.lpszVerbName != nullptr ? verb.lpszVerbName : L"", verb.fuFlags,
                            verb.grfAttribs});
            ::CoTaskMemFree(verb.lpszVerbName);
        }
        std::sort(list.begin(), list.end(), [](const Verb& a, const Verb& b) { return a.number < b.number; });
        return list;
    };
    // Only Properties and Edit go on the container's menu; every verb but Properties is marked as
    // never making the object dirty.
    const DWORD never = OLEVERBATTRIB_NEVERDIRTIES, menu = OLEVERBATTRIB_ONCONTAINERMENU;
    const std::vector<Verb> expected = {
        {OLEIVERB_PROPERTIES, L"&Properties...", 0, menu},
        {OLEIVERB_INPLACEACTIVATE, L"Activate in &place", 0, never},
        {OLEIVERB_UIACTIVATE, L"&Activate", 0, never},
        {OLEIVERB_HIDE, L"&Hide", 0, never},
        {OLEIVERB_OPEN, L"&Open", 0, never},
        {OLEIVERB_SHOW, L"&Show", 0, never},
        {OLEIVERB_PRIMARY, L"&Edit", 0, never | menu},
    };

    CRef<IDispatch> control;
    NewControl(control);
    CRef<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    CRef<IEnumOLEVERB> fromControl;
    ASSERT_EQ(ole->EnumVerbs(fromControl.Out()), S_OK);
    EXPECT_TRUE(read(fromControl.Get()) == expected) << "EnumVerbs";
    CRef<IEnumOLEVERB> clone;
    ASSERT_EQ(fromControl->Reset(), S_OK);
    // Skipping 6 of 7 leaves one verb, and the clone starts from that position.
    ASSERT_EQ(fromControl->Skip(6), S_OK);
    ASSERT_EQ(fromControl->Clone(clone.Out()), S_OK);
    EXPECT_EQ(read(clone.Get()).size(), 1u) << "a clone goes on from where the original stands";
    // Only one verb was left, so skipping two gives S_FALSE.
    EXPECT_EQ(fromControl->Skip(2), S_FALSE);

    CRef<IEnumOLEVERB> fromRegistry;
    // The verbs written into the registry list the same entries.
    ASSERT_EQ(::OleRegEnumVerbs(kClsid, fromRegistry.Out()), S_OK);
    EXPECT_TRUE(read(fromRegistry.Get()) == expected) << "OleRegEnumVerbs";
}

TEST_F(OleControlTest, EventsReachSinksWithTypedArguments)
{
    CRef<IDispatch> control;
    NewControl(control);
    CEventRecorder sink;
    CRef<IConnectionPoint> point;
    // The cookie is 0 when the connection is refused.
    const DWORD cookie = Advise(control.Get(), kDOleTestEvents, &sink, point.Out());
    ASSERT_NE(cookie, 0u);

    CCall fire;
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(5), CVar(L"five")});
    ASSERT_EQ(fire.hr, S_OK);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].id, eventSignal);
    ASSERT_EQ(sink.events[0].args.size(), 2u);
    // The event arguments arrive typed as the event's parameters, a long and then a string.
    EXPECT_EQ(sink.events[0].args[0].v.vt, VT_I4);
    EXPECT_EQ(sink.events[0].args[0].v.lVal, 5);
    EXPECT_EQ(Text(sink.events[0].args[1]), L"five");

    // A by-reference argument: the sink's change comes back to the control.
    sink.onEvent = [](DISPID id, DISPPARAMS* params) {
        // Only the Adjust event with a single by-reference short is changed, 4 becoming 40.
        if (id == eventAdjust && params->cArgs == 1 && params->rgvarg[0].vt == (VT_I2 | VT_BYREF))
            *params->rgvarg[0].piVal = static_cast<short>(*params->rgvarg[0].piVal * 10);
    };
    CCall adjust;
    Invoke(adjust, control.Get(), idFireAdjust, kCall, {CVar(short(4))});
    ASSERT_EQ(adjust.hr, S_OK);
    // FireAdjust returns the value as the sink left it.
    EXPECT_EQ(adjust.result.v.iVal, 40);
    EXPECT_EQ(sink.events.back().id, eventAdjust);

    CRef<IConnectionPointContainer> container;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()), S_OK);
    CRef<IConnectionPoint> none;
    // There is no connection point for an interface the control does not fire.
    EXPECT_EQ(container->FindConnectionPoint(IID_IOleObject, none.Out()), CONNECT_E_NOCONNECTION);
    // An unknown cookie is refused.
    EXPECT_EQ(point->Unadvise(cookie + 100), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(6), CVar(L"six")});
    EXPECT_EQ(sink.events.size(), 2u) << "nothing reaches a sink that left";
    EXPECT_EQ(sink.Refs(), 1u) << "the control let go of the sink";
}

TEST_F(OleControlTest, FrozenEventsAreDropped)
{
    CRef<IDispatch> control;
    NewControl(control);
    CEventRecorder sink;
    CRef<IConnectionPoint> point;
    ASSERT_NE(Advise(control.Get(), kDOleTestEvents, &sink, point.Out()), 0u);
    CRef<IOleControl> oleControl;
    ASSERT_EQ(control->QueryInterface(IID_IOleControl, oleControl.OutVoid()), S_OK);
    CCall fire;
    // Freezes count: two freezes need two thaws. Events fired while frozen are dropped, not
    // queued.
    ASSERT_EQ(oleControl->FreezeEvents(TRUE), S_OK);
    ASSERT_EQ(oleControl->FreezeEvents(TRUE), S_OK);
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(1), CVar(L"frozen")});
    ASSERT_EQ(oleControl->FreezeEvents(FALSE), S_OK);
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(2), CVar(L"still frozen")});
    EXPECT_TRUE(sink.events.empty());
    ASSERT_EQ(oleControl->FreezeEvents(FALSE), S_OK);
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(3), CVar(L"thawed")});
    ASSERT_EQ(sink.events.size(), 1u);
    // Only the event fired after the last thaw arrived.
    EXPECT_EQ(sink.events[0].args[0].v.lVal, 3);
}

TEST_F(OleControlTest, BoundPropertiesNotifyPropertyNotifySinks)
{
    CRef<IDispatch> control;
    NewControl(control);
    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(control.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    // Each bound put sends OnChanged with its DISPID, in the order of the puts.
    ASSERT_EQ(PutProperty(control.Get(), idCaption, CVar(L"x")), S_OK);
    ASSERT_EQ(PutProperty(control.Get(), idCount, CVar(short(1))), S_OK);
    ASSERT_EQ(PutProperty(control.Get(), idNumber, CVar(1)), S_OK);
    ASSERT_EQ(PutProperty(control.Get(), idRatio, CVar(1.0)), S_OK);
    ASSERT_EQ(PutProperty(control.Get(), idEnabled, CVar::Bool(false)), S_OK);
    // BackColor notifies only in design mode; without a site the control runs.
    ASSERT_EQ(PutProperty(control.Get(), idBackColor, CVar(0)), S_OK);
    // With no site, the user-mode ambient reads as run mode.
    EXPECT_EQ(GetProperty(control.Get(), idUserMode).v.boolVal, VARIANT_TRUE);
    EXPECT_EQ(sink.changed, (std::vector<DISPID>{idCaption, idCount, idNumber, idRatio, idEnabled}));
    ASSERT_EQ(point->Unadvise(cookie), S_OK);

    // An event sink is no property sink, nor the other way round.
    CEventRecorder events;
    CRef<IConnectionPoint> notifyPoint;
    // The notify point accepts only IPropertyNotifySink, so an event recorder gets cookie 0.
    EXPECT_EQ(Advise(control.Get(), IID_IPropertyNotifySink, &events, notifyPoint.Out()), 0u);
}

TEST_F(OleControlTest, ConnectionPointsAreEnumerable)
{
    CRef<IDispatch> control;
    NewControl(control);
    // ConnectionInterfaces calls the lambda for each connection point with its IID; only the event
    // point is exercised.
    const std::vector<IID> iids = ConnectionInterfaces(control.Get(), [](IConnectionPoint* point, REFIID iid) {
        if (iid != kDOleTestEvents)
            return;
        CEventRecorder sink;
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        CRef<IEnumConnections> connections;
        ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
        CONNECTDATA data = {};
        ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
        EXPECT_EQ(data.dwCookie, cookie);
        // The pUnk in CONNECTDATA comes with a reference that the caller must release.
        data.pUnk->Release();
        EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
        connections.Reset();
        EXPECT_EQ(point->Unadvise(cookie), S_OK);
    });
    ASSERT_EQ(iids.size(), 2u);
    // The event interface comes first, then property notifications.
    EXPECT_TRUE(iids[0] == kDOleTestEvents);
    EXPECT_TRUE(iids[1] == IID_IPropertyNotifySink);
}

TEST_F(OleControlTest, PicturesAreMadeFromBitmapsAndReadBack)
{
    CRef<IDispatch> control;
    NewControl(control);
    CCall make;
    // MakePicture takes width 16, height 8 and a colour, and returns a bitmap picture of that
    // size.
    Invoke(make, control.Get(), idMakePicture, kCall, {CVar(16), CVar(8), CVar(static_cast<long>(RGB(10, 20, 30)))});
    ASSERT_EQ(make.hr, S_OK);
    ASSERT_EQ(make.result.v.vt, VT_DISPATCH);
    ASSERT_NE(make.result.v.pdispVal, nullptr);
    CRef<IPicture> picture;
    ASSERT_EQ(make.result.v.pdispVal->QueryInterface(IID_IPicture, picture.OutVoid()), S_OK);
    SHORT type = 0;
    ASSERT_EQ(picture->get_Type(&type), S_OK);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    OLE_HANDLE handle = 0;
    ASSERT_EQ(picture->get_Handle(&handle), S_OK);
    BITMAP bm = {};
    // OLE_HANDLE is 32 bits wide; it is widened to a pointer-sized integer before the cast to
    // HBITMAP.
    ASSERT_NE(::GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 8);

    CCall color;
    Invoke(color, control.Get(), idPictureColor, kCall, {make.result});
    ASSERT_EQ(color.hr, S_OK);
    // PictureColor reads the colour back from the picture's bitmap.
    EXPECT_EQ(color.result.v.lVal, static_cast<long>(RGB(10, 20, 30)));
    CCall nothing;
    Invoke(nothing, control.Get(), idPictureColor, kCall, {CVar(static_cast<IDispatch*>(nullptr))});
    EXPECT_EQ(nothing.result.v.lVal, -1) << "no picture";
    // A dispatch object that is not a picture is no argument for a picture parameter.
    CCall notPicture;
    Invoke(notPicture, control.Get(), idPictureColor, kCall, {CVar(control.Get())});
    EXPECT_EQ(notPicture.hr, DISP_E_TYPEMISMATCH);
    // argErr 0 is the only argument.
    EXPECT_EQ(notPicture.argErr, 0u);
}

TEST_F(OleControlTest, PropertyPageShowsAndAppliesTheControlsProperties)
{
    CRef<IDispatch> control;
    NewControl(control);
    CRef<IPropertyPage> page;
    SIZE size = {};
    // Returns the control's single page and that page's size.
    ASSERT_NO_FATAL_FAILURE(ExpectOnePropertyPage(control.Get(), kPageClsid, L"General", page.Out(), &size));
    EXPECT_GT(size.cx, 2 * size.cy) << "a 250 x 62 unit dialog";
    EXPECT_GT(size.cy, 62);

    // A plain top-level window, never shown, acts as the page's frame.
    HWND frame = ::CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    IUnknown* objects[] = {control.Get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    RECT rc = {0, 0, size.cx, size.cy};
    // Activate creates the page's dialog in rc inside frame; FALSE means not modal.
    ASSERT_EQ(page->Activate(frame, &rc, FALSE), S_OK);
    ASSERT_EQ(page->Show(SW_SHOW), S_OK);
    HWND dialog = ::GetWindow(frame, GW_CHILD);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD);
    // On the page's dialog, 201 is the caption edit and 202 is the check box bound to Enabled.
    wchar_t text[64] = {};
    ::GetDlgItemTextW(dialog, 201, text, 64);
    EXPECT_STREQ(text, L"Test") << "the page shows the control's caption";
    EXPECT_EQ(::IsDlgButtonChecked(dialog, 202), BST_CHECKED);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    ::SetDlgItemTextW(dialog, 201, L"From the page");
    ::SendMessageW(::GetDlgItem(dialog, 202), BM_CLICK, 0, 0);
    // The edit and the click make the page dirty; Apply writes both to the control and clears the
    // dirty state.
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(Text(GetProperty(control.Get(), idCaption)), L"From the page");
    EXPECT_EQ(GetProperty(control.Get(), idEnabled).v.boolVal, VARIANT_FALSE);

    ASSERT_EQ(page->Deactivate(), S_OK);
    // Deactivate destroys the page's window.
    EXPECT_EQ(::GetWindow(frame, GW_CHILD), nullptr);
    // Releases the page's hold on the control before the frame is destroyed.
    page->SetObjects(0, nullptr);
    ::DestroyWindow(frame);
}

// Plays the user in the system's property frame: finds the frame and its page, changes
// the caption on the page and presses OK.
struct CFrameUser
{
    // A timer callback receives no user data, so it reaches the test's instance through this
    // static.
    static CFrameUser* current;
    HWND frame = nullptr;
    std::wstring shownCaption;
    bool pressedOk = false;
    // Ticks counted while the caption edit has not been found.
    int ticks = 0;

    // The thread's first visible dialog-class window is taken as the frame.
    static BOOL CALLBACK FindFrame(HWND hWnd, LPARAM)
    {
        wchar_t cls[16] = {};
        ::GetClassNameW(hWnd, cls, 16);
        if (::IsWindowVisible(hWnd) && std::wstring(cls) == L"#32770") {
            current->frame = hWnd;
            return FALSE;
        }
        return TRUE;
    }
    // Finds the caption edit, ID 201, among the frame's descendants.
    static BOOL CALLBACK FindCaption(HWND hWnd, LPARAM lParam)
    {
        if (::GetDlgCtrlID(hWnd) != 201)
            return TRUE;
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    // Runs every 100 ms, dispatched by the frame's modal loop inside DoVerb.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        CFrameUser* user = current;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindFrame, 0);
        HWND edit = nullptr;
        if (user->frame != nullptr)
            ::EnumChildWindows(user->frame, FindCaption, reinterpret_cast<LPARAM>(&edit));
        // After 50 ticks, about five seconds, a frame that lacks the page is cancelled so DoVerb
        // returns.
        if (edit == nullptr) {
            // A frame without the page must not keep the test waiting for ever.
            if (++user->ticks == 50 && user->frame != nullptr)
                ::PostMessageW(user->frame, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        ::KillTimer(nullptr, id);
        wchar_t text[64] = {};
        ::GetWindowTextW(edit, text, 64);
        user->shownCaption = text;
        ::SetWindowTextW(edit, L"Via the frame");
        // Marked before posting OK; the frame applies the page when it handles that OK.
        user->pressedOk = true;
        ::PostMessageW(user->frame, WM_COMMAND, IDOK, 0);
    }
};
CFrameUser* CFrameUser::current = nullptr;

TEST_F(OleControlTest, PropertiesVerbShowsThePagesInTheSystemPropertyFrame)
{
    CRef<IDispatch> control;
    NewControl(control);
    CRef<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    CFrameUser user;
    // Set before the timer starts and cleared after DoVerb returns, so OnTimer never runs with
    // current null.
    CFrameUser::current = &user;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, CFrameUser::OnTimer);
    ASSERT_NE(timer, 0u);
    // Modal: it returns when the frame closes.
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    ::KillTimer(nullptr, timer);
    CFrameUser::current = nullptr;
    ASSERT_TRUE(user.pressedOk) << "the frame with the page appeared";
    EXPECT_EQ(user.shownCaption, L"Test");
    const std::wstring caption = Text(GetProperty(control.Get(), idCaption));
    // The check is skipped only when the caption stayed at its default and RunningOnWine holds.
    if (caption == L"Test" && RunningOnWine())
        GTEST_SKIP() << "Wine's property frame shows the pages but never applies them: OK calls no "
                        "IPropertyPage::Apply (PropertyPageShowsAndAppliesTheControlsProperties checks Apply itself)";
    EXPECT_EQ(caption, L"Via the frame") << "OK applied the page";
}

TEST_F(OleControlTest, ViewObjectDrawsIntoTheContainersDeviceContext)
{
    CRef<IDispatch> control;
    NewControl(control);
    CRef<IViewObject2> view;
    ASSERT_EQ(control->QueryInterface(IID_IViewObject2, view.OutVoid()), S_OK);
    // An 80 by 40 screen-compatible bitmap in a memory DC serves as the drawing target.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 80, 40);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECTL bounds = {0, 0, 80, 40};
    // lindex -1 with no target device: the whole content is drawn into bounds.
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(::GetPixel(dc, 40, 20), RGB(255, 255, 0)) << "the block in the middle";
    EXPECT_EQ(::GetPixel(dc, 2, 38), RGB(0, 128, 255)) << "the background";
    // Only the content aspect is drawn; the icon aspect is refused.
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), DV_E_DVASPECT);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    // Only the successful content draw counted, not the refused icon draw.
    EXPECT_EQ(GetProperty(control.Get(), idDrawCount).v.lVal, 1);
    SIZEL extent = {};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    // The extent is in HIMETRIC, 2540 units per 96-pixel inch: 320 by 240 pixels gives 8467 by
    // 6350.
    EXPECT_EQ(extent.cx, ::MulDiv(320, 2540, 96));
    EXPECT_EQ(extent.cy, ::MulDiv(240, 2540, 96));
}

TEST_F(OleControlTest, AmbientPropertiesComeFromTheClientSite)
{
    CRef<IDispatch> control;
    NewControl(control);
    CRef<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    CDesignSite site;
    // CDesignSite answers the user-mode ambient with false until userMode is set.
    ASSERT_EQ(ole->SetClientSite(&site), S_OK);
    CRef<IOleClientSite> got;
    ASSERT_EQ(ole->GetClientSite(got.Out()), S_OK);
    EXPECT_EQ(got.Get(), static_cast<IOleClientSite*>(&site));
    got.Reset();
    EXPECT_EQ(GetProperty(control.Get(), idUserMode).v.boolVal, VARIANT_FALSE) << "design mode";

    // BackColor notifies in design mode only.
    CNotifyRecorder sink;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(control.Get(), IID_IPropertyNotifySink, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    // This put, made in design mode, notifies; after the switch to run mode the second one does
    // not, so one change is recorded.
    ASSERT_EQ(PutProperty(control.Get(), idBackColor, CVar(1)), S_OK);
    site.userMode = true;
    CRef<IOleControl> oleControl;
    ASSERT_EQ(control->QueryInterface(IID_IOleControl, oleControl.OutVoid()), S_OK);
    // The control reads the ambient again only when told that it changed.
    EXPECT_EQ(oleControl->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE), S_OK);
    EXPECT_EQ(GetProperty(control.Get(), idUserMode).v.boolVal, VARIANT_TRUE);
    ASSERT_EQ(PutProperty(control.Get(), idBackColor, CVar(2)), S_OK);
    EXPECT_EQ(sink.changed, std::vector<DISPID>{idBackColor});
    point->Unadvise(cookie);

    // The Properties verb goes through the control's message map to OnProperties,
    // which lets a site that can show the frame do it.
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, &site, 0, nullptr, nullptr), S_OK);
    // The site counted one request to show the frame.
    EXPECT_EQ(site.propertyFrames, 1);

    ASSERT_EQ(ole->SetClientSite(nullptr), S_OK);
    // Clearing the site releases it, leaving only the test's own reference.
    EXPECT_EQ(site.refs, 1u) << "the control let go of the site";
    EXPECT_EQ(GetProperty(control.Get(), idUserMode).v.boolVal, VARIANT_TRUE) << "no site: run mode";
}

// A container's view sink: counts the view changes it is told of.
class CViewSink : public IAdviseSinkEx
{
public:
    // Lives on the stack, so its count is only for checks: it starts at 1 for the test's hold, and
    // Release never deletes it.
    int viewChanges = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IAdviseSink || riid == IID_IAdviseSinkEx) {
            *ppv = static_cast<IAdviseSinkEx*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++viewChanges; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
    STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}
    ULONG Refs() const { return m_refs; }

private:
    ULONG m_refs = 1;
};

TEST_F(OleControlTest, QuickActivateTakesTheContainersSinksAndAmbients)
{
    CRef<IDispatch> control;
    ASSERT_EQ(::CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.OutVoid()), S_OK);
    CRef<IQuickActivate> quick;
    ASSERT_EQ(control->QueryInterface(IID_IQuickActivate, quick.OutVoid()), S_OK);
    CDesignSite site;
    site.userMode = true;  // what the site would answer; the structure says design mode
    CEventRecorder events;
    CNotifyRecorder notify;
    CViewSink view;
    QACONTAINER container = {};
    container.cbSize = sizeof container;
    container.pClientSite = &site;
    container.pAdviseSink = &view;
    container.pPropertyNotifySink = &notify;
    container.pUnkEventSink = static_cast<IDispatch*>(&events);
    container.dwAmbientFlags = QACONTAINER_SHOWHATCHING | QACONTAINER_SHOWGRABHANDLES;
    // With the high bit set, the value is a system colour index, here the window colour.
    container.colorBack = 0x80000000 | COLOR_WINDOW;
    container.lcid = 0x409;
    QACONTROL result = {};
    result.cbSize = sizeof result;

    QACONTAINER shortContainer = container;
    // A container structure that ends before colorBack is refused, and so is a result structure
    // that ends before dwPointerActivationPolicy.
    shortContainer.cbSize = offsetof(QACONTAINER, colorBack);
    EXPECT_EQ(quick->QuickActivate(&shortContainer, &result), E_INVALIDARG);
    QACONTROL shortResult = {};
    shortResult.cbSize = offsetof(QACONTROL, dwPointerActivationPolicy);
    EXPECT_EQ(quick->QuickActivate(&container, &shortResult), E_INVALIDARG);
    // A null container gives E_POINTER.
    EXPECT_EQ(quick->QuickActivate(nullptr, &result), E_POINTER);

    ASSERT_EQ(quick->QuickActivate(&container, &result), S_OK);
    EXPECT_EQ(result.cbSize, sizeof result);
    // The same misc status value the class check expects.
    EXPECT_EQ(result.dwMiscStatus, 0x20191u);
    EXPECT_EQ(result.dwViewStatus, static_cast<DWORD>(VIEWSTATUS_OPAQUE));
    EXPECT_EQ(result.dwPointerActivationPolicy, 0u);
    // Nonzero cookies mean the event and notify sinks from the structure were advised.
    EXPECT_NE(result.dwEventCookie, 0u);
    EXPECT_NE(result.dwPropNotifyCookie, 0u);

    CRef<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    CRef<IOleClientSite> got;
    ASSERT_EQ(ole->GetClientSite(got.Out()), S_OK);
    EXPECT_EQ(got.Get(), static_cast<IOleClientSite*>(&site));
    got.Reset();
    CRef<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.OutVoid()), S_OK);
    // InitNew still follows QuickActivate.
    ASSERT_EQ(persist->InitNew(), S_OK);

    // The events, the property notifications and the view changes reach the container.
    CCall fire;
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(3), CVar(L"three")});
    ASSERT_EQ(fire.hr, S_OK);
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].id, eventSignal);
    EXPECT_EQ(events.events[0].args[0].v.lVal, 3);
    ASSERT_EQ(PutProperty(control.Get(), idBackColor, CVar(0x102030L)), S_OK);
    EXPECT_EQ(notify.changed, std::vector<DISPID>{idBackColor}) << "BackColor notifies in design mode only";
    // At least one view change reached the advise sink.
    EXPECT_GE(view.viewChanges, 1);

    // The ambients come from the structure until the container reports a change.
    EXPECT_EQ(GetProperty(control.Get(), idUserMode).v.boolVal, VARIANT_FALSE);
    CRef<IOleControl> oleControl;
    ASSERT_EQ(control->QueryInterface(IID_IOleControl, oleControl.OutVoid()), S_OK);
    ASSERT_EQ(oleControl->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE), S_OK);
    EXPECT_EQ(GetProperty(control.Get(), idUserMode).v.boolVal, VARIANT_TRUE) << "the site answers now";

    // SetContentExtent also changes what IOleObject::GetExtent reports.
    SIZEL extent = {3000, 2000}, back = {};
    ASSERT_EQ(quick->SetContentExtent(&extent), S_OK);
    ASSERT_EQ(quick->GetContentExtent(&back), S_OK);
    EXPECT_EQ(back.cx, 3000);
    EXPECT_EQ(back.cy, 2000);
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &back), S_OK);
    EXPECT_EQ(back.cx, 3000);

    // The cookies are the connection points' own.
    CRef<IConnectionPointContainer> points;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, points.OutVoid()), S_OK);
    CRef<IConnectionPoint> eventPoint, notifyPoint;
    ASSERT_EQ(points->FindConnectionPoint(kDOleTestEvents, eventPoint.Out()), S_OK);
    ASSERT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, notifyPoint.Out()), S_OK);
    // The cookies in QACONTROL disconnect the sinks given in the structure.
    EXPECT_EQ(eventPoint->Unadvise(result.dwEventCookie), S_OK);
    EXPECT_EQ(notifyPoint->Unadvise(result.dwPropNotifyCookie), S_OK);
    Invoke(fire, control.Get(), idFireSignal, kCall, {CVar(4), CVar(L"four")});
    EXPECT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.Refs(), 1u);
    // Every reference is dropped before the sinks' counts are checked, since the view sink and the
    // site are let go only when the control goes.
    eventPoint.Reset();
    notifyPoint.Reset();
    ASSERT_EQ(ole->SetClientSite(nullptr), S_OK);
    oleControl.Reset();
    persist.Reset();
    ole.Reset();
    points.Reset();
    quick.Reset();
    control.Reset();
    EXPECT_EQ(view.Refs(), 1u) << "the control let go of the view sink";
    EXPECT_EQ(site.refs, 1u);
}

TEST_F(OleControlTest, InPlaceActivationInAtlAxWinCreatesTheControlWindow)
{
    // Places the control by ProgID in a 300 by 200 AtlAxWin container window.
    CAtlHost host;
    CRef<IUnknown> unknown;
    ASSERT_EQ(host.Place(kProgId, 300, 200, unknown.Out()), S_OK);
    CRef<IDispatch> control;
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, control.OutVoid()), S_OK);
    // Activation and the first paint come through queued messages.
    PumpMessages(100);

    EXPECT_EQ(GetProperty(control.Get(), idHasWindow).v.boolVal, VARIANT_TRUE);
    CRef<IOleInPlaceObject> inPlace;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid()), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
    ASSERT_NE(window, nullptr);
    // The control window is a visible child of the container, sized to the requested client area.
    EXPECT_TRUE(::IsChild(host.container, window));
    EXPECT_TRUE(::IsWindowVisible(window));
    RECT rc = {};
    ::GetClientRect(window, &rc);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 200);
    EXPECT_GE(GetProperty(control.Get(), idDrawCount).v.lVal, 1) << "the window painted through OnDraw";

    // The border style reaches the window's style.
    ASSERT_EQ(PutProperty(control.Get(), idBorder, CVar::Bool(true)), S_OK);
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER);
    ASSERT_EQ(PutProperty(control.Get(), idBorder, CVar::Bool(false)), S_OK);
    EXPECT_FALSE(::GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER);

    // The container moves and sizes the window.
    RECT pos = {10, 20, 210, 120};
    // The position and clip rectangles are both 200 by 100, at (10, 20).
    ASSERT_EQ(inPlace->SetObjectRects(&pos, &pos), S_OK);
    ::GetClientRect(window, &rc);
    EXPECT_EQ(rc.right, 200);
    EXPECT_EQ(rc.bottom, 100);

    // The stock Click event comes from the window's own mouse messages.
    CEventRecorder sink;
    CRef<IConnectionPoint> point;
    const DWORD cookie = Advise(unknown.Get(), kDOleTestEvents, &sink, point.Out());
    ASSERT_NE(cookie, 0u);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The button-down and button-up pair sent to the window makes one stock Click event.
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].id, DISPID_CLICK);
    // A timer of the window, taken by the control's own WindowProc.
    CCall after;
    // FireAfter with 50 and 77 sets a timer on the control window; when the timer is handled,
    // Signal fires with 77, and pumping lets it arrive.
    Invoke(after, control.Get(), idFireAfter, kCall, {CVar(50), CVar(77)});
    ASSERT_EQ(after.hr, S_OK);
    PumpMessages(400);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].id, eventSignal);
    EXPECT_EQ(sink.events[1].args[0].v.lVal, 77);
    point->Unadvise(cookie);

    CRef<IOleObject> ole;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    ASSERT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_FALSE(::IsWindowVisible(window));
    ASSERT_EQ(ole->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_TRUE(::IsWindowVisible(window));
    ASSERT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    // OLEIVERB_OPEN also shows the hidden window again, in place.
    ASSERT_EQ(ole->DoVerb(OLEIVERB_OPEN, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_TRUE(::IsWindowVisible(window)) << "a control opens in place";

    // InPlaceDeactivate destroys the window; the in-place verb with the container window and pos
    // creates it again, and Close destroys it.
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(GetProperty(control.Get(), idHasWindow).v.boolVal, VARIANT_FALSE);
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host.container, &pos), S_OK);
    EXPECT_EQ(GetProperty(control.Get(), idHasWindow).v.boolVal, VARIANT_TRUE);
    ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(GetProperty(control.Get(), idHasWindow).v.boolVal, VARIANT_FALSE);
}

// The DLL entry points, on a copy of the control the tests load themselves: its own
// classes, no type library, never registered.

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);
// DllCanUnloadNow and DllRegisterServer take no arguments.
typedef HRESULT(STDAPICALLTYPE* PlainFn)();

TEST_F(OleControlTest, DllCanUnloadNowIsFalseWhileAnObjectLives)
{
    // Loads the copy without a type library from the path OLETEST_NOTLB_DLL.
    CModule module(OLETEST_NOTLB_DLL);
    ASSERT_NE(module.Get(), nullptr);
    auto getClassObject = module.Entry<GetClassObjectFn>("DllGetClassObject");
    auto canUnloadNow = module.Entry<PlainFn>("DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    // Nothing is held yet, so unloading is allowed.
    EXPECT_EQ(canUnloadNow(), S_OK);

    CRef<IClassFactory> factory;
    // This copy serves only its own class, not the main control's.
    EXPECT_EQ(getClassObject(kClsid, IID_IClassFactory, factory.OutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(kNoTypeLibClsid, IID_IClassFactory, factory.OutVoid()), S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "a factory is held";
    CRef<IDispatch> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.OutVoid()), S_OK);
    CRef<IUnknown> aggregated;
    // A non-null outer asks for aggregation, which this class refuses.
    EXPECT_EQ(factory->CreateInstance(control.Get(), IID_IDispatch, aggregated.OutVoid()), CLASS_E_NOAGGREGATION);
    factory.Reset();
    PumpMessages(50);
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "an object lives";

    // Without a type library anywhere the dispatch map still serves.
    EXPECT_EQ(Text(GetProperty(control.Get(), idCaption)), L"Test");
    CRef<ITypeInfo> info;
    // With no type library, GetTypeInfo fails.
    EXPECT_TRUE(FAILED(control->GetTypeInfo(0, 0x409, info.Out())));
    control.Reset();
    PumpMessages(50);
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(OleControlTest, RegistrationWithoutItsTypeLibraryFailsBeforeAnyClass)
{
    CModule module(OLETEST_NOTLB_DLL);
    ASSERT_NE(module.Get(), nullptr);
    auto registerServer = module.Entry<PlainFn>("DllRegisterServer");
    ASSERT_NE(registerServer, nullptr);
    // Registration stops at the type library, so neither the class key nor the ProgID key exists.
    EXPECT_EQ(registerServer(), SELFREG_E_TYPELIB);
    HKEY key = nullptr;
    EXPECT_NE(::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{1C383F98-E215-401A-956C-9E7AE7E848D6}", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_NE(::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"OleTest.NoTypeLibCtrl.1", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(OleControlTest, AggregatedControlSpeaksForItsOuterObject)
{
    // The outer object: it keeps the inner unknown and asks it for everything else.
    class COuter : public IUnknown
    {
    public:
        // The inner object's own unknown, used for queries and for the final release.
        IUnknown* inner = nullptr;
        // Starts at 1 for the stack object; Release never deletes it.
        ULONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            if (riid == IID_IUnknown) {
                *ppv = this;
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
    } outer;
    // With an outer object, IID_IUnknown must be asked for, and the inner unknown comes back.
    ASSERT_EQ(::CoCreateInstance(kClsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                 reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    CRef<IDispatch> control;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IDispatch, control.OutVoid()), S_OK);
    // Interfaces of the aggregate count their references on the outer object, so the IDispatch
    // query raised refs from 1 to 2.
    EXPECT_EQ(outer.refs, 2u) << "the interface counts on the outer object";
    CRef<IUnknown> identity;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, identity.OutVoid()), S_OK);
    // The IUnknown of any of its interfaces is the outer object, the identity of the aggregate.
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    identity.Reset();
    EXPECT_EQ(Text(GetProperty(control.Get(), idCaption)), L"Test");
    control.Reset();
    EXPECT_EQ(outer.refs, 1u);
    // The inner unknown's only reference is released here, which destroys the control.
    EXPECT_EQ(outer.inner->Release(), 0u);
}

} // namespace
