/*
 * Names records and rewrites enumerated values as readable text. Describe looks up the id in a
 * linear table of id, category and name. Two ids are decoded specially: 0x9209 through a hex
 * lookup and 0x9101 from hex pairs. Otherwise Describe searches the enumerations for the first one
 * that lists the id. An enumeration compares the formatted value text either exactly or by its
 * first character. When nothing matches, its Unmatched rule decides whether the value becomes
 * "reserved" or stays as it is. The texts compared are those ValueText produced, so SHORT 3 reads
 * "3" and UNDEFINED byte 3 reads "03".
 */
#include "ExifTag.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

CExifTag::CExifTag(uint32_t id, std::string category, std::string name, std::string value)
    : m_id(id), m_category(std::move(category)), m_name(std::move(name)), m_value(std::move(value))
{
}

namespace {

// An empty category marks the plain TIFF tags. Describe copies both texts into the record.
struct TagName
{
    uint32_t id;
    const char* category;
    const char* name;
};

// Searched linearly by FindTagName, so if an id appeared twice its first entry would win. Every
// name here is non-empty, which ReadItems relies on to keep records.
const TagName tagNames[] = {
    {0x0000, "GPS", "GPSVersionID"}, {0x0001, "GPS", "GPSLatitudeRef"}, {0x0002, "GPS", "GPSLatitude"},
    {0x0003, "GPS", "GPSLongitudeRef"}, {0x0004, "GPS", "GPSLongitude"}, {0x0005, "GPS", "GPSAltitudeRef"},
    {0x0006, "GPS", "GPSAltitude"}, {0x0007, "GPS", "GPSTimeStamp"}, {0x0008, "GPS", "GpsSatellites"},
    {0x0009, "GPS", "GpsStatus"}, {0x000A, "GPS", "GpsMeasureMode"}, {0x000B, "GPS", "GpsDop"},
    {0x000C, "GPS", "GPSSpeedRef"}, {0x000D, "GPS", "GPSSpeed"}, {0x000E, "GPS", "GPSTrackRef"},
    {0x000F, "GPS", "GPSTrack"}, {0x0010, "GPS", "GPSImgDirRef"}, {0x0011, "GPS", "GPSImgDir"},
    {0x0012, "GPS", "GPSMapDatum"}, {0x0013, "GPS", "GPSDestLatRef"}, {0x0014, "GPS", "GPSDestLat"},
    {0x0015, "GPS", "GPSDestLongRef"}, {0x0016, "GPS", "GPSDestLong"}, {0x0017, "GPS", "GPSDestBearRef"},
    {0x0018, "GPS", "GPSDestBear"}, {0x0019, "GPS", "GPSDestDistRef"}, {0x001A, "GPS", "GPSDestDist"},

    {0x00FE, "", "NewSubfileType"}, {0x00FF, "", "SubfileType"}, {0x0100, "", "ImageWidth"},
    {0x0101, "", "ImageHeight"}, {0x0102, "", "BitsPerSample"}, {0x0103, "", "Compression"},
    {0x0106, "", "PhotometricInterp"}, {0x0107, "", "ThreshHolding"}, {0x0108, "", "CellWidth"},
    {0x0109, "", "CellHeight"}, {0x010A, "", "FillOrder"}, {0x010D, "", "DocumentName"},
    {0x010E, "", "ImageDescription"}, {0x010F, "", "EquipMake"}, {0x0110, "", "EquipModel"},
    {0x0111, "", "StripOffsets"}, {0x0112, "", "Orientation"}, {0x0115, "", "SamplesPerPixel"},
    {0x0116, "", "RowsPerStrip"}, {0x0117, "", "StripBytesCount"}, {0x0118, "", "MinSampleValue"},
    {0x0119, "", "MaxSampleValue"}, {0x011A, "", "XResolution"}, {0x011B, "", "YResolution"},
    {0x011C, "", "PlanarConfig"}, {0x011D, "", "PageName"}, {0x011E, "", "XPosition"},
    {0x011F, "", "YPosition"}, {0x0120, "", "FreeOffset"}, {0x0121, "", "FreeByteCounts"},
    {0x0122, "", "GrayResponseUnit"}, {0x0123, "", "GrayResponseCurve"}, {0x0124, "", "T4Option"},
    {0x0125, "", "T6Option"}, {0x0128, "", "ResolutionUnit"}, {0x0129, "", "PageNumber"},
    {0x012D, "", "TransferFunction"}, {0x0131, "", "SoftwareUsed"}, {0x0132, "", "DateTime"},
    {0x013B, "", "Artist"}, {0x013C, "", "HostComputer"}, {0x013D, "", "Predictor"},
    {0x013E, "", "WhitePoint"}, {0x013F, "", "PrimaryChromaticities"}, {0x0140, "", "ColorMap"},
    {0x0141, "", "HalftoneHints"}, {0x0142, "", "TileWidth"}, {0x0143, "", "TileLength"},
    {0x0144, "", "TileOffset"}, {0x0145, "", "TileByteCounts"}, {0x014C, "", "InkSet"},
    {0x014D, "", "InkNames"}, {0x014E, "", "NumberOfInks"}, {0x0150, "", "DotRange"},
    {0x0151, "", "TargetPrinter"}, {0x0152, "", "ExtraSamples"}, {0x0153, "", "SampleFormat"},
    {0x0154, "", "SMinSampleValue"}, {0x0155, "", "SMaxSampleValue"}, {0x0156, "", "TransferRange"},
    {0x0211, "", "YCbCrCoefficients"}, {0x0212, "", "YCbCrSubsampling"}, {0x0213, "", "YCbCrPositioning"},
    {0x0214, "", "REFBlackWhite"}, {0x0301, "", "Gamma"}, {0x0302, "", "ICCProfileDescriptor"},
    {0x0303, "", "SRGBRenderingIntent"}, {0x0320, "", "ImageTitle"}, {0x5001, "", "ResolutionXUnit"},
    {0x5002, "", "ResolutionYUnit"}, {0x5003, "", "ResolutionXLengthUnit"},
    {0x5004, "", "ResolutionYLengthUnit"}, {0x5005, "", "PrintFlags"}, {0x5006, "", "PrintFlagsVersion"},
    {0x5007, "", "PrintFlagsCrop"}, {0x5008, "", "PrintFlagsBleedWidth"},
    {0x5009, "", "PrintFlagsBleedWidthScale"}, {0x500A, "", "HalftoneLPI"}, {0x500B, "", "HalftoneLPIUnit"},
    {0x500C, "", "HalftoneDegree"}, {0x500D, "", "HalftoneShape"}, {0x500E, "", "HalftoneMisc"},
    {0x500F, "", "HalftoneScreen"}, {0x5010, "", "JPEGQuality"}, {0x5011, "", "GridSize"},
    {0x501A, "", "ColorTransferFunction"}, {0x5090, "", "LuminanceTable"}, {0x5091, "", "ChrominanceTable"},
    {0x5100, "", "FrameDelay"}, {0x5101, "", "LoopCount"}, {0x5110, "", "PixelUnit"},
    {0x5111, "", "PixelPerUnitX"}, {0x5112, "", "PixelPerUnitY"}, {0x5113, "", "PaletteHistogram"},
    {0x8298, "", "Copyright"}, {0x8773, "", "ICCProfile"}, {0x8825, "", "GpsIFD"},

    {0x0200, "JPEG", "Proc"}, {0x0201, "JPEG", "InterFormat"}, {0x0202, "JPEG", "InterLength"},
    {0x0203, "JPEG", "RestartInterval"}, {0x0205, "JPEG", "LosslessPredictors"},
    {0x0206, "JPEG", "PointTransforms"}, {0x0207, "JPEG", "QTables"}, {0x0208, "JPEG", "DCTables"},
    {0x0209, "JPEG", "ACTables"},

    {0x5012, "THUMBNAIL", "Format"}, {0x5013, "THUMBNAIL", "Width"}, {0x5014, "THUMBNAIL", "Height"},
    {0x5015, "THUMBNAIL", "ColorDepth"}, {0x5016, "THUMBNAIL", "Planes"}, {0x5017, "THUMBNAIL", "RawBytes"},
    {0x5018, "THUMBNAIL", "Size"}, {0x5019, "THUMBNAIL", "CompressedSize"}, {0x501B, "THUMBNAIL", "Data"},
    {0x5020, "THUMBNAIL", "ImageWidth"}, {0x5021, "THUMBNAIL", "ImageHeight"},
    {0x5022, "THUMBNAIL", "BitsPerSample"}, {0x5023, "THUMBNAIL", "Compression"},
    {0x5024, "THUMBNAIL", "PhotometricInterp"}, {0x5025, "THUMBNAIL", "ImageDescription"},
    {0x5026, "THUMBNAIL", "EquipMake"}, {0x5027, "THUMBNAIL", "EquipModel"},
    {0x5028, "THUMBNAIL", "StripOffsets"}, {0x5029, "THUMBNAIL", "Orientation"},
    {0x502A, "THUMBNAIL", "SamplesPerPixel"}, {0x502B, "THUMBNAIL", "RowsPerStrip"},
    {0x502C, "THUMBNAIL", "StripBytesCount"}, {0x502D, "THUMBNAIL", "ResolutionX"},
    {0x502E, "THUMBNAIL", "ResolutionY"}, {0x502F, "THUMBNAIL", "PlanarConfig"},
    {0x5030, "THUMBNAIL", "ResolutionUnit"}, {0x5031, "THUMBNAIL", "TransferFunction"},
    {0x5032, "THUMBNAIL", "SoftwareUsed"}, {0x5033, "THUMBNAIL", "DateTime"}, {0x5034, "THUMBNAIL", "Artist"},
    {0x5035, "THUMBNAIL", "WhitePoint"}, {0x5036, "THUMBNAIL", "PrimaryChromaticities"},
    {0x5037, "THUMBNAIL", "YCbCrCoefficients"}, {0x5038, "THUMBNAIL", "YCbCrSubsampling"},
    {0x5039, "THUMBNAIL", "YCbCrPositioning"}, {0x503A, "THUMBNAIL", "RefBlackWhite"},
    {0x503B, "THUMBNAIL", "CopyRight"},

    {0x829A, "EXIF", "ExposureTime"}, {0x829D, "EXIF", "FNumber"}, {0x8769, "EXIF", "IFD"},
    {0x8822, "EXIF", "ExposureProg"}, {0x8824, "EXIF", "SpectralSense"}, {0x8827, "EXIF", "ISOSpeed"},
    {0x8828, "EXIF", "OECF"}, {0x9000, "EXIF", "ExifVersion"}, {0x9003, "EXIF", "DTOrig"},
    {0x9004, "EXIF", "DTDigitized"}, {0x9101, "EXIF", "ComponentsConfiguration"}, {0x9102, "EXIF", "CompBPP"},
    {0x9201, "EXIF", "ShutterSpeed"}, {0x9202, "EXIF", "Aperture"}, {0x9203, "EXIF", "Brightness"},
    {0x9204, "EXIF", "ExposureBias"}, {0x9205, "EXIF", "MaxAperture"}, {0x9206, "EXIF", "SubjectDist"},
    {0x9207, "EXIF", "MeteringMode"}, {0x9208, "EXIF", "LightSource"}, {0x9209, "EXIF", "Flash"},
    {0x920A, "EXIF", "FocalLength"}, {0x927C, "EXIF", "MakerNote"}, {0x9286, "EXIF", "UserComment"},
    {0x9290, "EXIF", "DTSubsec"}, {0x9291, "EXIF", "DTOrigSS"}, {0x9292, "EXIF", "DTDigSS"},
    {0xA000, "EXIF", "FPXVer"}, {0xA001, "EXIF", "ColorSpace"}, {0xA002, "EXIF", "PixXDim"},
    {0xA003, "EXIF", "PixYDim"}, {0xA004, "EXIF", "RelatedWav"}, {0xA005, "EXIF", "Interop"},
    {0xA20B, "EXIF", "FlashEnergy"}, {0xA20C, "EXIF", "SpatialFR"}, {0xA20E, "EXIF", "FocalXRes"},
    {0xA20F, "EXIF", "FocalYRes"}, {0xA210, "EXIF", "FocalResUnit"}, {0xA214, "EXIF", "SubjectLoc"},
    {0xA215, "EXIF", "ExposureIndex"}, {0xA217, "EXIF", "SensingMethod"}, {0xA300, "EXIF", "FileSource"},
    {0xA301, "EXIF", "SceneType"}, {0xA302, "EXIF", "CfaPattern"}, {0xA401, "EXIF", "CustomRendered"},
    {0xA402, "EXIF", "ExposureMode"}, {0xA403, "EXIF", "WhiteBalance"}, {0xA404, "EXIF", "DigitalZoomRatio"},
    {0xA405, "EXIF", "FocalLengthIn35mmFilm"}, {0xA406, "EXIF", "SceneCaptureType"},
    {0xA407, "EXIF", "GainControl"}, {0xA408, "EXIF", "Contrast"}, {0xA409, "EXIF", "Saturation"},
    {0xA40A, "EXIF", "Sharpness"}, {0xA40B, "EXIF", "DeviceSettingDescription"},
    {0xA40C, "EXIF", "SubjectDistanceRange"}, {0xA420, "EXIF", "ImageUniqueID"},
};

// What an enumerated tag's value becomes when no listed text matches it.
enum class Unmatched
{
    // An unmatched value keeps its formatted text.
    Unchanged,
    // Every unmatched value becomes "reserved".
    Reserved,
    // For ExposureProg, "9" becomes "reserved", while "10" is left as "10".
    ReservedAtLeading9,     // the leading number is 9
    ReservedAtLeading7,     // the leading number is 7
    // For LightSource, "16" becomes "reserved" and "300" stays. An empty value reads as 0, so it
    // also becomes "reserved".
    ReservedUpToLeading254, // the leading number is at most 254
};

// text is the formatted value to match, and readable is the text that replaces it.
struct Readable
{
    const char* text;
    const char* readable;
};

struct Enumeration
{
    // One enumeration can serve several ids that share texts, such as Orientation 0x0112 and the
    // thumbnail's 0x5029.
    std::vector<uint32_t> ids;
    std::vector<Readable> values;
    Unmatched otherwise;
    // When set, only the first character is compared, so "N" or any value starting with 'N' gives
    // "North latitude". An empty value never matches.
    bool byFirstCharacter = false;
};

// Built on the first call and shared by every later call.
const std::vector<Enumeration>& Enumerations()
{
    static const std::vector<Enumeration> enumerations = {
        {{0x0000}, {{"33554432", "2.0.0.0"}, {"02-00-00-00", "2.0.0.0"}}, Unmatched::Unchanged},
        {{0x0001}, {{"N", "North latitude"}, {"S", "South latitude"}}, Unmatched::Reserved, true},
        {{0x0003}, {{"E", "East longitude"}, {"W", "West longitude"}}, Unmatched::Unchanged, true},
        {{0x0005},
         {{"0", "Above sea level"}, {"00", "Above sea level"}, {"1", "Below sea level"}, {"01", "Below sea level"}},
         Unmatched::Unchanged},
        {{0x0009}, {{"A", "Measurement in progress"}, {"V", "Measurement Interoperability"}}, Unmatched::Reserved},
        {{0x000E, 0x0010, 0x0017}, {{"T", "True direction"}, {"M", "Magnetic direction"}}, Unmatched::Reserved},
        {{0x0013}, {{"N", "North latitude"}, {"S", "South latitude"}}, Unmatched::Reserved},
        {{0x0015}, {{"E", "East longitude"}, {"W", "West longitude"}}, Unmatched::Reserved},
        {{0x0019}, {{"K", "Kilometers"}, {"M", "Miles"}, {"N", "Knots"}}, Unmatched::Reserved},
        {{0x0112, 0x5029},
         {{"1", "Top Left"}, {"2", "Top Right"}, {"3", "Bottom Right"}, {"4", "Bottom Left"}, {"5", "Left Top"},
          {"6", "Right Top"}, {"7", "Right Bottom"}, {"8", "Left Bottom"}},
         Unmatched::Reserved},
        {{0x0128, 0x5030}, {{"2", "inches"}, {"3", "centimeters"}}, Unmatched::Reserved},
        {{0x0213}, {{"1", "Centered"}, {"2", "Cosited"}}, Unmatched::Unchanged},
        {{0x0303},
         {{"0", "perceptual"}, {"1", "relative colorimetric"}, {"2", "saturation"}, {"3", "absolute colorimetric"}},
         Unmatched::Unchanged},
        {{0x5001, 0x5002}, {{"1", "pixels per inch"}, {"2", "pixels per centimeter"}}, Unmatched::Unchanged},
        {{0x5003, 0x5004},
         {{"1", "inches"}, {"2", "centimeters"}, {"3", "points"}, {"4", "picas"}, {"5", "columns"}},
         Unmatched::Unchanged},
        {{0x500B}, {{"1", "lines per inch"}, {"2", "lines per centimeter"}}, Unmatched::Unchanged},
        {{0x500D},
         {{"0", "round"}, {"1", "ellipse"}, {"2", "line"}, {"3", "square"}, {"4", "cross"}, {"6", "diamond"}},
         Unmatched::Unchanged},
        {{0x500F}, {{"1", "use printer's default screens"}, {"2", "other"}}, Unmatched::Unchanged},
        {{0x5012}, {{"0", "raw RGB"}, {"2", "JPEG"}}, Unmatched::Unchanged},
        {{0x5110}, {{"0", "Unknown"}}, Unmatched::Unchanged},
        {{0x8822},
         {{"0", "Not defined"},
          {"1", "Manual"},
          {"2", "Normal program"},
          {"3", "Aperture priority"},
          {"4", "Shutter priority"},
          {"5", "Creative program (biased toward depth of field)"},
          {"6", "Action program (biased toward fast shutter speed)"},
          {"7", "Portrait mode (for closeup photos with the background out of focus)"},
          {"8", "Landscape mode (for landscape photos with the background in focus)"}},
         Unmatched::ReservedAtLeading9},
        {{0x9207},
         {{"0", "Unknown"}, {"1", "Average"}, {"2", "CenterWeightedAverage"}, {"3", "Spot"}, {"4", "MultiSpot"},
          {"5", "Pattern"}, {"6", "Partial"}, {"255", "other"}},
         Unmatched::ReservedAtLeading7},
        {{0x9208},
         {{"0", "Unknown"}, {"1", "Daylight"}, {"2", "Fluorescent"}, {"3", "Tungsten"}, {"4", "Flash"},
          {"9", "Fine weather"}, {"10", "Cloudy weather"}, {"11", "Shade"}, {"12", "Daylight fluorescent"},
          {"13", "Day white fluorescent"}, {"14", "Cool white fluorescent"}, {"15", "White fluorescent"},
          {"17", "Standard light A"}, {"18", "Standard light B"}, {"19", "Standard light C"}, {"20", "D55"},
          {"21", "D65"}, {"22", "D75"}, {"23", "D50"}, {"24", "ISO studio tungsten"}, {"255", "Other"}},
         Unmatched::ReservedUpToLeading254},
        {{0xA000},
         {{"0100", "FlashPix format version 1.0"}, {"30-31-30-30", "FlashPix format version 1.0"}},
         Unmatched::Reserved},
        // A SHORT 0xFFFF formats as "65535", so "-1" alone would never match it.
        {{0xA001}, {{"1", "sRGB"}, {"-1", "Uncalibrated"}, {"65535", "Uncalibrated"}}, Unmatched::Reserved},
        {{0xA210}, {{"2", "inch"}, {"3", "centimeter"}}, Unmatched::Unchanged},
        {{0xA217},
         {{"1", "Not defined"}, {"2", "One-chip color area sensor"}, {"3", "Two-chip color area sensor"},
          {"4", "Three-chip color area sensor"}, {"5", "Color sequential area sensor"}, {"7", "Trilinear sensor"},
          {"8", "Color sequential linear sensor"}},
         Unmatched::Reserved},
        {{0xA300}, {{"3", "DSC (Digital Still Camera)"}, {"03", "DSC (Digital Still Camera)"}}, Unmatched::Unchanged},
        {{0xA301}, {{"01", "Directly photographed image"}}, Unmatched::Unchanged},
        {{0xA401}, {{"0", "Normal"}, {"1", "Custom"}}, Unmatched::Unchanged},
        {{0xA402}, {{"0", "Auto"}, {"1", "Manual"}, {"2", "Auto bracket"}}, Unmatched::Unchanged},
        {{0xA403}, {{"0", "Auto"}, {"1", "Manual"}}, Unmatched::Unchanged},
        {{0xA406}, {{"0", "Standard"}, {"1", "Landscape"}, {"2", "Portrait"}, {"3", "Night scene"}},
         Unmatched::Unchanged},
        {{0xA407},
         {{"0", "None"}, {"1", "Low gain up"}, {"2", "High gain up"}, {"3", "Low gain down"}, {"4", "High gain down "}},
         Unmatched::Unchanged},
        {{0xA408, 0xA40A}, {{"0", "Normal"}, {"1", "Soft"}, {"2", "Hard"}}, Unmatched::Unchanged},
        {{0xA409}, {{"0", "Normal"}, {"1", "Low"}, {"2", "High"}}, Unmatched::Unchanged},
        {{0xA40C}, {{"0", "Unknown"}, {"1", "Macro"}, {"2", "Close view"}, {"3", "Distant view"}}, Unmatched::Reserved},
    };
    return enumerations;
}

// The keys are lowercase hex without leading zeros, which matches DescribeFlash's "%x" output.
// SHORT 25 formats as "25", becomes "19", and reads "Flash fired, auto mode". Unlisted codes keep
// their decimal text.
const Readable flashTexts[] = {
    {"0", "Flash did not fire"},
    {"1", "Flash fired"},
    {"5", "Strobe return light not detected"},
    {"7", "Strobe return light detected"},
    {"9", "Flash fired, compulsory flash mode"},
    {"d", "Flash fired, compulsory flash mode, return light not detected"},
    {"f", "Flash fired, compulsory flash mode, return light detected"},
    {"10", "Flash did not fire, compulsory flash mode"},
    {"18", "Flash did not fire, auto mode"},
    {"19", "Flash fired, auto mode"},
    {"1d", "Flash fired, auto mode, return light not detected"},
    {"1f", "Flash fired, auto mode, return light detected"},
    {"20", "No flash function"},
    {"41", "Flash fired, red-eye reduction mode"},
    {"45", "Flash fired, red-eye reduction mode, return light not detected"},
    {"47", "Flash fired, red-eye reduction mode, return light detected"},
    {"49", "Flash fired, compulsory flash mode, red-eye reduction mode"},
    {"4d", "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
    {"4f", "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
    {"59", "Flash fired, auto mode, red-eye reduction mode"},
    {"5d", "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
    {"5f", "Flash fired, auto mode, return light detected, red-eye reduction mode"},
};

// Linear scan that returns the first entry with the id, or nullptr when the table lacks it.
const TagName* FindTagName(uint32_t id)
{
    for (const TagName& entry : tagNames)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The decimal integer at the start of the text, after blanks and an optional sign; 0
// when no digit follows. Saturates instead of overflowing.
int64_t LeadingNumber(const std::string& text)
{
    // Only spaces and tabs are skipped. "-12 7" gives -12, and "abc" or "" gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t number = 0;
    // Digits after the number reaches 2^40 are consumed but ignored, so the result stays under 11
    // × 2^40 and cannot overflow int64_t.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (number < (int64_t{1} << 40))
            number = number * 10 + (text[i] - '0');
    return negative ? -number : number;
}

// The first listed entry that matches replaces the value in place. When none matches, it returns
// false and leaves the value untouched.
bool MatchesReadable(const Enumeration& enumeration, std::string& value)
{
    for (const Readable& entry : enumeration.values)
    {
        const bool match = enumeration.byFirstCharacter ? !value.empty() && value[0] == entry.text[0]
                                                        : value == entry.text;
        if (match)
        {
            value = entry.readable;
            return true;
        }
    }
    return false;
}

void ApplyUnmatched(Unmatched otherwise, std::string& value)
{
    // Computed for every rule, but only the three leading-number rules read it. For MeteringMode,
    // "7" becomes "reserved" while "8" stays.
    const int64_t leading = LeadingNumber(value);
    switch (otherwise)
    {
    case Unmatched::Unchanged:
        return;
    case Unmatched::Reserved:
        break;
    case Unmatched::ReservedAtLeading9:
        if (leading != 9)
            return;
        break;
    case Unmatched::ReservedAtLeading7:
        if (leading != 7)
            return;
        break;
    case Unmatched::ReservedUpToLeading254:
        if (leading > 254)
            return;
        break;
    }
    value = "reserved";
}

void DescribeFlash(std::string& value)
{
    char hex[16];
    // The leading decimal number is reprinted as hex to match the flashTexts keys, so "65" becomes
    // "41" and reads as red-eye mode. A negative number wraps through uint32_t, giving text that
    // no key equals.
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(LeadingNumber(value)));
    for (const Readable& entry : flashTexts)
        if (std::string(hex) == entry.text)
        {
            value = entry.readable;
            return;
        }
}

// Expects HexBytes text such as "01-02-03-00", 11 characters long. Text of 10 characters or fewer
// is left unchanged. Each pair "01" to "06" adds Y, Cb, Cr, R, G or B, and any other pair adds
// nothing. "01-02-03-00" therefore becomes "YCbCr", and four unknown pairs give an empty value.
void DescribeComponents(std::string& value)
{
    if (value.size() <= 10)
        return;
    static const char* const components[] = {"Y", "Cb", "Cr", "R", "G", "B"};
    std::string joined;
    // These are the starting offsets of the first four pairs in the dash-joined text.
    for (size_t position : {0, 3, 6, 9})
    {
        const std::string pair = value.substr(position, 2);
        if (pair.size() == 2 && pair[0] == '0' && pair[1] >= '1' && pair[1] <= '6')
            joined += components[pair[1] - '1'];
    }
    value = joined;
}

} // namespace

// For an unknown id only the name changes; the category and value stay as FormatValue left them.
// Only the first enumeration that lists the id is applied, since the search returns right after
// it.
void CExifTag::Describe()
{
    const TagName* entry = FindTagName(m_id);
    if (entry == nullptr)
    {
        m_name = "Unknown Property";
        return;
    }
    m_category = entry->category;
    m_name = entry->name;
    if (m_id == 0x9209)
        return DescribeFlash(m_value);
    if (m_id == 0x9101)
        return DescribeComponents(m_value);
    for (const Enumeration& enumeration : Enumerations())
        for (uint32_t id : enumeration.ids)
            if (id == m_id)
            {
                if (!MatchesReadable(enumeration, m_value))
                    ApplyUnmatched(enumeration.otherwise, m_value);
                return;
            }
}
