/*
 * Prints the frames of one GDI+ bitmap, loaded from a file or copied, in a grid of cells per
 * sheet. Print resolves the page range against the frame count, opens a device context (the
 * dialog's, or one created for a named printer from driver settings changed by the job's fields),
 * lays out the cells, then starts the document and draws each frame into the next cell, opening a
 * new sheet when the cells run out. Each frame is drawn into a DIB section and stretched onto the
 * device. Failures set m_errorText and return 0.
 */
#include "PrintJob.h"

#include "BitmapCopy.h"

#include <algorithm>
#include <memory>
#include <new>

#include <shlwapi.h>
#include <winspool.h>

namespace {

// PD_RETURNDC makes the dialog create the context that OpenContext borrows; selection and page
// numbers are hidden because the range comes from Print's arguments.
const DWORD kSetupFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE
                          | PD_HIDEPRINTTOFILE;

// A field of the 16-bit settings block, with its dmFields bit.
void SetField(DEVMODEA& mode, short& field, int value, DWORD bit)
{
    // The value is cut to 16 bits; callers check the ranges they need, such as quality, scale and
    // custom paper sizes, before calling.
    field = static_cast<short>(value);
    mode.dmFields |= bit;
}

bool FitsPaperField(int tenthsOfMillimetre)
{
    // Paper fields hold tenths of a millimetre in a short: 2100 (210 mm) fits, while 0 or 40000
    // does not.
    return tenthsOfMillimetre >= 1 && tenthsOfMillimetre <= 32767;
}

// A bottom-up DIB section of a frame's pixels: 1 bit with black and white for 1-bit
// indexed frames, 8 bits with the frame's palette for 8-bit indexed ones, else 24 bits.
class CFrameDib
{
public:
    CFrameDib(Gdiplus::Image& frame, UINT width, UINT height);
    ~CFrameDib();
    CFrameDib(const CFrameDib&) = delete;
    CFrameDib& operator=(const CFrameDib&) = delete;
    // Valid only when drawing succeeded; the constructor keeps m_bits null on every failure.
    bool Valid() const { return m_bits != nullptr; }
    const void* Bits() const { return m_bits; }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&m_info); }

private:
    void TakePalette(Gdiplus::Image& frame, Gdiplus::PixelFormat format);
    // The header is followed by room for a full 256-entry palette, so Info can serve as a
    // BITMAPINFO with its colour table.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } m_info = {};
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    // The DC's original bitmap, put back before the DC is deleted.
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
};

CFrameDib::CFrameDib(Gdiplus::Image& frame, UINT width, UINT height)
{
    const Gdiplus::PixelFormat format = frame.GetPixelFormat();
    m_info.header.biSize = sizeof m_info.header;
    m_info.header.biWidth = static_cast<LONG>(width);
    m_info.header.biHeight = static_cast<LONG>(height);
    m_info.header.biPlanes = 1;
    m_info.header.biCompression = BI_RGB;
    // 24 bits unless TakePalette picks an indexed depth.
    m_info.header.biBitCount = 24;
    // The palette must be set before CreateDIBSection, which takes the depth and colour table from
    // Info().
    TakePalette(frame, format);
    m_dc = ::CreateCompatibleDC(nullptr);
    if (m_dc == nullptr)
        return;
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(m_dc, Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_bitmap == nullptr)
        return;
    m_previous = ::SelectObject(m_dc, m_bitmap);
    Gdiplus::Graphics graphics(m_dc);
    if (graphics.DrawImage(&frame, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) != Gdiplus::Ok)
        return;
    ::GdiFlush();
    m_bits = bits;
}

