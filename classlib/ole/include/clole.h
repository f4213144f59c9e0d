// The ActiveX control layer of the class library, for control DLLs.
#pragma once

#include "classlib.h"

#include "clctl.h"
#include "cldisp.h"
#include "clfactory.h"
#include "clolres.h"
#include "clpict.h"
#include "clppg.h"
#include "clpx.h"
