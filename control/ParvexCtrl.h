// The scanning control: the COM object a container holds, the window it activates,
// its dispatch interface and events, and its persistent properties. It hosts the
// viewer through its document/view base, runs an in-process TWAIN session and scans on
// one of two roads: that session, or the bridge program.
#pragma once

#include "ActiveXDocControl.h"
#include "BridgeScanRoad.h"
#include "CTwain.h"
#include "ExifEntry.h"
#include "ExifPropertyItem.h"
#include "ImageCanvas.h"
#include "InProcessScanRoad.h"
#include "OmviraPDFReader.h"
#include "PageFileHold.h"
#include "PageFileLedger.h"

#include <vector>

class CBarcodeReaderDLL;
class COutputPages;
class CPrintJob;
class CxImage;
struct BarcodeConfig;
class TIFF2PDFConverter;

// Posted by the viewer to the control window for every scanned page it added.
const UINT WM_SCAN_PAGE_ADDED = WM_USER + 320;
// Posted by the control to itself for the bridge's messages, so that their work runs
// from the host's message loop and never inside the bridge's send.
const UINT WM_SCAN_PAGE_RECEIVED = WM_USER + 330;
const UINT WM_SCAN_FAILED = WM_USER + 331;
const UINT WM_SCAN_FINISHED = WM_USER + 332;
const UINT WM_SOURCES_RECEIVED = WM_USER + 333;
// Posted by the control to itself when the bridge answered the last check that it runs.
const UINT WM_BRIDGE_ANSWERED = WM_USER + 334;

// The type library's identifiers, as in resources/scanner.idl.
extern const GUID kScannerLib;
extern const IID kDScanner;
extern const IID kDScannerEvents;

class CParvexCtrl : public CActiveXDocControl, public CTwain
{
    DECLARE_DYNCREATE(CParvexCtrl)
    DECLARE_OLECREATE_EX(CParvexCtrl)
    DECLARE_OLETYPELIB(CParvexCtrl)
    DECLARE_OLECTLTYPE(CParvexCtrl)
    DECLARE_PROPPAGEIDS(CParvexCtrl)

public:
    CParvexCtrl();
    ~CParvexCtrl() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoPropExchange(CPropExchange* pPX) override;
    int OnTransfersFinished() override;
    void OnTransferFailed() override;
    int ApplyScanSettings() override;
    void OnImageReady(HANDLE dib, TW_IMAGEINFO* info) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnDropFiles(HDROP hDropInfo);
    void OnUniChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    LRESULT OnScanPageAdded(WPARAM wParam, LPARAM lParam);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    LRESULT OnScanPageReceived(WPARAM wParam, LPARAM lParam);
    LRESULT OnScanFailed(WPARAM wParam, LPARAM lParam);
    LRESULT OnScanFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnSourcesReceived(WPARAM wParam, LPARAM lParam);
    LRESULT OnBridgeAnswered(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);

    // The EXIF lists (ParvexCtrlExif.cpp): the loads, the view's cached page, crops and
    // exports read and write them.
    // The tags of a bitmap read from a file (fileName; NULL or "" when it was not), or when
    // GDI+ gives the bitmap none, those of the file (FileExifItemsOf).
    void ReadExifTags(Gdiplus::Bitmap* bitmap, const char* fileName = nullptr);
    // The file's EXIF items: those held for it, else read from it and held.
    const std::vector<ExifTextItem>& FileExifItemsOf(const char* fileName);
    // Drops the file's items held, before the viewer reads a file anew.
    void ForgetFileExifItems();
    void ClearExifLists();
    CString FindUserExifValue(int tag) const;
    void CopyExifProperties(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target) const;
    // The page bitmap's EXIF items (none for NULL; when GDI+ gives it none, those of the
    // file it was read from, pageFile, if any), then the queued texts of the five user
    // tags, into target. Returns them when GDI+ did not keep them in target, for the
    // writer to put into its file.
    std::vector<ExifTextItem> WriteExportExif(Gdiplus::Bitmap* page, const char* pageFile, Gdiplus::Bitmap& target);

    // Draws the text overlay over an export of width x height pixels.
    void RenderOverlayForExport(Gdiplus::Graphics& graphics, int width, int height);
    // The shown picture as the exports write it: width x height at DPI, through the
    // canvas's display adjustments, with the overlay, grey when OutputGrayScale is on, as a
    // DIB section in the shown image's pixel format that the caller deletes. NULL without
    // a canvas image and attributes, for a size below 1, or when it cannot be made.
    // Changes no viewer state.
    HBITMAP RenderForExport(CScribbleView& viewer, int width, int height);
    // The shown image's own pixels in its format, grey when OutputGrayScale asks, when an
    // export of width x height would draw them unchanged: at their own size, without
    // display adjustments or overlay text. NULL when the export needs the render.
    HBITMAP CopyShownPixels(CScribbleView& viewer, int width, int height);

    // Renders every document page of the list not rendered yet, each by its own document
    // page; 0 when the list is empty, else 1.
    int PreparePdfPages();
    // Converts one TIFF file into one PDF file with the PDF settings: the converter class
    // (the annotation object when there is one) when PDFOutputPDFA is set, else the C
    // functions. Armed RC4 encryption is applied and disarmed. 1 when the complete PDF
    // replaced pdfPath; otherwise 0 and pdfPath as it was. Neither the TIFF nor the
    // annotation object is deleted.
    int ConvertTiffToPdf(const CString& tiffPath, const CString& pdfPath);

