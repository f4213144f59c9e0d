' Crop2ImageFile, Crop and InvertColor on selections dragged with the mouse, as a host
' drives them; crop-check.sh reads the files afterwards. Host.Arg(0) is the folder of the
' page fixtures, Host.Arg(1) the folder the files go to. Host coordinates are the
' control's: the viewer's client edge puts its own 2 pixels in, and the picture is drawn
' at 100% from the viewer's top left, so pixel (x, y) of the picture is Host point
' (x + 2, y + 2).
Option Explicit

Dim fixtures, out
fixtures = Host.Arg(0) & "\"
out = Host.Arg(1) & "\"

Sub Expect(result, wanted, what)
    Host.Check result = wanted, what & " gives " & result & ", expected " & wanted
End Sub

' FileName opens the page bitmap the crops read; LoadImage shows the same picture.
Sub Open(fixture)
    Scanner.FileName = fixtures & fixture
    Scanner.LoadImage fixtures & fixture
    Scanner.SetActivePageNo 1
    Scanner.Xdpi = 150
    Scanner.Ydpi = 300
    Host.Wait 200
End Sub

' A left drag from (x1, y1) to (x2, y2) of the picture through a point between, started
' past the double-click time so that each press is a click of its own.
Sub Drag(x1, y1, x2, y2)
    Dim midX, midY
    midX = (x1 + x2) \ 2 + 2
    midY = (y1 + y2) \ 2 + 2
    Host.Wait 600
    Host.MouseDown x1 + 2, y1 + 2
    Host.MouseMove midX, midY
    Host.MouseMove x2 + 2, y2 + 2
    Host.MouseUp x2 + 2, y2 + 2
End Sub

' Rows of "name x1 y1 x2 y2 result": the drag, then a png crop export named after the row.
Sub CropRows(rows)
    Dim row, f
    For Each row In rows
        f = Split(row)
        Drag CInt(f(1)), CInt(f(2)), CInt(f(3)), CInt(f(4))
        Expect Scanner.Crop2ImageFile(out & f(0), "png"), CInt(f(5)), "Crop2ImageFile of " & f(0)
    Next
End Sub

Dim fileType, compression

Scanner.Border = False
Scanner.HighQuality = False

' Panning (the default) takes the drag: there is no selection to crop.
Open "crop.bmp"
Drag 40, 20, 240, 150
Expect Scanner.Crop2ImageFile(out & "panned", "png"), 0, "Crop2ImageFile after a panning drag"
Expect Scanner.Crop(), False, "Crop after a panning drag"
Scanner.EnablePanning = False

' The selections, on the picture drawn as the page bitmap holds it.
CropRows Array("area 40 20 240 150 1", "swapped 240 150 40 20 1", "row-0 0 0 50 30 1", "column-0 0 10 50 40 1", _
               "partly-outside 600 150 700 260 1", "zero-width 50 20 50 120 0", "zero-height 40 60 240 60 0", _
               "outside-right 650 20 780 120 0", "outside-below 100 210 200 290 0")

' Every type from the same selection.
Drag 40, 20, 240, 150
Scanner.JPEGQuality = 90
For Each fileType In Array("png", "jpg", "jpeg", "gif", "bmp", "tiff", "pcx", "tga", "ico", "wbmp", "jp2", _
                           "jpc", "ras", "pgx", "pnm", "pdf")
    Expect Scanner.Crop2ImageFile(out & "type-" & fileType, fileType), 1, "Crop2ImageFile as " & fileType
Next
Expect Scanner.Crop2ImageFile(out & "upper", "JPEG"), 1, "Crop2ImageFile as JPEG"
For Each compression In Array(0, 1, 2, 3, 4, 9)
    Scanner.TIFCompression = compression
    Expect Scanner.Crop2ImageFile(out & "tif-" & compression, "tif"), 1, "Crop2ImageFile as tif, TIFCompression " & compression
Next
Scanner.TIFCompression = 0
Scanner.JPEGQuality = 10
Expect Scanner.Crop2ImageFile(out & "quality-10", "jpg"), 1, "Crop2ImageFile as jpg at quality 10"
Scanner.JPEGQuality = 95
Expect Scanner.Crop2ImageFile(out & "quality-95", "jpg"), 1, "Crop2ImageFile as jpg at quality 95"
For Each fileType In Array("emf", "xyz", "")
    Expect Scanner.Crop2ImageFile(out & "none-" & fileType, fileType), 0, "Crop2ImageFile as '" & fileType & "'"
Next
Scanner.OutputGrayScale = True
Expect Scanner.Crop2ImageFile(out & "grey", "png"), 1, "Crop2ImageFile in grey"
Scanner.OutputGrayScale = False

