// The sixteen persisted properties: their defaults in a new control, a property bag that
// loads and saves the same values, and a stream in the exchange order that loads into a
// new control and saves back byte for byte. ViewSize, FileWidth and FileHeight have
// getters that do not report the persisted member (0 without a viewer or an image), so
// those three are checked in the saved bag and stream only.
#include "ScannerControl.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct Persisted
{
    const wchar_t* name;
    CVar byDefault;
    CVar other;        // a value other than the default, for the bag
    bool getterShows;  // the getter reports the persisted member
};

const Persisted kPersisted[] = {
    {L"Border", CVar::Bool(true), CVar::Bool(false), true},
    {L"HighQuality", CVar::Bool(true), CVar::Bool(false), true},
    {L"ViewSize", CVar(0.0), CVar(1.75), false},
    {L"View", CVar(short(0)), CVar(short(3)), true},
    {L"FileWidth", CVar(short(0)), CVar(short(640)), false},
    {L"FileHeight", CVar(short(0)), CVar(short(480)), false},
    {L"FileName", CVar(L""), CVar(L"c:\\scans\\page.bmp"), true},
    {L"JPEGQuality", CVar(short(100)), CVar(short(75)), true},
    {L"OutputGrayScale", CVar::Bool(false), CVar::Bool(true), true},
    {L"TIFCompression", CVar(short(0)), CVar(short(4)), true},
    {L"IsUseExif", CVar::Bool(true), CVar::Bool(false), true},
    {L"CursorFileName", CVar(L""), CVar(L"c:\\cursors\\hand.cur"), true},
    {L"ShowCustomCursor", CVar::Bool(false), CVar::Bool(true), true},
    {L"GrabScrollCursorFileName", CVar(L""), CVar(L"c:\\cursors\\grab.cur"), true},
    {L"Xdpi", CVar(short(96)), CVar(short(200)), true},
    {L"Ydpi", CVar(short(96)), CVar(short(300)), true},
};

CPropertyBag SaveToBag(const CScannerControl& control)
{
    CPropertyBag bag;
    CRef<IPersistPropertyBag> persist;
    EXPECT_EQ(control.dispatch->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    if (persist) {
        EXPECT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    }
    return bag;
}

// A new control loaded from a bag as a container keeps it: the version, the extent and
// the sixteen other values.
void LoadOtherValues(CScannerControl& control, CPropertyBag& bag)
{
    bag.values[L"_Version"] = CVar(0x00010000L);
    bag.values[L"_ExtentX"] = CVar(5000L);
    bag.values[L"_ExtentY"] = CVar(4000L);
    for (const Persisted& p : kPersisted)
        bag.values[p.name] = p.other;
    ASSERT_TRUE(control.Create(false));
    CRef<IPersistPropertyBag> persist;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
}

// Each getter that reports its persisted member gives that member's value (byDefault or other).
void ExpectGettersShow(const CScannerControl& control, CVar Persisted::*value)
{
    for (const Persisted& p : kPersisted) {
        if (!p.getterShows)
            continue;
        SCOPED_TRACE(Narrow(p.name));
        EXPECT_TRUE(SameVariant(control.Get(p.name), p.*value));
    }
}

TEST_F(ScannerTest, NewControlHasThePersistedDefaults)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    ExpectGettersShow(control, &Persisted::byDefault);
    CPropertyBag bag = SaveToBag(control);
    EXPECT_EQ(bag.values.size(), 19u) << "the version, the extent and the sixteen properties";
    EXPECT_EQ(bag.values[L"_Version"].v.lVal, 0x00010000);
    std::map<std::wstring, CVar> defaults;
    for (const Persisted& p : kPersisted)
        defaults[p.name] = p.byDefault;
    ExpectBagHolds(bag, defaults);
}

TEST_F(ScannerTest, PropertyBagLoadsAndSavesBackTheSameValues)
{
    CScannerControl control(Mode::Run);
    CPropertyBag bag;
    ASSERT_NO_FATAL_FAILURE(LoadOtherValues(control, bag));
    for (const Persisted& p : kPersisted) {
        EXPECT_EQ(std::count(bag.reads.begin(), bag.reads.end(), p.name), 1)
            << Narrow(p.name) << " read once, by its name";
    }
    ExpectGettersShow(control, &Persisted::other);
    EXPECT_EQ(control.IsDirty(), S_FALSE) << "a loaded control is unmodified";

    CPropertyBag saved = SaveToBag(control);
    EXPECT_EQ(saved.values.size(), bag.values.size());
    ExpectBagHolds(saved, bag.values);
}

