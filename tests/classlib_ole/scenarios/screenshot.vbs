' The control in place, painted by its OnDraw in colours the script chooses; the
' window's picture goes to Host.Arg(0).
Option Explicit
Host.Check Scanner.HasWindow, "the control has its window"
Dim before : before = Scanner.DrawCount
Scanner.BackColor = RGB(200, 30, 60)
Scanner.Caption = ""
Host.Wait 200
Host.Check Scanner.DrawCount > before, "the window painted again after the change"
Host.Screenshot Host.Arg(0)
Host.Log "screenshot written to " & Host.Arg(0)
