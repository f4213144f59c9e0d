// The whole class library for Windows code.
//
// Message-map entries name their handlers as member pointers (ON_COMMAND(ID_X,
// &CMyFrame::OnX)); the ON_WM_* entries take the handler of the standard name. A frame or
// view created by the library deletes itself when its window is destroyed, also when its
// creation fails, so its creator never deletes it. Pointers from FromHandle are temporary
// wrappers that last until the application's next idle time.
#pragma once

#include "clbase.h"
#include "clcmdline.h"
#include "clcoll.h"
#include "clfile.h"
#include "clgeom.h"
#include "clres.h"
#include "clstring.h"

#include "clapp.h"
#include "cldlg.h"
#include "cldoc.h"
#include "clframe.h"
#include "clgdi.h"
#include "clwnd.h"