// The stream holds the data's size, the version and the extent, then the properties in
// the order of the exchange, which is the stream format.
TEST_F(ScannerTest, StreamKeepsTheExchangeOrderAndRoundTripsByteForByte)
{
    CScannerControl control(Mode::Run);
    CPropertyBag bag;
    ASSERT_NO_FATAL_FAILURE(LoadOtherValues(control, bag));
    const std::vector<BYTE> saved = SaveStreamBytes(control.dispatch.Get());

    std::vector<BYTE> expected;
    Append<DWORD>(expected, 0);
    Append<DWORD>(expected, 0x00010000);
    Append<int32_t>(expected, 5000);
    Append<int32_t>(expected, 4000);
    Append<uint8_t>(expected, 0);      // Border
    Append<uint8_t>(expected, 0);      // HighQuality
    Append<double>(expected, 1.75);    // ViewSize
    Append<int16_t>(expected, 3);      // View
    Append<int16_t>(expected, 640);    // FileWidth
    Append<int16_t>(expected, 480);    // FileHeight
    AppendString(expected, L"c:\\scans\\page.bmp");
    Append<int16_t>(expected, 75);     // JPEGQuality
    Append<uint8_t>(expected, 1);      // OutputGrayScale
    Append<int16_t>(expected, 4);      // TIFCompression
    Append<uint8_t>(expected, 0);      // IsUseExif
    AppendString(expected, L"c:\\cursors\\hand.cur");
    Append<uint8_t>(expected, 1);      // ShowCustomCursor
    AppendString(expected, L"c:\\cursors\\grab.cur");
    Append<int16_t>(expected, 200);    // Xdpi
    Append<int16_t>(expected, 300);    // Ydpi
    const DWORD size = static_cast<DWORD>(expected.size() - 4);
    std::memcpy(expected.data(), &size, 4);
    EXPECT_EQ(saved, expected);

    CScannerControl loaded(Mode::Run);
    ASSERT_TRUE(loaded.Create(false));
    ASSERT_EQ(LoadStreamBytes(loaded.dispatch.Get(), saved), S_OK);
    ExpectGettersShow(loaded, &Persisted::other);
    EXPECT_EQ(SaveStreamBytes(loaded.dispatch.Get()), saved);
}

TEST_F(ScannerTest, StreamOfANewControlLoadsTheDefaults)
{
    CScannerControl fresh(Mode::Run);
    ASSERT_TRUE(fresh.Create());
    const std::vector<BYTE> defaults = SaveStreamBytes(fresh.dispatch.Get());

    CScannerControl control(Mode::Run);
    CPropertyBag bag;
    ASSERT_NO_FATAL_FAILURE(LoadOtherValues(control, bag));
    ASSERT_EQ(LoadStreamBytes(control.dispatch.Get(), defaults), S_OK);
    ExpectGettersShow(control, &Persisted::byDefault);
    EXPECT_EQ(SaveStreamBytes(control.dispatch.Get()), defaults);
}

// A container that keeps its controls in a compound document: OleSave writes the class and
// the control's storage, OleLoad creates the control from it.
TEST_F(ScannerTest, CompoundFileRoundTripsTheSixteenProperties)
{
    CScannerControl control(Mode::Run);
    CPropertyBag bag;
    ASSERT_NO_FATAL_FAILURE(LoadOtherValues(control, bag));
    const std::vector<BYTE> streamed = SaveStreamBytes(control.dispatch.Get());
    CRef<IStorage> storage;
    ASSERT_EQ(::StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                                 storage.Out()),
              S_OK);
    CRef<IPersistStorage> persist;
    ASSERT_EQ(control.dispatch->QueryInterface(IID_IPersistStorage, persist.OutVoid()), S_OK);
    ASSERT_EQ(::OleSave(persist.Get(), storage.Get(), FALSE), S_OK);
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);

    CRef<IDispatch> loaded;
    ASSERT_EQ(::OleLoad(storage.Get(), IID_IDispatch, nullptr, loaded.OutVoid()), S_OK);
    for (const Persisted& p : kPersisted) {
        if (!p.getterShows)
            continue;
        SCOPED_TRACE(Narrow(p.name));
        EXPECT_TRUE(SameVariant(GetProperty(loaded.Get(), IdOf(loaded.Get(), p.name)), p.other));
    }
    EXPECT_EQ(SaveStreamBytes(loaded.Get()), streamed) << "ViewSize, FileWidth and FileHeight too";
    CRef<IOleObject> ole;
    ASSERT_EQ(loaded->QueryInterface(IID_IOleObject, ole.OutVoid()), S_OK);
    ole->Close(OLECLOSE_NOSAVE);
}

} // namespace
