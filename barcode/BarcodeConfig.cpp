/*
 * Packs the control's option values into the fixed 24-byte record and turns a record back into the
 * ScanOptions the reader's passes use, so the two functions meet only through the record's bytes.
 */
#include "BarcodeConfig.h"

namespace {

unsigned char AsByte(int value)
{
    // Any nonzero value, such as -1 or 2, becomes 1, so each flag byte holds only 0 or 1.
    return value != 0 ? 1 : 0;
}

}  // namespace

BarcodeConfig MakeBarcodeConfig(int withoutRotation, int rotation45, int counterRotation45, int rotation90,
                                double customAngle, int multiple, int accuracy)
{
    // Value-initialising zeroes padding7 and padding17, which no later line writes.
    BarcodeConfig config = {};
    config.scanWithoutRotation = AsByte(withoutRotation);
    config.scan45Rotation = AsByte(rotation45);
    config.scan45CounterRotation = AsByte(counterRotation45);
    config.scan90Rotation = AsByte(rotation90);
    config.customRotation = customAngle != 0.0 ? 1 : 0;
    config.scanMultiple = AsByte(multiple);
    config.scanAccuracy = AsByte(accuracy);
    config.customAngle = customAngle;
    config.scanAccuracy2 = AsByte(accuracy);
    return config;
}

ScanOptions ScanOptionsOf(const BarcodeConfig& config)
{
    ScanOptions options;
    options.horizontalLines = config.scanWithoutRotation != 0;
    options.verticalLines = config.scan90Rotation != 0;
    options.turnedClockwise45 = config.scan45Rotation != 0;
    options.turnedCounter45 = config.scan45CounterRotation != 0;
    options.customTurn = config.customRotation != 0;
    options.customAngle = config.customAngle;
    options.multiple = config.scanMultiple != 0;
    options.accuracy = config.scanAccuracy != 0;
    return options;
}
