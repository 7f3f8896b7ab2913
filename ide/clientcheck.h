// The check of code that runs on the web client: which built-in functions, hash variables,
// variable kinds and notation items a client method may use, and the message that says why a
// calculation, a reference or a notation path may not.
//
// It is a design-time aid for the method editor, the catalog and the documentation: the server
// must not rely on it to restrict what a client runs.
//
// Every check answers true when the code is allowed; on failure the message gets the text that
// names the first offending token (texts CEVmsg*, ide/idenums.h).
#pragma once

#include <cstdint>

class handle;
class notationitem;
class strxxx;
struct FVALREF;
struct RECREF;

// The tables: built-in function codes (text 30000 + code), hash variable numbers, notation ids.
bool CEVisClientFunction(int code);
bool CEVisClientHashVar(int number);
bool CEVisClientNotationId(int id);

// One calculation held as text (internal character set): tokenized in ctx, then walked as
// CEVcheckTokens does. Empty text is allowed. The mode says how the caller holds the calculation;
// every mode is tokenized here as one whole calculation.
bool CEVcheckCalculation(const RECREF& ctx, int mode, const uint8_t* text, int32_t length, strxxx& message);
// The same for a calculation held in a memory block; an empty or missing block is allowed.
bool CEVcheckHandle(const RECREF& ctx, int mode, const handle* block, strxxx& message);
// A token stream already tokenized (a method line's parameter, a notation step's calculation):
// references, functions and external function tokens, up to the end of the stream or of an
// embedded calculation.
bool CEVcheckTokens(const RECREF& ctx, const uint8_t* tokens, int32_t length, strxxx& message);
// One variable or notation reference.
bool CEVcheckReference(const FVALREF& ref, strxxx& message);
// A resolved notation path, from the given item up through its live parents.
bool CEVcheckNotationChain(notationitem* first, const RECREF& ctx, strxxx& message);
