/*
 * Packs a BridgeMessage into a fixed-size byte record and unpacks it again, and renders a message
 * as one log line. FieldsOf decides which fields a code carries: encoding writes only those, and
 * the text lists only those. Every number is stored least significant byte first, and each text
 * occupies a fixed slot of BRIDGE_TEXT_SIZE bytes. The slot's terminator comes from the record
 * being zeroed before anything is written.
 */
#include "BridgeRecord.h"

#include <cstdio>
#include <cstring>

namespace {

// One bit per group of record fields; FieldsOf combines them per code.
enum : unsigned {
    kSender = 1u << 0,
    kArea = 1u << 1,
    kScanSettings = 1u << 2,
    kSources = 1u << 3,
    kPagePath = 1u << 4,
};

// The fields each code carries besides magic, code and reserved; 0 = not assigned.
unsigned FieldsOf(uint32_t code)
{
    switch (code) {
    case BRIDGE_CONNECT:
    case BRIDGE_SETPEER:
    case BRIDGE_FAILED:
    case BRIDGE_DONE:
        return kSender;
    case BRIDGE_SOURCES:
        return kSender | kSources;
    case BRIDGE_SCAN:
        return kArea | kScanSettings;
    case BRIDGE_PAGE:
        return kSender | kPagePath;
    // An unassigned code gives 0, which EncodeBridgeRecord refuses.
    default:
        return 0;
    }
}

void PutU32(unsigned char* record, size_t offset, uint32_t value)
{
    // The byte order does not depend on the host, e.g. 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutI32(unsigned char* record, size_t offset, int32_t value)
{
    // A negative value is stored as its two's complement bits, and GetI32 casts them back.
    PutU32(record, offset, static_cast<uint32_t>(value));
}

void PutDouble(unsigned char* record, size_t offset, double value)
{
    uint64_t bits;
    // memcpy takes the double's bit pattern, which is then stored in PutU32's byte order.
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; ++i)
        record[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
}

void PutText(unsigned char* record, size_t offset, const std::string& text)
{
    // No terminator is written; the NUL comes from the zeroed record and from Fits, which keeps
    // the text shorter than its slot.
    std::memcpy(record + offset, text.data(), text.size());
}

uint32_t GetU32(const unsigned char* record, size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
    return value;
}

int32_t GetI32(const unsigned char* record, size_t offset)
{
    return static_cast<int32_t>(GetU32(record, offset));
}

double GetDouble(const unsigned char* record, size_t offset)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(record[offset + i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string GetText(const unsigned char* record, size_t offset)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    // The search stays inside the slot, so a slot with no NUL yields all BRIDGE_TEXT_SIZE bytes as
    // text.
    const void* end = std::memchr(text, '\0', BRIDGE_TEXT_SIZE);
    size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text)
                        : BRIDGE_TEXT_SIZE;
    return std::string(text, length);
}

bool Fits(const std::string& text)
{
    // Strictly shorter leaves room for the terminating zero; an embedded NUL would cut the decoded
    // text short.
    return text.size() < BRIDGE_TEXT_SIZE && text.find('\0') == std::string::npos;
}

}  // namespace

bool EncodeBridgeRecord(const BridgeMessage& message, unsigned char (&out)[BRIDGE_RECORD_SIZE])
{
    // Zeroing comes first, so a refused message leaves an all-zero record, and unwritten fields
    // and slot tails read as 0.
    std::memset(out, 0, sizeof(out));
    unsigned fields = FieldsOf(message.code);
    if (fields == 0)
        return false;
    // Every text is checked before any byte is written, so a refusal writes nothing beyond the
    // zeros.
    if ((fields & kPagePath) && !Fits(message.pagePath))
        return false;
    if (fields & kSources) {
        for (const std::string& name : message.sourceNames)
            if (!Fits(name))
                return false;
    }

    PutU32(out, offsetof(BridgeRecord, magic), BRIDGE_MAGIC);
    PutU32(out, offsetof(BridgeRecord, code), message.code);
    PutU32(out, offsetof(BridgeRecord, reserved), 0);
    if (fields & kSender)
        PutU32(out, offsetof(BridgeRecord, senderWindow), message.senderWindow);
    if (fields & kArea) {
        PutDouble(out, offsetof(BridgeRecord, areaLeft), message.areaLeft);
        PutDouble(out, offsetof(BridgeRecord, areaTop), message.areaTop);
        PutDouble(out, offsetof(BridgeRecord, areaWidth), message.areaWidth);
        PutDouble(out, offsetof(BridgeRecord, areaHeight), message.areaHeight);
    }
    if (fields & kScanSettings) {
        PutI32(out, offsetof(BridgeRecord, hideIndicators), message.hideIndicators);
        PutI32(out, offsetof(BridgeRecord, feederEnabled), message.feederEnabled);
        PutI32(out, offsetof(BridgeRecord, autoFeedEnabled), message.autoFeedEnabled);
        PutI32(out, offsetof(BridgeRecord, duplexEnabled), message.duplexEnabled);
        PutI32(out, offsetof(BridgeRecord, pixelType), message.pixelType);
        PutI32(out, offsetof(BridgeRecord, resolution), message.resolution);
        PutI32(out, offsetof(BridgeRecord, sourceIndex), message.sourceIndex);
    }
    if (fields & kSources) {
        PutI32(out, offsetof(BridgeRecord, sourceCount), message.sourceCount);
        // Every slot up to BRIDGE_SOURCE_SLOTS is written, and an empty name leaves its slot zero.
        // sourceCount is stored as given, without comparison to the names.
        for (int k = 0; k < BRIDGE_SOURCE_SLOTS; ++k)
            PutText(out, offsetof(BridgeRecord, sourceNames) + BRIDGE_TEXT_SIZE * k,
                    message.sourceNames[k]);
    }
    if (fields & kPagePath)
        PutText(out, offsetof(BridgeRecord, pagePath), message.pagePath);
    return true;
}

bool DecodeBridgeRecord(const void* payload, size_t size, BridgeMessage* message)
{
    // Only a minimum size is required; bytes past BRIDGE_RECORD_SIZE are ignored.
    if (!payload || !message || size < BRIDGE_RECORD_SIZE)
        return false;
    const unsigned char* record = static_cast<const unsigned char*>(payload);
    // Magic and reserved are not read, and every field is decoded whatever the code. Fields the
    // code does not carry come out as the sender left them, which is 0 for a record from
    // EncodeBridgeRecord.
    message->code = GetU32(record, offsetof(BridgeRecord, code));
    message->senderWindow = GetU32(record, offsetof(BridgeRecord, senderWindow));
    message->areaLeft = GetDouble(record, offsetof(BridgeRecord, areaLeft));
    message->areaTop = GetDouble(record, offsetof(BridgeRecord, areaTop));
    message->areaWidth = GetDouble(record, offsetof(BridgeRecord, areaWidth));
    message->areaHeight = GetDouble(record, offsetof(BridgeRecord, areaHeight));
    message->hideIndicators = GetI32(record, offsetof(BridgeRecord, hideIndicators));
    message->feederEnabled = GetI32(record, offsetof(BridgeRecord, feederEnabled));
    message->autoFeedEnabled = GetI32(record, offsetof(BridgeRecord, autoFeedEnabled));
    message->duplexEnabled = GetI32(record, offsetof(BridgeRecord, duplexEnabled));
    message->pixelType = GetI32(record, offsetof(BridgeRecord, pixelType));
    message->resolution = GetI32(record, offsetof(BridgeRecord, resolution));
    message->sourceIndex = GetI32(record, offsetof(BridgeRecord, sourceIndex));
    message->sourceCount = GetI32(record, offsetof(BridgeRecord, sourceCount));
    message->pagePath = GetText(record, offsetof(BridgeRecord, pagePath));
    for (int k = 0; k < BRIDGE_SOURCE_SLOTS; ++k)
        message->sourceNames[k] =
            GetText(record, offsetof(BridgeRecord, sourceNames) + BRIDGE_TEXT_SIZE * k);
    return true;
}

std::string BridgeCodeText(uint32_t code)
{
    switch (code) {
    case BRIDGE_CONNECT: return "BRIDGE_CONNECT";
    case BRIDGE_SOURCES: return "BRIDGE_SOURCES";
    case BRIDGE_SCAN: return "BRIDGE_SCAN";
    case BRIDGE_PAGE: return "BRIDGE_PAGE";
    case BRIDGE_SETPEER: return "BRIDGE_SETPEER";
    case BRIDGE_FAILED: return "BRIDGE_FAILED";
    case BRIDGE_DONE: return "BRIDGE_DONE";
    default: break;
    }
    // An unknown code is shown in hex, e.g. 42 becomes "0x2a". Sixteen bytes hold "0x", eight
    // digits and the NUL.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%x", static_cast<unsigned>(code));
    return hex;
}

std::string BridgeMessageText(const BridgeMessage& message)
{
    const unsigned fields = FieldsOf(message.code);
    std::string text = BridgeCodeText(message.code);
    // snprintf cuts any piece longer than the buffer to 159 characters.
    char part[160];
    if (fields & kSender) {
        std::snprintf(part, sizeof(part), " from window 0x%x", static_cast<unsigned>(message.senderWindow));
        text += part;
    }
    if (fields & kScanSettings) {
        std::snprintf(part, sizeof(part),
                      " source %d, pixel type %d, %d dpi, feeder %d, auto feed %d, duplex %d, hide indicators %d",
                      static_cast<int>(message.sourceIndex), static_cast<int>(message.pixelType),
                      static_cast<int>(message.resolution), static_cast<int>(message.feederEnabled),
                      static_cast<int>(message.autoFeedEnabled), static_cast<int>(message.duplexEnabled),
                      static_cast<int>(message.hideIndicators));
        text += part;
    }
    if (fields & kArea) {
        std::snprintf(part, sizeof(part), ", area %g %g %g %g", message.areaLeft, message.areaTop,
                      message.areaWidth, message.areaHeight);
        text += part;
    }
    if (fields & kSources) {
        std::snprintf(part, sizeof(part), " %d sources", static_cast<int>(message.sourceCount));
        text += part;
        // Only non-empty names are listed, so their number can differ from sourceCount.
        for (const std::string& name : message.sourceNames)
            if (!name.empty())
                text += " \"" + name + "\"";
    }
    // The path is quoted as it stands, with no escaping.
    if (fields & kPagePath)
        text += " \"" + message.pagePath + "\"";
    return text;
}
