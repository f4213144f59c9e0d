// Categories, names and readable values of a bitmap's own items.
#include <gtest/gtest.h>

#include "ExifTag.h"

namespace {

// One row of the table: the item's id and its value text before Describe, then the category, name
// and value text the record must hold after Describe.
struct DescribeCase
{
    uint32_t id;
    std::string value;
    // The rows expect "-" for an id Describe does not know (0x9999) and an empty category for some
    // main-image items such as Artist, Orientation and ResolutionUnit.
    std::string category;
    std::string name;
    // The rows show two outcomes for a value outside the known list: some ids give "reserved"
    // (ExposureProg "9"), others keep the raw text (ExposureProg "10", YCbCrPositioning "3").
    std::string expected;
};

TEST(Describe, CategoryNameAndReadableValue)
{
    // Neighbouring rows probe the edges of each lookup. MeteringMode 7 is "reserved", 8 stays "8"
    // and 255 is "other". LightSource 254 is "reserved", 255 is "Other" and 256 stays "256". A
    // single blank gives "reserved" for Orientation and LightSource, stays " " for ExposureProg
    // and reads "Flash did not fire" for Flash. ColorSpace "-1" and "65535" both give
    // "Uncalibrated".
    const DescribeCase cases[] = {
        {0x9999, "abc", "-", "Unknown Property", "abc"},
        {0xA420, "0123abc", "EXIF", "ImageUniqueID", "0123abc"},
        {0x013B, "Someone", "", "Artist", "Someone"},
        {0x0207, "01", "JPEG", "QTables", "01"},
        {0x503B, "c", "THUMBNAIL", "CopyRight", "c"},
        {0x5020, "8", "THUMBNAIL", "ImageWidth", "8"},
        {0x0000, "02-00-00-00", "GPS", "GPSVersionID", "2.0.0.0"},
        {0x0000, "33554432", "GPS", "GPSVersionID", "2.0.0.0"},
        {0x0000, "03-00-00-00", "GPS", "GPSVersionID", "03-00-00-00"},
        {0x0001, "N", "GPS", "GPSLatitudeRef", "North latitude"},
        {0x0001, "Sx", "GPS", "GPSLatitudeRef", "South latitude"},
        {0x0001, "", "GPS", "GPSLatitudeRef", "reserved"},
        {0x0003, "", "GPS", "GPSLongitudeRef", ""},
        {0x0003, "W", "GPS", "GPSLongitudeRef", "West longitude"},
        {0x0009, "A", "GPS", "GpsStatus", "Measurement in progress"},
        {0x0009, "X", "GPS", "GpsStatus", "reserved"},
        {0x0013, "Nx", "GPS", "GPSDestLatRef", "reserved"},
        {0x0017, "M", "GPS", "GPSDestBearRef", "Magnetic direction"},
        {0x0019, "N", "GPS", "GPSDestDistRef", "Knots"},
        {0x0112, "6", "", "Orientation", "Right Top"},
        {0x0112, "9", "", "Orientation", "reserved"},
        {0x0112, "1 1", "", "Orientation", "reserved"},
        {0x0112, " ", "", "Orientation", "reserved"},
        {0x5029, "8", "THUMBNAIL", "Orientation", "Left Bottom"},
        {0x0128, "2", "", "ResolutionUnit", "inches"},
        {0x0213, "3", "", "YCbCrPositioning", "3"},
        {0x8822, "8", "EXIF", "ExposureProg",
         "Landscape mode (for landscape photos with the background in focus)"},
        {0x8822, "9", "EXIF", "ExposureProg", "reserved"},
        {0x8822, "10", "EXIF", "ExposureProg", "10"},
        {0x8822, " ", "EXIF", "ExposureProg", " "},
        {0x9207, "255", "EXIF", "MeteringMode", "other"},
        {0x9207, "7", "EXIF", "MeteringMode", "reserved"},
        {0x9207, "8", "EXIF", "MeteringMode", "8"},
        {0x9208, "16", "EXIF", "LightSource", "reserved"},
        {0x9208, "254", "EXIF", "LightSource", "reserved"},
        {0x9208, "255", "EXIF", "LightSource", "Other"},
        {0x9208, "256", "EXIF", "LightSource", "256"},
        {0x9208, " ", "EXIF", "LightSource", "reserved"},
        {0x9209, "95", "EXIF", "Flash", "Flash fired, auto mode, return light detected, red-eye reduction mode"},
        {0x9209, "25", "EXIF", "Flash", "Flash fired, auto mode"},
        {0x9209, "13", "EXIF", "Flash", "Flash fired, compulsory flash mode, return light not detected"},
        {0x9209, "2", "EXIF", "Flash", "2"},
        {0x9209, " ", "EXIF", "Flash", "Flash did not fire"},
        {0x9101, "01-02-03-00", "EXIF", "ComponentsConfiguration", "YCbCr"},
        {0x9101, "04-05-06-00", "EXIF", "ComponentsConfiguration", "RGB"},
        {0x9101, "00-00-00-00", "EXIF", "ComponentsConfiguration", ""},
        {0x9101, "01-02-03", "EXIF", "ComponentsConfiguration", "01-02-03"},
        {0xA000, "30-31-30-30", "EXIF", "FPXVer", "FlashPix format version 1.0"},
        {0xA000, "0200", "EXIF", "FPXVer", "reserved"},
        {0xA001, "1", "EXIF", "ColorSpace", "sRGB"},
        {0xA001, "65535", "EXIF", "ColorSpace", "Uncalibrated"},
        {0xA001, "-1", "EXIF", "ColorSpace", "Uncalibrated"},
        {0xA001, "2", "EXIF", "ColorSpace", "reserved"},
        {0xA300, "03", "EXIF", "FileSource", "DSC (Digital Still Camera)"},
        {0xA407, "4", "EXIF", "GainControl", "High gain down "},
        {0xA40A, "2", "EXIF", "Sharpness", "Hard"},
        {0xA40C, "4", "EXIF", "SubjectDistanceRange", "reserved"},
        {0xA217, "6", "EXIF", "SensingMethod", "reserved"},
    };
    for (const DescribeCase& c : cases)
    {
        // Each row builds a fresh record, so nothing carries over from one row to the next. Every
        // row passes the same second and third arguments, so any difference in category or name
        // comes from the id and Describe.
        CExifTag record(c.id, "-", "", c.value);
        // Describe rewrites the record's fields in place; the three checks below read them
        // afterwards.
        record.Describe();
        // The rows have no labels, so the id in hex and the raw value are streamed to name a
        // failing row.
        EXPECT_EQ(record.m_category, c.category) << std::hex << c.id << " " << c.value;
        EXPECT_EQ(record.m_name, c.name) << std::hex << c.id << " " << c.value;
        EXPECT_EQ(record.m_value, c.expected) << std::hex << c.id << " " << c.value;
    }
}

} // namespace
