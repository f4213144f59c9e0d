' Mouse and key input reaches the test control at the points and with the codes the
' script gives, in the control window's client coordinates, and the form can be hidden.
' The window is 640x480; the control's inner child covers (160, 120)-(480, 360).
Option Explicit

' Checks that the control logged exactly `expected` since the last check, then clears its log.
Sub Expect(what, expected)
  Dim entries
  entries = 0
  If expected <> "" Then entries = UBound(Split(expected, "; ")) + 1
  Host.Check Scanner.InputLog = expected And Scanner.InputCount = entries, _
    what & ": expected """ & expected & """, got """ & Scanner.InputLog & """ (" & Scanner.InputCount & " entries)"
  Scanner.ClearInput
End Sub

Scanner.Inner = True
Scanner.ClearInput
Host.Check Scanner.Focus <> "control" And Scanner.Focus <> "inner", "the control has no focus at first: " & Scanner.Focus

' With the focus outside the control, keys go to its deepest child at the centre.
Host.KeyPress 65
Expect "a key with the focus outside the control", "inner KEYDOWN 65; inner CHAR 97; inner KEYUP 65"
Host.Check Scanner.Focus = "inner", "the inner child got the focus: " & Scanner.Focus

' Presses at exact client points; the pointer moves there first.
Host.MouseDown 10, 20
Expect "left press at (10, 20)", "MOUSEMOVE 10 20; LBUTTONDOWN 10 20 +L"
Host.Check Scanner.Focus = "control", "the click gave the control's window the focus: " & Scanner.Focus
Host.MouseMove 50, 60
Expect "move with the left button held", "MOUSEMOVE 50 60 +L"
Host.MouseUp 140, 100
Expect "release somewhere else", "MOUSEMOVE 140 100 +L; LBUTTONUP 140 100"
Host.MouseMove 0, 0
Expect "move to the first pixel", "MOUSEMOVE 0 0"
Host.MouseMove 639, 479
Expect "move to the last pixel", "MOUSEMOVE 639 479"

Host.MouseDown 123, 77, 2
Expect "right press at (123, 77)", "MOUSEMOVE 123 77; RBUTTONDOWN 123 77 +R"
Host.MouseUp 123, 77, 2
Expect "right release", "RBUTTONUP 123 77"
Host.MouseDown 600, 420, 1
Host.MouseUp 600, 420, 1
Expect "button 1 is the left one", "MOUSEMOVE 600 420; LBUTTONDOWN 600 420 +L; LBUTTONUP 600 420"

' Far from the last click, so that only the two clicks of DoubleClick pair up.
Host.DoubleClick 40, 400
Expect "double click", "MOUSEMOVE 40 400; LBUTTONDOWN 40 400 +L; LBUTTONUP 40 400; LBUTTONDBLCLK 40 400 +L; LBUTTONUP 40 400"

' The focus stays on the control's window, although the inner child is at its centre.
Host.KeyDown 16
Host.KeyDown 17
Host.KeyPress 65
Host.KeyUp 17
Host.KeyUp 16
Expect "Shift+Ctrl+A", "KEYDOWN 16; KEYDOWN 17; KEYDOWN 65; CHAR 1; KEYUP 65; KEYUP 17; KEYUP 16"
Host.KeyPress 33
Expect "Page Up, an extended key", "KEYDOWN 33 ext; KEYUP 33 ext"

' Points over the inner child are still given in the control window's coordinates;
' the child gets them in its own.
Host.MouseDown 200, 150
Host.MouseUp 200, 150
Expect "click over the inner child", "inner MOUSEMOVE 40 30; inner LBUTTONDOWN 40 30 +L; inner LBUTTONUP 40 30"
Host.MouseMove 479, 359
Expect "the inner child's last pixel", "inner MOUSEMOVE 319 239"
Host.MouseMove 480, 360
Expect "just outside the inner child", "MOUSEMOVE 480 360"
Host.KeyPress 66
Expect "a key after clicking the inner child", "inner KEYDOWN 66; inner CHAR 98; inner KEYUP 66"

' With the control's window 25 pixels in from the container's edges, points are still
' in its own client coordinates, and points left of and above it miss it.
Scanner.Margin = 25
Host.Wait 50
Scanner.ClearInput
Host.MouseDown 10, 20
Host.MouseUp 10, 20
Expect "click with the window inset", "MOUSEMOVE 10 20; LBUTTONDOWN 10 20 +L; LBUTTONUP 10 20"
Host.MouseMove -5, -5
Expect "a point outside the inset window", ""
Host.MouseMove 589, 429
Expect "the inset window's last pixel", "MOUSEMOVE 589 429"
Scanner.Margin = 0
Host.Wait 50
Scanner.ClearInput

' The form hidden: the work goes on, input is refused.
Host.Check Host.Visible And Scanner.WindowVisible, "the form is visible before Hide"
Host.Hide
Host.Check Not Host.Visible, "Hide hides the host's window"
Host.Check Not Scanner.WindowVisible, "the control's window is not visible while the form is hidden"
Scanner.FireAfter 50, 1, "while hidden"
Host.Check Host.WaitForEvent("Fired", 5000), "the control's timer fires while the form is hidden"
On Error Resume Next
Host.MouseDown 10, 20
Host.Check InStr(Err.Description, "Host.MouseDown 10, 20: the control's window is not visible") = 1, "a press on the hidden form is refused: " & Err.Description
Err.Clear
Host.KeyPress 65
Host.Check InStr(Err.Description, "Host.KeyPress 65: the control's window is not visible") = 1, "a key on the hidden form is refused: " & Err.Description
Err.Clear
On Error GoTo 0
Expect "nothing reaches the hidden control", ""
Host.Show
Host.Check Host.Visible And Scanner.WindowVisible, "Show shows the form and the control again"
' A window appearing under the pointer gets a mouse move where the pointer was.
Scanner.ClearInput
Host.MouseDown 30, 40
Host.MouseUp 30, 40
Expect "a click after Show", "MOUSEMOVE 30 40; LBUTTONDOWN 30 40 +L; LBUTTONUP 30 40"

' Refused arguments.
On Error Resume Next
Host.MouseDown 1
Host.Check Err.Number = 450, "MouseDown with one argument is error 450, got " & Err.Number
Err.Clear
Host.MouseMove 1, 2, 1
Host.Check Err.Number = 450, "MouseMove takes no button, got " & Err.Number
Err.Clear
Host.MouseUp "left", 2
Host.Check Err.Number = 13, "a non-numeric x is a type mismatch, got " & Err.Number
Err.Clear
Host.MouseDown 1, 2, 3
Host.Check Err.Description = "Host.MouseDown: button must be 1 (left) or 2 (right), not 3", "button 3 is refused: " & Err.Description
Err.Clear
Host.KeyPress 0
Host.Check Err.Description = "Host.KeyPress: the virtual key code must be 1 to 254, not 0", "key 0 is refused: " & Err.Description
Err.Clear
Host.KeyDown 255
Host.Check Err.Description = "Host.KeyDown: the virtual key code must be 1 to 254, not 255", "key 255 is refused: " & Err.Description
Err.Clear
Host.MouseMove -1000, 5
Host.Check InStr(Err.Description, "outside the primary screen") > 0, "a point off the screen is refused: " & Err.Description
Err.Clear
Host.MouseMove 700, 100
Host.Check InStr(Err.Description, "where a window other than the host's lies") > 0, "a point beside the form is refused: " & Err.Description
Err.Clear
Host.Hide 1
Host.Check Err.Number = 450, "Hide takes no argument, got " & Err.Number
Err.Clear
On Error GoTo 0
Expect "refused calls send nothing", ""
Host.Log "end of script"
