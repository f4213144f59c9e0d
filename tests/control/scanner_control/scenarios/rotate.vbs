' The shown page turned by 30 and then by 90 degrees: each turn starts from the page
' itself, so the picture for Host.Arg(1) shows the turn by 90 alone. Host.Arg(0) is the
' folder of the page fixtures.
Option Explicit

Scanner.Border = False
Scanner.LoadImage Host.Arg(0) & "\halves.png"
Scanner.SetActivePageNo 1
Scanner.RotateAt 30
Scanner.RotateAt 90
Host.Check Scanner.FileWidth = 200 And Scanner.FileHeight = 100, "the turned page keeps its 200 x 100"
Scanner.RotateAt 90
Host.Check Scanner.TotalPage = 1, "turning changes no page"
Host.Wait 200
Host.Screenshot Host.Arg(1)
Host.Log "end of script"
