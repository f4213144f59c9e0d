/*
 * Tests AfxParseCommandLine with a table of argument vectors. Each vector has the shell command,
 * file name and embedding flag it must yield, and the splash flag must be set exactly when the run
 * is not embedded. A separate /pt case checks that the file, printer, driver and port are taken
 * from the four arguments that follow it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "clcmdline.h"

TEST(CommandLine, ParsesTheShellCommandTable)
{
    struct Case
    {
        std::vector<const char*> args;
        int command;
        const char* file;
        bool embedded;
    };
    // Flags are matched without regard to case, as /REGSERVER and /Unregister show. An unknown
    // flag is skipped, so the next plain argument opens. Only the first plain argument becomes the
    // file.
    const std::vector<Case> cases = {
        {{"kelvane.exe"}, CCommandLineInfo::FileNew, "", false},
        {{"kelvane.exe", "MyChildProcess"}, CCommandLineInfo::FileOpen, "MyChildProcess", false},
        {{"kelvane.exe", "/p", "doc.kel"}, CCommandLineInfo::FilePrint, "doc.kel", false},
        {{"kelvane.exe", "-Embedding"}, CCommandLineInfo::FileNew, "", true},
        {{"kelvane.exe", "/REGSERVER"}, CCommandLineInfo::AppRegister, "", false},
        {{"kelvane.exe", "/Unregister"}, CCommandLineInfo::AppUnregister, "", false},
        {{"kelvane.exe", "/dde"}, CCommandLineInfo::FileDDE, "", false},
        {{"kelvane.exe", "/unknown", "a.kel"}, CCommandLineInfo::FileOpen, "a.kel", false},
        {{"kelvane.exe", "first", "second"}, CCommandLineInfo::FileOpen, "first", false},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        AfxParseCommandLine(info, static_cast<int>(c.args.size()), c.args.data());
        // The last argument labels each failing case.
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.back();
        EXPECT_STREQ(info.m_strFileName, c.file) << c.args.back();
        EXPECT_EQ(info.m_bRunEmbedded != FALSE, c.embedded) << c.args.back();
        EXPECT_EQ(info.m_bShowSplash != FALSE, !c.embedded) << c.args.back();
    }

    const char* printTo[] = {"kelvane.exe", "/pt", "doc.kel", "Printer", "Driver", "Port"};
    CCommandLineInfo info;
    AfxParseCommandLine(info, 6, printTo);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_STREQ(info.m_strFileName, "doc.kel");
    EXPECT_STREQ(info.m_strPrinterName, "Printer");
    EXPECT_STREQ(info.m_strDriverName, "Driver");
    EXPECT_STREQ(info.m_strPortName, "Port");
}