    enum {
        dispidAboutBox = -552,
        dispidFileName = 1,
        dispidView = 2,
        dispidSave = 4,
        dispidSaveBySize = 5,
        dispidBlankPageGetConfidence = 10,
        dispidBlankPageIsBlank = 11,
        dispidConvertTo16bppRGB555 = 14,
        dispidConvertTo16bppRGB565 = 15,
        dispidConvertTo1bpp = 16,
        dispidConvertTo24bpp = 17,
        dispidConvertTo32bpp = 18,
        dispidConvertTo32bppARGB = 19,
        dispidConvertTo4bpp = 20,
        dispidConvertTo8bpp = 21,
        dispidConvertTo8bppGrayScale = 22,
        dispidCopy2Clipboard = 23,
        dispidCopy2HBITMAP = 24,
        dispidCopy2PictureBox = 25,
        dispidCrop = 27,
        dispidCrop2Clipboard = 28,
        dispidCrop2HBITMAP = 29,
        dispidCrop2ImageFile = 30,
        dispidDrawImage = 31,
        dispidDrawText = 33,
        dispidGetExifTagsCount = 34,
        dispidGetExifTagsName = 35,
        dispidGetExifTagsValue = 36,
        dispidGetHorzScrollBarPos = 37,
        dispidGetVertScrollBarPos = 38,
        dispidHScroll = 39,
        dispidImportFromPictureBox = 40,
        dispidInvertColor = 41,
        dispidPasteFromClipboard = 44,
        dispidPrintImage = 45,
        dispidPrintImage2Printer = 46,
        dispidReadBinary = 47,
        dispidRedraw = 48,
        dispidRotate = 50,
        dispidRotate180 = 51,
        dispidRotate270 = 52,
        dispidRotate90 = 53,
        dispidSetBackgroundColor = 57,
        dispidSetExifStringValue = 58,
        dispidSetHashBrushValue = 59,
        dispidSetOutlineTextBackColor = 60,
        dispidSetOutlineTextBorderColor = 61,
        dispidSetTextureBrushImage = 62,
        dispidVScroll = 69,
        dispidWriteBinary = 70,
        dispidBorder = 73,
        dispidCursorFileName = 74,
        dispidEnableDropFile = 75,
        dispidFileHeight = 76,
        dispidFileWidth = 77,
        dispidGrabScrollCursorFileName = 78,
        dispidHighQuality = 79,
        dispidIsUseExif = 80,
        dispidJPEGQuality = 81,
        dispidOutputGrayScale = 84,
        dispidPrintColCount = 85,
        dispidPrintEndPage = 86,
        dispidPrintHorzAlign = 87,
        dispidPrintMarginX = 88,
        dispidPrintMarginY = 89,
        dispidPrintOutline = 90,
        dispidPrintRowCount = 91,
        dispidPrintSpaceX = 92,
        dispidPrintSpaceY = 93,
        dispidPrintStartPage = 94,
        dispidPrintStretch = 95,
        dispidPrintVertAlign = 96,
        dispidShowCustomCursor = 97,
        dispidShowImage = 98,
        dispidShowText = 99,
        dispidTIFCompression = 100,
        dispidTextAlphaValue = 101,
        dispidTextColor = 102,
        dispidTextFontName = 103,
        dispidTextFontSize = 104,
        dispidTextFontStyle = 105,
        dispidTextStyle = 106,
        dispidViewSize = 107,
        dispidXdpi = 108,
        dispidYdpi = 109,
        dispidPDFUserPassword = 111,
        dispidBarCodeGetScore = 112,
        dispidBarCodeGetType = 113,
        dispidBarCodeGetValue = 114,
        dispidBarCodeReadByZone = 115,
        dispidBarCodeReadCustomRotation = 116,
        dispidBarCodeReadFullPage = 117,
        dispidBarCodeReadScan45CouterRotation = 118,
        dispidBarCodeReadScan45Rotation = 119,
        dispidBarCodeReadScan90Rotation = 120,
        dispidBarCodeReadScanAccuracy = 121,
        dispidBarCodeReadScanMultiple = 122,
        dispidBarCodeReadScanWithoutRotation = 123,
        dispidPDFUseJPEGCompression = 140,
        dispidPDFJPEGQuality = 141,
        dispidSelectImageSource = 142,
        dispidScan = 143,
        dispidSaveAllPage2TIF = 144,
        dispidSaveAllPage2PDF = 145,
        dispidPDFOutputPDFA = 146,
        dispidApplyChange = 147,
        dispidAutoFeedEnabled = 148,
        dispidBrightness = 149,
        dispidBufferResizeMode = 150,
        dispidBufferResizeMaxWidth = 151,
        dispidBufferResizeScale = 152,
        dispidClearImageBuffer = 153,
        dispidContrast = 154,
        dispidDPI = 155,
        dispidDeleteAllPages = 156,
        dispidDeletePage = 157,
        dispidDirectMergePDF = 158,
        dispidDirectMergeTIF = 159,
        dispidDirectScanClearAllPages = 160,
        dispidDirectScanInit = 161,
        dispidDuplexEnabled = 162,
        dispidEnablePanning = 163,
        dispidFeederEnabled = 164,
        dispidFileLeft = 165,
        dispidFileTop = 166,
        dispidGamma = 167,
        dispidGetActivePageNo = 168,
        dispidGetCaptureArea = 169,
        dispidGetImageSourceName = 170,
        dispidGetNumImageSources = 171,
        dispidHideProgressBar = 172,
        dispidHue = 173,
        dispidPDFAddFont = 174,
        dispidPDFAddImageFromFile = 175,
        dispidPDFAddImageFromFile2 = 176,
        dispidPDFAuthor = 177,
        dispidPDFCreator = 178,
        dispidPDFDrawFillRectangle = 179,
        dispidPDFDrawImage = 180,
        dispidPDFDrawLine = 181,
        dispidPDFDrawRectangle = 182,
        dispidPDFDrawText = 183,
        dispidPDFDrawTextAlign = 184,
        dispidPDFEmbedFont = 185,
        dispidPDFInitAnnotation = 186,
        dispidPDFPaperSize = 187,
        dispidPDFRenderDPIX = 188,
        dispidPDFRenderDPIY = 189,
        dispidPDFSetEncryption128bit = 190,
        dispidPDFSetEncryption40bit = 191,
        dispidPDFSetPassword = 192,
        dispidPDFSetTextColor = 193,
        dispidPDFSubject = 194,
        dispidPDFTitle = 195,
        dispidPDFKeyword = 219,
        dispidPDFProducer = 220,
        dispidPixelType = 196,
        dispidPrintSetColor = 197,
        dispidPrintSetCopies = 198,
        dispidPrintSetCustomPaperHeight = 199,
        dispidPrintSetCustomPaperWidth = 200,
        dispidPrintSetDocumentName = 201,
        dispidPrintSetDuplex = 202,
        dispidPrintSetOrientation = 203,
        dispidPrintSetPaperSize = 204,
        dispidPrintSetPaperSource = 205,
        dispidPrintSetQuality = 206,
        dispidPrintUseDefaultPreference = 207,
        dispidRotateAt = 208,
        dispidSaturation = 209,
        dispidSelectImageSourceByIndex = 210,
        dispidSetActivePageNo = 211,
        dispidSetCaptureArea = 212,
        dispidSetScrollBarPos = 213,
        dispidShowTwainUI = 214,
        dispidTotalPage = 215,
        dispidLoadImage = 216,
        dispidConnectKelvane = 217,
        dispidDisconnectKelvane = 218,
#ifdef SCANNER_PAGE_INTAKE_MEMBER
        dispidQueuePageFile = 900,
#endif
#ifdef SCANNER_PAGE_BITMAP_MEMBER
        dispidReadPageBitmap = 901,
        dispidReadUserExifValue = 902,
        dispidListExifTagsOfFile = 903,
#endif
    };

