// Page files that outlive the program that made them are found again through ledgers: a
// running control or bridge program lists every page file it made or took over in a
// ledger file of its own in the temporary folder, which it holds open without sharing for
// as long as it runs. A ledger that can be opened is one whose owner ended (or crashed):
// the files it lists are removed by the next program that reclaims the folder.
#ifndef SCANNER_HANDOFF_PAGEFILELEDGER_H
#define SCANNER_HANDOFF_PAGEFILELEDGER_H

#include <windows.h>

#include <string>

// Ledger files are named PAGE_LEDGER_PREFIX, the process id and a serial in hex, and
// PAGE_LEDGER_EXTENSION.
#define PAGE_LEDGER_PREFIX "~scanpages-"
#define PAGE_LEDGER_EXTENSION ".lck"

class CPageFileLedger
{
public:
    CPageFileLedger() = default;
    // Closes the ledger and reclaims it as any ended owner's: the files it lists that no
    // one holds any more are deleted, then the ledger.
    ~CPageFileLedger();
    CPageFileLedger(const CPageFileLedger&) = delete;
    CPageFileLedger& operator=(const CPageFileLedger&) = delete;

    // Lists the page file (folder + name, as made) in the ledger of its folder, which
    // is made on the first file. Call it after the file is written and held. false, with
    // a debug line, when the ledger cannot be made or written, or the name is none a
    // page file has.
    bool Record(const std::string& pagePath);
    // The ledger's path; empty before the first file.
    const std::string& Path() const { return m_path; }

private:
    bool Open(const std::string& folder);

    std::string m_folder;
    std::string m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

// Reclaims every ledger of the folder (which ends in a backslash) whose owner ended: each
// listed file is deleted unless someone holds it or it was written after the ledger (a
// later file of the same name), then the ledger itself. Ledgers of running owners and
// files no ledger lists are left alone. Returns the number of page files deleted.
int ReclaimPageFiles(const std::string& folder);

#endif
