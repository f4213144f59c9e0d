// The scan session: choosing a source and scanning on the road of the moment, the scan
// settings, the control's TWAIN hooks that keep every transferred page, and direct
// scanning into numbered TIFF files of a folder. The roads are CInProcessScanRoad and
// CBridgeScanRoad.
#include "ParvexCtrl.h"

#include "DebugLine.h"
#include "MergedTiff.h"
#include "NameEnding.h"
#include "PackedDib.h"
#include "PageFileName.h"
#include "PageFileReserve.h"
#include "ScribbleView.h"
#include "UniqueFile.h"
#include "image.h"

#include <vector>

namespace {

bool ReadDib(HANDLE dib, CxImage& image)
{
    try {
        if (image.CreateFromHANDLE(dib))
            return true;
        DebugLine("scan", "the transferred image is not read: %s", image.GetLastError());
    } catch (...) {
        DebugLineCaught("scan", "the transferred image is not read");
    }
    return false;
}

bool ReadBmpFile(const CString& path, CxImage& image)
{
    try {
        if (image.Load(path, imaging::FormatBmp))
            return true;
        DebugLine("scan", "\"%s\" is not read: %s", static_cast<LPCSTR>(path), image.GetLastError());
    } catch (...) {
        DebugLineCaught("scan", "\"%s\" is not read", static_cast<LPCSTR>(path));
    }
    return false;
}

// The kit writes the image into an existing (reserved) file; FALSE when it could not.
bool WriteImage(CxImage& image, const CString& path, uint32_t format)
{
    try {
        if (image.Save(path, format))
            return true;
        DebugLine("scan", "\"%s\" is not written: %s", static_cast<LPCSTR>(path), image.GetLastError());
    } catch (...) {
        DebugLineCaught("scan", "\"%s\" is not written", static_cast<LPCSTR>(path));
    }
    return false;
}

CString WithBackslash(const CString& folder)
{
    return folder.IsEmpty() || folder[folder.GetLength() - 1] == '\\' ? folder : folder + "\\";
}

// "C:\x" and "\\server\share" are absolute; "", "x", "\x" and "C:x" are not.
bool IsAbsoluteFolder(const CString& folder)
{
    if (folder.GetLength() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/'))
        return true;
    return folder.GetLength() >= 3 && folder[0] == '\\' && folder[1] == '\\';
}

} // namespace

BOOL CParvexCtrl::SelectImageSource()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_sources.empty())
        return FALSE;
    return ChooseSourceDialog();
}

BOOL CParvexCtrl::SelectImageSourceByIndex(short iIndex)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CurrentScanRoad().SelectSource(iIndex);
}

short CParvexCtrl::GetNumImageSources()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CurrentScanRoad().SourceCount();
}

BSTR CParvexCtrl::GetImageSourceName(short iIndex)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CurrentScanRoad().SourceName(iIndex).AllocSysString();
}

short CParvexCtrl::Scan()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CScanRoad& road = CurrentScanRoad();
    if (!road.CanStartBatch())
        return 0;
    ClearPagesBeforeScan();
    return road.StartBatch(BatchSettings()) ? 1 : 0;
}

CScanRoad& CParvexCtrl::CurrentScanRoad()
{
    if (m_bridgeConnected)
        return m_bridgeRoad;
    return m_inProcessRoad;
}

ScanSettings CParvexCtrl::BatchSettings() const
{
    ScanSettings settings;
    settings.feederEnabled = m_feederEnabled;
    settings.autoFeedEnabled = m_autoFeedEnabled;
    settings.duplexEnabled = m_duplexEnabled;
    settings.hideIndicators = m_hideProgressBar;
    settings.pixelType = m_twainPixelType;
    settings.resolution = m_dpi;
    for (int k = 0; k < 4; ++k)
        settings.area[k] = m_captureArea[k];
    return settings;
}

void CParvexCtrl::ClearPagesBeforeScan()
{
    if (!m_clearImageBuffer)
        return;
    if (CScribbleView* viewer = GetViewer()) {
        viewer->ClearPages();
        ClearShownPage(*viewer);
    }
}

int CParvexCtrl::ApplyScanSettings()
{
    return m_inProcessRoad.ApplySettings();
}

// Runs inside the transfer loop; the session frees the DIB afterwards. A page that
// cannot be kept is a failed transfer, reported when the batch ends.
void CParvexCtrl::OnImageReady(HANDLE dib, TW_IMAGEINFO*)
{
    const BOOL kept = m_directScanEnabled ? KeepDirectScanPage(dib) : KeepScannedPage(dib);
    if (!kept)
        m_transferFailed = TRUE;
}