    enum {
        eventidEndScan = 3,
        eventidEndAllScan = 4,
        eventidDirectScanedAllPage = 5,
        eventidDirectScanedPage = 6,
        eventidScanningError = 7,
        eventidConnectedKelvane = 8,
    };

    // When a property put tells the container's property sinks of the change.
    enum class BoundNotify { Never, InDesignMode, Always };

protected:
    // Properties, in the order of the dispatch map.
    BSTR GetFileName();
    void SetFileName(LPCTSTR value);
    short GetView();
    void SetView(short value);
    BOOL GetBorder();
    void SetBorder(BOOL value);
    BSTR GetCursorFileName();
    void SetCursorFileName(LPCTSTR value);
    BOOL GetEnableDropFile();
    void SetEnableDropFile(BOOL value);
    short GetFileHeight();
    short GetFileWidth();
    BSTR GetGrabScrollCursorFileName();
    void SetGrabScrollCursorFileName(LPCTSTR value);
    BOOL GetHighQuality();
    void SetHighQuality(BOOL value);
    BOOL GetIsUseExif();
    void SetIsUseExif(BOOL value);
    short GetJPEGQuality();
    void SetJPEGQuality(short value);
    BOOL GetOutputGrayScale();
    void SetOutputGrayScale(BOOL value);
    short GetPrintColCount();
    void SetPrintColCount(short value);
    short GetPrintEndPage();
    void SetPrintEndPage(short value);
    short GetPrintHorzAlign();
    void SetPrintHorzAlign(short value);
    short GetPrintMarginX();
    void SetPrintMarginX(short value);
    short GetPrintMarginY();
    void SetPrintMarginY(short value);
    BOOL GetPrintOutline();
    void SetPrintOutline(BOOL value);
    short GetPrintRowCount();
    void SetPrintRowCount(short value);
    short GetPrintSpaceX();
    void SetPrintSpaceX(short value);
    short GetPrintSpaceY();
    void SetPrintSpaceY(short value);
    short GetPrintStartPage();
    void SetPrintStartPage(short value);
    BOOL GetPrintStretch();
    void SetPrintStretch(BOOL value);
    short GetPrintVertAlign();
    void SetPrintVertAlign(short value);
    BOOL GetShowCustomCursor();
    void SetShowCustomCursor(BOOL value);
    BOOL GetShowImage();
    void SetShowImage(BOOL value);
    BOOL GetShowText();
    void SetShowText(BOOL value);
    short GetTIFCompression();
    void SetTIFCompression(short value);
    short GetTextAlphaValue();
    void SetTextAlphaValue(short value);
    OLE_COLOR GetTextColor();
    void SetTextColor(OLE_COLOR value);
    BSTR GetTextFontName();
    void SetTextFontName(LPCTSTR value);
    short GetTextFontSize();
    void SetTextFontSize(short value);
    short GetTextFontStyle();
    void SetTextFontStyle(short value);
    short GetTextStyle();
    void SetTextStyle(short value);
    double GetViewSize();
    void SetViewSize(double value);
    short GetXdpi();
    void SetXdpi(short value);
    short GetYdpi();
    void SetYdpi(short value);
    BSTR GetPDFUserPassword();
    void SetPDFUserPassword(LPCTSTR value);
    double GetBarCodeReadCustomRotation();
    void SetBarCodeReadCustomRotation(double value);
    BOOL GetBarCodeReadScan45CouterRotation();
    void SetBarCodeReadScan45CouterRotation(BOOL value);
    BOOL GetBarCodeReadScan45Rotation();
    void SetBarCodeReadScan45Rotation(BOOL value);
    BOOL GetBarCodeReadScan90Rotation();
    void SetBarCodeReadScan90Rotation(BOOL value);
    BOOL GetBarCodeReadScanAccuracy();
    void SetBarCodeReadScanAccuracy(BOOL value);
    BOOL GetBarCodeReadScanMultiple();
    void SetBarCodeReadScanMultiple(BOOL value);
    BOOL GetBarCodeReadScanWithoutRotation();
    void SetBarCodeReadScanWithoutRotation(BOOL value);
    BOOL GetPDFUseJPEGCompression();
    void SetPDFUseJPEGCompression(BOOL value);
    short GetPDFJPEGQuality();
    void SetPDFJPEGQuality(short value);
    BOOL GetPDFOutputPDFA();
    void SetPDFOutputPDFA(BOOL value);
    BOOL GetAutoFeedEnabled();
    void SetAutoFeedEnabled(BOOL value);
    double GetBrightness();
    void SetBrightness(double value);
    BOOL GetBufferResizeMode();
    void SetBufferResizeMode(BOOL value);
    short GetBufferResizeMaxWidth();
    void SetBufferResizeMaxWidth(short value);
    double GetBufferResizeScale();
    void SetBufferResizeScale(double value);
    BOOL GetClearImageBuffer();
    void SetClearImageBuffer(BOOL value);
    double GetContrast();
    void SetContrast(double value);
    short GetDPI();
    void SetDPI(short value);
    BOOL GetDuplexEnabled();
    void SetDuplexEnabled(BOOL value);
    BOOL GetEnablePanning();
    void SetEnablePanning(BOOL value);
    BOOL GetFeederEnabled();
    void SetFeederEnabled(BOOL value);
    long GetFileLeft();
    void SetFileLeft(long value);
    long GetFileTop();
    void SetFileTop(long value);
    double GetGamma();
    void SetGamma(double value);
    BOOL GetHideProgressBar();
    void SetHideProgressBar(BOOL value);
    double GetHue();
    void SetHue(double value);
    BSTR GetPDFAuthor();
    void SetPDFAuthor(LPCTSTR value);
    BSTR GetPDFCreator();
    void SetPDFCreator(LPCTSTR value);
    BSTR GetPDFPaperSize();
    void SetPDFPaperSize(LPCTSTR value);
    short GetPDFRenderDPIX();
    void SetPDFRenderDPIX(short value);
    short GetPDFRenderDPIY();
    void SetPDFRenderDPIY(short value);
    BSTR GetPDFSubject();
    void SetPDFSubject(LPCTSTR value);
    BSTR GetPDFTitle();
    void SetPDFTitle(LPCTSTR value);
    BSTR GetPDFKeyword();
    void SetPDFKeyword(LPCTSTR value);
    BSTR GetPDFProducer();
    void SetPDFProducer(LPCTSTR value);
    short GetPixelType();
    void SetPixelType(short value);
    short GetPrintSetColor();
    void SetPrintSetColor(short value);
    short GetPrintSetCopies();
    void SetPrintSetCopies(short value);
    long GetPrintSetCustomPaperHeight();
    void SetPrintSetCustomPaperHeight(long value);
    long GetPrintSetCustomPaperWidth();
    void SetPrintSetCustomPaperWidth(long value);
    BSTR GetPrintSetDocumentName();
    void SetPrintSetDocumentName(LPCTSTR value);
    short GetPrintSetDuplex();
    void SetPrintSetDuplex(short value);
    short GetPrintSetOrientation();
    void SetPrintSetOrientation(short value);
    short GetPrintSetPaperSize();
    void SetPrintSetPaperSize(short value);
    short GetPrintSetPaperSource();
    void SetPrintSetPaperSource(short value);
    short GetPrintSetQuality();
    void SetPrintSetQuality(short value);
    BOOL GetPrintUseDefaultPreference();
    void SetPrintUseDefaultPreference(BOOL value);
    double GetSaturation();
    void SetSaturation(double value);
    BOOL GetShowTwainUI();
    void SetShowTwainUI(BOOL value);
    short GetTotalPage();

