' A runtime error ends the script with its line and description. Host.Arg(0) picks one.
Host.Log "running case " & Host.Arg(0)
Dim a(2)
Select Case Host.Arg(0)
Case "type-mismatch"
  a(0) = "abc" * 2
Case "subscript"
  a(5) = 1
Case "raise"
  Err.Raise vbObjectError + 7, "scenario", "raised by the script"
Case "host-member"
  Host.NoSuchMethod 1
Case "host-argument"
  Host.Log Host.Arg(9)
Case "screenshot-format"
  Host.Screenshot Host.TempFolder & "screenshot.png"
Case "mouse-without-control"
  Host.MouseDown 10, 20
Case "key-without-control"
  Host.KeyPress 65
End Select
Host.Log "after the error"
