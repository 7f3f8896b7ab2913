// Numbered texts: every user-visible message is a number whose text lives in the text module
// (textmodule.h). A missing text loads as an empty string, never an error. While no text module is
// set, texts come from the program's own small table.
#pragma once

#include <string>

class strxxx;

// Loads text id into out with tag 2 (OS set), at most capacity - 1 characters; empty when there
// is no such text. Returns the length.
int RESloadString(int id, strxxx& out);

// RESloadString, then converts out to tag.
void RESloadStringConv(int id, strxxx& out, int tag);

// A numbered text in the internal character set (empty when there is none).
std::string REStext(int id);

// The same from the program's own table, whether or not a text module is set.
int RESloadOwnString(int id, strxxx& out);