    // Methods, in the order of the dispatch map.
    void AboutBox();
    short Save(LPCTSTR strFileName, LPCTSTR strFileType);
    short SaveBySize(LPCTSTR strFileName, LPCTSTR strFileType, short iUserWidth, short iUserHeight);
    double BlankPageGetConfidence();
    BOOL BlankPageIsBlank(double iConfidence);
    void ConvertTo16bppRGB555();
    void ConvertTo16bppRGB565();
    void ConvertTo1bpp();
    void ConvertTo24bpp();
    void ConvertTo32bpp();
    void ConvertTo32bppARGB();
    void ConvertTo4bpp();
    void ConvertTo8bpp();
    void ConvertTo8bppGrayScale();
    BOOL Copy2Clipboard();
    long Copy2HBITMAP();
    IPictureDisp* Copy2PictureBox();
    BOOL Crop();
    BOOL Crop2Clipboard();
    long Crop2HBITMAP();
    short Crop2ImageFile(LPCTSTR strFileName, LPCTSTR strFileType);
    void DrawImage(short iXPos, short iYPos, LPCTSTR strImageFile, OLE_COLOR clrTranColor, short iAlphaValue);
    void DrawText(short iXPos, short iYPos, LPCTSTR strText);
    short GetExifTagsCount();
    BSTR GetExifTagsName(short index);
    BSTR GetExifTagsValue(short index);
    short GetHorzScrollBarPos();
    short GetVertScrollBarPos();
    void HScroll(short iSBCode);
    void ImportFromPictureBox(IPictureDisp* pic);
    void InvertColor();
    BOOL PasteFromClipboard();
    short PrintImage(BOOL bShow);
    short PrintImage2Printer(LPCTSTR strPrintName);
    BOOL ReadBinary(IUnknown* pField);
    void Redraw();
    void Rotate(short iValue);
    void Rotate180();
    void Rotate270();
    void Rotate90();
    void SetBackgroundColor(OLE_COLOR bgColor);
    BOOL SetExifStringValue(LPCTSTR strTagName, LPCTSTR strValue);
    void SetHashBrushValue(short iBrushStyle, OLE_COLOR clrForeColor, OLE_COLOR clrBackColor);
    void SetOutlineTextBackColor(OLE_COLOR clrBack);
    void SetOutlineTextBorderColor(OLE_COLOR clrBorder);
    void SetTextureBrushImage(LPCTSTR strImage);
    void VScroll(short iSBCode);
    BOOL WriteBinary(IUnknown* pField);
    short BarCodeGetScore(short iIndex);
    BSTR BarCodeGetType(short iIndex);
    BSTR BarCodeGetValue(short iIndex);
    short BarCodeReadByZone(long iLeft, long iTop, long iWidth, long iHeight);
    short BarCodeReadFullPage();
    BOOL SelectImageSource();
    short Scan();
    BOOL SaveAllPage2TIF(LPCTSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno);
    BOOL SaveAllPage2PDF(LPCTSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno);
    BOOL ApplyChange();
    BOOL DeleteAllPages();
    BOOL DeletePage(short iPageNo);
    void DirectMergePDF(LPCTSTR strOutputFile);
    void DirectMergeTIF(LPCTSTR strOutputFile);
    void DirectScanClearAllPages(LPCTSTR strOutputFolder);
    void DirectScanInit(BOOL bEnable, LPCTSTR strOutputFolder, LPCTSTR strOutputType);
    short GetActivePageNo();
    void GetCaptureArea(double* iLeft, double* iTop, double* iWidth, double* iHeight);
    BSTR GetImageSourceName(short iIndex);
    short GetNumImageSources();
    long PDFAddFont(LPCTSTR strFontName, BOOL bBold, BOOL bItalic);
    long PDFAddImageFromFile(LPCTSTR strImageFile);
    long PDFAddImageFromFile2(LPCTSTR strImageFile, short iRedMask, short iGreenMask, short iBlueMask, short iThresholdMask);
    BOOL PDFDrawFillRectangle(long iPageNo, long iLeft, long iTop, long iWidth, long iHeight, short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor);
    BOOL PDFDrawImage(long iPageNo, long iImageID, long iLeft, long iTop, double iWidthScale, double iHeightScale);
    BOOL PDFDrawLine(long iPageNo, long iDestX1, long iDestY1, long iDestX2, long iDestY2, short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor);
    BOOL PDFDrawRectangle(long iPageNo, long iLeft, long iTop, long iWidth, long iHeight, short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor);
    BOOL PDFDrawText(long iPageNo, long iX, long iY, LPCTSTR strText, long iFontID, short iFontSize, short iRotation);
    BOOL PDFDrawTextAlign(long iPageNo, long iX, long iY, LPCTSTR strText, long iFontID, short iFontSize, short iAlign);
    BOOL PDFEmbedFont(long iFontID);
    void PDFInitAnnotation();
    void PDFSetEncryption128bit(BOOL bEnablePrinting, BOOL bEnableHiQualityPrinting, BOOL bEnableEditing, BOOL bEnableExtraction, BOOL bEnableModifyAnnotations, BOOL bEnableFillForms, BOOL bEnableExtractionText, BOOL bEnableAssemblyDocument);
    void PDFSetEncryption40bit(BOOL bEnablePrinting, BOOL bEnableEditing, BOOL bEnableExtraction, BOOL bEnableModifyAnnotations);
    void PDFSetPassword(LPCOLESTR strOwnerPassword, LPCOLESTR strUserPassword);
    BOOL PDFSetTextColor(short iRed, short iGreen, short iBlue);
    void RotateAt(double iAngle);
    BOOL SelectImageSourceByIndex(short iIndex);
    void SetActivePageNo(short iPageNo);
    void SetCaptureArea(double iLeft, double iTop, double iWidth, double iHeight);
    void SetScrollBarPos(long x, long y);
    void LoadImage(LPCTSTR strFileName);
    BOOL ConnectKelvane();
    void DisconnectKelvane();
#ifdef SCANNER_PAGE_INTAKE_MEMBER
    // Only in the test build of the module: hands a page file to the viewer as a scan does.
    void QueuePageFile(LPCTSTR strFileName);
#endif
#ifdef SCANNER_PAGE_BITMAP_MEMBER
    // Only in the test build: "width height xdpi ydpi pixelformat original transparentindex"
    // of the page bitmap, whose pixels go to rawPath as RGB rows, top first; "" without one.
    BSTR ReadPageBitmap(LPCTSTR rawPath);
    // Only in the test build: the text queued for an EXIF tag that the exports would write.
    BSTR ReadUserExifValue(long tag);
    // Only in the test build: the EXIF lists of a file as GDI+ reads it, not of a copy.
    void ListExifTagsOfFile(LPCTSTR path);
#endif