// The page becomes a BMP page file of the temporary folder, in the page list before
// the next transfer starts: the block written as it is where a BMP file can hold it.
BOOL CParvexCtrl::KeepScannedPage(HANDLE dib)
{
    CScribbleView* viewer = GetViewer();
    const CString folder = TempFolder();
    if (viewer == nullptr || folder.IsEmpty())
        return FALSE;
    std::string reserved;
    if (ReservePageFile(static_cast<LPCSTR>(folder), "", &reserved) != PageFileReservation::Reserved)
        return FALSE;
    const CString path(reserved.c_str());
    if (!WritePackedDIBAsBmp(dib, path)) {
        // A block the file cannot take as it is goes through the kit, which decodes it.
        CxImage image(0);
        if (!ReadDib(dib, image) || !WriteImage(image, path, imaging::FormatBmp)) {
            DebugLineWin32("page file", ::GetLastError(), "cannot write %s", reserved.c_str());
            ::DeleteFileA(path);
            return FALSE;
        }
    }
    m_pageFilePath = path;
    // The viewer takes the pixels from the transfer rather than reading the file back,
    // and holds the file; only then is it listed.
    if (!HandPageToViewer(path, BitmapFromPackedDIB(dib)))
        return FALSE;
    m_pageLedger.Record(reserved);
    return TRUE;
}

BOOL CParvexCtrl::KeepDirectScanPage(HANDLE dib)
{
    CxImage page(0);
    return ReadDib(dib, page) && KeepDirectScanImage(page);
}

BOOL CParvexCtrl::KeepDirectScanBridgePage(const CString& pagePath)
{
    CxImage page(0);
    const BOOL kept = ReadBmpFile(pagePath, page) && KeepDirectScanImage(page);
    ::DeleteFileA(pagePath);
    return kept;
}

// The page becomes the next free numbered TIFF of the direct-scan folder; no file there
// is ever replaced. With every number taken the page counts as failed.
BOOL CParvexCtrl::KeepDirectScanImage(CxImage& page)
{
    CScribbleView* viewer = GetViewer();
    if (viewer == nullptr)
        return FALSE;
    const CString folder = WithBackslash(m_directScanFolder);
    for (unsigned number = static_cast<unsigned>(m_directScanCounter); number < DIRECT_SCAN_NUMBER_LIMIT;
         ++number) {
        const CString path = folder + DirectScanFileName(number).c_str();
        if (path.GetLength() > MAX_PATH - 1)
            return FALSE;
        HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return FALSE;
        }
        ::CloseHandle(file);
        if (!WriteImage(page, path, imaging::FormatTif)) {
            ::DeleteFileA(path);
            return FALSE;
        }
        m_directScanCounter = static_cast<int>(number) + 1;
        ++m_directScanFileCount;
        m_pageFilePath = path;
        // In direct-scan mode the paint empties the page list and adds nothing.
        viewer->Invalidate(TRUE);
        viewer->UpdateWindow();
        FireDirectScanedPage(path);
        return TRUE;
    }
    return FALSE;
}

void CParvexCtrl::OnTransferFailed()
{
    FireScanningError();
}

int CParvexCtrl::OnTransfersFinished()
{
    FireBatchEnd();
    return 0;
}

void CParvexCtrl::FireBatchEnd()
{
    FireEndAllScan();
    if (m_directScanEnabled)
        FireDirectScanedAllPage();
}

BOOL CParvexCtrl::GetAutoFeedEnabled()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_autoFeedEnabled;
}

void CParvexCtrl::SetAutoFeedEnabled(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_autoFeedEnabled = value;
    NotifyBound(dispidAutoFeedEnabled, BoundNotify::Always);
}

BOOL CParvexCtrl::GetFeederEnabled()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_feederEnabled;
}

void CParvexCtrl::SetFeederEnabled(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_feederEnabled = value;
    NotifyBound(dispidFeederEnabled, BoundNotify::Always);
}

BOOL CParvexCtrl::GetDuplexEnabled()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_duplexEnabled;
}

void CParvexCtrl::SetDuplexEnabled(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_duplexEnabled = value;
    NotifyBound(dispidDuplexEnabled, BoundNotify::Always);
}

BOOL CParvexCtrl::GetHideProgressBar()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_hideProgressBar;
}

void CParvexCtrl::SetHideProgressBar(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_hideProgressBar = value;
    NotifyBound(dispidHideProgressBar, BoundNotify::Always);
}

short CParvexCtrl::GetPixelType()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_pixelType);
}

// 0 asks for grey, 1 for black and white, anything else for RGB.
void CParvexCtrl::SetPixelType(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_pixelType = value;
    m_twainPixelType = value == 0 ? TWPT_GRAY : value == 1 ? TWPT_BW : TWPT_RGB;
}

short CParvexCtrl::GetDPI()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return static_cast<short>(m_dpi);
}

void CParvexCtrl::SetDPI(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_dpi = value;
    NotifyBound(dispidDPI, BoundNotify::Always);
}

BOOL CParvexCtrl::GetShowTwainUI()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_showUI;
}

void CParvexCtrl::SetShowTwainUI(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    SetShowUI(value);
    NotifyBound(dispidShowTwainUI, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetClearImageBuffer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_clearImageBuffer;
}

void CParvexCtrl::SetClearImageBuffer(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_clearImageBuffer = value;
    NotifyBound(dispidClearImageBuffer, BoundNotify::InDesignMode);
}

BOOL CParvexCtrl::GetBufferResizeMode()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_bufferResizeMode;
}

