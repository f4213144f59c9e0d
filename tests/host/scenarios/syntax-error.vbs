' The fourth line does not parse, so nothing runs.
Host.Log "this never runs"
Dim x
x = = 1
