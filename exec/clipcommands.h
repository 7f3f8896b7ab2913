// The clipboard commands of the method language: 351 cut, 352 copy, 353 paste, 354 clear the
// data, 355 test for paste data, on a variable or field named by reference A (empty: the focused
// field). Each sets the flag to tell whether it did its work; none stops the method.
//
// Pictures travel as the clipboard's picture type, every other value as text in the OS
// character set. Lists and booleans cannot be copied as data: a copy of one puts a link to it
// on the clipboard instead; binary values are not handled.
#pragma once

// Contributes the handler of the five commands to the command table.
void CLIPCMDcontribute();
