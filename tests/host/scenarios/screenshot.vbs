' Paints the control in a colour of the script's choosing and writes a screenshot of
' the window to the path given as Host.Arg(0).
Scanner.Color = RGB(200, 30, 60)
Host.Wait 100
Host.Screenshot Host.Arg(0)
Host.Log "screenshot written to " & Host.Arg(0)
