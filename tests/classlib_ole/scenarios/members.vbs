' The test control's members from VBScript, as a VB developer drives a control: each
' kind of property, coercion, by-reference arguments and the errors of refused calls.
Option Explicit
Host.Check Scanner.Caption = "Test", "default Caption: " & Scanner.Caption
Host.Check Scanner.Count = 3 And VarType(Scanner.Count) = vbInteger, "Count is an Integer 3"
Host.Check Scanner.Number = 100000 And VarType(Scanner.Number) = vbLong, "Number is a Long"
Host.Check Scanner.Ratio = 0.5 And VarType(Scanner.Ratio) = vbDouble, "Ratio is a Double"
Host.Check Scanner.Enabled = True And VarType(Scanner.Enabled) = vbBoolean, "Enabled is a Boolean True"
Host.Check Scanner.HasWindow, "the container activated the control in place"
Host.Check Scanner.UserMode, "the container runs the control"

Scanner.Count = "12"
Host.Check Scanner.Count = 12 And VarType(Scanner.Count) = vbInteger, "the string ""12"" became the Integer 12"
Scanner.Caption = 42
Host.Check Scanner.Caption = "42", "a number put into a String"

Dim l, t, w, h
Host.Check Scanner.SetArea(1.5, "2", 3, 4), "SetArea accepts the area"
Host.Check Not Scanner.SetArea(0, 0, -1, 1), "and refuses a negative width"
Scanner.GetArea l, t, w, h
Host.Check l = 1.5 And t = 2 And w = 3 And h = 4, "GetArea filled the variables: " & l & " " & t & " " & w & " " & h
Host.Check VarType(t) = vbDouble, "as Doubles"
Dim v : v = 7
Host.Check Scanner.Scale(v, 3) = 7, "Scale returns the value before"
Host.Check v = 21 And VarType(v) = vbInteger, "and multiplied the variable: " & v
Host.Check Scanner.Describe(4, "item", True) = "ITEM4", "Describe with a Boolean"

On Error Resume Next
Scanner.HasWindow = False
Host.Check Err.Number = 383, "putting a read-only property is error 383, got " & Err.Number
Host.Check Err.Description = "Property is read-only", "with its text: " & Err.Description
Err.Clear
Scanner.Count = "twelve"
Host.Check Err.Number = 13, "a word for an Integer is a type mismatch, got " & Err.Number
Err.Clear
Scanner.Count = 100000
Host.Check Err.Number = 6, "a Long too big for an Integer is an overflow, got " & Err.Number
Err.Clear
Scanner.NoSuchMember = 1
Host.Check Err.Number = 438, "an unknown member is error 438, got " & Err.Number
On Error GoTo 0
Host.Check Scanner.Count = 12, "the refused puts left Count alone"
Host.Log "end of script"