void CFrameDib::TakePalette(Gdiplus::Image& frame, Gdiplus::PixelFormat format)
{
    if (format == PixelFormat1bppIndexed) {
        m_info.header.biBitCount = 1;
        m_info.header.biClrUsed = 2;
        // Entry 0 stays black from the zeroed m_info; only entry 1 is set, to white.
        m_info.colors[1] = {255, 255, 255, 0};
        return;
    }
    if (format != PixelFormat8bppIndexed)
        return;
    const INT size = frame.GetPaletteSize();
    // A frame with no palette stays at 24 bits.
    if (size <= 0)
        return;
    // GetPaletteSize gives a size in bytes, covering the ColorPalette header and its entries, so
    // the buffer is sized in bytes.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[static_cast<size_t>(size)]);
    auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.get());
    if (palette == nullptr || frame.GetPalette(palette, size) != Gdiplus::Ok || palette->Count == 0)
        return;
    // Capped at 256, the room in m_info.colors.
    const UINT count = palette->Count < 256 ? palette->Count : 256;
    for (UINT i = 0; i < count; ++i) {
        const Gdiplus::ARGB argb = palette->Entries[i];
        // The low byte of ARGB is blue, then green, then red, matching RGBQUAD's order; alpha is
        // dropped.
        m_info.colors[i] = {static_cast<BYTE>(argb), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb >> 16), 0};
    }
    // The depth becomes 8 only after the palette was read, so a failed read leaves 24 bits.
    m_info.header.biBitCount = 8;
    m_info.header.biClrUsed = count;
}

CFrameDib::~CFrameDib()
{
    // Released in reverse order: the DC's own bitmap is restored, then the section and the DC are
    // deleted.
    if (m_previous != nullptr)
        ::SelectObject(m_dc, m_previous);
    if (m_bitmap != nullptr)
        ::DeleteObject(m_bitmap);
    if (m_dc != nullptr)
        ::DeleteDC(m_dc);
}

} // namespace

// The device context a print uses: the dialog's, which the dialog keeps, or one made for
// a named printer, which is deleted with this holder.
class CPrintJob::CPrinterContext
{
public:
    CPrinterContext() = default;
    ~CPrinterContext()
    {
        if (m_owned && m_dc != nullptr)
            ::DeleteDC(m_dc);
    }
    CPrinterContext(const CPrinterContext&) = delete;
    CPrinterContext& operator=(const CPrinterContext&) = delete;
    // A borrowed context is not deleted here; the dialog keeps it.
    void Borrow(HDC dc) { m_dc = dc; }
    void Own(HDC dc)
    {
        m_dc = dc;
        m_owned = true;
    }
    HDC Get() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    bool m_owned = false;
};

CPrintJob::CPrintJob() : m_printDialog(TRUE, kSetupFlags, nullptr)
{
    // The system refuses defaults asked a second time, so they are fetched once, here.
    m_printDialog.GetDefaults();
    // Cleared so that DoModal in ShowPrintDialog shows the dialog instead of only returning
    // defaults.
    m_printDialog.m_pd.Flags &= ~PD_RETURNDEFAULT;
}

CPrintJob::~CPrintJob()
{
    delete m_image;
}

bool CPrintJob::LoadFile(const CString& path)
{
    delete m_image;
    m_image = nullptr;
    // The document name is the path's last part: "dir\\a.tif" gives "a.tif".
    m_documentName = ::PathFindFileNameA(path);
    m_image = new Gdiplus::Bitmap(CA2W(path));
    // A status other than Ok returns false, yet the bitmap stays as m_image.
    return m_image != nullptr && m_image->GetLastStatus() == Gdiplus::Ok;
}

bool CPrintJob::CopyImage(Gdiplus::Bitmap& source)
{
    delete m_image;
    // The copy, when made, is owned by this job and freed with it.
    m_image = CopyBitmap(source);
    return m_image != nullptr;
}

INT_PTR CPrintJob::ShowPrintDialog()
{
    // Saved so that a cancel leaves the earlier printer choice and settings in place.
    const PRINTDLGA saved = m_printDialog.m_pd;
    const INT_PTR result = m_printDialog.DoModal();
    if (result != IDOK)
        m_printDialog.m_pd = saved;
    return result;
}

int CPrintJob::FrameCount(GUID& dimension) const
{
    // An image GDI+ could not read has no frame dimension. Its last status is not asked:
    // reading it clears it, and a copy's repeats its source's.
    if (m_image == nullptr || m_image->GetFrameDimensionsCount() == 0)
        return 0;
    // Only the first dimension is used; its GUID is handed back for PrintFrame to select frames
    // with.
    if (m_image->GetFrameDimensionsList(&dimension, 1) != Gdiplus::Ok)
        return 0;
    return static_cast<int>(m_image->GetFrameCount(&dimension));
}