    void FireEndScan() { FireEvent(eventidEndScan, EVENT_PARAM(VTS_NONE)); }
    void FireEndAllScan() { FireEvent(eventidEndAllScan, EVENT_PARAM(VTS_NONE)); }
    void FireDirectScanedAllPage() { FireEvent(eventidDirectScanedAllPage, EVENT_PARAM(VTS_NONE)); }
    void FireDirectScanedPage(LPCTSTR strFileName)
    {
        FireEvent(eventidDirectScanedPage, EVENT_PARAM(VTS_BSTR), strFileName);
    }
    void FireScanningError() { FireEvent(eventidScanningError, EVENT_PARAM(VTS_NONE)); }
    void FireConnectedKelvane() { FireEvent(eventidConnectedKelvane, EVENT_PARAM(VTS_NONE)); }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    void NotifyBound(DISPID dispid, BoundNotify when);
    // A PDF document-information or paper-size put.
    void PutPdfText(CString& stored, LPCTSTR value, DISPID dispid);
    void DeletePdfAnnotation();

    // The RC4 arming a conversion applies: none, 40-bit or 128-bit with its flags.
    struct PdfEncryption
    {
        int bits = 0;
        bool permissions[8] = {};
    };
    PdfEncryption ArmedPdfEncryption() const;
    void DisarmPdfEncryption();
    int ConvertTiffToPdfWith(const CString& tiffPath, const CString& pdfPath, const PdfEncryption& encryption);
    int ConvertWithConverterClass(const CString& tiffPath, const CString& pdfPath, const PdfEncryption& encryption);
    int ConvertWithFunctions(const CString& tiffPath, const CString& pdfPath, const PdfEncryption& encryption);
    // The page list for the multi-page output, pending document pages rendered first;
    // no pages without a viewer, with an empty list or after the viewer's reset.
    COutputPages PagesForOutput();
    // The viewer when the frame has one (run mode after the window exists), else NULL.
    CScribbleView* GetViewer() const;
    // The viewer's grab cursor for a cursor file name: icon 201 for an empty name.
    HCURSOR LoadGrabCursor(const CString& fileName) const;
    void ResetPrintLayout();
    void LoadSourceManagerOnWindow();
    CImageCanvas* GetCanvas() const;
    template <class Change>
    void ChangeCanvas(Change change);
    // Turns or mirrors the canvas image (when there is one), then lays the view out again.
    void RotateCanvasImage(Gdiplus::RotateFlipType rotation, bool updateNow);
    // Empties the canvas and recomputes the scroll sizes once no page is left.
    void ClearShownPage(CScribbleView& viewer);
    static void DeleteTempFile(const CString& path);
    // A display adjustment put: stored; handed to the viewer and applied to the canvas in
    // run mode while an image is shown, or whenever there is a viewer for saturation.
    void PutAdjustment(float& stored, float CScribbleView::*applied, double value, DISPID dispid,
                       bool anyViewer, bool updateNow);
    // Scores CScribbleView::m_pageBitmap into m_blankPageConfidence, 0 first; FALSE when
    // there is none or it cannot be read.
    BOOL ComputeBlankPageConfidence();
    // Runs a page conversion of the viewer and shows the current page from its result.
    template <class Convert>
    void ConvertViewerPages(Convert convert);
    // Appends to m_exifList; FALSE once it holds as many entries as a short counts.
    BOOL AppendExifEntry(const CString& name, const CString& value, int tag, WORD propertyType);
    // Image file loading (ParvexCtrlFileName.cpp): the roads of FileName.
    void LoadThroughKit(CScribbleView& viewer, int format, bool onWhite);
    void LoadTiff(CScribbleView& viewer);
    void LoadPsd(CScribbleView& viewer);
    void LoadPdfName(CScribbleView& viewer);
    // The file of FileName through GDI+ (its first page); the page count GDI+ reports,
    // -1 without a viewer or when GDI+ cannot read it.
    int LoadWithGdiplus();
    // The kit image, pixel for pixel, as the page bitmap at the resolution; FALSE when GDI+
    // cannot take it.
    BOOL SetImageFromKit(CScribbleView& viewer, const CxImage& image, float xdpi, float ydpi);
    // After a load: the client width, then RefreshFromPageBitmap; nothing without a page bitmap.
    void FinishFileLoad(CScribbleView& viewer);
    void RefreshFromPageBitmap(CScribbleView& viewer);
    BarcodeConfig MakeBarcodeConfigFromProperties() const;
    short ReadBarcodeZone(long left, long top, long width, long height);

