// The search options handed by value to the reader before every read: 24 bytes, padding
// zero, the same layout in every build.
#pragma once

#include <cstddef>

#include "BarcodeScan.h"

struct BarcodeConfig
{
    unsigned char scanWithoutRotation;
    unsigned char scan45Rotation;
    unsigned char scan45CounterRotation;
    unsigned char scan90Rotation;
    unsigned char customRotation;
    unsigned char scanMultiple;
    unsigned char scanAccuracy;
    unsigned char padding7;
    double customAngle;
    unsigned char scanAccuracy2;
    unsigned char padding17[7];
};

static_assert(sizeof(BarcodeConfig) == 24, "BarcodeConfig is 24 bytes");
static_assert(offsetof(BarcodeConfig, scanWithoutRotation) == 0, "scanWithoutRotation at 0");
static_assert(offsetof(BarcodeConfig, scan45Rotation) == 1, "scan45Rotation at 1");
static_assert(offsetof(BarcodeConfig, scan45CounterRotation) == 2, "scan45CounterRotation at 2");
static_assert(offsetof(BarcodeConfig, scan90Rotation) == 3, "scan90Rotation at 3");
static_assert(offsetof(BarcodeConfig, customRotation) == 4, "customRotation at 4");
static_assert(offsetof(BarcodeConfig, scanMultiple) == 5, "scanMultiple at 5");
static_assert(offsetof(BarcodeConfig, scanAccuracy) == 6, "scanAccuracy at 6");
static_assert(offsetof(BarcodeConfig, padding7) == 7, "padding at 7");
static_assert(offsetof(BarcodeConfig, customAngle) == 8, "customAngle at 8");
static_assert(offsetof(BarcodeConfig, scanAccuracy2) == 16, "scanAccuracy2 at 16");
static_assert(offsetof(BarcodeConfig, padding17) == 17, "padding at 17");

// The record for the control's seven option properties, each BOOL as 0 or 1; a custom
// angle other than 0.0 (a NaN included) sets customRotation.
BarcodeConfig MakeBarcodeConfig(int withoutRotation, int rotation45, int counterRotation45, int rotation90,
                                double customAngle, int multiple, int accuracy);

// What the reader's passes do for a record (byte 6 decides the accuracy).
ScanOptions ScanOptionsOf(const BarcodeConfig& config);
