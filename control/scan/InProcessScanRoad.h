// The in-process road: scanning through the control's own TWAIN session, whose transfer
// loop runs inside the control's window procedure and hands each page to the control's hooks.
#pragma once

#include "CTwain.h"
#include "ScanRoad.h"

class CInProcessScanRoad : public CScanRoad
{
public:
    // session: the control's TWAIN session; shownIsPdf: the control's flag of a shown PDF
    // document, which a scan in process clears; reportedArea: where the negotiation leaves
    // the area the source reported (left, top, width, height).
    CInProcessScanRoad(CTwain& session, BOOL& shownIsPdf, double (&reportedArea)[4]);

    short SourceCount() const override;
    CString SourceName(short index) const override;
    // Opens the source at once when the index differs from the last one.
    BOOL SelectSource(short index) override;
    // Not without sources, nor from a handler of an event fired inside the transfer loop:
    // the batch still runs.
    BOOL CanStartBatch() const override;
    BOOL StartBatch(const ScanSettings& settings) override;

    // The session's negotiation hook for the batch being started: a refused setting leaves
    // the source's own value; only the pixel type (-1) and the X resolution (-2) say so in
    // the result, which is never 0, so the source is enabled.
    int ApplySettings();

private:
    CTwain& m_session;
    BOOL& m_shownIsPdf;
    double (&m_reportedArea)[4];
    ScanSettings m_settings;
};
