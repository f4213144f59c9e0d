' Rotate, Rotate90, Rotate180 and Rotate270 on the shown picture, each row's result saved
' with Save; rotate-flip-check.sh compares the files with ImageMagick's turns and mirrors
' of the picture before them. Host.Arg(0) is the folder of the page fixtures, Host.Arg(1)
' the folder the files go to.
Option Explicit

Dim fixtures, out
fixtures = Host.Arg(0) & "\"
out = Host.Arg(1) & "\"

Sub Expect(result, wanted, what)
    Host.Check result = wanted, what & " gives " & result & ", expected " & wanted
End Sub

Sub Show(fixture, pageNo)
    Scanner.LoadImage fixtures & fixture
    Scanner.SetActivePageNo pageNo
    Host.Wait 200
End Sub

' Save writes the size painted last, so each turn waits for its paint.
Sub Turn(member)
    Select Case member
        Case "Rotate90": Scanner.Rotate90
        Case "Rotate180": Scanner.Rotate180
        Case "Rotate270": Scanner.Rotate270
        Case Else: Scanner.Rotate CInt(member)
    End Select
    Host.Wait 200
End Sub

Dim row, f, i

Scanner.Border = False
Scanner.HighQuality = False
Show "turn.png", 1
Expect Scanner.Save(out & "before", "png"), 1, "Save before a turn"

' Rows of "name member...": the members one after the other on the picture loaded anew.
For Each row In Array("rotate-0 0", "rotate-1 1", "rotate-2 2", "rotate-3 3", "rotate-4 4", "rotate-5 5", "rotate-6 6", _
                      "rotate-7 7", "rotate-8 8", "rotate-9 9", "rotate-10 10", "rotate-11 11", "rotate-12 12", _
                      "rotate-minus-1 -1", "rotate90 Rotate90", "rotate180 Rotate180", "rotate270 Rotate270", _
                      "rotate90-4 Rotate90 Rotate90 Rotate90 Rotate90", "rotate-0-3 0 3", "rotate-4-rotate270 4 Rotate270")
    Show "turn.png", 1
    f = Split(row)
    For i = 1 To UBound(f)
        Turn f(i)
    Next
    Expect Scanner.Save(out & f(0), "png"), 1, "Save after " & row
Next

' A page change replaces the turned picture with the page as it is.
Show "marks.tif", 1
Expect Scanner.Save(out & "marks-before", "png"), 1, "Save of page 1"
Turn "Rotate90"
Expect Scanner.Save(out & "marks-turned", "png"), 1, "Save of page 1 turned"
Scanner.SetActivePageNo 2
Host.Wait 200
Scanner.SetActivePageNo 1
Host.Wait 200
Expect Scanner.Save(out & "marks-again", "png"), 1, "Save of page 1 after a page change"
Host.Log "end of script"