void CParvexCtrl::SetBufferResizeMode(BOOL value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_bufferResizeMode = value;
    NotifyBound(dispidBufferResizeMode, BoundNotify::Always);
}

short CParvexCtrl::GetBufferResizeMaxWidth()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_bufferResizeMaxWidth;
}

void CParvexCtrl::SetBufferResizeMaxWidth(short value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_bufferResizeMaxWidth = value;
    NotifyBound(dispidBufferResizeMaxWidth, BoundNotify::Always);
}

double CParvexCtrl::GetBufferResizeScale()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_bufferResizeScale;
}

void CParvexCtrl::SetBufferResizeScale(double value)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    SetModifiedFlag();
    m_bufferResizeScale = value;
    NotifyBound(dispidBufferResizeScale, BoundNotify::Always);
}

// In the source's current unit; all four 0 ask for the source's own area.
void CParvexCtrl::SetCaptureArea(double iLeft, double iTop, double iWidth, double iHeight)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_captureArea[0] = iLeft;
    m_captureArea[1] = iTop;
    m_captureArea[2] = iWidth;
    m_captureArea[3] = iHeight;
}

// The area the source reported in the last in-process negotiation.
void CParvexCtrl::GetCaptureArea(double* iLeft, double* iTop, double* iWidth, double* iHeight)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    *iLeft = m_reportedArea[0];
    *iTop = m_reportedArea[1];
    *iWidth = m_reportedArea[2];
    *iHeight = m_reportedArea[3];
}

// An empty or relative folder would put the files wherever the current folder happens to
// be: the mode stays off and ScanningError says so.
void CParvexCtrl::DirectScanInit(BOOL bEnable, LPCTSTR strOutputFolder, LPCTSTR strOutputType)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_directScanType = strOutputType;
    m_directScanCounter = 0;
    m_directScanFileCount = 0;
    m_directScanFolder = strOutputFolder;
    m_directScanEnabled = bEnable && IsAbsoluteFolder(m_directScanFolder);
    if (bEnable && !m_directScanEnabled) {
        DebugLine("scan", "direct scan refused for the folder \"%s\"", static_cast<LPCSTR>(m_directScanFolder));
        FireScanningError();
    }
}

void CParvexCtrl::DirectMergeTIF(LPCTSTR strOutputFile)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_directScanEnabled)
        return;
    m_mergeOutputPath = strOutputFile;
    MergeFolderTiffs(strOutputFile, false);
}

// The pages DirectMergeTIF would merge, as one PDF with the settings of every PDF save:
// merged into a temporary TIFF and converted. The annotation object serves the conversion
// and goes with it, as after Save.
void CParvexCtrl::DirectMergePDF(LPCTSTR strOutputFile)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_directScanEnabled)
        return;
    m_mergeOutputPath = strOutputFile;
    // No "tif" ending, so that a direct-scan folder that is the temporary folder does not
    // list the merge's own file.
    CScopedFile temp(CreateTempFile("merge", ".tmp"));
    if (temp.Empty())
        return;
    const CString tiffPath = temp.Path().c_str();
    if (MergeFolderTiffs(tiffPath, true)) {
        ConvertTiffToPdf(tiffPath, strOutputFile);
        DeletePdfAnnotation();
    }
}

void CParvexCtrl::DirectScanClearAllPages(LPCTSTR strOutputFolder)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DeleteDirectScanFiles(strOutputFolder);
    m_directScanCounter = 0;
    m_directScanFileCount = 0;
}

// Every "*tif" file of the direct-scan folder but the merge's output, in the order the
// folder lists them, as the pages of one multi-page TIFF; unreadable files add no page
// (the reader says why in the debug output). The folder is listed before anything is
// written, so the output never lists itself.
bool CParvexCtrl::MergeFolderTiffs(const CString& tiffPath, bool forPdf)
{
    const CString folder = WithBackslash(m_directScanFolder);
    CWaitCursor wait;
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA(folder + "*.*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    std::vector<CString> files;
    do {
        const CString path = folder + entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !EndsWith(path, "tif") ||
            path.CompareNoCase(m_mergeOutputPath) == 0)
            continue;
        files.push_back(path);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return WriteMergedTiff(files, tiffPath, forPdf ? MergedTiffUse::PdfPages : MergedTiffUse::Output);
}

// Only the numbered direct-scan files and the last merge output go, and only from an
// absolute folder: an empty or relative name would reach the drive root or the current
// folder.
void CParvexCtrl::DeleteDirectScanFiles(const CString& folderName)
{
    if (!IsAbsoluteFolder(folderName))
        return;
    const CString folder = WithBackslash(folderName);
    CWaitCursor wait;
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA(folder + "*.*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString path = folder + entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        if (IsDirectScanFileName(entry.cFileName) || path.CompareNoCase(m_mergeOutputPath) == 0)
            ::DeleteFileA(path);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}
