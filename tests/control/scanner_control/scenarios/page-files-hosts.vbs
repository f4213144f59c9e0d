' One host of page-files-hosts.sh. Host.Arg(0) is the role, Host.Arg(1) the road
' ("process" or "bridge"), Host.Arg(2) the folder the shell and the hosts share.
'   scan:  scans the virtual scanner's pages, says so, then waits to be killed.
'   keep:  scans, says so, waits for the file "save" in the shared folder, then saves the
'          pages with SaveAllPage2PDF and SaveAllPage2TIF there and ends.
'   start: a control that starts and ends.
Option Explicit

Dim role, road, shared, waited
role = Host.Arg(0)
road = Host.Arg(1)
shared = Host.Arg(2)

Sub ScanPages()
    If road = "bridge" Then
        Host.Check Scanner.ConnectKelvane(), "ConnectKelvane"
        Host.Check Host.WaitForEvent("ConnectedKelvane", 15000), "the bridge listed its sources"
    End If
    Host.Check Scanner.SelectImageSourceByIndex(0), "SelectImageSourceByIndex 0"
    Scanner.Scan
    Host.Check Host.WaitForEvent("EndAllScan", 60000), "the batch ended"
    waited = 0
    Do While Scanner.TotalPage < CInt(Host.Arg(3)) And waited < 10000
        Host.Wait 100
        waited = waited + 100
    Loop
    Host.Check Scanner.TotalPage = CInt(Host.Arg(3)), Scanner.TotalPage & " pages in the list"
    Host.Log "pages ready: " & role
End Sub

Select Case role
Case "scan"
    ScanPages
    Host.Wait 120000
    Host.Fail "not killed"
Case "keep"
    ScanPages
    waited = 0
    Do While Host.FileCount(shared & "\save") = 0 And waited < 120000
        Host.Wait 100
        waited = waited + 100
    Loop
    Host.Check Host.FileCount(shared & "\save") = 1, "told to save"
    Host.Check Scanner.SaveAllPage2PDF(shared & "\kept.pdf", True, 0), "SaveAllPage2PDF"
    Host.Check Scanner.SaveAllPage2TIF(shared & "\kept.tif", True, 0), "SaveAllPage2TIF"
    If road = "bridge" Then Scanner.DisconnectKelvane
Case "start"
    Host.Wait 200
End Select
Host.Log "end of script: " & role
