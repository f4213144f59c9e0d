' The pixel-format conversions on the three pages of marks.tif and on a document, each
' result shown in a screenshot that colour-check.sh reads. Host.Arg(0) is the folder of
' the page fixtures, Host.Arg(1) the folder of the screenshots.
Option Explicit

Dim shots, marks
shots = Host.Arg(1) & "\"
marks = Host.Arg(0) & "\marks.tif"

Sub Shoot(name)
    Host.Wait 150
    Host.Screenshot shots & name & ".bmp"
End Sub

Sub ShowPage(pageNo)
    Scanner.SetActivePageNo pageNo
    Host.Wait 100
End Sub

Sub CheckSize(w, h, what)
    Host.Check Scanner.FileWidth = w And Scanner.FileHeight = h, what & ": " & Scanner.FileWidth & " x " & Scanner.FileHeight
End Sub

Scanner.Border = False

' Nothing painted yet: the conversion changes nothing.
Scanner.LoadImage marks
Scanner.ConvertTo1bpp
ShowPage 1
Shoot "before-paint"

Scanner.ConvertTo1bpp
Shoot "one-bit-1"
CheckSize 200, 150, "page 1 keeps its size"
ShowPage 2
Shoot "one-bit-2"
CheckSize 240, 180, "page 2 is drawn from its own size"
ShowPage 3
Shoot "one-bit-3"
CheckSize 280, 210, "page 3 is drawn from its own size"

Scanner.LoadImage marks
ShowPage 1
Scanner.ConvertTo8bppGrayScale
Shoot "grey"
Scanner.LoadImage marks
ShowPage 1
Scanner.ConvertTo8bpp
Shoot "halftone"

' At half size every page halves.
Scanner.LoadImage marks
ShowPage 1
Scanner.View = 3
Host.Wait 100
Scanner.ConvertTo24bpp
Scanner.View = 0
ShowPage 1
CheckSize 100, 75, "page 1 halved"
ShowPage 2
CheckSize 120, 90, "page 2 halved"
ShowPage 3
CheckSize 140, 105, "page 3 halved"

' DeletePage empties the view: nothing is converted.
Scanner.LoadImage marks
ShowPage 1
Scanner.DeletePage 1
Scanner.ConvertTo1bpp
ShowPage 1
Shoot "after-delete"
CheckSize 240, 180, "the first page left is the second frame"

' A page of the document not shown yet is rendered before it is converted: page 3 is
' blue, so had it been left to be rendered when shown it would not be grey.
Scanner.LoadImage Host.Arg(0) & "\doc.pdf"
ShowPage 1
Scanner.ConvertTo8bppGrayScale
ShowPage 3
Shoot "document-page-3"
Host.Log "end of script"
