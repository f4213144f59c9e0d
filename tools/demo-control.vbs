' The control on a window, driven as a VB form drives it: its properties read and set,
' the multi-page TIFF Host.Arg(0) loaded into its page list, the second page shown with
' a caption over it, then a picture of the window written to Host.Arg(1).
Option Explicit
Host.Log "Border " & Scanner.Border & ", HighQuality " & Scanner.HighQuality & _
         ", JPEGQuality " & Scanner.JPEGQuality & ", Xdpi " & Scanner.Xdpi & ", Ydpi " & Scanner.Ydpi
Scanner.PrintMarginX = 20
Scanner.PDFTitle = "Scanned pages"
Scanner.TIFCompression = 4
Host.Log "PrintMarginX " & Scanner.PrintMarginX & ", PDFTitle """ & Scanner.PDFTitle & _
         """, TIFCompression " & Scanner.TIFCompression

Scanner.LoadImage Host.Arg(0)
Host.Log "pages loaded: " & Scanner.TotalPage & ", current page " & Scanner.GetActivePageNo
Scanner.SetActivePageNo 2
Scanner.TextFontSize = 28
Scanner.TextColor = RGB(192, 0, 0)
Scanner.TextStyle = 2
Scanner.SetOutlineTextBorderColor RGB(0, 0, 0)
Scanner.SetOutlineTextBackColor RGB(255, 255, 0)
Scanner.DrawText 16, 16, "Page " & Scanner.GetActivePageNo & " of " & Scanner.TotalPage
Host.Log "shown: page " & Scanner.GetActivePageNo & ", " & Scanner.FileWidth & " x " & Scanner.FileHeight & " pixels"
Host.Wait 300
Host.Screenshot Host.Arg(1)
Host.Log "the control's window: " & Host.Arg(1)
