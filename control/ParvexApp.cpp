/*
 * Holds the module's single app object and registers or unregisters its type library.
 */
#include "ParvexApp.h"

#include "ParvexCtrl.h"

CParvexApp theApp;

STDAPI DllRegisterServer()
{
    return AfxOleRegisterServer(kScannerLib);
}

STDAPI DllUnregisterServer()
{
    return AfxOleUnregisterServer(kScannerLib, 1, 0);
}
