// The DDE record of each open library (core/dde.h): made when the library joins the chain of
// open libraries, destroyed when it leaves it.
//
// What another conversation may reach through a library's server is kept narrow: the columns of
// the library's file classes, by their names ("Class.column" or a column name the library
// resolves), read from and assigned to the current records. Variables, hash variables and
// notation paths are never offered.
#pragma once

class libfile;

void LIBddeOpened(libfile* library);
void LIBddeClosed(libfile* library);
// Applies one value that an advise loop or a poke brought in, when one waits (the program idle).
void LIBddeApplyPending();
