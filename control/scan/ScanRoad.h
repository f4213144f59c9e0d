// The one shape of the two roads a scan takes: through the control's own TWAIN session, or
// through the 32-bit bridge program. The control takes the bridge road while the bridge is
// connected and its own session otherwise; the source members and Scan ask the road of the
// moment and never look at which one it is.
#pragma once

#include "clstring.h"

// What a batch is scanned with on either road: the scan-setting properties as they are when
// the batch starts.
struct ScanSettings
{
    BOOL feederEnabled = FALSE;
    BOOL autoFeedEnabled = FALSE;
    BOOL duplexEnabled = FALSE;
    BOOL hideIndicators = FALSE;
    // A TWAIN pixel type; -1 keeps the source's own.
    int pixelType = -1;
    // 96 keeps the source's own resolution.
    int resolution = 96;
    // Left, top, width and height in the source's current unit; all 0 keep its own area.
    double area[4] = {};
};

class CScanRoad
{
public:
    virtual ~CScanRoad() = default;

    virtual short SourceCount() const = 0;
    // Empty for an index outside 0..count-1.
    virtual CString SourceName(short index) const = 0;
    // FALSE when the road cannot scan from that source.
    virtual BOOL SelectSource(short index) = 0;
    // FALSE when no batch can start now; Scan then changes nothing.
    virtual BOOL CanStartBatch() const = 0;
    // Starts a batch from the selected source; its pages and its end arrive later, through
    // the road's own messages. FALSE when it did not start.
    virtual BOOL StartBatch(const ScanSettings& settings) = 0;
};
