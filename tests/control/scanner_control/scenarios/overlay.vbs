' A text overlay on the shown page, set up as a form sets it, and a picture of it for
' Host.Arg(1). Host.Arg(0) is the folder of the page fixtures.
Option Explicit

Scanner.Border = False
Scanner.LoadImage Host.Arg(0) & "\photo.png"
Scanner.SetActivePageNo 1
Host.Check Scanner.TotalPage = 1 And Scanner.FileWidth = 250 And Scanner.FileHeight = 180, "the page is shown at 250 x 180"

Scanner.TextFontName = "Arial"
Scanner.TextFontSize = 30
Scanner.TextColor = &H0000FF
Scanner.TextStyle = 0
Scanner.ShowText = True
Scanner.DrawText 10, 20, "HHHH"
Host.Check Scanner.TextFontName = "Arial" And Scanner.TextFontSize = 30 And Scanner.TextColor = 255, "the overlay settings read back"
Host.Wait 200
Host.Screenshot Host.Arg(1)
Host.Log "end of script"
