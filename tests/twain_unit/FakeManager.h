// A scripted source manager with its sources. It answers every triplet as the TWAIN 1.x
// state machine allows, logs each call in readable form (hooks of the session under test
// log into the same list, so order is visible), and records every triplet sent in a state
// that the standard does not allow as a violation.
#ifndef TESTS_TWAIN_UNIT_FAKEMANAGER_H
#define TESTS_TWAIN_UNIT_FAKEMANAGER_H

#include <windows.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "twain.h"

class FakeManager {
public:
    enum Outcome { kDone, kFailure, kCancel };

    struct SourceState {
        TW_IDENTITY identity;
        int state = 3;  // 3 closed, 4 open, 5 enabled, 6 transfer ready, 7 transferring
    };

    static constexpr TW_UINT32 kAssignedAppId = 77;

    FakeManager();
    ~FakeManager();

    // Answers the manager entry point; installed in the stand-in library while alive.
    TW_UINT16 Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);

    void Log(const std::string& line) { log.push_back(line); }
    // The log without status queries, for tests about everything else.
    std::vector<std::string> Calls() const;
    // Only what reached the manager.
    std::vector<std::string> Triplets() const;
    int StateOf(const char* name) const;

    // Script.
    std::vector<std::string> sourceNames{"A", "B", "C"};
    // Next answers for a call key ("DAT/MSG", or "CAPABILITY/SET NAME"); used before the
    // normal answer. A forced error changes no state.
    std::map<std::string, std::deque<TW_UINT16>> forced;
    TW_UINT16 conditionCode = TWCC_BUMMER;    // reported by the status after a forced error
    std::map<TW_UINT16, TW_UINT32> capValues;  // what a source holds (CAPABILITY/GET)
    struct CapReply {
        TW_UINT16 conType;
        std::vector<TW_UINT8> container;  // the bytes of the block handed back
    };
    std::map<TW_UINT16, CapReply> capReplies;  // CAPABILITY/GET answered with these instead
    std::map<TW_UINT16, TW_UINT32> checkStatusValues;  // value taken on TWRC_CHECKSTATUS
    TW_BOOL modalAnswer = FALSE;
    TW_IMAGELAYOUT layout{};
    std::deque<std::pair<TW_UINT16, TW_UINT16>> events;  // answers to MSG_PROCESSEVENT
    int pages = 0;                                       // images pending at MSG_XFERREADY
    std::map<int, Outcome> outcomes;                     // page number -> transfer answer
    bool infoFails = false;
    bool countUnknown = false;  // MSG_ENDXFER reports -1 while images remain
    bool endless = false;       // images never run out

    // Record.
    std::vector<std::string> log;
    std::vector<std::string> violations;
    HWND openDsmParent = NULL;
    HWND enableParent = NULL;
    TW_IDENTITY openDsmOrigin{};
    MSG lastEventMessage{};
    std::vector<HGLOBAL> containersSent;

private:
    SourceState* Find(const TW_IDENTITY* identity);
    TW_UINT16 Refuse(const std::string& call, const char* why);
    TW_UINT16 Answer(const std::string& call, TW_UINT16 rc);
    TW_UINT16 ManagerCall(const std::string& key, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 SourceCall(SourceState& source, const std::string& key, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data);
    bool Forced(const std::string& key, TW_UINT16* rc);

    TW_IDENTITY* m_origin = NULL;
    bool m_dsmOpen = false;
    std::vector<SourceState> m_sources;
    size_t m_nextListed = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    int m_pending = 0;
    int m_page = 0;
    HGLOBAL m_handedDib = NULL;
};

#endif
