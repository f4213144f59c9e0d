// The debug line a failed file operation leaves: what was tried, the path and the Win32
// error with its text.
#ifndef SCANNER_HANDOFF_FILEFAILURE_H
#define SCANNER_HANDOFF_FILEFAILURE_H

#include <string>

// Writes "scanner: <module>: cannot <action> <path>: Win32 error <n> (<text>)".
void ReportFileFailure(const char* module, const char* action, const std::string& path, unsigned long error);

#endif
