// The module object of scanner.ocx: starting and ending the module is the base's work.
#pragma once

#include "clole.h"

class CParvexApp : public COleControlModule
{
};
