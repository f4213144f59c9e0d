// The temporary folder the control and the bridge program write their page files to.
#ifndef SCANNER_CONTROL_TEMPFOLDER_H
#define SCANNER_CONTROL_TEMPFOLDER_H

#include <string>

// The folder as GetTempPathA gives it, with its trailing backslash; empty when it cannot
// be read or does not fit in MAX_PATH characters.
std::string TempFolderPath();

#endif
