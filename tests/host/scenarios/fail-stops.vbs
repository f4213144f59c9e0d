' Host.Fail prints its message and ends the script.
Host.Log "before Fail"
Host.Fail "giving up here"
Host.Log "after Fail"
