// Which child ids of a notation item are shown to the developer: the notation browser lists and
// the documentation's walk of the notation tree skip the others.
#pragma once

#include <cstdint>

class notationitem;

// True when the child id is listed under the item. hidden is the notation's run-time list of
// hidden ids (count first); null when there is none.
bool NOTisChildAllowed(notationitem* item, int childId, const uint16_t* hidden = nullptr);
