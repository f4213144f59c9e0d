' ApplyChange bakes the shown page at its shown size, and only into the page the view
' shows; with nothing to bake it is True. Host.Arg(0) is the folder of the page fixtures.
Option Explicit

Scanner.Border = False
Host.Check Scanner.ApplyChange(), "no page yet: nothing to bake, ApplyChange is True"
Scanner.LoadImage Host.Arg(0) & "\marks.tif"
Host.Wait 200
Host.Check Scanner.FileWidth = 200 And Scanner.TotalPage = 3, "the view shows frame 1 of three pages"
Host.Check Scanner.GetActivePageNo() = 3, "page 3 is the current page"
Host.Check Not Scanner.ApplyChange(), "the view shows the file, not page 3: ApplyChange is False"
Scanner.SetActivePageNo 3
Host.Wait 100
Host.Check Scanner.FileWidth = 280 And Scanner.FileHeight = 210, "page 3 is unchanged: " & Scanner.FileWidth & " x " & Scanner.FileHeight

Scanner.SetActivePageNo 1
Scanner.View = 3
Host.Wait 100
Host.Check Scanner.ApplyChange(), "ApplyChange bakes the page shown at half size"
Host.Check Scanner.FileWidth = 200, "the view still shows its image"
Scanner.View = 0
Scanner.SetActivePageNo 1
Host.Wait 100
Host.Check Scanner.FileWidth = 100 And Scanner.FileHeight = 75, "the page took its shown size: " & Scanner.FileWidth & " x " & Scanner.FileHeight
Scanner.DeleteAllPages
Host.Check Scanner.ApplyChange(), "all pages deleted: nothing to bake, ApplyChange is True"
Host.Log "end of script"
