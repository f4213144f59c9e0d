' The control on a window, driven as a VB form drives it: its properties read and set,
' then a picture of the window written to Host.Arg(0).
Option Explicit
Host.Log "Border " & Scanner.Border & ", HighQuality " & Scanner.HighQuality & _
         ", JPEGQuality " & Scanner.JPEGQuality & ", Xdpi " & Scanner.Xdpi & ", Ydpi " & Scanner.Ydpi
Scanner.PrintMarginX = 20
Scanner.PDFTitle = "Scanned pages"
Scanner.TIFCompression = 4
Host.Log "PrintMarginX " & Scanner.PrintMarginX & ", PDFTitle """ & Scanner.PDFTitle & _
         """, TIFCompression " & Scanner.TIFCompression
Host.Wait 300
Host.Screenshot Host.Arg(0)
Host.Log "the control's window: " & Host.Arg(0)
