' The viewer under real mouse and key input, as a user drives a form: panning with either
' button, the stock events with their buttons, shift states and codes, scrolling keys,
' and a drag that ends outside the control. Host.Arg(0) is the folder of the page
' fixtures. Host coordinates are the control's; the viewer's client edge puts its own
' 2 pixels in.
Option Explicit

Dim log
Sub Note(text)
    log = log & text & ";"
End Sub
Sub Scanner_Click()
    Note "Click"
End Sub
Sub Scanner_DblClick()
    Note "DblClick"
End Sub
Sub Scanner_MouseDown(Button, Shift, X, Y)
    Note "Down " & Button & " " & Shift & " " & X & " " & Y
End Sub
Sub Scanner_MouseUp(Button, Shift, X, Y)
    Note "Up " & Button & " " & Shift & " " & X & " " & Y
End Sub
Sub Scanner_MouseMove(Button, Shift, X, Y)
    Note "Move"
End Sub
Sub Scanner_KeyDown(KeyCode, Shift)
    Note "KeyDown " & KeyCode & " " & Shift
    KeyCode = 0
End Sub
Sub Scanner_KeyPress(KeyAscii)
    Note "KeyPress " & KeyAscii
End Sub
Sub Scanner_KeyUp(KeyCode, Shift)
    Note "KeyUp " & KeyCode & " " & Shift
End Sub

Function Position()
    Position = Scanner.GetHorzScrollBarPos & "," & Scanner.GetVertScrollBarPos
End Function
Function Has(text)
    Has = InStr(log, text) > 0
End Function

Scanner.Border = False
Scanner.LoadImage Host.Arg(0) & "\wide.png"
Scanner.SetActivePageNo 1
Scanner.View = 5
Host.Wait 100

' A drag released outside the viewer, on the control's border, ends there: moving back in
' does not pan.
Scanner.Border = True
Host.Wait 50
Host.MouseDown 202, 202
Host.MouseMove 202, -1
Host.MouseUp 202, -1
Dim after
after = Position()
Host.MouseMove 150, 150
Host.MouseMove 100, 100
Host.Check Position() = after, "released outside, the drag is over: " & after & " then " & Position()
Scanner.Border = False
Scanner.SetScrollBarPos 0, 0
' Past the double-click time, so the next press is a click of its own.
Host.Wait 700

' A left drag pans by the start less the point; the press fires Click and MouseDown.
log = ""
Host.MouseDown 202, 202
Host.MouseMove 152, 172
Host.MouseUp 152, 172
Host.Check Position() = "50,30", "a left drag pans by (start - point): " & Position()
Host.Check Has("Click;Down 1 1 200 200;"), "a press fires Click, then MouseDown with the key flags: " & log
Host.Check Has("Move"), "moves fire MouseMove"
Host.Check Not Has("Up "), "a left release fires no MouseUp: " & log

' The right button pans too and its release fires MouseUp.
log = ""
Host.MouseDown 202, 202, 2
Host.MouseMove 192, 192
Host.MouseUp 192, 192, 2
Host.Check Position() = "60,40", "a right drag pans as well: " & Position()
Host.Check Has("Click;Down 2 2 200 200;"), "a right press fires Click and MouseDown with MK_RBUTTON: " & log
Host.Check Has("Up 0 0 190 190"), "the right release fires MouseUp: " & log

' A double click.
log = ""
Host.DoubleClick 100, 100
Host.Check Has("DblClick"), "a double click fires DblClick: " & log

' Without panning a press fires nothing and nothing moves; MouseMove still fires.
Scanner.EnablePanning = False
log = ""
Host.MouseDown 202, 202
Host.MouseMove 102, 102
Host.MouseUp 102, 102
Host.Check Not Has("Click") And Not Has("Down"), "EnablePanning False: a press fires nothing: " & log
Host.Check Has("Move"), "EnablePanning False: MouseMove still fires"
Host.Check Position() = "60,40", "EnablePanning False: no panning"
Scanner.EnablePanning = True

' Keys: Shift+Ctrl+A, then Page Down and the arrows scroll.
log = ""
Host.KeyDown 16
Host.KeyDown 17
Host.KeyPress 65
Host.KeyUp 17
Host.KeyUp 16
Host.Check Has("KeyDown 65 3"), "Shift and Ctrl give KeyDown Shift 3: " & log
Host.Check Has("KeyPress 1"), "Ctrl+A gives KeyPress 1: " & log
Host.Check Has("KeyUp 16 0"), "the last release has no shift left: " & log
Scanner.SetScrollBarPos 0, 0
Host.KeyPress 34
Dim down
down = Scanner.GetVertScrollBarPos
Host.Check down > 100, "Page Down scrolls a page: " & down
Host.KeyPress 40
Host.Check Scanner.GetVertScrollBarPos > down, "Down scrolls a line"
Host.KeyPress 39
Host.Check Scanner.GetHorzScrollBarPos > 0, "Right scrolls a line"

' Modes 9 and 10 never pan.
Dim mode
For Each mode In Array(9, 10)
    Scanner.View = mode
    Host.Wait 50
    Dim before
    before = Position()
    Host.MouseDown 202, 202
    Host.MouseMove 102, 102
    Host.MouseUp 102, 102
    Host.Check Position() = before, "mode " & mode & " does not pan: " & Position()
Next
Host.Log "end of script"
