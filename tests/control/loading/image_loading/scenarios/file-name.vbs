' FileName on a running form, as a VB developer drives it: the stored name, the
' resolutions of each road, the EXIF lists of a load, what a repeated, an empty, a
' missing or a corrupt name leaves, and the blank-page score of the loaded page.
'   Host.Arg(0): the loading fixtures; Host.Arg(1): the page-list fixtures (doc.pdf).
Option Explicit

Dim folder, pages, i, found
folder = Replace(Host.Arg(0), "/", "\") & "\"
pages = Replace(Host.Arg(1), "/", "\") & "\"

Scanner.FileName = folder & "Photo.PNG"
Host.Check Scanner.FileName = LCase(folder & "photo.png"), "the name is lower-cased in run mode"
Host.Check Scanner.GetExifTagsCount() = 0, "a PNG has no EXIF tags"

Scanner.FileName = folder & "dpi.tif"
Host.Check Scanner.Xdpi = 300 And Scanner.Ydpi = 200, "TIFF 300 x 200 dpi: " & Scanner.Xdpi & " x " & Scanner.Ydpi
Scanner.FileName = folder & "dpi300.bmp"
Host.Check Scanner.Xdpi = 300 And Scanner.Ydpi = 300, "BMP at 300 dpi: " & Scanner.Xdpi & " x " & Scanner.Ydpi
Scanner.FileName = folder & "dense.psd"
Host.Check Scanner.Xdpi = 300 And Scanner.Ydpi = 300, "PSD at 300 dpi: " & Scanner.Xdpi & " x " & Scanner.Ydpi
Scanner.Xdpi = 150
Host.Check Scanner.Xdpi = 150, "a put holds"
Scanner.FileName = folder & "photo.png"
Host.Check Scanner.Xdpi <> 150, "until the next load"

' A TIFF under a name no road lists takes GDI+ (its tags: the C++ test, since Wine's
' GDI+ copies no tags into the page bitmap).
Scanner.FileName = folder & "exif.tf"
Dim count
count = Scanner.GetExifTagsCount()
' The same name again refreshes the lists and the resolutions.
Scanner.Xdpi = 5
Scanner.FileName = folder & "exif.tf"
Host.Check Scanner.GetExifTagsCount() = count, "the same name lists the same tags: " & count
Host.Check Scanner.Xdpi = 72, "and refreshes Xdpi: " & Scanner.Xdpi

Scanner.Xdpi = 7
Scanner.FileName = ""
Host.Check Scanner.Xdpi = 7 And Scanner.GetExifTagsCount() = count, "an empty name keeps Xdpi and the lists"

Scanner.LoadImage pages & "doc.pdf"
Host.Check Scanner.PDFTitle <> "", "the document's title is read by LoadImage"
Scanner.FileName = folder & "missing.pdf"
Host.Check Scanner.PDFTitle = "", "a missing PDF empties the title"

Scanner.FileName = folder & "white.png"
Host.Check Scanner.BlankPageGetConfidence() = 100, "a white page scores 100: " & Scanner.BlankPageGetConfidence()
Host.Check Scanner.BlankPageIsBlank(99.5), "and is blank"
Scanner.FileName = folder & "half.png"
Dim half
half = Scanner.BlankPageGetConfidence()
Host.Check half > 40 And half < 60, "a half-black page scores about 50: " & half
Scanner.Xdpi = 123
Scanner.FileName = folder & "broken.png"
Host.Check Scanner.Xdpi = 123, "a corrupt PNG changes nothing"
Host.Check Scanner.BlankPageGetConfidence() = half, "the page bitmap stays"
Host.Log "end of script"
