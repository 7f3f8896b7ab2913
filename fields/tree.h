// fields/tree: the field tree of a window, finding fields in it, the focus, hot and active window
// roles, and the deferred field work the main loop runs once per turn.
//
// Linking without an insert-after field puts a field first, so a parent's child list runs from
// the most recently linked field to the earliest. Walks forward follow first child and next
// sibling. The focus and hot fields change only through FLDsetFocusField and FLDsetHotField; the
// field-focused event (3) is sent once per new focus field and the window-activated event (1) once
// per new front window.
#pragma once

#include <cstdint>

#include "fields/field.h"

// ---- tree
void FLDlink(fldbasic* field, fldbasic* parent, fldbasic* insertAfter);
void FLDunlink(fldbasic* field);
void FLDreplaceBy(fldbasic* old, fldbasic* replacement);
void FLDmoveTo(fldbasic* field, fldbasic* newParent);
bool FLDnextInTree(fldbasic* root, fldbasic*& position, bool descend, bool enterSubwindow);
// Every field below the root in tree order, those of the parts its subwindows show included.
bool FLDnextInTreeAndParts(fldbasic* root, fldbasic*& position);
bool FLDprevInTree(fldbasic* root, fldbasic*& position, bool descend, bool enterSubwindow);

// ---- lookup
// classLevel < 0: any level. A miss with report: fatal text 1210 with "(number)".
fldbasic* FLDfindField(fldbasic* container, int32_t number, bool report, int32_t classLevel);
fldbasic* FLDfindFieldByIdent(fldbasic* container, int16_t ident);
bool FLDhasChild(fldbasic* field, int32_t number);
bool FLDisContainerKind(const fldbasic* field);
os::Win FLDgetHwnd(const fldbasic* field);
fldbasic* FLDfromHwnd(os::Win win);
fldbasic* FLDgetTopParent(fldbasic* field);
fldbasic* FLDgetFlaggedAncestor(fldbasic* field);
fldbasic* FLDgetContainer(fldbasic* field, bool report, bool includeSelf);
fldbasic* FLDgetEnclosingWindow(fldbasic* field, bool report);
// The notation item of a field as its window (its top field) answers for it: a window in design
// mode knows the class line behind each field. Null when the window names none. The caller owns it.
void* FLDfieldItem(void* field);
// The same item, kept by the field layer until the next ask: for a layer that cannot free
// notation items.
void* FLDheldFieldItem(void* field);
// The window of a live field, 0 for a gone one.
os::Win FLDwindowOf(fldbasic* field);
// The window field that holds a live field (itself for a window field).
fldbasic* FLDwindowFieldOf(fldbasic* field);
fldbasic* FLDgetWindowLevelField(fldbasic* field);
// A floating window of the field's own (a popup list, an editor over a field) hidden at once and
// closed; the window object goes when closed windows are freed.
void FLDhideAndCloseWindow(fldbasic* field);
void FLDgetRectInParent(fldbasic* field, qrect& out);
// A point of a window (its client coordinates) where windows are placed: in the frame's client
// area, or on the screen without a frame.
qpoint FLDplacePoint(os::Win win, qpoint p);
// Sizes the label of a field (the field numbered 900 more) to its text in the field's font, and
// moves the field to 4 pixels right of it; both keep their tops and heights.
void FLDplaceLabel(fldbasic* window, int32_t number);
int32_t FLDlineAtY(fldbasic* field, int32_t y);

// ---- focus, hot, activation
int FLDsetFocusField(fldbasic* field);
fldbasic* FLDfocusField();
// A gone field takes the focus away.
void FLDfocusOn(fldbasic* field);
fldbasic* FLDactiveWindowField();
// The focus field, while it is a live field of an open window.
void* FLDcommandFocusField();
// A window is open for data entry while the top window has a live window field.
bool FLDcommandWindowOpen();
void FLDsetHotField(fldbasic* field);
// The focus field hears that it has the focus again at the next settling, as a field newly given
// it does (it moved to another line of its table).
void FLDannounceFocusAgain();
// Whether a field window can be seen: shown with its parents, where server mode takes its
// never-shown frame as shown.
bool FLDcanBeSeen(os::Win w);
void XWNDsetActiveInstance(fldbasic* field);
fldbasic* FLDfindNextFocusable(fldbasic* start, bool descend, bool forward, bool& stop);
void FLDfindDefaultButton(int type, fldbasic* field, fldbasic*& result);
void FLDsetMouseOver(fldbasic* field);
// Whether mouse (1), right-mouse (2), key (3) or enable-and-show (4) events reach the methods of
// the field: the library's preference, the window's property, or the field's own option.
bool FLDeventsOn(fldbasic* field, int which);

// Every window's top field gets the notification (fldbasic::broadcast).
void FLDbroadcast(int notification, intptr_t first, intptr_t second);
void FLDinvalidateTree(fldbasic* field, bool fieldWindow, bool drawingWindow, bool children);

// The task of the nearest window instance at or above the field (an instance of the library
// layer), or null for the start-up task.
void* FLDgetTask(fldbasic* field);
// That task becomes the current and the active task (nothing changes for a window of no instance).
void FLDactivateTask(fldbasic* field);

// ---- deferred work
bool FLDdoDeferredWork(bool settle, bool windowsOnly, bool sendEvents);
// The main loop's turn of deferred work (application command 8001 and the event reset run it too).
bool FLDmainLoopWork();
void FLDdeferUpdate(fldbasic* field, bool invalidate, bool redraw);
void FLDdoDeferredUpdate(fldbasic* field);
void FLDdoAllDeferredUpdates();
