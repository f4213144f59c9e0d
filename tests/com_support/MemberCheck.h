// Every member of a control's type information called through IDispatch as a container
// calls it: each property got (with its declared type, and refused with an argument) and
// put back (refused with the read-only error where it is read-only); each method called
// with sample arguments (its result of the declared type), refused with one argument too
// many or too few and refused as a put; the names and ids of the type information and of
// the dispatch map agreeing; an unknown id and an unknown name refused.
#pragma once

#include "test_support.h"

#include <map>
#include <set>

struct CMemberRules
{
    // Members checked for their id and kind but never invoked (a modal dialog would wait
    // for a user), nor counted.
    std::set<MEMBERID> notCalled;
    // Methods whose call with sample arguments raises this exception code.
    std::map<MEMBERID, SCODE> raises;
    // The sample value of every BOOL parameter.
    VARIANT_BOOL boolean = VARIANT_TRUE;
};

struct CMemberCounts
{
    int properties = 0;
    int readOnly = 0;
    int methods = 0;  // methods called, restricted ones and the rules' notCalled left out
};

// Checks every member of object's type information 0 against the rules; counts what it checked.
void CheckEveryMemberInvocable(IDispatch* object, const CMemberRules& rules, CMemberCounts& counts);
