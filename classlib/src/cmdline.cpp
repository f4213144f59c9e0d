/*
 * Turns an argument vector into the fields of a CCommandLineInfo. AfxParseCommandLine marks an
 * argument as a flag when it starts with a dash or slash, strips that character and hands it to
 * ParseParam. ParseParam sends flags and plain arguments to their own handlers, then lets
 * ParseLast act once the final argument is seen. Flags choose a shell command or the embedded or
 * automated mode; plain arguments fill the file name and, for print-to, the printer fields in
 * order.
 */
#include "clcmdline.h"

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam)
{
    const CString flag(pszParam);
    // Matching is case-blind and whole-word, so "/PT" selects print-to, and an unknown flag
    // changes nothing.
    if (flag.CompareNoCase("pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (flag.CompareNoCase("p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (flag.CompareNoCase("dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (flag.CompareNoCase("Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase("Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase("Register") == 0 || flag.CompareNoCase("Regserver") == 0) {
        m_nShellCommand = AppRegister;
    } else if (flag.CompareNoCase("Unregister") == 0 || flag.CompareNoCase("Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam)
{
    // The first plain argument names the file; print-to then takes printer, driver and port.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // Acts only after the last argument: a file named while the command is still FileNew turns it
    // into FileOpen, and a command set by a flag is kept.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, int argc, const char* const* argv)
{
    // Starts at 1, skipping argv[0].
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i];
        BOOL flag = FALSE;
        if (param[0] == '-' || param[0] == '/') {
            flag = TRUE;
            ++param;
        }
        rCmdInfo.ParseParam(param, flag, i + 1 == argc);
    }
}
