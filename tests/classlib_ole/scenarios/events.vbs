' The control's events reach the script's subs: a custom event fired inside a method
' call and one fired later from the control window's timer.
Option Explicit
Dim calls, lastValue, lastText
calls = 0

Sub Scanner_Signal(Value, Text)
  calls = calls + 1
  lastValue = Value
  lastText = Text
  Host.Log "Scanner_Signal " & Value & ", " & Text
End Sub

Scanner.FireSignal 5, "at once"
Host.Check calls = 1 And lastValue = 5 And lastText = "at once", "the event reached the sub during the call"
Host.Check VarType(lastValue) = vbLong, "with a Long argument"
Host.Check Host.WaitForEvent("Signal", 0), "the host counted it"

Scanner.FireAfter 200, 9
Host.Check calls = 1, "the timer's event has not fired yet"
Host.Check Host.WaitForEvent("Signal", 10000), "the timer's event arrives while the host pumps messages"
Host.Check calls = 2 And lastValue = 9 And lastText = "timer", "from the control's window"
Host.Log "end of script"
