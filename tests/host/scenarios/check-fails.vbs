' A failed check is printed with its message, and the script goes on.
Host.Check 1 = 2, "one is not two"
Host.Log "after the failed check"
Host.Check True, "this check passes"
Host.Check Host.Failures = 1, "Failures counts the failed check"
Host.Check False
Host.Log "end of script"
