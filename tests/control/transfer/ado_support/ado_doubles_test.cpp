// The ADO declarations against Wine's own Stream, and the doubles where the control will
// meet them: "ADODB.Stream" creates the registered Stream double, and a Field double is
// reached as the control reaches a field (IDispatch, then Field15).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "AdoDoubles.h"
#include "test_support.h"

namespace {

class AdoTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
    void TearDown() override { ::CoUninitialize(); }
};

HRESULT CreateStream(CRef<_Stream>& stream)
{
    CLSID clsid = {};
    HRESULT hr = ::CLSIDFromProgID(L"ADODB.Stream", &clsid);
    if (FAILED(hr))
        return hr;
    CRef<IUnknown> unknown;
    hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, unknown.OutVoid());
    if (FAILED(hr))
        return hr;
    return unknown->QueryInterface(IID_AdoStream, stream.OutVoid());
}

// Type, Open, Write, Position and Read through the declared vtable, on whichever Stream
// "ADODB.Stream" gives.
void ExpectBinaryRoundTrip(_Stream* stream)
{
    ASSERT_EQ(S_OK, stream->put_Type(adTypeBinary));
    VARIANT none;
    ::VariantInit(&none);
    none.vt = VT_ERROR;
    none.scode = DISP_E_PARAMNOTFOUND;
    ASSERT_EQ(S_OK, stream->Open(none, adModeUnknown, adOpenStreamUnspecified, nullptr, nullptr));
    const std::vector<BYTE> bytes = {'J', 0xFF, 0, 7, 0x42, 0x49};
    CVar buffer;
    buffer.v = ByteArrayVariant(bytes);
    ASSERT_EQ(S_OK, stream->Write(buffer.v));
    ADO_LONGPTR size = 0;
    ASSERT_EQ(S_OK, stream->get_Size(&size));
    EXPECT_EQ(ADO_LONGPTR(bytes.size()), size);
    ASSERT_EQ(S_OK, stream->put_Position(0));
    CVar read;
    ASSERT_EQ(S_OK, stream->Read(adReadAll, &read.v));
    std::vector<BYTE> back;
    ASSERT_TRUE(BytesOf(read.v, back)) << "vt " << read.v.vt;
    EXPECT_EQ(bytes, back);
    EXPECT_EQ(S_OK, stream->Close());
}

TEST_F(AdoTest, DeclarationsDriveTheSystemStream)
{
    CRef<_Stream> stream;
    const HRESULT hr = CreateStream(stream);
    if (FAILED(hr))
        GTEST_SKIP() << "no ADODB.Stream in this system (0x" << std::hex << hr << ")";
    ExpectBinaryRoundTrip(stream.Get());
}

TEST_F(AdoTest, RegisteredStreamDoubleAnswersTheProgId)
{
    const CStreamDoubleRegistration registration;
    ASSERT_EQ(S_OK, registration.m_hr);
    CStreamDouble::Log().clear();
    CRef<_Stream> stream;
    ASSERT_EQ(S_OK, CreateStream(stream));
    ExpectBinaryRoundTrip(stream.Get());
    EXPECT_EQ((std::vector<std::string>{"Type=1", "Open(10,0,-1)", "Write", "Read(-1)", "Close"}),
              CStreamDouble::Log());
}

TEST_F(AdoTest, FieldDoubleIsReachedThroughIDispatch)
{
    CFieldDouble field;
    field.m_bytes = {1, 2, 3, 4, 5};
    field.m_chunkLimit = 3;
    field.m_lowerBound = 1;
    CRef<IDispatch> dispatch;
    ASSERT_EQ(S_OK, static_cast<IUnknown*>(&field)->QueryInterface(IID_IDispatch, dispatch.OutVoid()));
    CRef<Field15> field15;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_AdoField15, field15.OutVoid()));
    std::vector<std::vector<BYTE>> chunks;
    for (;;) {
        CVar chunk;
        ASSERT_EQ(S_OK, field15->GetChunk(1024, &chunk.v));
        if (chunk.v.vt == VT_NULL)
            break;
        LONG low = -1;
        ::SafeArrayGetLBound(chunk.v.parray, 1, &low);
        EXPECT_EQ(1, low);
        chunks.emplace_back();
        ASSERT_TRUE(BytesOf(chunk.v, chunks.back()));
    }
    EXPECT_EQ((std::vector<std::vector<BYTE>>{{1, 2, 3}, {4, 5}}), chunks);
    CVar value;
    value.v = ByteArrayVariant({9, 8});
    EXPECT_EQ(S_OK, field15->put_Value(value.v));
    field.m_refuseValue = true;
    EXPECT_EQ(E_FAIL, field15->put_Value(value.v));
    EXPECT_EQ((std::vector<std::vector<BYTE>>{{9, 8}}), field.m_valuesPut);
    dispatch.Reset();
    field15.Reset();
    EXPECT_EQ(1u, field.Refs());
}

} // namespace