    // The user's temporary folder, ending in a backslash; empty when there is none.
    static CString TempFolder();

    // The size of the viewer's last paint; a viewer that never painted has it computed
    // and kept now. The size Save and the copy members render at.
    static SIZE LastDrawnSize(CScribbleView& viewer);
    // The shown picture as Save would render it, as a bitmap the caller deletes; NULL
    // without a viewer, an image or its attributes.
    HBITMAP RenderShownPicture();
    // The bitmap as a packed DIB on the clipboard, which is emptied first; FALSE, nothing
    // emptied, for a NULL bitmap or while another window holds the clipboard.
    BOOL PutOnClipboard(HBITMAP bitmap);
    // The common end of the incoming roads: the bitmap, which is deleted here, becomes the
    // page bitmap at its resolution, with Xdpi, Ydpi, the image size and the original copy
    // from it; the client width is taken afresh unless keepClientWidth.
    void TakeInBitmap(CScribbleView& viewer, Gdiplus::Bitmap* bitmap, bool keepClientWidth);
    // The bitmap GDI+ reads from the stream, taken in; false, changing nothing, for bytes
    // GDI+ cannot read or an image without pixels. The stream outlives the bitmap.
    bool TakeInStream(CScribbleView& viewer, IStream* stream, bool keepClientWidth);
    // A copy of the bitmap handle's pixels (with its palette, if any), taken in with the
    // client width taken afresh; false, changing nothing, when GDI+ cannot copy it or it
    // has no pixels. The handles stay the caller's.
    bool TakeInHandle(CScribbleView& viewer, HBITMAP bitmap, HPALETTE palette);