int CPrintJob::Print(BYTE cols, BYTE rows, int startPage, int endPage)
{
    GUID dimension = {};
    const int frames = FrameCount(dimension);
    PrintRange range = {};
    // On Print, range.first to range.last inclusive are the frames to print.
    switch (ResolvePrintRange(startPage, endPage, cols, rows, frames, range)) {
    case PrintRangeResult::Nothing:
        return 0;
    case PrintRangeResult::WrongInput:
        m_errorText = "Wrong input parameter";
        return 0;
    case PrintRangeResult::NoBitmap:
        m_errorText = "No bitmap";
        return 0;
    case PrintRangeResult::Print:
        break;
    }
    CPrinterContext context;
    if (!OpenContext(context)) {
        m_errorText = "No printer";
        return 0;
    }
    HDC dc = context.Get();
    // The cells are laid out before the job starts, so a grid without room sends none.
    std::vector<PrintCell> cells;
    if (!LayoutCells(cells, cols, rows, dc)) {
        m_errorText = "Wrong input parameter";
        return 0;
    }
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = m_documentName;
    if (::StartDocA(dc, &info) <= 0) {
        m_errorText = "Unable to create a print job";
        return 0;
    }
    ::SetStretchBltMode(dc, COLORONCOLOR);
    // Starting at cells.size() makes the first frame open a sheet; with four cells and frames 0 to
    // 5, frames 0 to 3 fill sheet one and 4 and 5 go on sheet two.
    size_t cell = cells.size();
    for (int frame = range.first; frame <= range.last; ++frame) {
        if (cell == cells.size()) {
            // EndPage closes the previous sheet only after the first frame; each new sheet needs
            // StartPage.
            if ((frame != range.first && ::EndPage(dc) <= 0) || ::StartPage(dc) <= 0)
                return AbortJob(dc, "Unable to create a print job");
            cell = 0;
        }
        if (!PrintFrame(dc, dimension, frame, cells[cell++]))
            return AbortJob(dc, "No bitmap");
    }
    // Closes the last sheet, full or not.
    if (::EndPage(dc) <= 0)
        return AbortJob(dc, "Unable to create a print job");
    // The job is gone once EndDoc fails: there is nothing left to abort.
    if (::EndDoc(dc) <= 0) {
        m_errorText = "Unable to create a print job";
        return 0;
    }
    return 1;
}

int CPrintJob::AbortJob(HDC dc, const char* errorText)
{
    ::AbortDoc(dc);
    m_errorText = errorText;
    return 0;
}

bool CPrintJob::OpenContext(CPrinterContext& context)
{
    // Without a printer name the dialog's DC is borrowed, and none of the job's printer settings
    // apply.
    if (m_printerName.IsEmpty()) {
        context.Borrow(m_printDialog.GetPrinterDC());
        return context.Get() != nullptr;
    }
    std::vector<BYTE> settings = NamedPrinterSettings();
    // The override applies only to a named printer with defaults off.
    if (!m_useDefaults && !m_documentNameOverride.IsEmpty())
        m_documentName = m_documentNameOverride;
    // An empty block, when the printer did not open or the driver refused, passes null, so
    // CreateDCA uses the printer's defaults.
    const auto* mode = settings.empty() ? nullptr : reinterpret_cast<const DEVMODEA*>(settings.data());
    context.Own(::CreateDCA(nullptr, m_printerName, nullptr, mode));
    return context.Get() != nullptr;
}

std::vector<BYTE> CPrintJob::NamedPrinterSettings()
{
    std::vector<BYTE> block;
    HANDLE printer = nullptr;
    // OpenPrinterA and DocumentPropertiesA take a non-const name.
    LPSTR name = const_cast<LPSTR>(static_cast<LPCSTR>(m_printerName));
    if (!::OpenPrinterA(name, &printer, nullptr))
        return block;
    // Asked with no buffers, DocumentPropertiesA returns the byte size of the whole settings
    // block, driver part included.
    const LONG size = ::DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
    // A size below DEVMODEA, including a negative error, yields no block.
    if (size >= static_cast<LONG>(sizeof(DEVMODEA))) {
        block.resize(static_cast<size_t>(size));
        auto* mode = reinterpret_cast<DEVMODEA*>(block.data());
        // The changes go to the device context only: merged back through the driver
        // (DM_IN_BUFFER), Wine's driver would keep them as the printer's own settings for
        // the rest of the process.
        if (::DocumentPropertiesA(nullptr, printer, name, mode, nullptr, DM_OUT_BUFFER) != IDOK)
            block.clear();
        else if (!m_useDefaults)
            ApplySettings(*mode);
    }
    ::ClosePrinter(printer);
    return block;
}

