' The control on a window, driven as a VB form drives it: three pages scanned from the
' virtual scanner in the control's own process, then three more through the bridge
' program; after each batch the last page is shown and a picture of the window is written
' (Host.Arg(0) in process, Host.Arg(1) through the bridge). At the end the pages in the
' list are saved as one password-protected PDF file (Host.Arg(2)) and one multi-page TIFF
' file (Host.Arg(3), written with ".tif" added). Last the shown page is turned a quarter
' (its picture: Host.Arg(4)), and the first page of the TIFF file is opened and the area
' dragged over it with the mouse exported as a PNG file (Host.Arg(5), ".png" added).
Option Explicit

' Pumps messages until the control has fired EndScan `pages` times and EndAllScan once more.
Sub WaitForBatch(pages, endAllScans)
    Dim waited
    waited = 0
    Do While (Host.EventCount("EndScan") < pages Or Host.EventCount("EndAllScan") < endAllScans) And waited < 20000
        Host.Wait 50
        waited = waited + 50
    Loop
    Host.Check Host.EventCount("EndScan") >= pages, pages & " EndScan events"
End Sub

Sub ShowLastPage(caption)
    Scanner.SetActivePageNo Scanner.TotalPage
    Scanner.TextFontSize = 22
    Scanner.TextColor = RGB(192, 0, 0)
    Scanner.TextStyle = 2
    Scanner.SetOutlineTextBorderColor RGB(0, 0, 0)
    Scanner.SetOutlineTextBackColor RGB(255, 255, 0)
    Scanner.DrawText 16, 200, caption & ": page " & Scanner.GetActivePageNo & " of " & Scanner.TotalPage
    Host.Log "shown: page " & Scanner.GetActivePageNo & " of " & Scanner.TotalPage & ", " & _
             Scanner.FileWidth & " x " & Scanner.FileHeight & " pixels"
    Host.Wait 300
End Sub

Host.Log "in process: " & Scanner.GetNumImageSources() & " source(s), the first is """ & _
         Scanner.GetImageSourceName(0) & """"
Scanner.SelectImageSourceByIndex 0
Scanner.PixelType = 2
Scanner.ClearImageBuffer = True
Host.Check Scanner.Scan() = 1, "the scan started"
WaitForBatch 3, 1
ShowLastPage "In process"
Host.Screenshot Host.Arg(0)
Host.Log "the viewer after the in-process scan: " & Host.Arg(0)

Host.Check Scanner.ConnectKelvane(), "the bridge program is connected"
Host.Check Host.WaitForEvent("ConnectedKelvane", 20000), "the bridge sent its source list"
Host.Log "through the bridge: " & Scanner.GetNumImageSources() & " source(s), the first is """ & _
         Scanner.GetImageSourceName(0) & """"
Scanner.SelectImageSourceByIndex 0
Host.Check Scanner.Scan() = 1, "the scan request reached the bridge"
WaitForBatch 6, 2
ShowLastPage "Through the bridge"
Host.Screenshot Host.Arg(1)
Host.Log "the viewer after the bridge scan: " & Host.Arg(1)
Scanner.DisconnectKelvane

Scanner.PDFTitle = "Demo scan"
Scanner.PDFSetPassword "demo-owner", "demo"
Host.Check Scanner.SaveAllPage2PDF(Host.Arg(2), True, 0), "the pages are saved as one PDF file"
Host.Log "saved " & Scanner.TotalPage & " pages as a PDF file opened with the password ""demo"": " & Host.Arg(2)
Host.Check Scanner.SaveAllPage2TIF(Host.Arg(3), True, 0), "the pages are saved as one multi-page TIFF file"
Host.Log "saved " & Scanner.TotalPage & " pages as a multi-page TIFF file: " & Host.Arg(3) & ".tif"

Scanner.Rotate90
Host.Wait 300
Host.Screenshot Host.Arg(4)
Host.Log "the viewer after Rotate90: " & Host.Arg(4)

' Without panning a left drag selects; the viewer's client area starts 2 pixels in.
Scanner.FileName = Host.Arg(3) & ".tif"
Scanner.EnablePanning = False
Host.MouseDown 42, 32
Host.MouseMove 150, 100
Host.MouseUp 242, 152
Host.Check Scanner.Crop2ImageFile(Host.Arg(5), "png") = 1, "the dragged area is exported"
Host.Log "the area from (40, 30) to (240, 150) of the first page: " & Host.Arg(5) & ".png"
