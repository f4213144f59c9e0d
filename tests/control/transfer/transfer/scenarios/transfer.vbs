' The transfer members as a VB program drives them: bitmap handles, the clipboard and a
' picture object out; the picture and the clipboard back in, which leave the page list
' alone. Host.Arg(0) is the folder of the page fixtures.
Option Explicit

Dim first, second, pic, pasted
Scanner.Border = False
Host.Check Scanner.Copy2HBITMAP() = 0, "no page yet: Copy2HBITMAP gives 0"
Host.Check Not Scanner.Copy2Clipboard(), "no page yet: Copy2Clipboard is False"
Host.Check Scanner.Copy2PictureBox() Is Nothing, "no page yet: Copy2PictureBox gives Nothing"

Scanner.LoadImage Host.Arg(0) & "\save.png"
Host.Wait 200
Host.Check Scanner.FileWidth = 200 And Scanner.FileHeight = 150, "the page is shown"
first = Scanner.Copy2HBITMAP()
second = Scanner.Copy2HBITMAP()
Host.Check first <> 0 And second <> 0 And first <> second, "two copies are two bitmaps: " & first & ", " & second
Host.Check Scanner.Copy2Clipboard(), "the page is on the clipboard"

Set pic = Scanner.Copy2PictureBox()
Host.Check Not pic Is Nothing, "Copy2PictureBox gives a picture"
Host.Check pic.Type = 1 And pic.Handle <> 0, "the picture holds a bitmap"
' 200 x 150 pixels at the screen's 96 dpi, in HIMETRIC.
Host.Check Abs(pic.Width - 5292) <= 2 And Abs(pic.Height - 3969) <= 2, "the picture is the page's size: " & pic.Width & " x " & pic.Height

Scanner.ImportFromPictureBox pic
pasted = Scanner.PasteFromClipboard()
Host.Log "PasteFromClipboard: " & pasted
Host.Check Scanner.TotalPage = 1 And Scanner.FileWidth = 200, "importing and pasting leave the page list alone"
Set pic = Nothing
Scanner.DeleteAllPages
Host.Log "end of script"
