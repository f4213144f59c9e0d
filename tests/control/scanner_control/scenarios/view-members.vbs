' The viewer members on a running form, and a picture of a red surround for Host.Arg(1).
' Host.Arg(0) is the folder of the page fixtures.
Option Explicit

Scanner.Border = False
Scanner.View = 3
Host.Check Scanner.View = 0, "with no image shown a View put is ignored"

Scanner.LoadImage Host.Arg(0) & "\wide.png"
Scanner.SetActivePageNo 1
Scanner.View = 10
Host.Wait 100
Host.Check Scanner.FileLeft = 0 And Scanner.FileTop = 100, "mode 10 centres the image: " & Scanner.FileLeft & ", " & Scanner.FileTop
Host.Check Scanner.ViewSize = 2.5, "mode 10 keeps image over drawn width: " & Scanner.ViewSize
Scanner.View = 5
Host.Check Scanner.FileLeft = 0 And Scanner.FileTop = 0, "leaving mode 10 puts the image back at 0, 0"

Scanner.LoadImage Host.Arg(0) & "\photo.png"
Scanner.SetActivePageNo 1
Scanner.View = 8
Scanner.ViewSize = 150
Scanner.Redraw
Host.Wait 100
Host.Check Scanner.ViewSize = 100, "mode 8 caps ViewSize at 100 once painted: " & Scanner.ViewSize

Scanner.FileLeft = 30
Scanner.FileTop = 40
Host.Check Scanner.FileLeft = 30 And Scanner.FileTop = 40, "the origin reads back"
Scanner.EnablePanning = False
Host.Check Scanner.EnablePanning = False, "EnablePanning reads back"
Scanner.ShowCustomCursor = True
Scanner.CursorFileName = "Z:\no\such.cur"
Host.Check Scanner.ShowCustomCursor And Scanner.CursorFileName = "Z:\no\such.cur", "the cursor settings read back"

Scanner.View = 5
Scanner.FileLeft = 0
Scanner.FileTop = 0
Scanner.SetBackgroundColor &HFF
Host.Wait 200
Host.Screenshot Host.Arg(1)
Host.Log "end of script"
