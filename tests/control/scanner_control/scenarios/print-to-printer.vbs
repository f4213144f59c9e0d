' PrintImage2Printer prints, on a printer named by the host and with the PrintSet...
' settings, the image opened through FileName, or the frames of the TIFF or PDF file it
' names. Host.Arg(0) is the folder of the print fixtures. print-scenario.sh checks the jobs
' in the order they print; each "job n" below is one of them.
Option Explicit
Dim folder, temp, xdpi, ydpi
folder = Host.Arg(0)
temp = Host.TempFolder

Host.Check Scanner.PrintImage2Printer("ScannerA4") = 0, "no image yet: nothing printed"
Scanner.FileName = folder & "\small.bmp"
Host.Wait 100
Host.Check Scanner.PrintImage2Printer("NoSuchPrinter") = 0, "a printer that is not there: nothing printed"

' Job 1: the Letter queue with its own settings, which keep it portrait.
Scanner.PrintUseDefaultPreference = True
Scanner.PrintSetOrientation = 1
Host.Check Scanner.PrintImage2Printer("ScannerLetter") = 1, "the Letter queue with its own settings"
Scanner.PrintUseDefaultPreference = False
' Job 2: landscape; job 3: paper 11 (A5); job 4: named by PrintSetDocumentName.
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "landscape"
Scanner.PrintSetOrientation = 0
Scanner.PrintSetPaperSize = 11
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "paper 11"
Scanner.PrintSetPaperSize = 0
Scanner.PrintSetDocumentName = "print-to-printer-named"
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "named by PrintSetDocumentName"
Scanner.PrintSetDocumentName = ""
' Job 5: with the default settings written, the image at its natural size.
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "the default settings"
' Job 6: an image of 200 x 100 dpi.
Scanner.FileName = folder & "\ppi.bmp"
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "200 x 100 dpi"

' Job 7: the five frames of a TIFF file, one a sheet; the resolutions stay as they were.
Scanner.FileName = folder & "\five.tif"
xdpi = Scanner.Xdpi
ydpi = Scanner.Ydpi
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "five frames"
Host.Check Host.FileCount(temp & "print*.tif") = 0, "the print file goes once the job has printed"
Host.Check Scanner.Xdpi = xdpi And Scanner.Ydpi = ydpi, "Xdpi and Ydpi as they were: " & Scanner.Xdpi & " x " & Scanner.Ydpi
' Job 8: a one-frame TIFF prints the image itself.
Scanner.FileName = folder & "\small.tif"
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "a one-frame TIFF"
' Job 9: a three-page document. The print queue takes a job whose name ends in ".pdf" for a
' PDF file, so this one gets a name of its own.
Scanner.FileName = folder & "\three.pdf"
Scanner.PDFAuthor = "the host's author"
Scanner.PrintSetDocumentName = "print-to-printer-document"
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, "a three-page document"
Scanner.PrintSetDocumentName = ""
Host.Check Scanner.PDFAuthor = "the host's author", "PDFAuthor as the host set it: " & Scanner.PDFAuthor
' A frame above the limit fails the job: nothing prints, and no print file is left.
Scanner.FileName = folder & "\over.tif"
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 0, "a frame above the limit prints nothing"
Host.Check Host.FileCount(temp & "print*.tif") = 0, "no print file left"
' A queue that refuses the job: the spooler's failure is the member's.
Scanner.FileName = folder & "\small.tif"
Host.Check Scanner.PrintImage2Printer("ScannerRefusing") = 0, "a queue that refuses the job prints nothing"
Host.Log "end of script"
