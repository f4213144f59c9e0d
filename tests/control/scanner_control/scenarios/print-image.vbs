' PrintImage prints every page of the buffer on the default printer, laid out by the
' Print... properties; with True, after the "Print Setup" dialog. Host.Arg(0) is the folder
' of the print fixtures (five.tif: five pages of 600 x 400 at 100 dpi). The jobs are
' checked in the order they print by print-scenario.sh; each "job n" below is one of them.
Option Explicit
Dim folder
folder = Host.Arg(0)

Host.Check Scanner.PrintImage(False) = 0, "no page yet: nothing printed"
Scanner.LoadImage folder & "\five.tif"
Host.Wait 200
Host.Check Scanner.TotalPage = 5, "five pages in the buffer: " & Scanner.TotalPage

' Job 1: five pages in 2 x 2 cells, outlined.
Scanner.PrintColCount = 2
Scanner.PrintRowCount = 2
Scanner.PrintOutline = True
Host.Check Scanner.PrintImage(False) = 1, "five pages in 2 x 2 cells printed"
Scanner.PrintColCount = 1
Scanner.PrintRowCount = 1
Scanner.PrintOutline = False

' Start and end. Job 2: pages 1 and 2.
Scanner.PrintStartPage = 0
Scanner.PrintEndPage = 0
Host.Check Scanner.PrintImage(False) = 0, "start 0, end 0 prints nothing"
Scanner.PrintEndPage = 2
Host.Check Scanner.PrintImage(False) = 1, "start 0, end 2 prints pages 1 and 2"
Scanner.PrintStartPage = 3
Host.Check Scanner.PrintImage(False) = 0, "start 3, end 2 is a wrong input"
Scanner.PrintStartPage = 6
Scanner.PrintEndPage = -1
Host.Check Scanner.PrintImage(False) = 0, "a start beyond the last page is a wrong input"
Scanner.PrintStartPage = -1
Scanner.PrintEndPage = 6
Host.Check Scanner.PrintImage(False) = 0, "an end beyond the last page is a wrong input"
Scanner.PrintEndPage = -1
Scanner.PrintColCount = 256
Host.Check Scanner.PrintImage(False) = 0, "256 columns count as 0: a wrong input"
Scanner.PrintColCount = 1

' Page 5 alone: job 3 at its natural size, centred; job 4 at the top left; job 5 at the
' bottom right; job 6 with the horizontal alignment 7 (centred) at the bottom; job 7
' stretched, with a margin of 266 mm acting as 10.
Scanner.PrintStartPage = 5
Scanner.PrintEndPage = 5
Host.Check Scanner.PrintImage(False) = 1, "page 5 at its natural size"
Scanner.PrintHorzAlign = 0
Scanner.PrintVertAlign = 0
Host.Check Scanner.PrintImage(False) = 1, "page 5 at the top left"
Scanner.PrintHorzAlign = 2
Scanner.PrintVertAlign = 2
Host.Check Scanner.PrintImage(False) = 1, "page 5 at the bottom right"
Scanner.PrintHorzAlign = 7
Host.Check Scanner.PrintImage(False) = 1, "page 5 centred at the bottom"
Scanner.PrintHorzAlign = 1
Scanner.PrintVertAlign = 1
Scanner.PrintStretch = True
Scanner.PrintMarginX = 266
Host.Check Scanner.PrintImage(False) = 1, "page 5 stretched"

' The dialog: cancelled, nothing; OK, job 8 as job 7.
Host.AnswerDialog "Print Setup", 2
Host.Check Scanner.PrintImage(True) = 0, "the dialog cancelled: nothing printed"
Host.AnswerDialog "Print Setup", 1
Host.Check Scanner.PrintImage(True) = 1, "the dialog answered OK: printed"
Host.Check Host.FileCount(Host.TempFolder & "print*.tif") = 0, "PrintImage deletes its print file before it returns"

Scanner.DeleteAllPages
Host.Check Scanner.PrintImage(False) = 0, "no page left: nothing printed"
Host.Log "end of script"
