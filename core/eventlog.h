// The event log: where run-time errors and unattended messages go when nobody watches.
//
// Records go to os/'s event log, source "events" in folder "zarvo": "events.log" in
// $XDG_STATE_HOME/zarvo/ (or ~/.local/state/zarvo/): the local time, the type, the category, the event id and up to
// four texts, separated by TABs, in UTF-8; TABs and line breaks inside a text become spaces. Nothing is written until
// the source is opened (at start-up), and a record that cannot be written is lost without stopping the program.
#pragma once

#include <cstdint>
#include <string>

class strxxx;

// Opens the source: makes the folder when needed; false (logging stays off) when it cannot.
bool EVLOGopen();
void EVLOGclose();
bool EVLOGisOpen();
std::string EVLOGpath();

// Writes one record; the texts are those up to the last one given (missing ones before it are
// empty). Answers 1 when written, 0 when no source is open or the write failed.
int EVLOGreport(uint16_t type, uint16_t category, uint32_t eventId, const strxxx* t1 = nullptr,
                const strxxx* t2 = nullptr, const strxxx* t3 = nullptr, const strxxx* t4 = nullptr);
