// ide/idenotices: how the design environment's registered objects are called: the notices that
// the layers below send them (a method called by name), and the actions of the design menu's
// entries and tools (a method called by number).
//
// A notice runs under the design environment's own SQL session and leaves the caller's current
// task, session and run mode as they were, so that a notice sent from inside a method does not
// change what that method works on.
#pragma once

#include <cstdint>
#include <vector>

class fldval;

// Calls a registered object's method by name: the item (when not null) goes first, as an item
// reference to a copy of it, then the values in order. The result (when not null) gets the
// method's answer. Nothing happens when the task is gone.
void IDEcallMethod(void* task, const char* method, void* item, const std::vector<fldval*>& values, fldval* result);
// Runs a task's design action (its method with the action's number) with the argument as its
// one parameter; the answer is dropped.
void IDErunAction(void* task, int32_t argument);
// Hands a list to a registered object: its notation method 175, with the list as the one
// parameter; the answer is dropped. Nothing happens when the task is gone.
void IDEsendList(void* task, fldval& list);
