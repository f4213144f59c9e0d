// The control's property page: a caption and a line of text, no property controls.
#pragma once

#include "clole.h"

class CParvexPropPage : public COlePropertyPage
{
    DECLARE_DYNCREATE(CParvexPropPage)
    DECLARE_OLECREATE_EX(CParvexPropPage)

public:
    CParvexPropPage();
    void DoDataExchange(CDataExchange* pDX) override;
};
