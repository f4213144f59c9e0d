' FileName shows the image it opens, and a drag selects pixels of what is shown. Host.Arg(0)
' is the folder of the page fixtures, Host.Arg(1) the folder the files go to, Host.Arg(2)
' the screenshot of the picture at View 5. marked.png is 300 x 200 red with a 10 x 10 blue
' square at 150, 100. The viewer's client edge puts its own 2 pixels in: a point (x, y) of
' the viewer is Host point (x + 2, y + 2).
Option Explicit

Dim fixtures, out
fixtures = Host.Arg(0) & "\"
out = Host.Arg(1) & "\"

Sub Expect(result, wanted, what)
    Host.Check result = wanted, what & " gives " & result & ", expected " & wanted
End Sub

' A left drag between two viewer points, started past the double-click time; the band is
' photographed before the release and after it.
Sub Drag(x1, y1, x2, y2, name)
    Dim midX, midY
    midX = (x1 + x2) \ 2 + 2
    midY = (y1 + y2) \ 2 + 2
    Host.Wait 600
    Host.MouseDown x1 + 2, y1 + 2
    Host.MouseMove midX, midY
    Host.MouseMove x2 + 2, y2 + 2
    Host.Wait 100
    Host.Screenshot out & name & "-band.bmp"
    Host.MouseUp x2 + 2, y2 + 2
    Host.Wait 100
    Host.Screenshot out & name & "-released.bmp"
End Sub

Scanner.Border = False
' Pages in the list stay behind the opened image.
Scanner.LoadImage fixtures & "three.tif"
Scanner.FileName = fixtures & "marked.png"
Scanner.View = 5
Host.Wait 200
Expect Scanner.FileWidth & " x " & Scanner.FileHeight, "300 x 200", "the shown image after FileName"
Expect Scanner.TotalPage, 3, "the page list after FileName"
Host.Screenshot Host.Arg(2)

' At 200 % image pixel (x, y) is viewer point (2x, 2y): pixels 120, 80 to 200, 140.
Scanner.EnablePanning = False
Scanner.View = 7
Host.Wait 200
Drag 240, 160, 400, 280, "zoom2"
Expect Scanner.Crop2ImageFile(out & "zoom2", "png"), 1, "Crop2ImageFile at 200 %"

' At 300 % scrolled by 150, 90 the same pixels are viewer points 210, 150 to 450, 330.
Scanner.View = 8
Scanner.ViewSize = 3
Scanner.SetScrollBarPos 150, 90
Host.Wait 200
Expect Scanner.GetHorzScrollBarPos() & ", " & Scanner.GetVertScrollBarPos(), "150, 90", "the scroll position"
Drag 210, 150, 450, 330, "scrolled"
Expect Scanner.Crop2ImageFile(out & "scrolled", "png"), 1, "Crop2ImageFile at 300 %, scrolled"

' A page of the list is shown again, as before.
Scanner.SetActivePageNo 3
Host.Wait 100
Expect Scanner.FileWidth, 340, "the shown image after SetActivePageNo 3"
Host.Log "end of script"
