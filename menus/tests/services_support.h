// The menu layer's services in tests: the members the menu layer answers itself, as the running
// program has them, and a change of some members for one test.
#pragma once

#include <functional>
#include <utility>

#include "menus/popup.h"
#include "menus/services.h"

namespace menutest {

// The texts, command states, font measure and bar redraw of the running program; nothing else.
inline void realServices()
{
    MNUservices s;
    s.text = MENUsystemText;
    s.commandState = MENUsystemCommandState;
    s.measure = MENUmeasureText;
    s.redrawBar = MENUredrawBars;
    MNUsetServices(std::move(s));
}

inline void changeServices(const std::function<void(MNUservices&)>& change)
{
    MNUservices s = MNUserviceTable();
    change(s);
    MNUsetServices(std::move(s));
}

}  // namespace menutest
