' The control's properties, read and written from script under the name given by --name.
Option Explicit
Host.Check Test.Caption = "Test control", "default Caption: " & Test.Caption
Test.Caption = "Changed by script"
Host.Check Test.Caption = "Changed by script", "Caption read back: " & Test.Caption
Test.Color = RGB(1, 2, 3)
Host.Check Test.Color = RGB(1, 2, 3), "Color read back: " & Test.Color
Test.Color = "66051"
Host.Check Test.Color = 66051 And VarType(Test.Color) = vbLong, "a String put is coerced to Long"
Host.Check Test.FireCount = 0, "FireCount starts at 0"

On Error Resume Next
Test.FireCount = 5
Host.Check Err.Number <> 0, "putting the read-only FireCount fails"
Err.Clear
Test.Color = "not a number"
Host.Check Err.Number <> 0, "a non-numeric Color is refused"
Err.Clear
Test.NoSuchProperty = 1
Host.Check Err.Number = 438, "an unknown property is error 438, got " & Err.Number
On Error GoTo 0
Host.Check Test.Color = 66051, "the refused put left Color alone"
Host.Check Test.FireCount = 0, "the refused put left FireCount alone"

' No Test_Fired sub exists: the event is still counted.
Test.Fire 1, "nobody listens"
Host.Check Host.EventCount("Fired") = 1, "an event without a sub is counted"
Host.Log "end of script"
