' An error inside an event sub is a script error with its line; it stops the run at the
' script's next Host call.
Sub Scanner_Fired(Value, Text)
  Dim a(1)
  a(Value) = Text
End Sub

Scanner.Fire 5, "out of range"
Host.Log "the script goes on after the event"
