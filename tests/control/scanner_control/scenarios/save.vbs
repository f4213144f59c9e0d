' Save and SaveBySize as a host calls them; save-check.sh reads the files afterwards.
' Host.Arg(0) is the folder of the page fixtures, Host.Arg(1) the folder the files go to.
Option Explicit

Dim fixtures, out
fixtures = Host.Arg(0) & "\"
out = Host.Arg(1) & "\"

Sub Expect(result, wanted, what)
    Host.Check result = wanted, what & " gives " & result & ", expected " & wanted
End Sub

Sub Convert(conversion)
    Select Case conversion
        Case "1bpp": Scanner.ConvertTo1bpp
        Case "4bpp": Scanner.ConvertTo4bpp
        Case "8bpp": Scanner.ConvertTo8bpp
        Case "8bppGrayScale": Scanner.ConvertTo8bppGrayScale
        Case "16bppRGB555": Scanner.ConvertTo16bppRGB555
        Case "16bppRGB565": Scanner.ConvertTo16bppRGB565
        Case "24bpp": Scanner.ConvertTo24bpp
        Case "32bpp": Scanner.ConvertTo32bpp
        Case "32bppARGB": Scanner.ConvertTo32bppARGB
    End Select
End Sub

Sub Show(fixture)
    Scanner.LoadImage fixtures & fixture
    Host.Wait 200
End Sub

Dim fileType, compression, conversion, name

Scanner.Border = False
Scanner.HighQuality = False
Scanner.DPI = 300
Show "save.png"

' Every type from the 24-bit page at 1:1.
For Each fileType In Array("png", "jpg", "jpeg", "gif", "bmp", "tiff", "pcx", "tga", "wbmp", "jp2", "jpc", "ras", "pgx", "pnm")
    Expect Scanner.Save(out & "rgb-" & fileType, fileType), 1, "Save as " & fileType
Next
Expect Scanner.Save(out & "scan", "JPEG"), 1, "Save as JPEG"
Expect Scanner.Save(out & "scan", "PNG"), 1, "Save as PNG"
Expect Scanner.Save(out & "scan.png", "png"), 1, "Save of scan.png as png"
For compression = 0 To 5
    Scanner.TIFCompression = compression
    Expect Scanner.Save(out & "tif-" & compression, "tif"), 1, "Save as tif with TIFCompression " & compression
    Expect Scanner.SaveBySize(out & "tif-by-size-" & compression, "tif", 200, 150), 1, "SaveBySize as tif with TIFCompression " & compression
Next
Scanner.TIFCompression = 9
Expect Scanner.Save(out & "tif-9", "tif"), 1, "Save as tif with TIFCompression 9"
Scanner.TIFCompression = 0
Scanner.JPEGQuality = 10
Expect Scanner.Save(out & "quality-10", "jpg"), 1, "Save as jpg at quality 10"
Scanner.JPEGQuality = 95
Expect Scanner.Save(out & "quality-95", "jpg"), 1, "Save as jpg at quality 95"
Scanner.JPEGQuality = 100

' PDF: the page at W x H and DPI, with the settings; the temporary folder is left as it was.
Function TempNames()
    Dim fso, file, names
    Set fso = CreateObject("Scripting.FileSystemObject")
    names = ""
    For Each file In fso.GetFolder(Host.TempFolder).Files
        names = names & file.Name & "|"
    Next
    TempNames = names
End Function
Dim tempBefore
tempBefore = TempNames()
Scanner.PDFTitle = "Saved page"
Expect Scanner.Save(out & "page", "PDF"), 1, "Save as PDF"
Scanner.PDFSetPassword "owner", "user"
Scanner.PDFSetEncryption128bit True, True, False, False, False, False, False, False
Expect Scanner.SaveBySize(out & "page-by-size", "pdf", 400, 300), 1, "SaveBySize as pdf, encrypted"
Scanner.PDFSetPassword "", ""
Scanner.PDFInitAnnotation
Host.Check Scanner.PDFDrawRectangle(1, 1, 1, 20, 20, 1, 255, 0, 0), "the annotation object is there before the PDF save"
Expect Scanner.Save(out & "annotated", "pdf"), 1, "Save as pdf with the annotation object"
Host.Check Not Scanner.PDFDrawRectangle(1, 1, 1, 20, 20, 1, 255, 0, 0), "the PDF save consumed the annotation object"
Host.Check TempNames() = tempBefore, "the temporary folder is as before the PDF saves"

