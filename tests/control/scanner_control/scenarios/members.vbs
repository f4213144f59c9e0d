' The control on a running form, driven from VBScript as a VB program drives it: the
' persisted settings and their defaults, settings that read back as put, the ones the
' control answers in its own way, refused puts, the members whose work is the control's
' own, and a picture of the control's area for Host.Arg(0).
Option Explicit

Host.Check Scanner.Border = True And VarType(Scanner.Border) = vbBoolean, "Border is a Boolean True by default"
Host.Check Scanner.HighQuality = True, "HighQuality is on by default"
Host.Check Scanner.JPEGQuality = 100 And VarType(Scanner.JPEGQuality) = vbInteger, "JPEGQuality is an Integer 100"
Host.Check Scanner.Xdpi = 96 And Scanner.Ydpi = 96, "96 dpi both ways"
Host.Check Scanner.IsUseExif = True, "EXIF goes into exports by default"
Host.Check Scanner.FileName = "" And Scanner.CursorFileName = "", "no file, no cursor file"
Host.Check Scanner.TIFCompression = 0 And Scanner.View = 0, "TIFCompression and View are 0"
Host.Check Scanner.ShowImage = False And Scanner.TextAlphaValue = 255, "the window's creation set ShowImage False and TextAlphaValue 255"
Host.Check Scanner.DPI = 96 And Scanner.PDFJPEGQuality = 90, "scan and PDF defaults"

Scanner.JPEGQuality = "75"
Host.Check Scanner.JPEGQuality = 75 And VarType(Scanner.JPEGQuality) = vbInteger, "the string ""75"" became the Integer 75"
Scanner.OutputGrayScale = True
Host.Check Scanner.OutputGrayScale = True, "OutputGrayScale reads back True"
Scanner.PDFTitle = "Quarterly report"
Host.Check Scanner.PDFTitle = "Quarterly report", "PDFTitle reads back"
Scanner.PrintMarginX = 25
Host.Check Scanner.PrintMarginX = 25, "PrintMarginX reads back"
Scanner.BufferResizeScale = 0.25
Host.Check Scanner.BufferResizeScale = 0.25 And VarType(Scanner.BufferResizeScale) = vbDouble, "BufferResizeScale is a Double"
Scanner.IsUseExif = False
Host.Check Scanner.IsUseExif = False, "IsUseExif reads back False"
Scanner.HighQuality = False
Host.Check Scanner.HighQuality = False, "on a running form HighQuality is stored"
Scanner.HighQuality = True
Scanner.Border = False
Host.Check Scanner.Border = False, "Border off"
Scanner.Border = True
Host.Check Scanner.Border = True, "Border on again"

Scanner.EnableDropFile = False
Host.Check Scanner.EnableDropFile = True, "EnableDropFile reads True whatever was put"
Scanner.PDFUserPassword = "secret"
Host.Check Scanner.PDFUserPassword = "", "the PDF password cannot be read back"
Scanner.ShowImage = True
Scanner.TextAlphaValue = 10
Host.Check Scanner.ShowImage = False And Scanner.TextAlphaValue = 255, "ShowImage and TextAlphaValue puts change nothing"

Scanner.DrawImage 10, 20, "C:\no\such\stamp.png", RGB(255, 0, 255), 128
Scanner.DirectMergePDF Host.TempFolder & "merged.pdf"
Host.Check VarType(Scanner.GetNumImageSources()) = vbInteger, "GetNumImageSources answers an Integer"
Host.Check VarType(Scanner.BlankPageGetConfidence()) = vbDouble, "BlankPageGetConfidence answers a Double"

On Error Resume Next
Scanner.FileWidth = 10
Host.Check Err.Number = 383, "FileWidth is read-only: error 383, got " & Err.Number
Err.Clear
Scanner.TotalPage = 1
Host.Check Err.Number = 383, "TotalPage is read-only: error 383, got " & Err.Number
Err.Clear
Scanner.JPEGQuality = "high"
Host.Check Err.Number = 13, "a word for an Integer is a type mismatch, got " & Err.Number
Err.Clear
Scanner.NoSuchMember = 1
Host.Check Err.Number = 438, "an unknown member is error 438, got " & Err.Number
On Error GoTo 0
Host.Check Scanner.JPEGQuality = 75, "the refused put left JPEGQuality alone"
Host.Check Scanner.FileWidth = 0 And Scanner.FileHeight = 0, "no image: 0 x 0"

Host.Wait 200
Host.Screenshot Host.Arg(0)
Host.Log "screenshot written to " & Host.Arg(0)
Host.Log "end of script"
