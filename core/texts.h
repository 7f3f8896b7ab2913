// Numbered texts: every user-visible message is a number whose text lives in
// the text module. A missing text loads as an empty string, never an error.
#pragma once

class strxxx;

// Loads text id into out with tag 2 (OS set), at most capacity - 1
// characters; empty when there is no such text. Returns the length.
int RESloadString(int id, strxxx& out);

// RESloadString, then converts out to tag.
void RESloadStringConv(int id, strxxx& out, int tag);
