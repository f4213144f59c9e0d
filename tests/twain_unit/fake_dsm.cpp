// Stands in for the source manager library: DSM_Entry (ordinal 1) forwards every call to the
// handler that the test program installs, where the scripted manager lives.
#include "twain.h"

typedef TW_UINT16(WINAPI* FakeDsmHandler)(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16,
                                          TW_UINT16, TW_MEMREF);

static FakeDsmHandler g_handler;

extern "C" void WINAPI FakeDsmSetHandler(FakeDsmHandler handler)
{
    g_handler = handler;
}

extern "C" TW_UINT16 WINAPI DSM_Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg,
                                      TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return g_handler ? g_handler(origin, dest, dg, dat, msg, data) : TWRC_FAILURE;
}
