// notation/rootprefs: the root's design item ($design, the root's child 75) is in designitem.h,
// the preferences item in prefsitem.h.
#pragma once

#include "notation/designitem.h"
#include "notation/prefsitem.h"