' WBMP holds at most 255 pixels on an axis: a 600 x 100 selection is squeezed.
Drag 10, 50, 610, 150
Expect Scanner.Crop2ImageFile(out & "wbmp-600", "wbmp"), 1, "Crop2ImageFile as wbmp of 600 x 100"

' A file held open without delete sharing cannot be replaced; it stays as it was.
Drag 0, 0, 50, 30
Expect Scanner.Crop2ImageFile(out & "held", "png"), 1, "Crop2ImageFile to held.png"
Dim fso, held
Set fso = CreateObject("Scripting.FileSystemObject")
Set held = fso.OpenTextFile(out & "held.png", 8)
Drag 40, 20, 240, 150
Expect Scanner.Crop2ImageFile(out & "held", "png"), 0, "Crop2ImageFile to held.png while it is held open"
held.Close

' The turned picture is the canvas's: the page bitmap is cropped as it was.
Scanner.Rotate 0
Host.Wait 200
Drag 40, 20, 240, 150
Expect Scanner.Crop2ImageFile(out & "rotated", "png"), 1, "Crop2ImageFile after Rotate 0"
' The turned picture is 640 high: scrolled down by 100, the same drag lies 100 lower.
Scanner.SetScrollBarPos 0, 100
Host.Wait 100
Host.Check Scanner.GetVertScrollBarPos = 100, "the view is scrolled down by 100: " & Scanner.GetVertScrollBarPos
Drag 40, 20, 240, 150
Expect Scanner.Crop2ImageFile(out & "scrolled", "png"), 1, "Crop2ImageFile of a drag in the scrolled view"
Open "crop.bmp"

' Crop cuts the page bitmap to the selection and empties it; the next crops are of the crop.
Drag 40, 20, 240, 150
Expect Scanner.Crop(), True, "Crop of crop.bmp"
Expect Scanner.Crop2ImageFile(out & "after-crop", "png"), 0, "Crop2ImageFile after Crop, without a new drag"
Expect Scanner.Crop(), False, "Crop after Crop, without a new drag"
CropRows Array("crop-of-crop 10 10 110 60 1", "cropped-whole 0 0 300 180 1")

' The first frame of a multi-page file read through GDI+, before and after Crop.
Open "pages.tf"
CropRows Array("pages 40 20 240 150 1")
Expect Scanner.Crop(), True, "Crop of pages.tf"
CropRows Array("pages-cropped 0 0 300 180 1")

' A page bitmap through the kit, which Crop cuts from itself.
Open "crop.png"
CropRows Array("kit 40 20 240 150 1")
Expect Scanner.Crop(), True, "Crop of crop.png"
CropRows Array("kit-cropped 0 0 300 180 1")

' InvertColor: the negative, opaque.
Open "crop.bmp"
Scanner.InvertColor
CropRows Array("inverted 40 20 240 150 1")
Expect Scanner.Crop2ImageFile(out & "inverted-bmp", "bmp"), 1, "Crop2ImageFile of the negative as bmp"
Open "alpha.tf"
Scanner.InvertColor
CropRows Array("inverted-alpha 0 0 64 32 1")

' EXIF: the page's items and the user texts, on jpg with IsUseExif and on tif always.
Open "pages.tf"
Dim tag
For Each tag In Array("ImageTitle", "ImageDescription", "Artist", "Copyright", "UserComment")
    Host.Check Scanner.SetExifStringValue(tag, "Crop " & tag), "SetExifStringValue " & tag
Next
Drag 40, 20, 240, 150
Scanner.IsUseExif = True
Expect Scanner.Crop2ImageFile(out & "exif-jpg", "jpg"), 1, "Crop2ImageFile as jpg with IsUseExif"
Expect Scanner.Crop2ImageFile(out & "exif-png", "png"), 1, "Crop2ImageFile as png with IsUseExif"
Scanner.IsUseExif = False
Expect Scanner.Crop2ImageFile(out & "exif-off-jpg", "jpg"), 1, "Crop2ImageFile as jpg without IsUseExif"
Expect Scanner.Crop2ImageFile(out & "exif-tif", "tif"), 1, "Crop2ImageFile as tif without IsUseExif"
Expect Scanner.Crop2ImageFile(out & "exif-tiff", "tiff"), 1, "Crop2ImageFile as tiff"
Scanner.TIFCompression = 2
Expect Scanner.Crop2ImageFile(out & "exif-ccitt", "tif"), 1, "Crop2ImageFile as tif, TIFCompression 2"
Scanner.TIFCompression = 0
Host.Log "end of script"
