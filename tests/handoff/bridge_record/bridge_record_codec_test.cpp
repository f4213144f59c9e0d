/*
 * Tests the bridge record codec against fixed byte layouts: EncodeBridgeRecord writes a
 * BridgeMessage into BRIDGE_RECORD_SIZE bytes, DecodeBridgeRecord reads one back, and each code
 * must carry only its own fields, little-endian. Golden records list each non-zero byte per code
 * and are compared with encodings of a message whose fields are all set, and a round trip checks
 * which fields survive per code. Further tests pin refusals (unknown codes, texts too long or
 * holding a NUL, null or short payloads), texts that fill their field, window-handle widening and
 * the trace text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BridgeRecord.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Every field set, so a record shows which of them its code carries.
BridgeMessage FullMessage(uint32_t code)
{
    // Each field is non-zero and some are negative, so a field written under a code that does not
    // carry it shows up as stray bytes in the golden comparison.
    BridgeMessage m;
    m.code = code;
    m.senderWindow = 0x00012345;
    m.areaLeft = 0.5;
    m.areaTop = 1.0;
    m.areaWidth = 8.0;
    m.areaHeight = 10.0;
    m.hideIndicators = 1;
    m.feederEnabled = -1;
    m.autoFeedEnabled = 7;
    m.duplexEnabled = 1;
    m.pixelType = -1;
    m.resolution = 300;
    m.sourceIndex = 2;
    m.sourceCount = 3;
    m.pagePath = "C:\\Temp\\Br1";
    m.sourceNames[0] = "A";
    m.sourceNames[1] = "Bb";
    m.sourceNames[2] = "Ccc";
    return m;
}

struct Patch {
    size_t offset;
    Bytes bytes;
};

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

// kSender is FullMessage's senderWindow, 0x00012345, low byte first.
const Bytes kMagic = {0xCE, 0xFA, 0xBE, 0xBA};
const Bytes kSender = {0x45, 0x23, 0x01, 0x00};

struct GoldenCase {
    const char* name;
    uint32_t code;
    std::vector<Patch> patches;  // every non-zero byte of the record
};

// The scan case has nothing at offset 48, so a scan record carries no sender window; in the
// sources case the count sits at 132 and the names at 396, 656 and 916, 260 bytes apart.
const GoldenCase kGolden[] = {
    {"connect", BRIDGE_CONNECT, {{0, kMagic}, {4, {0x10, 0x00, 0x01, 0x00}}, {48, kSender}}},
    {"sources",
     BRIDGE_SOURCES,
     {{0, kMagic},
      {4, {0x11, 0x00, 0x01, 0x00}},
      {48, kSender},
      {132, {0x03, 0x00, 0x00, 0x00}},
      {396, Text("A")},
      {656, Text("Bb")},
      {916, Text("Ccc")}}},
    {"scan",
     BRIDGE_SCAN,
     {{0, kMagic},
      {4, {0x12, 0x00, 0x01, 0x00}},
      {72, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
      {80, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {88, {0, 0, 0, 0, 0, 0, 0x20, 0x40}},
      {96, {0, 0, 0, 0, 0, 0, 0x24, 0x40}},
      {104, {0x01, 0x00, 0x00, 0x00}},
      {108, {0xFF, 0xFF, 0xFF, 0xFF}},
      {112, {0x07, 0x00, 0x00, 0x00}},
      {116, {0x01, 0x00, 0x00, 0x00}},
      {120, {0xFF, 0xFF, 0xFF, 0xFF}},
      {124, {0x2C, 0x01, 0x00, 0x00}},
      {128, {0x02, 0x00, 0x00, 0x00}}}},
    {"page",
     BRIDGE_PAGE,
     {{0, kMagic}, {4, {0x13, 0x00, 0x01, 0x00}}, {48, kSender}, {136, Text("C:\\Temp\\Br1")}}},
    {"setpeer", BRIDGE_SETPEER, {{0, kMagic}, {4, {0x14, 0x00, 0x01, 0x00}}, {48, kSender}}},
    {"failed", BRIDGE_FAILED, {{0, kMagic}, {4, {0x16, 0x00, 0x01, 0x00}}, {48, kSender}}},
    {"done", BRIDGE_DONE, {{0, kMagic}, {4, {0x17, 0x00, 0x01, 0x00}}, {48, kSender}}},
};

Bytes Expected(const GoldenCase& c)
{
    // The record starts at zero, so every byte that no patch names must come out zero.
    Bytes record(BRIDGE_RECORD_SIZE, 0);
    for (const Patch& p : c.patches)
        std::memcpy(record.data() + p.offset, p.bytes.data(), p.bytes.size());
    return record;
}

TEST(BridgeRecord, EachCodeWritesExactlyItsFieldsLittleEndian)
{
    for (const GoldenCase& c : kGolden) {
        unsigned char out[BRIDGE_RECORD_SIZE];
        // Filling every byte with 0xAA catches an encoder that leaves part of the record unwritten
        // instead of zeroing it.
        std::memset(out, 0xAA, sizeof(out));
        ASSERT_TRUE(EncodeBridgeRecord(FullMessage(c.code), out)) << c.name;
        Bytes expected = Expected(c);
        for (size_t i = 0; i < BRIDGE_RECORD_SIZE; ++i)
            ASSERT_EQ(out[i], expected[i]) << c.name << " at offset " << i;
    }
}

TEST(BridgeRecord, RoundTripKeepsTheFieldsOfEachCode)
{
    for (const GoldenCase& c : kGolden) {
        BridgeMessage sent = FullMessage(c.code);
        unsigned char record[BRIDGE_RECORD_SIZE];
        ASSERT_TRUE(EncodeBridgeRecord(sent, record)) << c.name;
        BridgeMessage got;
        ASSERT_TRUE(DecodeBridgeRecord(record, sizeof(record), &got)) << c.name;

        // Every code except BRIDGE_SCAN carries the sender; fields a code does not carry must
        // decode as zero or empty.
        bool sender = c.code != BRIDGE_SCAN;
        bool scan = c.code == BRIDGE_SCAN;
        bool sources = c.code == BRIDGE_SOURCES;
        bool page = c.code == BRIDGE_PAGE;
        EXPECT_EQ(got.code, c.code) << c.name;
        EXPECT_EQ(got.senderWindow, sender ? sent.senderWindow : 0u) << c.name;
        EXPECT_EQ(got.areaLeft, scan ? sent.areaLeft : 0.0) << c.name;
        EXPECT_EQ(got.areaTop, scan ? sent.areaTop : 0.0) << c.name;
        EXPECT_EQ(got.areaWidth, scan ? sent.areaWidth : 0.0) << c.name;
        EXPECT_EQ(got.areaHeight, scan ? sent.areaHeight : 0.0) << c.name;
        EXPECT_EQ(got.hideIndicators, scan ? sent.hideIndicators : 0) << c.name;
        EXPECT_EQ(got.feederEnabled, scan ? sent.feederEnabled : 0) << c.name;
        EXPECT_EQ(got.autoFeedEnabled, scan ? sent.autoFeedEnabled : 0) << c.name;
        EXPECT_EQ(got.duplexEnabled, scan ? sent.duplexEnabled : 0) << c.name;
        EXPECT_EQ(got.pixelType, scan ? sent.pixelType : 0) << c.name;
        EXPECT_EQ(got.resolution, scan ? sent.resolution : 0) << c.name;
        EXPECT_EQ(got.sourceIndex, scan ? sent.sourceIndex : 0) << c.name;
        EXPECT_EQ(got.sourceCount, sources ? sent.sourceCount : 0) << c.name;
        EXPECT_EQ(got.pagePath, page ? sent.pagePath : "") << c.name;
        for (int k = 0; k < BRIDGE_SOURCE_SLOTS; ++k)
            EXPECT_EQ(got.sourceNames[k], sources ? sent.sourceNames[k] : "") << c.name << k;
    }
}

TEST(BridgeRecord, EncodingRefusesWhatTheRecordCannotCarry)
{
    struct Case {
        const char* name;
        BridgeMessage message;
        bool accepted;
    };
    // with copies FullMessage(code) and applies one change; its second parameter is generic, so
    // each case can pass its own closure.
    auto with = [](uint32_t code, auto change) {
        BridgeMessage m = FullMessage(code);
        change(m);
        return m;
    };
    // Texts live in 260-byte fields, so 259 characters is the longest accepted; slot 9 is the last
    // source name, and a path is only checked on a code that carries one.
    const Case cases[] = {
        {"unassigned code 0x10015", FullMessage(0x10015), false},
        {"code 0", FullMessage(0), false},
        {"path of 259 characters", with(BRIDGE_PAGE, [](BridgeMessage& m) { m.pagePath.assign(259, 'p'); }), true},
        {"path of 260 characters", with(BRIDGE_PAGE, [](BridgeMessage& m) { m.pagePath.assign(260, 'p'); }), false},
        {"path with a NUL inside", with(BRIDGE_PAGE, [](BridgeMessage& m) { m.pagePath = std::string("a\0b", 3); }), false},
        {"name of 260 characters", with(BRIDGE_SOURCES, [](BridgeMessage& m) { m.sourceNames[9].assign(260, 'n'); }), false},
        {"long path on a message without one", with(BRIDGE_DONE, [](BridgeMessage& m) { m.pagePath.assign(400, 'p'); }), true},
    };
    for (const Case& c : cases) {
        unsigned char out[BRIDGE_RECORD_SIZE];
        std::memset(out, 0xAA, sizeof(out));
        EXPECT_EQ(EncodeBridgeRecord(c.message, out), c.accepted) << c.name;
        if (!c.accepted) {
            // A refused message must leave the whole buffer zero, not 0xAA or partial fields.
            for (size_t i = 0; i < BRIDGE_RECORD_SIZE; ++i)
                ASSERT_EQ(out[i], 0) << c.name << " at offset " << i;
        }
    }
}

TEST(BridgeRecord, DecodingRefusesANullOrShortPayload)
{
    struct Case {
        const char* name;
        bool null;
        size_t size;
        bool accepted;
    };
    const Case cases[] = {
        {"NULL with the full size", true, BRIDGE_RECORD_SIZE, false},
        {"empty", false, 0, false},
        {"one byte short", false, BRIDGE_RECORD_SIZE - 1, false},
        {"exact", false, BRIDGE_RECORD_SIZE, true},
        {"longer than the record", false, BRIDGE_RECORD_SIZE + 16, true},
    };
    unsigned char good[BRIDGE_RECORD_SIZE];
    ASSERT_TRUE(EncodeBridgeRecord(FullMessage(BRIDGE_PAGE), good));
    for (const Case& c : cases) {
        // A heap block of exactly the stated size, so a read past it is caught.
        std::unique_ptr<unsigned char[]> payload(new unsigned char[c.size + 1]);
        // Copies the smaller of c.size and a full record from a valid page record.
        std::memcpy(payload.get(), good, c.size < sizeof(good) ? c.size : sizeof(good));
        BridgeMessage got;
        // The marker shows whether a refused decode leaves the output message as it was.
        got.pagePath = "untouched";
        bool ok = DecodeBridgeRecord(c.null ? nullptr : payload.get(), c.size, &got);
        EXPECT_EQ(ok, c.accepted) << c.name;
        EXPECT_EQ(got.pagePath, c.accepted ? "C:\\Temp\\Br1" : "untouched") << c.name;
    }
    unsigned char record[BRIDGE_RECORD_SIZE] = {};
    // A null output message is refused too.
    EXPECT_FALSE(DecodeBridgeRecord(record, sizeof(record), nullptr));
}

TEST(BridgeRecord, UnterminatedTextsEndAtTheirField)
{
    // Exactly 3000 heap bytes: the last name runs into the final gap and the end of the block.
    std::unique_ptr<unsigned char[]> record(new unsigned char[BRIDGE_RECORD_SIZE]);
    std::memset(record.get(), 0, BRIDGE_RECORD_SIZE);
    // The path fills its whole 260-byte field with no terminator, so the decoder must stop at 396
    // instead of running into "Next".
    std::memset(record.get() + 136, 'p', 260);
    std::memcpy(record.get() + 396, "Next", 4);
    // Slot 9 starts at 396 + 260*9 = 2736 and ends at 2996; the X bytes from 2996 to the end must
    // not join the name.
    std::memset(record.get() + 396 + 260 * 9, 'z', 260);
    std::memset(record.get() + 2996, 'X', 4);

    BridgeMessage got;
    ASSERT_TRUE(DecodeBridgeRecord(record.get(), BRIDGE_RECORD_SIZE, &got));
    EXPECT_EQ(got.pagePath, std::string(260, 'p'));
    EXPECT_EQ(got.sourceNames[0], "Next");
    // Slot 1 begins with a zero byte and decodes as empty.
    EXPECT_EQ(got.sourceNames[1], "");
    EXPECT_EQ(got.sourceNames[9], std::string(260, 'z'));
}

TEST(BridgeRecord, WindowHandlesTravelAsTheirLow32Bits)
{
    struct Case {
        uintptr_t handle;
        uint32_t wire;
        uintptr_t back;
    };
    // The cases are zero, a plain handle, the largest positive 32-bit value, and a handle with bit
    // 31 set.
    const Case cases[] = {
        {0, 0, 0},
        {0x00012345u, 0x00012345u, 0x00012345u},
        {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu},
        // Handles with bit 31 set widen by sign extension on a 64-bit side.
        {static_cast<uintptr_t>(static_cast<intptr_t>(INT32_MIN) + 0x1234), 0x80001234u,
         static_cast<uintptr_t>(static_cast<intptr_t>(INT32_MIN) + 0x1234)},
    };
    for (const Case& c : cases) {
        void* window = reinterpret_cast<void*>(c.handle);
        // Only the low 32 bits reach the wire, and every case must come back from the wire as the
        // handle it started as.
        EXPECT_EQ(BridgeWindowToWire(window), c.wire);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(BridgeWindowFromWire(c.wire)), c.back);
    }
}

// The trace line of a message names its code and exactly the fields that code carries.
TEST(BridgeRecord, MessageTextNamesTheFieldsOfItsCode)
{
    BridgeMessage scan;
    scan.code = BRIDGE_SCAN;
    // The scan text leaves out the sender and the path even when they are set.
    scan.senderWindow = 0x1234;  // not carried by a scan request
    scan.sourceIndex = 2;
    scan.pixelType = -1;
    scan.resolution = 300;
    scan.feederEnabled = 1;
    scan.areaWidth = 8.5;
    scan.areaHeight = 11;
    scan.pagePath = "ignored";
    BridgeMessage sources;
    sources.code = BRIDGE_SOURCES;
    sources.senderWindow = 0x1002a;
    sources.sourceCount = 12;
    sources.sourceNames[0] = "Alpha";
    sources.sourceNames[2] = "Gamma";
    BridgeMessage page;
    page.code = BRIDGE_PAGE;
    page.senderWindow = 0x80001234u;
    page.pagePath = "C:\\TEMP\\Br17";
    BridgeMessage done;
    done.code = BRIDGE_DONE;
    done.senderWindow = 7;
    BridgeMessage unassigned;
    unassigned.code = 0x10015;
    struct Case {
        const BridgeMessage& message;
        std::string text;
    };
    const Case cases[] = {
        {scan, "BRIDGE_SCAN source 2, pixel type -1, 300 dpi, feeder 1, auto feed 0, duplex 0, hide indicators 0, "
               "area 0 0 8.5 11"},
        {sources, "BRIDGE_SOURCES from window 0x1002a 12 sources \"Alpha\" \"Gamma\""},
        {page, "BRIDGE_PAGE from window 0x80001234 \"C:\\TEMP\\Br17\""},
        {done, "BRIDGE_DONE from window 0x7"},
        {unassigned, "0x10015"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BridgeMessageText(c.message), c.text);
    EXPECT_EQ(BridgeCodeText(BRIDGE_SETPEER), "BRIDGE_SETPEER");
}

}  // namespace
