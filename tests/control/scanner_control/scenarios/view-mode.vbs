' One view mode on a running form: the image Host.Arg(0) shown in mode Host.Arg(1), with
' ViewSize Host.Arg(2) when it is not "-", and a picture of it for Host.Arg(3).
Option Explicit

Scanner.Border = False
Scanner.LoadImage Host.Arg(0)
Scanner.SetActivePageNo 1
Scanner.View = CInt(Host.Arg(1))
If Host.Arg(2) <> "-" Then Scanner.ViewSize = CDbl(Host.Arg(2))
Host.Check Scanner.View = CInt(Host.Arg(1)), "View reads back " & Host.Arg(1) & ", got " & Scanner.View
Host.Wait 200
Host.Log "FileLeft " & Scanner.FileLeft & ", FileTop " & Scanner.FileTop & ", ViewSize " & Scanner.ViewSize
Host.Screenshot Host.Arg(3)
Host.Log "end of script"
