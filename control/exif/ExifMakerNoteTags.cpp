// The maker-note entries' names and readable values: Olympus entries 0x0200 to 0x0209
// and the fields of Canon's arrays.
#include "ExifTag.h"

#include <array>
#include <optional>

#include "ExifLittleEndian.h"

namespace {

// The three values of Olympus "Mode", read by the entry's type: 32-bit for LONG
// entries, 16-bit otherwise. None when the value is too short for three.
std::optional<std::array<uint32_t, 3>> OlympusModeValues(const ExifPropertyItem& item)
{
    // LONG and SLONG entries hold 32-bit values, others 16-bit, so three values need 12 or 6
    // bytes; a shorter entry gives none and keeps its text.
    const bool wide = item.type == ExifTypeLong || item.type == ExifTypeSLong;
    const uint32_t size = wide ? 4 : 2;
    if (item.length < 3 * size)
        return std::nullopt;
    std::array<uint32_t, 3> values{};
    for (uint32_t i = 0; i < 3; ++i)
        values[i] = wide ? ReadExif32(ExifValueBytes(item) + i * size) : ReadExif16(ExifValueBytes(item) + i * size);
    return values;
}

std::string OlympusModeText(const std::array<uint32_t, 3>& values)
{
    std::string text;
    // An unknown first value adds no mode word: {2, 5, 1} gives "Fast, Sequence number: 5,
    // Panorama Direction: Left to Right", and {1, 5, 0} just "Sequence number: 5".
    if (values[0] == 0)
        text = "Normal, ";
    else if (values[0] == 2)
        text = "Fast, ";
    else if (values[0] == 3)
        text = "Panorama, ";
    text += "Sequence number: " + std::to_string(values[1]);
    static const char* const directions[] = {
        ", Panorama Direction: Left to Right", ", Panorama Direction: Right to Left",
        ", Panorama Direction: Bottom to Top", ", Panorama Direction: Top to Bottom"};
    if (values[2] >= 1 && values[2] <= 4)
        text += directions[values[2] - 1];
    return text;
}

struct FieldText
{
    // Signed so the flash-bias table can hold negative keys.
    int value;
    const char* text;
};

// Linear search, first match wins; nullptr when the value is not listed, and callers then add no
// record.
template <size_t N>
const char* LookUp(const FieldText (&table)[N], int value)
{
    for (const FieldText& entry : table)
        if (entry.value == value)
            return entry.text;
    return nullptr;
}

// The 16-bit fields of a Canon array; a field past the entry's value is absent.
class CanonFields
{
public:
    explicit CanonFields(const ExifPropertyItem& item) : m_item(item) {}

    std::optional<uint16_t> Field(unsigned index) const
    {
        // Field i covers bytes 2i and 2i+1; the 64-bit product keeps a large index from wrapping.
        // With length 10, fields 0 to 4 exist and index 5 needs 12 bytes.
        if (uint64_t{index} * 2 + 2 > m_item.length)
            return std::nullopt;
        return ReadExif16(ExifValueBytes(m_item) + index * 2);
    }

private:
    // Holds a reference, so the fields must not outlive the item.
    const ExifPropertyItem& m_item;
};

// Appends one CExifTag per decoded field, with the field index as its id; it keeps references to
// the fields and the output vector.
class CanonRecords
{
public:
    CanonRecords(const CanonFields& fields, std::vector<CExifTag>& records) : m_fields(fields), m_records(records) {}

    template <size_t N>
    void Listed(unsigned index, const char* name, const FieldText (&table)[N])
    {
        // An absent field and a value missing from the table both add nothing.
        if (auto field = m_fields.Field(index))
            if (const char* text = LookUp(table, *field))
                Add(index, name, text);
    }

    void Add(unsigned id, const char* name, std::string value)
    {
        m_records.emplace_back(id, "", name, std::move(value));
    }