void CPrintJob::ApplySettings(DEVMODEA& mode) const
{
    // Orientation 0 is portrait; any other value is landscape.
    SetField(mode, mode.dmOrientation, m_orientation == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE,
             DM_ORIENTATION);
    // Quality 0 to 3 is added to DMRES_HIGH; other values leave the driver's quality.
    if (m_quality >= 0 && m_quality <= 3)
        SetField(mode, mode.dmPrintQuality, DMRES_HIGH + m_quality, DM_PRINTQUALITY);
    // Colour 0 prints in colour; any other value is monochrome.
    SetField(mode, mode.dmColor, m_color == 0 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME, DM_COLOR);
    // Fewer than one copy is one: the driver is never asked for none.
    SetField(mode, mode.dmCopies, std::max(m_copies, 1), DM_COPIES);
    // 0 keeps the driver's paper source; duplex below works the same way.
    if (m_paperSource != 0)
        SetField(mode, mode.dmDefaultSource, m_paperSource, DM_DEFAULTSOURCE);
    if (m_duplex != 0)
        SetField(mode, mode.dmDuplex, m_duplex, DM_DUPLEX);
    // Truncated to a whole number: 99.9 becomes 99; values outside 1 to 32767 leave the driver's
    // scale.
    if (m_scale >= 1.0 && m_scale <= 32767.0)
        SetField(mode, mode.dmScale, static_cast<int>(m_scale), DM_SCALE);
    // A paper size wins; only with size 0 are custom length and width used, and only when both
    // fit, such as 2970 by 2100.
    if (m_paperSize != 0) {
        SetField(mode, mode.dmPaperSize, m_paperSize, DM_PAPERSIZE);
    } else if (FitsPaperField(m_paperLength) && FitsPaperField(m_paperWidth)) {
        SetField(mode, mode.dmPaperSize, DMPAPER_USER, DM_PAPERSIZE);
        SetField(mode, mode.dmPaperLength, m_paperLength, DM_PAPERLENGTH);
        SetField(mode, mode.dmPaperWidth, m_paperWidth, DM_PAPERWIDTH);
    }
}

bool CPrintJob::LayoutCells(std::vector<PrintCell>& cells, BYTE cols, BYTE rows, HDC dc) const
{
    // The device's dpi and printable size feed the layout; false means the grid found no room.
    const PrintDevice device = {::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY),
                                ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES)};
    return LayoutPrintCells(cells, cols, rows, device, {m_marginX, m_marginY, m_spaceX, m_spaceY});
}

bool CPrintJob::PrintFrame(HDC dc, const GUID& dimension, int index, const PrintCell& cell) const
{
    // The frame is selected before its size is read, since frames may differ in size.
    m_image->SelectActiveFrame(&dimension, static_cast<UINT>(index));
    const UINT width = m_image->GetWidth();
    const UINT height = m_image->GetHeight();
    // Only the dpi matters for the natural size; the printable size is left 0.
    const PrintDevice device = {::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY), 0, 0};
    const PrintSize natural = NaturalPrintSize(width, height, m_image->GetHorizontalResolution(),
                                               m_image->GetVerticalResolution(), device);
    // The image may take less than the cell, while the outline below follows the whole cell.
    const PrintCell place = PlaceInCell(cell, natural, m_stretch != FALSE, m_horzAlign, m_vertAlign);
    CFrameDib dib(*m_image, width, height);
    // A DIB that could not be made fails the frame, and Print then aborts the job.
    if (!dib.Valid())
        return false;
    ::StretchDIBits(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, 0, 0,
                    static_cast<int>(width), static_cast<int>(height), dib.Bits(), dib.Info(), DIB_RGB_COLORS,
                    SRCCOPY);
    if (m_outline) {
        // A black pen 5 units wide and a hollow brush draw the border without painting over the
        // image; both earlier objects are restored and the pen deleted.
        HPEN pen = ::CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
        ::Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
    return true;
}
