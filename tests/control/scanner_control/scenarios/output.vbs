' The multi-page output as a VB program drives it: names, serial numbers, compressions,
' PDF settings, encryption and the annotation object. output-check.sh reads the files
' afterwards. Host.Arg(0) is the folder of the page fixtures, Host.Arg(1) the output
' folder, Host.Arg(2) the folder of the output fixtures (threshold.png, frames301.tif).
Option Explicit

Dim fixtures, out, extra, font
fixtures = Host.Arg(0) & "\"
out = Host.Arg(1) & "\"
extra = Host.Arg(2) & "\"

Sub Load(name)
    Scanner.LoadImage name
    Host.Wait 50
End Sub

' No page yet: nothing is written and the annotation object stays.
Host.Check Not Scanner.PDFDrawText(1, 10, 10, "x", 1, 12, 0), "no annotation object: PDFDrawText is False"
Host.Check Scanner.PDFAddFont("Arial", False, False) = -1, "no annotation object: PDFAddFont is -1"
Scanner.PDFInitAnnotation
Host.Check Not Scanner.SaveAllPage2TIF(out & "none", True, 0), "no page: SaveAllPage2TIF is False"
Host.Check Not Scanner.SaveAllPage2PDF(out & "none.pdf", True, 0), "no page: SaveAllPage2PDF is False"
Host.Check Scanner.PDFDrawRectangle(1, 10, 10, 20, 20, 1, 0, 0, 0), "the annotation object survived the saves without pages"

' Names: the ending is cut only when it is exactly .tif or .TIF (or .pdf, .PDF).
Load fixtures & "marks.tif"
Dim name
For Each name In Array("scan.TIF", "other.tiff", "mixed.Tif", "plain")
    Host.Check Scanner.SaveAllPage2TIF(out & name, True, 0), "SaveAllPage2TIF " & name
Next
Host.Check Scanner.SaveAllPage2TIF(out & "page", False, 7), "per page from 7"
Host.Check Scanner.SaveAllPage2TIF(out & "wrap", False, 9998), "per page from 9998"
Host.Check Scanner.SaveAllPage2TIF(out & "minus", False, -5), "per page from -5"
Host.Check Scanner.SaveAllPage2TIF(out & "big", False, 12345), "per page from 12345"
Host.Check Scanner.SaveAllPage2TIF(out & "top", False, 32766), "per page from 32766"
Host.Check Scanner.SaveAllPage2PDF(out & "doc", True, 0), "SaveAllPage2PDF doc, no extension"
Host.Check Scanner.SaveAllPage2PDF(out & "doc.PDF", False, 1), "SaveAllPage2PDF per page from 1"
' Pages of one, eight and 24 bits reach the PDF with their pixels and resolution, which
' the TIFF of the same pages shows.
Load fixtures & "three.tif"
Host.Check Scanner.SaveAllPage2PDF(out & "three.pdf", True, 0), "SaveAllPage2PDF of 1-, 8- and 24-bit pages"
Host.Check Scanner.SaveAllPage2TIF(out & "three", True, 0), "SaveAllPage2TIF of the same pages"
Load fixtures & "marks.tif"
Host.Check Not Scanner.SaveAllPage2TIF(out & "missing\scan", True, 0), "a missing folder: False"
Host.Check Not Scanner.SaveAllPage2PDF(out & "missing\scan.pdf", True, 0), "a missing folder: False for PDF"

' Compressions: 0 to 5 and two values outside, at DPI 200; the pages are 96 dpi.
Scanner.DPI = 200
Dim c
For Each c In Array(0, 1, 2, 3, 4, 5, 9, -1)
    Scanner.TIFCompression = c
    Host.Check Scanner.SaveAllPage2TIF(out & "comp" & c, True, 0), "TIFCompression " & c
