// Stored method bodies changed through the notation: see methodbodies.h.
#include "exec/methodbodies.h"

#include <algorithm>

#include "core/memory.h"
#include "exec/compiler.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "library/classref.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/recdef.h"

namespace {

// Changes a stored method by reading its class record into a line block, editing it there and
// writing the whole body back. Each entry point first resolves the library pointer and class
// number to an open library. Those that change the method end in storeBody, which also saves the
// class. A single line is compiled apart from the body and put in only on success, so a text that
// fails leaves the stored method alone.
tqappfile* classLibrary(void* library, int32_t classNumber)
{
    // Registration is checked before the casts because dynamic_cast reads the object behind the
    // pointer.
    if (!library || !libfile::isRegistered(library))
        return nullptr;
    auto* lib = dynamic_cast<tqappfile*>(static_cast<libfile*>(library));
    return lib && lib->isOpen() && CLASSREF::exists(CLASSREF{lib, classNumber}) ? lib : nullptr;
}

// The method's lines and local variables, loaded into a line block.
bool loadBody(tqappfile* library, int32_t classNumber, int16_t item, int16_t method, seqnrecbuf& body)
{
    int error = 0;
    INSTFMT format(library, classNumber, error);
    if (error || !format.hasRecord())
        return false;
    format.setPosition(item, method);
    if (format.method() < 0)
        return false;
    INSTcode code;
    format.readCode(code, true);
    // The definition passes from code to body, which takes it over in load; clearing the field
    // leaves it a single owner.
    recdef* variables = code.variables;
    code.variables = nullptr;
    body.load(code.bytes, variables);
    return true;
}

// Writes lines (and, when given, local variables) back as the method's body.
bool storeBody(tqappfile* library, int32_t classNumber, int16_t item, int16_t method, const handle& lines,
               const recdef* variables)
{
    int error = 0;
    INSTFMT format(library, classNumber, error);
    if (error || !format.hasRecord())
        return false;
    format.setPosition(item, method);
    INSTcode stored;
    // A negative size counts as 0, since as a size_t it would turn into a huge length.
    stored.bytes.assign(reinterpret_cast<const char*>(lines.data()), size_t(std::max<int32_t>(lines.size(), 0)));
    // The record gets its own copy, so the caller still owns variables. A failed copy returns
    // before any line is set.
    if (variables && !(stored.variables = RECDEFinitFrom(*variables, error)))
        return false;
    // The class is saved only when the new lines were accepted. The flag tells whether a
    // definition came along.
    return format.setLineData(stored, variables != nullptr) == 0 && format.saveClass(true) == 0;
}

// Prefers detail, then errorText, then a fixed sentence, so the message is not empty even when a
// text compiled without error but gave no line.
std::string messageOf(const COMPresult& result)
{
    if (!result.detail.empty())
        return result.detail;
    return result.errorText.empty() ? std::string("the text does not convert to method lines") : result.errorText;
}

}  // namespace

int EXECmethodLineCount(void* library, int32_t classNumber, int16_t item, int16_t method)
{
    tqappfile* lib = classLibrary(library, classNumber);
    seqnrecbuf body;
    // A missing class and an unreadable body also give 0, so the result alone does not tell them
    // from an empty method.
    return lib && loadBody(lib, classNumber, item, method, body) ? body.lineCount() : 0;
}

int EXECsetMethodText(void* library, int32_t classNumber, int16_t item, int16_t method, const std::string& text,
                      std::string& message)
{
    tqappfile* lib = classLibrary(library, classNumber);
    if (!lib) {
        message = "the method is not there";
        return 1;
    }
    // Spaces and line ends alone never reach the compiler. A new definition, not null, goes with
    // the empty block, so that the locals are replaced together with the lines.
    if (text.find_first_not_of(" \r\n") == std::string::npos) {
        seqnrecbuf empty;
        int error = 0;
        recdef* none = RECDEFinit(error);
        bool ok = none && storeBody(lib, classNumber, item, method, empty.block, none);
        RECDEFdelete(none);
        return ok ? 0 : 1;
    }
    // The compiler gets the present locals so that the text can name them. They are freed after
    // the compilation; what is stored is the definition it hands back in variables.
    recdef* locals = INSTmethodVariableDef(lib, classNumber, item, method);
    handle code;
    recdef* variables = nullptr;
    COMPresult result;
    int r = INSTFMT2compileForClass(CLASSREF{lib, classNumber}, locals, text, false, code, variables, result);
    RECDEFdelete(locals);
    bool ok = r == 0 && storeBody(lib, classNumber, item, method, code, variables);
    RECDEFdelete(variables);
    if (!ok)
        message = r ? messageOf(result) : "the method cannot be stored";
    return ok ? 0 : 1;
}

namespace {

// Puts the first line a text compiles to (with the method's variables, so that it may use its
// locals) as line n of the body and stores the body: 0, or 1 with a message.
int putCompiledLine(tqappfile* lib, int32_t classNumber, int16_t item, int16_t method, seqnrecbuf& body, int n,
                    const std::string& text, std::string& message)
{
    // For "a\r\nb" this keeps "a"; without a line end the search gives npos and the whole text is
    // taken.
    std::string one = text.substr(0, text.find_first_of("\r\n"));
    handle code;
    recdef* variables = nullptr;
    COMPresult result;
    int r = INSTFMT2compileForClass(CLASSREF{lib, classNumber}, body.getVariables(false), one, false, code, variables,
                                    result);
    seqnrecbuf made;
    made.block.copyFrom(code);
    made.indexLines();
    seqnrec2 line;
    if (r != 0 || made.lineCount() < 1 || !made.getEditLine(1, line)) {
        RECDEFdelete(variables);
        message = messageOf(result);
        return 1;
    }
    body.putLine(n, line);
    // A definition from the compiler goes first, else the body's own is written again. Only the
    // compiler's is deleted below, since the other still belongs to body.
    bool ok = storeBody(lib, classNumber, item, method, body.block, variables ? variables : body.getVariables(false));
    RECDEFdelete(variables);
    if (!ok)
        message = "the method cannot be stored";
    return ok ? 0 : 1;
}

}  // namespace

int EXECappendMethodLine(void* library, int32_t classNumber, int16_t item, int16_t method, const std::string& text,
                         std::string& message)
{
    tqappfile* lib = classLibrary(library, classNumber);
    seqnrecbuf body;
    if (!lib || !loadBody(lib, classNumber, item, method, body)) {
        message = "the method is not there";
        return 0;
    }
    const int count = body.lineCount();
    if (count >= SEQmaxLines) {
        message = "the method has no room for another line";
        return 0;
    }
    return putCompiledLine(lib, classNumber, item, method, body, count + 1, text, message) == 0 ? count + 1 : 0;
}

int EXECsetMethodLine(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                      const std::string& text, std::string& message)
{
    tqappfile* lib = classLibrary(library, classNumber);
    seqnrecbuf body;
    if (!lib || line < 1 || line > SEQmaxLines || !loadBody(lib, classNumber, item, method, body)) {
        message = "the method is not there";
        return 1;
    }
    return putCompiledLine(lib, classNumber, item, method, body, line, text, message);
}

bool EXECremoveMethodLine(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line)
{
    tqappfile* lib = classLibrary(library, classNumber);
    seqnrecbuf body;
    // The load stands before the range test because lineCount needs the loaded body.
    if (!lib || !loadBody(lib, classNumber, item, method, body) || line < 1 || line > body.lineCount())
        return false;
    body.deleteLine(line);
    // Null for the variables: removing a line passes no definition to the store.
    return storeBody(lib, classNumber, item, method, body.block, nullptr);
}
