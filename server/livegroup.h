// server/livegroup: a group of the root that lists live instances the server makes and ends
// itself (remote forms, remote tasks): found by name, walked first and next, and never added to
// or removed from through the notation.
#pragma once

#include "core/strings.h"

class appinst;
class fldval;
class notationitem;
class notationparams;

class SRVliveGroup {
public:
    virtual ~SRVliveGroup() = default;
    // The instance after one (null: the first); null at the end.
    virtual appinst* next(appinst* after) = 0;
    virtual appinst* findName(const str255& name) = 0;
    // The instance parameter n's item stands for; null when it is none of the group's.
    virtual appinst* ofParameter(const notationparams& params, int n) = 0;
};

// Answers the root's group step m1 (group id) with m2/m3; false when the step is not the group's
// own, so the root answers it. itemKind is passed to the common properties.
bool SRVliveGroupAttribute(SRVliveGroup& group, int groupId, int itemKind, notationitem* root, int m2, int m3,
                           notationparams& params, fldval& result);
