// One print of the frames of a GDI+ image: a grid of cells per sheet, each frame fitted
// into its cell and drawn through GDI. Without a printer name the job prints on the
// default printer (or the one chosen in the print-setup dialog) with that printer's own
// settings; with a name, on that printer with its own settings changed by the job's.
// The job owns m_image and every device context it creates. Never throws.
#pragma once

#include <vector>

#include <windows.h>
#include <gdiplus.h>

#include "classlib.h"
#include "PrintLayout.h"

class CPrintJob
{
public:
    // Fetches the default printer, its settings and a device context for it, once.
    CPrintJob();
    ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Replaces m_image by the file as GDI+ reads it (kept open until the job ends) and
    // m_documentName by the file's name; false when GDI+ reports a failure, the failed
    // image staying in m_image.
    bool LoadFile(const CString& path);
    // Replaces m_image by a copy of the whole bitmap in its pixel format and resolution;
    // false when the copy cannot be made.
    bool CopyImage(Gdiplus::Bitmap& source);
    // Shows the print-setup dialog; any result but IDOK puts the settings back.
    INT_PTR ShowPrintDialog();
    // Prints frames startPage..endPage (1-based; 0 or less: the first or the last) in a
    // cols x rows grid. 1 printed; 0 with m_errorText saying why, except when startPage and
    // endPage are both 0, which prints nothing and sets no text.
    int Print(BYTE cols, BYTE rows, int startPage, int endPage);
    // The cells of a sheet of the device context; false, with no cells, when a cell has
    // no room or there are no columns or rows.
    bool LayoutCells(std::vector<PrintCell>& cells, BYTE cols, BYTE rows, HDC dc) const;
    // Writes the printer settings into a settings block, each field with its dmFields
    // bit: orientation, quality (0..3), colour, copies, paper source and duplex (not 0),
    // scale (1 or more), and the paper: a standard code, or 0 for the custom size when
    // both lengths are 1 to 32767 tenths of a millimetre.
    void ApplySettings(DEVMODEA& mode) const;

    CString m_printerName;
    BOOL m_useDefaults = FALSE;
    short m_orientation = 0;
    short m_quality = -1;
    short m_color = 0;
    short m_paperSize = 0;
    int m_paperLength = 0;
    int m_paperWidth = 0;
    int m_copies = 1;
    short m_paperSource = 0;
    short m_duplex = 0;
    CString m_documentNameOverride;
    // 0: the printer's own scale.
    double m_scale = 0.0;
    Gdiplus::Image* m_image = nullptr;
    CString m_documentName;
    CString m_errorText;
    CPrintDialog m_printDialog;
    BYTE m_marginX = 10;
    BYTE m_marginY = 10;
    BYTE m_spaceX = 10;
    BYTE m_spaceY = 10;
    BOOL m_stretch = TRUE;
    BOOL m_outline = FALSE;
    PrintAlign m_vertAlign = PrintAlign::Centre;
    PrintAlign m_horzAlign = PrintAlign::Centre;

private:
    class CPrinterContext;
    // The named printer's own settings block as its driver reports it, with the job's
    // settings written in unless m_useDefaults; empty when the printer cannot be opened.
    std::vector<BYTE> NamedPrinterSettings();
    bool OpenContext(CPrinterContext& context);
    int FrameCount(GUID& dimension) const;
    // Draws frame index into the cell; false when its pixels could not be prepared.
    bool PrintFrame(HDC dc, const GUID& dimension, int index, const PrintCell& cell) const;
    // Ends a started job unprinted and keeps the error text; always 0, Print's failure.
    int AbortJob(HDC dc, const char* errorText);
};
