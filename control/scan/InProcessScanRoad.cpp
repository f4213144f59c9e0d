/*
 * Lists and selects sources through the control's TWAIN session, and starts a batch by storing its
 * settings and asking the session to acquire. The session later calls ApplySettings, which
 * negotiates those stored settings and writes the area the source reports back into the control's
 * array.
 */
#include "InProcessScanRoad.h"

CInProcessScanRoad::CInProcessScanRoad(CTwain& session, BOOL& shownIsPdf, double (&reportedArea)[4])
    : m_session(session), m_shownIsPdf(shownIsPdf), m_reportedArea(reportedArea)
{
}

short CInProcessScanRoad::SourceCount() const
{
    return static_cast<short>(m_session.m_sources.size());
}

CString CInProcessScanRoad::SourceName(short index) const
{
    return m_session.SourceNameAt(index);
}

BOOL CInProcessScanRoad::SelectSource(short index)
{
    return m_session.SelectSourceAt(index);
}

BOOL CInProcessScanRoad::CanStartBatch() const
{
    return !m_session.m_sources.empty() && !m_session.IsInTransferLoop();
}

// The session negotiates the settings through ApplySettings before it enables the source.
BOOL CInProcessScanRoad::StartBatch(const ScanSettings& settings)
{
    m_shownIsPdf = FALSE;
    m_settings = settings;
    return m_session.AcquireImages(-1);
}

int CInProcessScanRoad::ApplySettings()
{
    const double* area = m_settings.area;
    // All four zero leave the source's own area, but the frame is read back either way, so
    // reportedArea shows what the source holds.
    if (area[0] != 0 || area[1] != 0 || area[2] != 0 || area[3] != 0)
        m_session.SetImageFrame(area[0], area[1], area[2], area[3]);
    m_session.GetImageFrame(&m_reportedArea[0], &m_reportedArea[1], &m_reportedArea[2], &m_reportedArea[3]);
    m_session.SetFeederEnabled(m_settings.feederEnabled ? 1 : 0);
    m_session.SetAutoFeed(m_settings.autoFeedEnabled ? 1 : 0);
    m_session.SetDuplexEnabled(m_settings.duplexEnabled ? 1 : 0);
    m_session.SetIndicators(m_settings.hideIndicators ? 0 : 1);
    if (m_settings.pixelType != -1 && !m_session.SetPixelType(m_settings.pixelType))
        return -1;
    // A resolution of 96 is never sent and leaves the source's own.
    if (m_settings.resolution == 96)
        return 1;
    if (!m_session.SetScanResolution(m_settings.resolution))
        return -2;
    return 1;
}
