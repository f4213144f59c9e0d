// The temporary folder the control and the bridge program write their page files to.
#ifndef SCANNER_CONTROL_TEMPFOLDER_H
#define SCANNER_CONTROL_TEMPFOLDER_H

#include <string>

// The folder GetTempPathW gives, with its trailing backslash, in a form the ANSI file
// functions carry: its own name when the ANSI code page holds every character of it,
// else its short (8.3) name. Empty, with a debug line, when it cannot be read, does not
// fit in MAX_PATH characters or has no name the code page can carry.
std::string TempFolderPath();

#endif
