// TWAIN fixed-point conversions; portable so they are unit-tested natively too.
#ifndef SCANNER_TWAIN_FIX32_H
#define SCANNER_TWAIN_FIX32_H

#include "twain.h"

// Rounds half away from zero; values beyond the TW_FIX32 range saturate, NaN gives 0.
TW_FIX32 DoubleToFix32(double x);
double Fix32ToDouble(TW_FIX32 f);

#endif
