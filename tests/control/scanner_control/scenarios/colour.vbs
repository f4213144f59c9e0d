' The display adjustments on patches.bmp, one at a time, each shown in a screenshot that
' colour-check.sh compares with ImageMagick. Host.Arg(0) is the folder of the page
' fixtures, Host.Arg(1) the folder of the screenshots.
Option Explicit

Dim shots
shots = Host.Arg(1) & "\"

Sub Shoot(name)
    Host.Wait 150
    Host.Screenshot shots & name & ".bmp"
End Sub

Scanner.Border = False
' The viewer exists but shows nothing: its canvas has no attributes yet.
Scanner.Saturation = 0.5
Host.Check Scanner.Saturation = 0.5, "Saturation put first on a fresh control reads back"
Scanner.Saturation = 1
Scanner.Brightness = 0.5
Host.Check Scanner.Brightness = 0.5, "a put before any image is stored"
Host.Check Scanner.BlankPageGetConfidence() = 0, "without a page bitmap the confidence is 0"
Host.Check Not Scanner.BlankPageIsBlank(0), "without a score the page is not blank, even against 0"

Scanner.LoadImage Host.Arg(0) & "\patches.bmp"
Scanner.SetActivePageNo 1
' A neutral contrast redraws through the viewer's adjustments: the brightness put
' before the image must not be among them.
Scanner.Contrast = 1
Shoot "stored"

Scanner.Brightness = 0.1
Shoot "brightness"
Scanner.Brightness = 0
Scanner.Contrast = 1.5
Shoot "contrast"
Scanner.Contrast = 1
Scanner.Gamma = 2
Shoot "gamma"
Scanner.Gamma = 1
Scanner.Hue = 180
Shoot "hue"
Scanner.Hue = 0
Scanner.Saturation = 0.3
Shoot "saturation"
Host.Check Scanner.Brightness = 0 And Abs(Scanner.Saturation - 0.3) < 0.000001, "the getters return the last puts, stored as floats"

' The page's own attributes come back with a page change.
Scanner.SetActivePageNo 1
Shoot "page-change"
Host.Log "end of script"
