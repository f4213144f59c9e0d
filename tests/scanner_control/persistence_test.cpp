// The sixteen persisted properties: their defaults in a new control, a property bag that
// loads and saves the same values, and a stream in the exchange order that loads into a
// new control and saves back byte for byte. ViewSize, FileWidth and FileHeight have
// getters that do not report the persisted member (0 without a viewer or an image), so
// those three are checked in the saved bag and stream only.
#include "ScannerControl.h"

#include <algorithm>
#include <cstring>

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

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Same type and the same value, compared as text.
::testing::AssertionResult SameVariant(const CVar& got, const CVar& want)
{
    CVar textGot, textWant;
    if (got.v.vt != want.v.vt)
        return ::testing::AssertionFailure() << "type " << got.v.vt << ", expected " << want.v.vt;
    ::VariantChangeType(&textGot.v, const_cast<VARIANT*>(&got.v), 0, VT_BSTR);
    ::VariantChangeType(&textWant.v, const_cast<VARIANT*>(&want.v), 0, VT_BSTR);
    if (Text(textGot) != Text(textWant))
        return ::testing::AssertionFailure() << "'" << Narrow(Text(textGot)) << "', expected '"
                                             << Narrow(Text(textWant)) << "'";
    return ::testing::AssertionSuccess();
}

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

HRESULT LoadFromBag(const CScannerControl& control, CPropertyBag& bag)
{
    CRef<IPersistPropertyBag> persist;
    EXPECT_EQ(control.dispatch->QueryInterface(IID_IPersistPropertyBag, persist.OutVoid()), S_OK);
    return persist ? persist->Load(&bag, nullptr) : E_NOINTERFACE;
}

// A bag as a container keeps it: the version, the extent and the sixteen other values.
void FillBagWithOtherValues(CPropertyBag& bag)
{
    bag.values[L"_Version"] = CVar(0x00010000L);
    bag.values[L"_ExtentX"] = CVar(5000L);
    bag.values[L"_ExtentY"] = CVar(4000L);
    for (const Persisted& p : kPersisted)
        bag.values[p.name] = p.other;
}

TEST_F(ScannerTest, NewControlHasThePersistedDefaults)
{
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create());
    for (const Persisted& p : kPersisted) {
        if (!p.getterShows)
            continue;
        SCOPED_TRACE(Narrow(p.name));
        EXPECT_TRUE(SameVariant(control.Get(p.name), p.byDefault));
    }
    CPropertyBag bag = SaveToBag(control);
    EXPECT_EQ(bag.values.size(), 19u) << "the version, the extent and the sixteen properties";
    EXPECT_EQ(bag.values[L"_Version"].v.lVal, 0x00010000);
    for (const Persisted& p : kPersisted) {
        SCOPED_TRACE(Narrow(p.name));
        ASSERT_EQ(bag.values.count(p.name), 1u) << "saved";
        EXPECT_TRUE(SameVariant(bag.values[p.name], p.byDefault));
    }
}

TEST_F(ScannerTest, PropertyBagLoadsAndSavesBackTheSameValues)
{
    CPropertyBag bag;
    FillBagWithOtherValues(bag);
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create(false));
    ASSERT_EQ(LoadFromBag(control, bag), S_OK);
    for (const Persisted& p : kPersisted) {
        SCOPED_TRACE(Narrow(p.name));
        EXPECT_EQ(std::count(bag.reads.begin(), bag.reads.end(), p.name), 1) << "read once, by its name";
        if (p.getterShows) {
            EXPECT_TRUE(SameVariant(control.Get(p.name), p.other));
        }
    }
    EXPECT_EQ(control.IsDirty(), S_FALSE) << "a loaded control is unmodified";

    CPropertyBag saved = SaveToBag(control);
    EXPECT_EQ(saved.values.size(), bag.values.size());
    for (auto& entry : bag.values) {
        SCOPED_TRACE(Narrow(entry.first));
        ASSERT_EQ(saved.values.count(entry.first), 1u);
        EXPECT_TRUE(SameVariant(saved.values[entry.first], entry.second));
    }
}

void AppendBytes(std::vector<BYTE>& bytes, const void* p, size_t n)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    bytes.insert(bytes.end(), b, b + n);
}

template <class T>
void Append(std::vector<BYTE>& bytes, T value)
{
    AppendBytes(bytes, &value, sizeof value);
}

void AppendString(std::vector<BYTE>& bytes, const std::wstring& text)
{
    Append<DWORD>(bytes, static_cast<DWORD>(text.size()));
    AppendBytes(bytes, text.data(), text.size() * sizeof(wchar_t));
}

// The stream holds the data's size, the version and the extent, then the properties in
// the order of the exchange, which is the stream format.
TEST_F(ScannerTest, StreamKeepsTheExchangeOrderAndRoundTripsByteForByte)
{
    CPropertyBag bag;
    FillBagWithOtherValues(bag);
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create(false));
    ASSERT_EQ(LoadFromBag(control, bag), S_OK);
    const std::vector<BYTE> saved = control.SaveToBytes();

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
    ASSERT_EQ(loaded.LoadFromBytes(saved), S_OK);
    for (const Persisted& p : kPersisted) {
        if (!p.getterShows)
            continue;
        SCOPED_TRACE(Narrow(p.name));
        EXPECT_TRUE(SameVariant(loaded.Get(p.name), p.other));
    }
    EXPECT_EQ(loaded.SaveToBytes(), saved);
}

TEST_F(ScannerTest, StreamOfANewControlLoadsTheDefaults)
{
    CScannerControl fresh(Mode::Run);
    ASSERT_TRUE(fresh.Create());
    const std::vector<BYTE> defaults = fresh.SaveToBytes();

    CPropertyBag bag;
    FillBagWithOtherValues(bag);
    CScannerControl control(Mode::Run);
    ASSERT_TRUE(control.Create(false));
    ASSERT_EQ(LoadFromBag(control, bag), S_OK);
    ASSERT_EQ(control.LoadFromBytes(defaults), S_OK);
    for (const Persisted& p : kPersisted) {
        if (!p.getterShows)
            continue;
        SCOPED_TRACE(Narrow(p.name));
        EXPECT_TRUE(SameVariant(control.Get(p.name), p.byDefault));
    }
    EXPECT_EQ(control.SaveToBytes(), defaults);
}

} // namespace
