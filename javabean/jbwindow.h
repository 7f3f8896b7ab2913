// javabean/jbwindow: bean windows, the tie between a host field's window and a Java bean.
//
// A bean window is made when the host field is constructed, but its bean is made only once the
// field has delivered its saved state and announced that its set-up is complete: until then the
// window holds a state (empty or filled) that tells that creation waits. A window whose bean
// could not be made keeps the number of the text that says why, and answers no property or
// method message. A temporary bean window without a host window only describes its bean.
#pragma once

#include <cstdint>

#include "external/compapi.h"

class tBeanHost;
struct tBeanWindow;
struct tBeanLibrary;
struct tBeanComponent;

// Construct: answers 1 when the window is kept.
int32_t JBconstruct(tBeanHost& host, intptr_t hostWindow, EXTCompInfo* info);
void JBdestroyWindow(tBeanHost& host, tBeanWindow* w);
void JBresize(tBeanHost& host, tBeanWindow& w, uint32_t message);
void JBsetEnabled(tBeanHost& host, tBeanWindow& w, bool enabled);
void JBloadState(tBeanWindow& w, EXTCompInfo* info);
void JBsaveState(tBeanHost& host, tBeanWindow& w, EXTCompInfo* info);
int32_t JBpropertyMessage(tBeanHost& host, tBeanWindow& w, uint32_t message, EXTCompInfo* info);
int32_t JBcallMethod(tBeanHost& host, tBeanWindow& w, EXTCompInfo* info);
// Describes a bean through a temporary window (its member tables are rebuilt) and asks for its
// icon; answers the icon, 0 when it has none.
intptr_t JBbeanIcon(tBeanHost& host, tBeanLibrary& lib, tBeanComponent& bean);
