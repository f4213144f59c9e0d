' Big jobs as a user runs them, for big-jobs-check.sh: Host.Arg(1) pages scanned in
' process and saved with SaveAllPage2PDF and SaveAllPage2TIF (one file each, the default
' compression), then as many scanned directly into a folder and merged with DirectMergeTIF
' and DirectMergePDF, all into the folder Host.Arg(0). After each file the script says
' "written: NAME" and waits until the checker has read it and deleted it, so that no more
' than one output lies on the disk at a time.
Option Explicit

Dim out, pages, started, waited

out = Host.Arg(0)
pages = CInt(Host.Arg(1))

Sub Handed(name, seconds)
    Host.Log "written: " & name & " in " & seconds & " s"
    Dim left
    left = 3600000
    Do While Host.FileCount(out & "\" & name) > 0 And left > 0
        Host.Wait 500
        left = left - 500
    Loop
    Host.Check Host.FileCount(out & "\" & name) = 0, name & " was read by the checker"
End Sub

' Timer counts the seconds since midnight: a step that passes midnight adds a day.
Function Seconds()
    Dim elapsed
    elapsed = Timer - started
    If elapsed < 0 Then elapsed = elapsed + 86400
    Seconds = CLng(elapsed)
End Function

Scanner.SelectImageSourceByIndex 0
Scanner.PixelType = 2
Scanner.DPI = 300
started = Timer
Host.Check Scanner.Scan() = 1, "the scan started"
waited = 0
Do While Host.EventCount("EndScan") < pages And waited < 3600000
    Host.Wait 200
    waited = waited + 200
Loop
Host.Check Scanner.TotalPage = pages, Scanner.TotalPage & " pages scanned"
Host.Log "scanned: " & pages & " pages in " & Seconds() & " s"

started = Timer
Host.Check Scanner.SaveAllPage2PDF(out & "\all.pdf", True, 0), "SaveAllPage2PDF"
Handed "all.pdf", Seconds()
Host.Check Scanner.TIFCompression = 0, "the default compression"
started = Timer
Host.Check Scanner.SaveAllPage2TIF(out & "\all.tif", True, 0), "SaveAllPage2TIF"
Handed "all.tif", Seconds()
Scanner.DeleteAllPages

Scanner.DirectScanInit True, out & "\direct", "tif"
started = Timer
Host.Check Scanner.Scan() = 1, "the direct scan started"
waited = 0
Do While Host.EventCount("DirectScanedAllPage") < 1 And waited < 3600000
    Host.Wait 200
    waited = waited + 200
Loop
Host.Check Host.FileCount(out & "\direct\*.tif") = pages, Host.FileCount(out & "\direct\*.tif") & " direct-scan files"
Host.Log "direct scan: " & pages & " pages in " & Seconds() & " s"
started = Timer
Scanner.DirectMergeTIF out & "\merged.tif"
Handed "merged.tif", Seconds()
started = Timer
Scanner.DirectMergePDF out & "\merged.pdf"
Handed "merged.pdf", Seconds()
Scanner.DirectScanClearAllPages out & "\direct"
Host.Check Host.FileCount(out & "\direct\*.tif") = 0, "the direct-scan files cleared"
Scanner.DirectScanInit False, "", ""
Host.Log "end of script"
