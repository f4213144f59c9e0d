' Host.Fail inside an event sub stops the whole run: the main script's wait ends at once
' and its next Host call ends the script.
Sub Scanner_Fired(Value, Text)
  Host.Fail "failing in the event sub: " & Text
End Sub

Scanner.FireAfter 100, 1, "from the timer"
Host.Wait 60000
Host.Log "after the wait"