Next
Scanner.TIFCompression = 5
Host.Check Scanner.SaveAllPage2TIF(out & "kit", False, 1), "TIFCompression 5 per page"
Host.Check Scanner.SaveAllPage2PDF(out & "kit5.pdf", True, 0), "TIFCompression 5 on PDF"
Scanner.TIFCompression = 1
Load extra & "threshold.png"
Host.Check Scanner.SaveAllPage2TIF(out & "threshold", True, 0), "the 1-bit threshold"
Scanner.TIFCompression = 5
Load extra & "frames301.tif"
Host.Check Scanner.TotalPage = 301, "301 pages loaded: " & Scanner.TotalPage
Host.Check Scanner.SaveAllPage2TIF(out & "kit301", True, 0), "301 pages through the kit"
Scanner.TIFCompression = 0
Scanner.DPI = 96

' A ten-page document never browsed is written whole; after DeletePage 2 the right nine.
Load fixtures & "doc.pdf"
Host.Check Scanner.SaveAllPage2PDF(out & "ten.pdf", True, 0), "the ten-page document"
Load fixtures & "doc.pdf"
Host.Check Scanner.DeletePage(2), "page 2 deleted"
Host.Check Scanner.SaveAllPage2PDF(out & "nine.pdf", True, 0), "the nine pages left"

' Document information on both roads.
Load fixtures & "marks.tif"
Scanner.PDFTitle = "Output title"
Scanner.PDFAuthor = "Output author"
Scanner.PDFSubject = "Output subject"
Scanner.PDFKeyword = "one, two"
Scanner.PDFCreator = "Output creator"
Scanner.PDFProducer = "Output producer"
Host.Check Scanner.SaveAllPage2PDF(out & "info-c.pdf", True, 0), "information, C road"
Scanner.PDFOutputPDFA = True
Host.Check Scanner.SaveAllPage2PDF(out & "info-a.pdf", True, 0), "information, class road"
Scanner.PDFOutputPDFA = False
Scanner.PDFUseJPEGCompression = True
Scanner.PDFJPEGQuality = 20
Host.Check Scanner.SaveAllPage2PDF(out & "jpeg-c.pdf", True, 0), "JPEG, C road"
Scanner.PDFUseJPEGCompression = False
Host.Check Scanner.SaveAllPage2PDF(out & "flate-c.pdf", True, 0), "JPEG switched off again, C road"

' Encryption on the default road, one file and per page.
Scanner.PDFSetPassword "owner", "user"
Scanner.PDFSetEncryption40bit True, False, False, False
Host.Check Scanner.SaveAllPage2PDF(out & "rc4-40.pdf", True, 0), "40-bit, C road"
Scanner.PDFSetEncryption40bit True, True, True, True
Scanner.PDFSetEncryption128bit True, True, False, True, False, False, True, False
Host.Check Scanner.SaveAllPage2PDF(out & "each.pdf", False, 1), "128-bit (armed after 40-bit) per page, C road"
Scanner.PDFSetPassword "", ""
Scanner.PDFSetEncryption128bit False, False, False, False, False, False, False, False
Scanner.PDFSetPassword "", ""
Host.Check Scanner.SaveAllPage2PDF(out & "armed128.pdf", True, 0), "128-bit survives two empty passwords"
Host.Check Scanner.SaveAllPage2PDF(out & "disarmed.pdf", True, 0), "the arming was used up"
Scanner.PDFSetEncryption40bit True, True, True, True
Scanner.PDFSetPassword "", ""
Host.Check Scanner.SaveAllPage2PDF(out & "disarmed40.pdf", True, 0), "two empty passwords disarm 40-bit"
Scanner.PDFSetPassword "owner only", ""
Host.Check Scanner.SaveAllPage2PDF(out & "owner-only.pdf", True, 0), "an owner password alone"
Scanner.PDFSetPassword "", "user only"
Scanner.PDFOutputPDFA = True
Scanner.PDFSetEncryption40bit False, True, False, False
Host.Check Scanner.SaveAllPage2PDF(out & "class-each.pdf", False, 1), "40-bit per page, class road"
Scanner.PDFOutputPDFA = False

