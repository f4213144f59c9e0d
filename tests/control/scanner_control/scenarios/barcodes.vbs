' Barcode reading on a running form, beside zbarimg's and dmtxread's readings of the same
' fixtures. Host.Arg(0) is the folder of the barcode fixtures
' (tests/barcode/make_barcode_fixtures.sh); barcode-scenario.sh passes the readings after it
' (Host.Arg(1) to Host.Arg(4)).
Option Explicit

Dim folder
folder = Host.Arg(0)

' The tools' reading of page (Host.Arg(1)), transparent (Host.Arg(2)) or mixed
' (Host.Arg(4)), one "TYPE:TEXT" a symbol, the lines joined by "|".
Function ToolsReading(name)
    Dim joined
    If name = "page" Then
        joined = Host.Arg(1)
    ElseIf name = "mixed" Then
        joined = Host.Arg(4)
    Else
        joined = Host.Arg(2)
    End If
    If joined = "" Then
        ToolsReading = Array()
    Else
        ToolsReading = Split(joined, "|")
    End If
End Function

' The symbols of the last read, in the control's order.
Function ControlReading(count)
    Dim lines, i
    If count <= 0 Then
        ControlReading = Array()
        Exit Function
    End If
    ReDim lines(count - 1)
    For i = 0 To count - 1
        lines(i) = Scanner.BarCodeGetType(i) & ":" & Scanner.BarCodeGetValue(i)
    Next
    ControlReading = lines
End Function

' Index loops and our own join: this script engine has neither For Each over arrays nor Join.
Function Joined(list, separator)
    Dim i
    Joined = ""
    For i = 0 To UBound(list)
        If i > 0 Then Joined = Joined & separator
        Joined = Joined & list(i)
    Next
End Function

Function Contains(list, item)
    Dim i
    Contains = False
    For i = 0 To UBound(list)
        If list(i) = item Then Contains = True
    Next
End Function

' The same symbols as the tools, each once, whatever the order.
Function SameSymbols(ours, theirs)
    Dim i
    SameSymbols = (UBound(ours) = UBound(theirs))
    For i = 0 To UBound(ours)
        If Not Contains(theirs, ours(i)) Then SameSymbols = False
    Next
End Function

Sub Show(name)
    Scanner.LoadImage folder & "\" & name
    Scanner.SetActivePageNo 1
    Host.Wait 50
End Sub

Dim count, reading, expected
Host.Check Scanner.BarCodeReadByZone(0, 0, 0, 10) = -1, "a zone without width gives -1 with no image shown"
Host.Check Scanner.BarCodeReadFullPage() = -1, "with no image shown a full-page read gives -1"
Host.Check Scanner.BarCodeGetScore(0) = 100 And Scanner.BarCodeGetScore(-5) = 100, "the score is 100 for any index"

Show "page.png"
count = Scanner.BarCodeReadFullPage()
reading = ControlReading(count)
Host.Check count = 4, "the page holds four symbols: " & count
Host.Check SameSymbols(reading, ToolsReading("page")), "zbarimg reads the same: " & Joined(reading, ", ")
Host.Check Joined(reading, "|") = "CODE-128:Parvex-128|EAN-13:5901234123457|CODE-39:PARVEX39|QR-Code:Hello QR", _
    "in reading order: top edge, then left edge"
Host.Check Scanner.BarCodeGetType(-1) = "" And Scanner.BarCodeGetValue(-1) = "", "index -1 gives """""
Host.Check Scanner.BarCodeGetType(count) = "" And Scanner.BarCodeGetValue(count) = "", "index count gives """""
Host.Check Scanner.BarCodeGetType(32767) = "" And Scanner.BarCodeGetValue(32767) = "", "index 32767 gives """""

Host.Check Scanner.BarCodeReadByZone(780, 60, 500, 160) = 1, "a zone over the EAN-13 finds one symbol"
Host.Check Scanner.BarCodeGetValue(0) = "5901234123457", "and its text: " & Scanner.BarCodeGetValue(0)
Host.Check Scanner.BarCodeReadByZone(780, -100, 1000, 320) = 1 And Scanner.BarCodeGetType(0) = "EAN-13", _
    "a zone half outside the image is clipped to it"
Host.Check Scanner.BarCodeReadByZone(1400, 0, 100, 100) = -1, "a zone wholly right of the image gives -1"
Host.Check Scanner.BarCodeReadByZone(-200, -200, 100, 100) = -1, "a zone wholly above and left of it gives -1"
Host.Check Scanner.BarCodeReadByZone(0, 0, 100, -1) = -1, "a negative height gives -1"
Host.Check Scanner.BarCodeGetType(0) = "", "a read that gives -1 leaves no results"

Scanner.BarCodeReadScanMultiple = False
Host.Check Scanner.BarCodeReadFullPage() = 1 And Scanner.BarCodeGetType(0) = "CODE-128", "without multiple only the first in reading order"
Scanner.BarCodeReadScanMultiple = True
Scanner.BarCodeReadScanWithoutRotation = False
Scanner.BarCodeReadScan90Rotation = False
count = Scanner.BarCodeReadFullPage()
Host.Check count = 1 And Scanner.BarCodeGetType(0) = "QR-Code", "the 45-degree passes alone read only the QR-Code: " & Joined(ControlReading(count), ", ")
Scanner.BarCodeReadScanWithoutRotation = True
Scanner.BarCodeReadScan90Rotation = True

Show "transparent.png"
count = Scanner.BarCodeReadFullPage()
reading = ControlReading(count)
Host.Check count = 2 And SameSymbols(reading, ToolsReading("transparent")), _
    "a Code 128 and a Data Matrix on a transparent background read over white: " & Joined(reading, ", ")

Show "mixed.png"
count = Scanner.BarCodeReadFullPage()
reading = ControlReading(count)
Host.Check count = 12 And SameSymbols(reading, ToolsReading("mixed")), _
    "twelve symbols of ten kinds, three of them Data Matrix, in one read: " & Joined(reading, ", ")
Host.Check Scanner.BarCodeReadByZone(660, 60, 120, 110) = 1 And Scanner.BarCodeGetType(0) = "DataMatrix" And _
    Scanner.BarCodeGetValue(0) = "Parvex DM-42", "a zone over the Data Matrix beside the Code 128 finds it alone"

Show "utf8-qr.png"
' "QR-Code:Größe №5": 16 characters once the argument is UTF-16.
expected = Host.Arg(3)
Host.Check Len(expected) = 16, "zbarimg's reading of the UTF-8 QR-Code arrives as 16 characters: " & Len(expected)
Host.Check Scanner.BarCodeReadFullPage() = 1 And Scanner.BarCodeGetType(0) & ":" & Scanner.BarCodeGetValue(0) = expected, _
    "the UTF-8 text of a QR-Code arrives as it is"

Show "page.pdf"
Host.Check Scanner.FileWidth = 1120 And Scanner.FileHeight = 800, "the PDF page is rendered at 96 dpi: " & Scanner.FileWidth & " x " & Scanner.FileHeight
count = Scanner.BarCodeReadFullPage()
reading = ControlReading(count)
Host.Check count = 4 And SameSymbols(reading, ToolsReading("page")), "the symbols of the rendered PDF page: " & Joined(reading, ", ")

Host.Reactivate
Host.Check Scanner.BarCodeGetScore(0) = 100, "after the window is made anew the reader is there"
Show "page.png"
Host.Check Scanner.BarCodeReadFullPage() = 4, "and reads"
Host.Log "end of script"
