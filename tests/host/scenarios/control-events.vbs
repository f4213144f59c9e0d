' The control's events reach Scanner_<event> subs with their arguments, and
' Host.WaitForEvent and Host.EventCount see them.
Option Explicit
Dim calls, lastValue, lastText
calls = 0

Sub Scanner_Fired(Value, Text)
  calls = calls + 1
  lastValue = Value
  lastText = Text
  Host.Log "Scanner_Fired " & Value & ", " & Text
End Sub

Scanner.Fire 7, "at once"
Host.Check calls = 1, "an event fired inside a method call reaches the sub during the call"
Host.Check lastValue = 7 And lastText = "at once", "with its arguments in order"
Host.Check Host.EventCount("Fired") = 1, "EventCount counts it"
Host.Check Host.WaitForEvent("Fired", 0), "WaitForEvent sees an event fired before it"
Host.Check Not Host.WaitForEvent("Fired", 100), "and consumes it"

Dim started
Scanner.FireAfter 300, 42, "from the timer"
Host.Check calls = 1, "the timer's event has not fired yet"
started = Timer
Host.Check Host.WaitForEvent("Fired", 10000), "the timer's event arrives while WaitForEvent pumps messages"
Host.Check Timer - started >= 0.2, "not before the timer is due"
Host.Check calls = 2 And lastValue = 42 And lastText = "from the timer", "the sub got the timer event's arguments"
Host.Check Host.EventCount("fired") = 2, "event names are case-insensitive"
Host.Check Scanner.FireCount = 2, "the control fired twice"

Scanner.FireAfter 100, 3, "during Wait"
Host.Wait 1000
Host.Check calls = 3, "Host.Wait pumps messages too"
Host.Log "end of script"