' A failed save leaves the encryption armed for the retry, which uses it up.
Scanner.PDFSetPassword "", ""
Scanner.PDFSetEncryption40bit True, False, False, False
Host.Check Not Scanner.SaveAllPage2PDF(out & "missing\retry.pdf", True, 0), "a save into a missing folder fails"
Host.Check Scanner.SaveAllPage2PDF(out & "retry.pdf", True, 0), "the retry"
Host.Check Scanner.SaveAllPage2PDF(out & "after-retry.pdf", True, 0), "the save after the retry"

' Document information with control characters, on the PDF/A road.
Scanner.PDFSetPassword "", ""
Scanner.PDFOutputPDFA = True
Scanner.PDFTitle = "Con" & Chr(1) & "trol" & Chr(27) & " title"
Scanner.PDFSubject = "two" & vbCrLf & "lines"
Host.Check Scanner.SaveAllPage2PDF(out & "info-control.pdf", True, 0), "information with control characters"
Scanner.PDFOutputPDFA = False

' An encrypted output reloads with PDFUserPassword.
Scanner.PDFSetPassword "", ""
Scanner.PDFUserPassword = "user"
Load out & "rc4-40.pdf"
Host.Check Scanner.TotalPage = 3, "the encrypted output reloads with its user password: " & Scanner.TotalPage
Scanner.PDFUserPassword = ""

' The annotation sequences.
Load fixtures & "marks.tif"
Scanner.PDFOutputPDFA = True
Scanner.PDFInitAnnotation
font = Scanner.PDFAddFont("Arial", False, False)
Host.Check font > 0, "PDFAddFont gives a font: " & font
Host.Check Scanner.PDFDrawText(1, 20, 40, "Lost text", font, 14, 0), "text queued before the second init"
Scanner.PDFInitAnnotation
font = Scanner.PDFAddFont("Arial", True, False)
Host.Check Scanner.PDFDrawText(2, 20, 40, "Annotated page", font, 14, 0), "PDFDrawText is True"
Host.Check Scanner.PDFDrawRectangle(1, 5, 5, 50, 30, 2, 0, 0, 255), "PDFDrawRectangle is True"
Host.Check Scanner.PDFSetTextColor(255, 0, 0), "PDFSetTextColor is True"
Host.Check Scanner.PDFEmbedFont(font), "PDFEmbedFont is True"
Host.Check Scanner.PDFAddImageFromFile(fixtures & "nothing.png") = -1, "a missing image: -1"
Host.Check Scanner.PDFAddImageFromFile(fixtures & "photo.png") > 0, "an image is added"
Host.Check Scanner.SaveAllPage2PDF(out & "annotated.pdf", True, 0), "the annotated save"
Host.Check Not Scanner.PDFDrawText(1, 20, 40, "x", font, 14, 0), "the save used up the object"
Scanner.PDFOutputPDFA = False
Scanner.PDFInitAnnotation
font = Scanner.PDFAddFont("Arial", False, False)
Host.Check Scanner.PDFDrawText(1, 20, 40, "Dropped text", font, 14, 0), "text queued for the C road"
Host.Check Scanner.SaveAllPage2PDF(out & "unannotated.pdf", True, 0), "the C road save"
Host.Check Not Scanner.PDFDrawText(1, 20, 40, "x", font, 14, 0), "the C road save also used up the object"
Scanner.PDFOutputPDFA = True
Scanner.PDFInitAnnotation
Host.Check Scanner.PDFDrawLine(1, 0, 0, 100, 100, 1, 0, 0, 0), "a line for every page file"
Host.Check Scanner.SaveAllPage2PDF(out & "drawn.pdf", False, 1), "per page with the object"

' One stamp in a face of a large font collection embeds the glyphs it shows.
Scanner.PDFInitAnnotation
font = Scanner.PDFAddFont("WenQuanYi Zen Hei Mono", False, False)
Host.Check font > 0, "a face of a font collection (fonts-wqy-zenhei): " & font
Host.Check Scanner.PDFDrawText(1, 20, 40, "Stamp Mono 7", font, 20, 0), "the CJK stamp"
Host.Check Scanner.SaveAllPage2PDF(out & "cjk.pdf", True, 0), "the page with the CJK stamp"
Scanner.PDFOutputPDFA = False
Host.Log "end of script"
