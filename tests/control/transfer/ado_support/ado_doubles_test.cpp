// The Field double where the control meets it: reached as the control reaches a field
// (IDispatch, then Field15), serving chunks and taking values through the declared vtable.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "AdoDoubles.h"
#include "test_support.h"

namespace {

class AdoTest : public ::testing::Test
{
protected:
    // Each test runs inside its own COM initialisation, which TearDown undoes.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
    void TearDown() override { ::CoUninitialize(); }
};

TEST_F(AdoTest, FieldDoubleIsReachedThroughIDispatch)
{
    CFieldDouble field;
    field.m_bytes = {1, 2, 3, 4, 5};
    field.m_chunkLimit = 3;
    field.m_lowerBound = 1;
    CRef<IDispatch> dispatch;
    // The field starts with one reference of its own; each successful QueryInterface adds one that
    // the CRef holds.
    ASSERT_EQ(S_OK, static_cast<IUnknown*>(&field)->QueryInterface(IID_IDispatch, dispatch.OutVoid()));
    CRef<Field15> field15;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_AdoField15, field15.OutVoid()));
    std::vector<std::vector<BYTE>> chunks;
    // Loops until the double signals the end with VT_NULL; a limit of 3 over 5 bytes gives two
    // chunks before that.
    for (;;) {
        CVar chunk;
        ASSERT_EQ(S_OK, field15->GetChunk(1024, &chunk.v));
        if (chunk.v.vt == VT_NULL)
            break;
        LONG low = -1;
        ::SafeArrayGetLBound(chunk.v.parray, 1, &low);
        // Every chunk keeps the lower bound the field was given.
        EXPECT_EQ(1, low);
        chunks.emplace_back();
        ASSERT_TRUE(BytesOf(chunk.v, chunks.back()));
    }
    EXPECT_EQ((std::vector<std::vector<BYTE>>{{1, 2, 3}, {4, 5}}), chunks);
    CVar value;
    value.v = ByteArrayVariant({9, 8});
    EXPECT_EQ(S_OK, field15->put_Value(value.v));
    // The refused put must leave m_valuesPut holding only the first value.
    field.m_refuseValue = true;
    EXPECT_EQ(E_FAIL, field15->put_Value(value.v));
    EXPECT_EQ((std::vector<std::vector<BYTE>>{{9, 8}}), field.m_valuesPut);
    dispatch.Reset();
    field15.Reset();
    // Dropping both CRefs gives back the two references they took, leaving only the field's
    // initial one.
    EXPECT_EQ(1u, field.Refs());
}

} // namespace