    // The export render before its conversion: a 32-bit ARGB bitmap the caller deletes,
    // NULL when RenderForExport would give NULL.
    Gdiplus::Bitmap* RenderExportBitmap(CScribbleView& viewer, int width, int height);
    // The render as a DIB section in the shown image's pixel format; NULL on failure.
    static HBITMAP ConvertToShownFormat(const CScribbleView& viewer, Gdiplus::Bitmap& render);
    // Save and SaveBySize: the shown picture at width x height written as the type names;
    // wbmp only when kitWbmp.
    short SaveShownPicture(CScribbleView& viewer, const CString& fileName, const CString& fileType, int width,
                           int height, bool kitWbmp);
    // The final image as a PDF through a temporary TIFF and ConvertTiffToPdf; 1, 0, or
    // 16389 without a temporary folder.
    short SavePdf(Gdiplus::Image& image, const std::string& path, const CLSID& tiffEncoder,
                  const Gdiplus::EncoderParameters* parameters);

    // The crops (ParvexCtrlCrop.cpp). The crop canvas: the selected area of the page bitmap
    // at its own pixels in a new 32-bit ARGB bitmap stamped Xdpi x Ydpi, each axis at most
    // 255 pixels when limitTo255 (then scaled into it), grey when OutputGrayScale is on.
    // NULL without a page bitmap, for an empty selection, or when it cannot be made.
    Gdiplus::Bitmap* MakeCropCanvas(CScribbleView& viewer, bool limitTo255);
    // The crop canvas as a bitmap handle the caller deletes; NULL as MakeCropCanvas.
    HBITMAP MakeCropBitmap();
    // The canvas written to path by the lower-case extension; 1 written, 0 not.
    short WriteCropCanvas(CScribbleView& viewer, Gdiplus::Bitmap& canvas, const std::string& extension,
                          const std::string& path);
    short WriteCropGif(Gdiplus::Bitmap& canvas, const std::string& path);

    // Printing.
    void TakePrintLayout(CPrintJob& job) const;
    void TakePrinterSettings(CPrintJob& job) const;
    // Deletes the last print file and makes m_printTempPath a new one, empty, that no other
    // writer holds; FALSE when none can be made.
    BOOL NewPrintTempFile();
    void DeletePrintTempFile();
    // 1: print the page bitmap; n > 1: n frames (the first 1000) were written into
    // m_printTempPath; 0: nothing to print. Xdpi, Ydpi and the PDF... properties stay.
    int PrepareTiffForPrint();
    int PreparePdfForPrint();
    // The frame of FileName with tall pixels made square, into image as the print file
    // holds it; false when it cannot be read or has more than MAX_TIFF_PIXELS pixels.
    bool ReadTiffFrameForPrint(int frame, CxImage& image) const;

