// CCommandLineInfo: what an application's command line asks for.
#pragma once

#include "clbase.h"
#include "clstring.h"

class CCommandLineInfo : public CObject
{
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    CCommandLineInfo() = default;

    // One argument; bFlag when it began with '-' or '/' (removed), bLast for the final one.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    void ParseParamFlag(const char* pszParam);
    void ParseParamNotFlag(const char* pszParam);
    void ParseLast(BOOL bLast);
};

// Feeds argv[1..argc-1] to rCmdInfo.ParseParam; CWinApp::ParseCommandLine uses the
// process's own arguments.
void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, int argc, const char* const* argv);