' Nothing is written for these.
Expect Scanner.Save(out & "none", "emf"), 0, "Save as emf"
Expect Scanner.Save(out & "none", "xyz"), 0, "Save as xyz"
Expect Scanner.Save(out & "missing\none", "png"), 0, "Save into a folder that does not exist"
Expect Scanner.SaveBySize(out & "none", "png", 0, 10), 0, "SaveBySize 0 x 10"
Expect Scanner.SaveBySize(out & "none", "png", 10, -5), 0, "SaveBySize 10 x -5"
Expect Scanner.SaveBySize(out & "by-size-wbmp", "wbmp", 20, 20), 0, "SaveBySize as wbmp"

' Sizes: the last paint, or the size asked whatever the view.
Show "page1000.png"
Scanner.View = 7
Host.Wait 200
Expect Scanner.Save(out & "zoom-200", "png"), 1, "Save at 200 %"
Expect Scanner.SaveBySize(out & "by-size", "png", 320, 200), 1, "SaveBySize 320 x 200"
Scanner.View = 0
Host.Wait 100

' Grey, the display adjustments and the overlay; the page and the shown image stay.
Show "save.png"
Scanner.OutputGrayScale = True
Expect Scanner.Save(out & "grey", "png"), 1, "Save in grey"
Expect Scanner.Save(out & "grey-1bit", "tif"), 1, "Save in grey as tif"
Scanner.OutputGrayScale = False
Expect Scanner.Save(out & "after-grey", "png"), 1, "Save after the grey one"
Scanner.Brightness = 0.1
Host.Wait 100
Expect Scanner.Save(out & "brightness", "png"), 1, "Save with brightness 0.1"
Expect Scanner.Save(out & "brightness-again", "png"), 1, "Save with brightness 0.1 again"
Scanner.Brightness = 0
Scanner.Gamma = 2
Host.Wait 100
Expect Scanner.Save(out & "gamma", "png"), 1, "Save with gamma 2"
Scanner.Gamma = 1
Scanner.TextColor = RGB(255, 0, 0)
Scanner.TextFontSize = 20
Scanner.DrawText 10, 60, "Saved"
Scanner.ShowText = False
Host.Wait 100
Expect Scanner.Save(out & "text-hidden", "png"), 1, "Save with the text hidden"
Scanner.ShowText = True
Host.Wait 100
Expect Scanner.Save(out & "text-shown", "png"), 1, "Save with the text shown"
Scanner.ShowText = False
Host.Check Scanner.FileWidth = 200 And Scanner.FileHeight = 150 And Scanner.TotalPage = 1, _
    "the shown image and the page list are unchanged: " & Scanner.FileWidth & " x " & Scanner.FileHeight & ", " & Scanner.TotalPage & " page"

' Each shown pixel format, written as png and as tif, and as gif from 8 bits.
For Each conversion In Array("1bpp", "4bpp", "8bpp", "8bppGrayScale", "16bppRGB555", "16bppRGB565", "24bpp", _
                             "32bpp", "32bppARGB")
    Show "save.png"
    Convert conversion
    Host.Wait 100
    name = out & "format-" & conversion
    Expect Scanner.Save(name, "png"), 1, "ConvertTo" & conversion & " then Save as png"
    Expect Scanner.Save(name, "tif"), 1, "ConvertTo" & conversion & " then Save as tif"
    If Left(conversion, 4) = "8bpp" Then Expect Scanner.Save(name, "gif"), 1, "ConvertTo" & conversion & " then Save as gif"
Next
Host.Log "end of script"