    // The scan session: the bridge road while the bridge is connected, else the in-process one.
    CScanRoad& CurrentScanRoad();
    ScanSettings BatchSettings() const;
    void ClearPagesBeforeScan();
    // Writes one transferred page as a page file and hands it to the viewer; FALSE
    // when no file could be written or the viewer did not take it.
    BOOL KeepScannedPage(HANDLE dib);
    // The viewer takes a scanned page file in, with its pixels when they are at hand
    // (taken either way); a file it cannot take (or with no viewer) is deleted and FALSE
    // returned, a waiting hold on it (a bridge page's) closed first.
    BOOL HandPageToViewer(const CString& path, Gdiplus::Bitmap* pixels = nullptr, CPageFileHold* waiting = nullptr);
    BOOL KeepDirectScanPage(HANDLE dib);
    // A bridge page file becomes the next numbered TIFF of the direct-scan folder; the page
    // file is deleted either way.
    BOOL KeepDirectScanBridgePage(const CString& pagePath);
    BOOL KeepDirectScanImage(CxImage& page);
    // The end-of-batch events of either road: EndAllScan, then DirectScanedAllPage in
    // direct-scan mode.
    void FireBatchEnd();
    // Merges the folder's files into tiffPath, leaving out m_mergeOutputPath; false when
    // no page was written. forPdf writes the temporary TIFF a PDF is converted from.
    bool MergeFolderTiffs(const CString& tiffPath, bool forPdf);
    void DeleteDirectScanFiles(const CString& folder);

public:
    // Members in declaration order; the viewer, page list, scan session,
    // output and printing read and write them.
    HWND m_bridgeWindow = nullptr;
    BOOL m_bridgeConnected = FALSE;
    CStringList m_bridgeSourceNames{10};
    short m_bridgeSourceCount = 0;
    short m_bridgeSourceIndex = 0;
    short m_printSetOrientation = 0;
    // -1 and 1 print with the printer's own quality and one copy.
    short m_printSetQuality = -1;
    short m_printSetColor = 0;
    short m_printSetPaperSize = 0;
    LONG m_printSetCustomPaperHeight = 0;
    LONG m_printSetCustomPaperWidth = 0;
    int m_printSetCopies = 1;
    short m_printSetPaperSource = 0;
    short m_printSetDuplex = 0;
    CString m_printSetDocumentName;
    BOOL m_enablePanning = TRUE;
    CString m_pdfPaperSize;
    // -1: the scan keeps the source's pixel type.
    int m_pixelType = -1;
    BOOL m_printUseDefaultPreference = FALSE;
    BOOL m_rc4Encryption40 = FALSE;
    BOOL m_rc4Encryption128 = FALSE;
    BOOL m_rc4Permissions40[4] = {};
    BOOL m_rc4Permissions128[8] = {};
    CString m_pdfOutputUserPassword;
    CString m_pdfOutputOwnerPassword;
    // A password of the last PDFSetPassword lost characters in the ANSI code page: every
    // PDF save fails until the next PDFSetPassword, so that no file is encrypted with
    // another password than the one given.
    BOOL m_pdfOutputPasswordLost = FALSE;
    BOOL m_pdfOutputPDFA = FALSE;
    BOOL m_feederEnabled = FALSE;
    BOOL m_autoFeedEnabled = TRUE;
    BOOL m_duplexEnabled = FALSE;
    BOOL m_hideProgressBar = FALSE;
    int m_twainPixelType = -1;
    int m_dpi = 96;
    // The display adjustments start neutral.
    float m_hue = 0.0f;
    float m_gamma = 1.0f;
    float m_contrast = 1.0f;
    float m_brightness = 0.0f;
    float m_saturation = 1.0f;
    double m_captureArea[4] = {};
    double m_reportedArea[4] = {};
    short m_lastView = 0;
    BOOL m_bufferResizeMode = FALSE;
    double m_bufferResizeScale = 0.5;
    short m_bufferResizeMaxWidth = 1200;
    CString m_mergeOutputPath;
    BOOL m_directScanEnabled = FALSE;
    CString m_directScanFolder;
    int m_directScanCounter = 0;
    // Files written since DirectScanInit or DirectScanClearAllPages: TotalPage then.
    int m_directScanFileCount = 0;
    CString m_directScanType;
    BOOL m_clearImageBuffer = FALSE;
    CString m_pageFilePath;
    // The page files this control made or took over, listed for the reclaim of the
    // temporary folder should the host end without the control's cleanup.
    CPageFileLedger m_pageLedger;
    BOOL m_pdfZipCompression = TRUE;
    BOOL m_pdfUseJPEGCompression = FALSE;
    short m_pdfJPEGQuality = 90;
    BOOL m_barCodeReadScan45CouterRotation = TRUE;
    BOOL m_barCodeReadScan45Rotation = TRUE;
    BOOL m_barCodeReadScanAccuracy = FALSE;
    double m_barCodeReadCustomRotation = 0.0;
    BOOL m_barCodeReadScanMultiple = TRUE;
    BOOL m_barCodeReadScan90Rotation = TRUE;
    BOOL m_barCodeReadScanWithoutRotation = TRUE;
    short m_pdfRenderDPIX = 96;
    short m_pdfRenderDPIY = 96;
    // Made by the constructor, NULL when it could not be; lives until the destructor.
    CBarcodeReaderDLL* m_barcodeReader = nullptr;
    BOOL m_isPdf = FALSE;
    OmviraPDFReader m_pdfReader;
    CString m_pdfUserPassword;
    BYTE m_transparentIndex = 0;
    BOOL m_enableDropFile = FALSE;
    BOOL m_highQuality = TRUE;
    short m_xdpi = 96;
    short m_ydpi = 96;
    short m_textAlphaValue = 255;
    BOOL m_showImage = FALSE;
    short m_mouseMode = 0;
    CString m_grabScrollCursorFileName;
    CString m_fileName;
    BOOL m_showCustomCursor = FALSE;
    CString m_cursorFileName;
    short m_view = 0;
    OLE_COLOR m_textColor = 0;
    int m_textFontSize = 12;
    CString m_textFontName;
    int m_textFontStyle = 0;
    BOOL m_showText = FALSE;
    short m_textStyle = 0;
    BOOL m_outputGrayScale = FALSE;
    short m_jpegQuality = 100;
    CString m_exportTempPath;
    short m_fileWidth = 0;
    short m_fileHeight = 0;
    double m_viewSize = 0.0;
    CString m_pdfCreator;
    CString m_pdfKeyword;
    CString m_pdfSubject;
    CString m_pdfTitle;
    CString m_pdfProducer;
    CString m_pdfAuthor;
    CString m_printTempPath;
    short m_tifCompression = 0;
    float m_blankPageConfidence = 0.0f;
    short m_printMarginX = 10;
    short m_printMarginY = 10;
    short m_printSpaceX = 10;
    short m_printSpaceY = 10;
    short m_printVertAlign = 1;
    short m_printHorzAlign = 1;
    BOOL m_printOutline = FALSE;
    BOOL m_printStretch = FALSE;
    short m_printRowCount = 1;
    short m_printColCount = 1;
    short m_printStartPage = -1;
    short m_printEndPage = -1;
    CString m_moduleFolder;
    CTypedPtrList<CObList, CExifEntry*> m_exifList{10};
    CTypedPtrList<CObList, CExifEntry*> m_userExifList{10};
    BOOL m_isUseExif = TRUE;
    int m_exifCount = 0;
    // The EXIF items of the file the viewer's page bitmap was read from, read once where
    // GDI+ keeps none in the page bitmap (Wine's copies keep none), for as long as the
    // viewer shows that file as read; m_fileExifPath is empty when none are held.
    CString m_fileExifPath;
    std::vector<ExifTextItem> m_fileExifItems;
    // Made by PDFInitAnnotation, destroyed by the next PDF save or with the control.
    TIFF2PDFConverter* m_pdfAnnotation = nullptr;
    // The two roads a scan takes; CurrentScanRoad picks the one of the moment.
    CInProcessScanRoad m_inProcessRoad{*this, m_isPdf, m_reportedArea};
    CBridgeScanRoad m_bridgeRoad{*this};
};