    std::optional<uint16_t> Field(unsigned index) const { return m_fields.Field(index); }

private:
    const CanonFields& m_fields;
    std::vector<CExifTag>& m_records;
};

// Tables map a raw field value to its display text; ExpandCameraSettings and ExpandShotInfo look
// them up by the field's index.
const FieldText canonMacroMode[] = {{1, "On"}, {2, "Off"}};
const FieldText canonQuality[] = {{2, "Normal"}, {3, "Fine"}, {5, "Super Fine"}};
const FieldText canonFlashMode[] = {{0, "Flash Not Fired"},   {1, "Auto"},
                                    {2, "No"},                {3, "Red Eye Reduction"},
                                    {4, "Slow Synchro"},      {5, "Auto + Red Eye Reduction"},
                                    {6, "On + Red Eye Reduction"}, {16, "External Flash"}};
const FieldText canonSequenceMode[] = {{0, "Single or Timer"}, {1, "Continuous"}};
const FieldText canonFocusMode[] = {{0, "One-Shot"}, {1, "AI Servo"}, {2, "AI Focus"}, {3, "Manual Focus"},
                                    {4, "Single"},   {5, "Continuous"}, {6, "Manual Focus"}};
const FieldText canonImageSize[] = {{0, "Large"}, {1, "Medium"}, {2, "Small"}};
const FieldText canonEasyShooting[] = {{0, "Full Auto"},      {1, "Manual"},       {2, "Landscape"},
                                       {3, "Fast Shutter"},   {4, "Slow Shutter"}, {5, "Night"},
                                       {6, "Black & White"},  {7, "Sepia"},        {8, "Portrait"},
                                       {9, "Sports"},         {10, "Macro / Close-Up"}, {11, "Pan Focus"}};
const FieldText canonDigitalZoom[] = {{0, "None"}, {1, "2x"}, {2, "4x"}};
// Reused for saturation and sharpness. Fields are read unsigned, so 0xFFFF matches as 65535.
const FieldText canonContrast[] = {{0, "Normal"}, {1, "Hight, +370"}, {0xFFFF, "Low, -370"}};
// Value 0 maps to an empty, non-null text, so it still adds a record with an empty value.
const FieldText canonIso[] = {{0, ""},         {15, "Auto ISO"}, {16, "ISO 50"},
                              {17, "ISO 100"}, {18, "ISO 200"},  {19, "ISO 400"}};
const FieldText canonMetering[] = {
    {0, "Center Weighted averaging"}, {3, "Evaluative"}, {4, "Partial"}, {5, "Center Weighted averaging"}};
const FieldText canonFocusType[] = {{0, "Manual"}, {1, "Auto"}, {3, "Close-up (Macro)"}, {8, "Locked (Pan Mode)"}};
const FieldText canonAfPointSelected[] = {
    {0x3000, "None (Manual)"}, {0x3001, "Auto Selected"}, {0x3002, "Right"}, {0x3003, "Center"}, {0x3004, "Left"}};
const FieldText canonExposureMode[] = {{0, "Easy Shooting"}, {1, "Program"}, {2, "Tv-Priority"},
                                       {3, "Av-Priority"},   {4, "Manual"},  {5, "A-DEP"}};
const FieldText canonFlash[] = {{0, "Not Fired"}, {1, "Fired"}};
const FieldText canonFlashDetails[] = {{14, "external E-TTL"}, {13, "internal flash"}, {11, "FP sync used"},
                                       {7, "2nd(\"rear\")-curtain sync used"}, {4, "FP sync enabled"}};
const FieldText canonFocusMode2[] = {{0, "Single"}, {1, "Continuous"}};
const FieldText canonWhiteBalance[] = {{0, "Auto"},     {1, "Sunny"},       {2, "Cloudy"}, {3, "Tungsten"},
                                       {4, "Flourescent"}, {5, "Flash"}, {6, "Custom"}};
// Keys are signed: the caller casts the field to int16_t first, so 0xFFC0 becomes -64 and gives
// "-2.00 EV".
const FieldText canonFlashBias[] = {{-64, "-2.00 EV"}, {-52, "-1.67 EV"}, {-48, "-1.50 EV"}, {-44, "-1.33 EV"},
                                    {-32, "-1.00 EV"}, {-20, "-0.67 EV"}, {-16, "-0.50 EV"}, {-12, "-0.33 EV"},
                                    {0, "0.00 EV"},    {12, "0.33 EV"},   {16, "0.50 EV"},   {20, "0.67 EV"},
                                    {32, "1.00 EV"},   {44, "1.33 EV"},   {48, "1.50 EV"},   {52, "1.67 EV"},
                                    {64, "2.00 EV"}};

// Each record uses the field's index within the camera-settings array as its id; fields 6, 8, 9
// and others not named here are not shown.
void ExpandCameraSettings(CanonRecords& out)
{
    out.Listed(1, "Macro Mode", canonMacroMode);
    // The timer is in tenths of a second: 25 gives "2.5 s", 0 gives "Off".
    if (auto timer = out.Field(2))
        out.Add(2, "Self timer",
                *timer == 0 ? std::string("Off")
                            : std::to_string(*timer / 10) + "." + std::to_string(*timer % 10) + " s");
    out.Listed(3, "Quality", canonQuality);
    out.Listed(4, "Flash Mode", canonFlashMode);
    out.Listed(5, "Sequence Mode", canonSequenceMode);
    out.Listed(7, "Focus Mode", canonFocusMode);
    out.Listed(10, "Image Size", canonImageSize);
    out.Listed(11, "Easy Shooting Mode", canonEasyShooting);
    out.Listed(12, "Digital Zoom", canonDigitalZoom);
    out.Listed(13, "Contrast", canonContrast);
    out.Listed(14, "Saturation", canonContrast);
    out.Listed(15, "Sharpness", canonContrast);
    out.Listed(16, "ISO Value", canonIso);
    out.Listed(17, "Metering Mode", canonMetering);
    out.Listed(18, "Focus Type", canonFocusType);
    out.Listed(19, "AF Point Selected", canonAfPointSelected);
    out.Listed(20, "Exposure Mode", canonExposureMode);
    // Fields 23 to 25 are the long end, short end and unit divisor; all must be present and the
    // divisor nonzero. With 200, 70 and 10 the text is "7 - 20 mm", integer division dropping
    // fractions.
    auto longEnd = out.Field(23), shortEnd = out.Field(24), units = out.Field(25);
    if (longEnd && shortEnd && units && *units != 0)
        out.Add(23, "Focal length",
                std::to_string(*shortEnd / *units) + " - " + std::to_string(*longEnd / *units) + " mm");
    out.Listed(28, "Flash", canonFlash);
    if (auto details = out.Field(29))
        if (const char* text = LookUp(canonFlashDetails, *details & 0x7FFF))
            out.Add(29, "Flash details", text);
    out.Listed(32, "Focus mode 2", canonFocusMode2);
}

// Tag 4 carries white balance and flash bias (fields 7 and 15) among its shot values.
void ExpandShotInfo(CanonRecords& out)
{
    // Field indices here are within the shot-info array, so 7 here is white balance while 7 in
    // camera settings is focus mode.
    out.Listed(7, "White Balance", canonWhiteBalance);
    if (auto sequence = out.Field(9))
        out.Add(9, "Sequence Number", std::to_string(*sequence));
    if (auto point = out.Field(14))
    {
        // Only the low 12 bits count, tested for 1, 2 then 4: a value of 3 gives "Right", and none
        // of the three gives no record.
        const unsigned bits = *point & 0x0FFF;
        const char* text = (bits & 1) ? "Right" : (bits & 2) ? "Center" : (bits & 4) ? "Left" : nullptr;
        if (text != nullptr)
            out.Add(14, "AF point used", text);
    }
    if (auto bias = out.Field(15))
        if (const char* text = LookUp(canonFlashBias, static_cast<int16_t>(*bias)))
            out.Add(15, "Flash Bias", text);
    // The distance is added as the raw number, with no unit.
    if (auto distance = out.Field(19))
        out.Add(19, "Subject Distance", std::to_string(*distance));
}

} // namespace

