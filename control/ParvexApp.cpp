#include "ParvexApp.h"

#include "ParvexCtrl.h"

CParvexApp theApp;

BOOL CParvexApp::InitInstance()
{
    return COleControlModule::InitInstance();
}

int CParvexApp::ExitInstance()
{
    return COleControlModule::ExitInstance();
}

STDAPI DllRegisterServer()
{
    return AfxOleRegisterServer(kScannerLib);
}

STDAPI DllUnregisterServer()
{
    return AfxOleUnregisterServer(kScannerLib, 1, 0);
}
