' Runs to the end with every check passing: the Host object on its own, no control.
Option Explicit
Host.Log "arguments: " & Host.ArgCount
Host.Check Host.ArgCount = 2, "two arguments"
Host.Check Host.Arg(0) = "first", "Arg(0) is the first argument after the script"
Host.Check Host.Arg(1) = "second one", "Arg(1) keeps its space"

Dim fso, temp
Set fso = CreateObject("Scripting.FileSystemObject")
temp = Host.TempFolder
Host.Check Right(temp, 1) = "\" And fso.FolderExists(temp), "TempFolder is a folder: " & temp
Host.Check fso.FileExists(Host.ScriptFolder & "passes.vbs"), "ScriptFolder holds this script"

Dim started
started = Timer
Host.Wait 300
Host.Check Timer - started >= 0.25, "Wait waits its time"
started = Timer
Host.Check Not Host.WaitForEvent("Nothing", 200), "WaitForEvent gives False at its timeout"
Host.Check Timer - started >= 0.15, "and only then"
Host.Check Host.EventCount("Nothing") = 0, "EventCount of an event never fired is 0"
Host.Check Host.Failures = 0, "no failures so far"
Host.Log "end of script"
