' PrintImage2Printer of one of the A4 TIFF files of the print fixtures: Host.Arg(0) is their
' folder, Host.Arg(1) the file's name without ".tif" (eight or thirty-two). print-scenario.sh
' runs it for both and compares the host's peak resident memory of the two runs.
Option Explicit
Scanner.FileName = Host.Arg(0) & "\" & Host.Arg(1) & ".tif"
Host.Check Scanner.PrintImage2Printer("ScannerA4") = 1, Host.Arg(1) & " frames printed"
Host.Log "end of script"
