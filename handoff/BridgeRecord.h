// The record of every WM_COPYDATA message between the control and the bridge program:
// 3000 bytes, little-endian, the same bytes from the 32-bit and the 64-bit side.
// Portable: window handles travel as their low 32 bits, converted at the Windows side.
#ifndef SCANNER_CONTROL_BRIDGERECORD_H
#define SCANNER_CONTROL_BRIDGERECORD_H

#include <cstddef>
#include <cstdint>
#include <string>

// The window class of the bridge program's window, by which the control finds it.
constexpr char BRIDGE_WINDOW_CLASS[] = "KelvaneClass";
// The class of the bridge's watch window, which a thread of its own answers while the main
// window's thread is held in a TWAIN call: the control tells a busy bridge from a dead one.
constexpr char BRIDGE_WATCH_WINDOW_CLASS[] = "KelvaneWatchClass";

constexpr uint32_t BRIDGE_MAGIC = 0xBABEFACEu;
constexpr size_t BRIDGE_RECORD_SIZE = 3000;
constexpr size_t BRIDGE_TEXT_SIZE = 260;
constexpr int BRIDGE_SOURCE_SLOTS = 10;

// Message codes, carried in the dwData of the message; 0x10015 is not assigned.
constexpr uint32_t BRIDGE_CONNECT = 0x10010;
constexpr uint32_t BRIDGE_SOURCES = 0x10011;
constexpr uint32_t BRIDGE_SCAN = 0x10012;
constexpr uint32_t BRIDGE_PAGE = 0x10013;
constexpr uint32_t BRIDGE_SETPEER = 0x10014;
constexpr uint32_t BRIDGE_FAILED = 0x10016;
constexpr uint32_t BRIDGE_DONE = 0x10017;

// The byte layout; the codec reads and writes at these offsets in little-endian order.
struct BridgeRecord {
    uint32_t magic;
    uint32_t code;
    uint8_t unused8[8];
    uint32_t reserved;
    uint8_t unused20[28];
    uint32_t senderWindow;
    uint8_t unused52[20];
    double areaLeft;
    double areaTop;
    double areaWidth;
    double areaHeight;
    int32_t hideIndicators;
    int32_t feederEnabled;
    int32_t autoFeedEnabled;
    int32_t duplexEnabled;
    int32_t pixelType;
    int32_t resolution;
    int32_t sourceIndex;
    int32_t sourceCount;
    char pagePath[BRIDGE_TEXT_SIZE];
    char sourceNames[BRIDGE_SOURCE_SLOTS][BRIDGE_TEXT_SIZE];
    uint8_t unused2996[4];
};

static_assert(sizeof(double) == 8, "double is IEEE 754 64-bit");
static_assert(offsetof(BridgeRecord, magic) == 0, "magic");
static_assert(offsetof(BridgeRecord, code) == 4, "code");
static_assert(offsetof(BridgeRecord, unused8) == 8, "gap at 8");
static_assert(offsetof(BridgeRecord, reserved) == 16, "reserved");
static_assert(offsetof(BridgeRecord, unused20) == 20, "gap at 20");
static_assert(offsetof(BridgeRecord, senderWindow) == 48, "senderWindow");
static_assert(offsetof(BridgeRecord, unused52) == 52, "gap at 52");
static_assert(offsetof(BridgeRecord, areaLeft) == 72, "areaLeft");
static_assert(offsetof(BridgeRecord, areaTop) == 80, "areaTop");
static_assert(offsetof(BridgeRecord, areaWidth) == 88, "areaWidth");
static_assert(offsetof(BridgeRecord, areaHeight) == 96, "areaHeight");
static_assert(offsetof(BridgeRecord, hideIndicators) == 104, "hideIndicators");
static_assert(offsetof(BridgeRecord, feederEnabled) == 108, "feederEnabled");
static_assert(offsetof(BridgeRecord, autoFeedEnabled) == 112, "autoFeedEnabled");
static_assert(offsetof(BridgeRecord, duplexEnabled) == 116, "duplexEnabled");
static_assert(offsetof(BridgeRecord, pixelType) == 120, "pixelType");
static_assert(offsetof(BridgeRecord, resolution) == 124, "resolution");
static_assert(offsetof(BridgeRecord, sourceIndex) == 128, "sourceIndex");
static_assert(offsetof(BridgeRecord, sourceCount) == 132, "sourceCount");
static_assert(offsetof(BridgeRecord, pagePath) == 136, "pagePath");
static_assert(offsetof(BridgeRecord, sourceNames) == 396, "sourceNames");
static_assert(offsetof(BridgeRecord, unused2996) == 2996, "gap at 2996");
static_assert(sizeof(BridgeRecord) == BRIDGE_RECORD_SIZE, "record size");

// The fields of one message as the program uses them; texts are plain strings.
struct BridgeMessage {
    uint32_t code = 0;
    uint32_t senderWindow = 0;
    double areaLeft = 0;
    double areaTop = 0;
    double areaWidth = 0;
    double areaHeight = 0;
    int32_t hideIndicators = 0;
    int32_t feederEnabled = 0;
    int32_t autoFeedEnabled = 0;
    int32_t duplexEnabled = 0;
    int32_t pixelType = 0;
    int32_t resolution = 0;
    int32_t sourceIndex = 0;
    int32_t sourceCount = 0;
    std::string pagePath;
    std::string sourceNames[BRIDGE_SOURCE_SLOTS];
};

// Writes the record of message.code: zero bytes, then magic, code, reserved and exactly the
// fields that code carries. FALSE (and all zeros) for an unassigned code or a text that does
// not fit its field with its terminating NUL.
bool EncodeBridgeRecord(const BridgeMessage& message, unsigned char (&out)[BRIDGE_RECORD_SIZE]);

// Reads every field of a received payload. FALSE for a NULL payload or one shorter than the
// record; texts are read up to their first NUL and never beyond their field.
bool DecodeBridgeRecord(const void* payload, size_t size, BridgeMessage* message);

// The code's name ("BRIDGE_SCAN"), or the code in hex when it is not assigned.
std::string BridgeCodeText(uint32_t code);

// The code's name and the fields it carries, for a trace line:
// "BRIDGE_PAGE from window 0x1002a \"C:\\TEMP\\Br17\"".
std::string BridgeMessageText(const BridgeMessage& message);

// A window handle as it travels, and back (sign-extended, as handles widen on 64-bit Windows).
inline uint32_t BridgeWindowToWire(const void* window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

inline void* BridgeWindowFromWire(uint32_t wire)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int32_t>(wire)));
}

#endif