// Renames the entry by index and rewrites m_value, which already holds the entry's value as text;
// indices 3, 5, 6 and above 9 change nothing.
void CExifTag::DescribeOlympusTag(const ExifPropertyItem& item, unsigned index)
{
    switch (index)
    {
    case 0:
        m_name = "Mode";
        if (auto values = OlympusModeValues(item))
            m_value = OlympusModeText(*values);
        break;
    case 1:
        m_name = "JpegQual";
        if (m_value == "1")
            m_value = "Standard Quality";
        else if (m_value == "2")
            m_value = "High Quality";
        else if (m_value == "3")
            m_value = "Super Quality";
        break;
    case 2:
        m_name = "Macro";
        if (m_value == "0")
            m_value = "Off";
        else if (m_value == "1")
            m_value = "On";
        break;
    case 4:
        m_name = "DigiZoom";
        // Appends the unit to the value text as it stands, e.g. "2" becomes "2 x".
        m_value += " x";
        break;
    case 7:
        m_name = "Software Release";
        break;
    case 8:
        m_name = "PictInfo";
        break;
    case 9:
        m_name = "CameraID";
        break;
    default:
        break;
    }
}

// Only ids 1 and 4 add records, from their arrays of fields; ids 6 to 9 only rename this tag and
// other ids leave it as is. The helpers hold references to item and records, valid only within
// this call.
void CExifTag::ExpandCanonTag(const ExifPropertyItem& item, std::vector<CExifTag>& records)
{
    const CanonFields fields(item);
    CanonRecords out(fields, records);
    switch (item.id)
    {
    case 1:
        ExpandCameraSettings(out);
        break;
    case 4:
        ExpandShotInfo(out);
        break;
    case 6:
        m_name = "Image Type";
        break;
    case 7:
        m_name = "Firmware Version";
        break;
    case 8:
        m_name = "Image Number";
        break;
    case 9:
        m_name = "Owner Name";
        break;
    default:
        break;
    }
}
