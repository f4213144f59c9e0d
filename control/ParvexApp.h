// The module object of scanner.ocx.
#pragma once

#include "clole.h"

class CParvexApp : public COleControlModule
{
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
