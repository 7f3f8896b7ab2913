// One request to the current session (the command that sends a request): SQL text, which joins
// the session's statement, or a keyword request, which starts with a keyword in angle brackets
// (keyword i is text 3699 + i) and asks for one session operation: log on, fetch, commit, a
// catalog query, ... An angle-bracketed word that is no keyword goes to the module as a module
// command (message 18), whole.
//
// The keyword is looked for in the first 255 characters; the whole request (at most 32000 bytes,
// else 8730) is what is sent or added, never a cut part of it. A leading calculation in square
// brackets may give the keyword; when what it gives is no keyword request, the request is SQL text
// in which that calculation's value is data (bound), as every value in SQL text is. Calculations
// in a keyword's argument are evaluated once: their values are never evaluated again.
#pragma once

#include <string>

struct RECREF;
class SQLconnection;

// The request in the context of the method that sends it: 0, 1 (done without a result: the
// module refused, or the session is not logged on) or an error. Nothing is done without a
// current session.
int SQLperformRequest(const RECREF& ctx, const std::string& text);
// Handles the request as a keyword request: true when it was one (its outcome in error), false
// when it is SQL text. request is the text as it goes on (a leading calculation worked out).
bool SQLkeywordRequest(SQLconnection* connection, const RECREF& ctx, const std::string& text, int& error,
                       std::string& request);
// A request that starts with a calculation in square brackets: true with the keyword request it
// gives (its value followed by the rest of the request) when the value starts with "<".
bool SQLexpandLeadingCalc(const RECREF& ctx, const std::string& text, std::string& request);
// Performs keyword number on the argument; true (handled) for every keyword but 0.
bool SQLkeywordDispatch(SQLconnection* connection, int keyword, const std::string& argument, const RECREF& ctx,
                        int& error, const std::string& request);
