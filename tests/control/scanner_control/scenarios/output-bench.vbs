' The end-to-end PDF save timed on scanned pages, for tools/output-bench.sh: the virtual
' scanner's pages are scanned in process, saved with SaveAllPage2PDF (Host.Arg(0)) and
' written as one uncompressed TIFF (Host.Arg(1), ".tif" added) for the converters, which
' is also the time of the temporary TIFF inside the PDF save.
Option Explicit

Dim pages, waited, started
pages = CInt(Host.Arg(2))
Scanner.SelectImageSourceByIndex 0
Scanner.PixelType = 2
Host.Check Scanner.Scan() = 1, "the scan started"
waited = 0
Do While Host.EventCount("EndScan") < pages And waited < 600000
    Host.Wait 100
    waited = waited + 100
Loop
Host.Check Scanner.TotalPage = pages, Scanner.TotalPage & " pages scanned"
started = Timer
Host.Check Scanner.SaveAllPage2PDF(Host.Arg(0), True, 0), "SaveAllPage2PDF"
Host.Log "SaveAllPage2PDF ms: " & CLng((Timer - started) * 1000)
Scanner.TIFCompression = 4
started = Timer
Host.Check Scanner.SaveAllPage2TIF(Host.Arg(1), True, 0), "the uncompressed TIFF"
Host.Log "SaveAllPage2TIF ms: " & CLng((Timer - started) * 1000)
Host.Log "end of script"
