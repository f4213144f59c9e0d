' Ten PDFs of the shown page in a row, named Host.Arg(2)-1 to -10 in Host.Arg(1); run by
' two hosts at once. Host.Arg(0) is the folder of the page fixtures.
Option Explicit
Dim i
Scanner.LoadImage Host.Arg(0) & "\save.png"
Host.Wait 200
Scanner.DPI = 300
Host.Log "temporary folder " & Host.TempFolder
For i = 1 To 10
    Host.Check Scanner.Save(Host.Arg(1) & "\" & Host.Arg(2) & "-" & i, "pdf") = 1, "Save as pdf " & i
Next
Host.Log "end of script"
