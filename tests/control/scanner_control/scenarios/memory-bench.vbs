' The host's memory with scanned pages, for tools/memory-bench.sh: the virtual scanner's
' Host.Arg(0) pages are scanned in process; then, unless Host.Arg(1) is "scan", every page
' is shown in turn and the pages are saved with SaveAllPage2PDF (Host.Arg(2)) and
' SaveAllPage2TIF uncompressed (Host.Arg(3)). The script runner measures the peak.
Option Explicit

Dim pages, waited, started, page
pages = CInt(Host.Arg(0))
Scanner.SelectImageSourceByIndex 0
Scanner.PixelType = 2
started = Timer
Host.Check Scanner.Scan() = 1, "the scan started"
waited = 0
Do While Host.EventCount("EndScan") < pages And waited < 600000
    Host.Wait 100
    waited = waited + 100
Loop
Host.Check Scanner.TotalPage = pages, Scanner.TotalPage & " pages scanned"
Host.Log "scan ms: " & CLng((Timer - started) * 1000)
If Host.Arg(1) <> "scan" Then
    started = Timer
    For page = 1 To pages
        Scanner.SetActivePageNo page
        Host.Wait 1
    Next
    Host.Log "paging ms: " & CLng((Timer - started) * 1000)
    started = Timer
    Host.Check Scanner.SaveAllPage2PDF(Host.Arg(2), True, 0), "SaveAllPage2PDF"
    Host.Log "SaveAllPage2PDF ms: " & CLng((Timer - started) * 1000)
    Scanner.TIFCompression = 4
    started = Timer
    Host.Check Scanner.SaveAllPage2TIF(Host.Arg(3), True, 0), "SaveAllPage2TIF"
    Host.Log "SaveAllPage2TIF ms: " & CLng((Timer - started) * 1000)
End If
Host.Log "end of script"
