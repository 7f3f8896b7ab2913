// The older call interface of the OCI layer: logon and cursor data areas and the o* calls over
// the statement engine (ocistatement.cpp). Each call leaves its return code in the area it was
// given (0 for success, else the error number, whose text oerhms gives).
#include <algorithm>
#include <cstring>
#include <new>

#include "dams/oracle/ocilayer.h"
#include "dams/oracle/ocistatement.h"

namespace {

ocil::connection* connectionOf(ociLogonArea* lda) { return lda ? static_cast<ocil::connection*>(lda->connection) : nullptr; }

struct cursorState {
    ociStmt statement;
    ocil::connection* connection = nullptr;
};
cursorState* cursorOf(ociCursorArea* cda) { return cda ? static_cast<cursorState*>(cda->statement) : nullptr; }

int32_t done(ociCursorArea* cda, ocil::connection* c, const ocil::failure& f)
{
    cda->v7ReturnCode = int16_t(f.code);
    if (c && f.code)
        c->last = f;
    return f.code ? -1 : 0;
}

int32_t done(ociLogonArea* lda, const ocil::failure& f)
{
    lda->returnCode = int16_t(f.code);
    if (ocil::connection* c = connectionOf(lda); c && f.code)
        c->last = f;
    return f.code ? -1 : 0;
}

ocil::failure failure(int32_t code)
{
    ocil::failure f;
    f.code = code;
    f.text = ocil::messageText(code);
    return f;
}

}  // namespace

extern "C" {

int32_t orlon(ociLogonArea* lda, uint8_t*, const char* user, int32_t userLength, const char* password,
              int32_t passwordLength, int32_t)
{
    if (!lda)
        return -1;
    std::string u = user ? (userLength < 0 ? std::string(user) : std::string(user, size_t(userLength))) : "";
    std::string p = password ? (passwordLength < 0 ? std::string(password) : std::string(password, size_t(passwordLength)))
                             : "";
    // "user@connect": the connect string rides in the user name.
    std::string connect;
    if (size_t at = u.find('@'); at != std::string::npos) {
        connect = u.substr(at + 1);
        u = u.substr(0, at);
    }
    auto* c = connectionOf(lda);
    if (!c) {
        c = new (std::nothrow) ocil::connection;
        if (!c)
            return done(lda, failure(ociErrOther));
        lda->connection = c;
    }
    ocil::failure f;
    if (!ocil::logon(*c, pgclient::conninfoFromConnectString(connect, u, p), f))
        return done(lda, f);
    return done(lda, ocil::failure());
}

int32_t ologof(ociLogonArea* lda)
{
    if (!lda)
        return -1;
    if (auto* c = connectionOf(lda)) {
        ocil::logoff(*c);
        delete c;
        lda->connection = nullptr;
    }
    return done(lda, ocil::failure());
}

int32_t ocom(ociLogonArea* lda)
{
    auto* c = connectionOf(lda);
    if (!c || !c->loggedOn)
        return lda ? done(lda, failure(ociErrNotConnected)) : -1;
    ocil::failure f;
    ocil::commit(*c, f);
    return done(lda, f);
}

int32_t orol(ociLogonArea* lda)
{
    auto* c = connectionOf(lda);
    if (!c || !c->loggedOn)
        return lda ? done(lda, failure(ociErrNotConnected)) : -1;
    ocil::failure f;
    ocil::rollback(*c, f);
    return done(lda, f);
}

int32_t oautocommit(ociLogonArea* lda, int32_t on)
{
    auto* c = connectionOf(lda);
    if (!c)
        return lda ? done(lda, failure(ociErrNotConnected)) : -1;
    if (!pgclient::setAutocommit(c->pg, on != 0))
        return done(lda, ocil::failureOf(c->pg));
    return done(lda, ocil::failure());
}

int32_t oopen(ociCursorArea* cda, ociLogonArea* lda, const char*, int32_t, int32_t, const char*, int32_t)
{
    if (!cda)
        return -1;
    auto* c = connectionOf(lda);
    if (!c || !c->loggedOn)
        return done(cda, c, failure(ociErrNotConnected));
    auto* state = cursorOf(cda);
    if (!state) {
        state = new (std::nothrow) cursorState;
        if (!state)
            return done(cda, c, failure(ociErrOther));
        cda->statement = state;
    }
    ocil::freeStatement(state->statement);
    state->connection = c;
    cda->rowsProcessed = 0;
    return done(cda, c, ocil::failure());
}

int32_t oclose(ociCursorArea* cda)
{
    if (!cda)
        return -1;
    delete cursorOf(cda);
    cda->statement = nullptr;
    cda->v7ReturnCode = 0;
    return 0;
}

int32_t oparse(ociCursorArea* cda, const char* text, int32_t length, int32_t, uint32_t)
{
    auto* state = cursorOf(cda);
    if (!state || !text)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    std::string t = length < 0 ? std::string(text) : std::string(text, size_t(length));
    while (!t.empty() && t.back() == '\0')
        t.pop_back();
    ocil::failure f;
    if (!ocil::prepare(state->statement, t, f) || !ocil::describe(state->statement, *state->connection, f))
        return done(cda, state->connection, f);
    cda->rowsProcessed = 0;
    return done(cda, state->connection, ocil::failure());
}

int32_t obndrv(ociCursorArea* cda, const char* placeholder, int32_t length, void* value, int32_t size, int32_t type,
               int32_t, int16_t* indicator, const char*, int32_t, int32_t)
{
    auto* state = cursorOf(cda);
    if (!state || !placeholder)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    ociBind* b = ocil::bindFor(state->statement, length < 0 ? std::string(placeholder)
                                                            : std::string(placeholder, size_t(length)));
    b->value = value;
    b->size = size;
    b->type = uint16_t(type);
    b->indicator = indicator;
    b->lengths = nullptr;
    b->maxElements = 0;
    b->curElements = nullptr;
    return done(cda, state->connection, ocil::failure());
}

int32_t obndra(ociCursorArea* cda, const char* placeholder, int32_t length, void* values, int32_t size, int32_t type,
               int32_t, int16_t* indicators, uint16_t* lengths, uint16_t* returnCodes, uint32_t maxElements,
               uint32_t* curElements, const char*, int32_t, int32_t)
{
    auto* state = cursorOf(cda);
    if (!state || !placeholder)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    ociBind* b = ocil::bindFor(state->statement, length < 0 ? std::string(placeholder)
                                                            : std::string(placeholder, size_t(length)));
    b->value = values;
    b->size = size;
    b->type = uint16_t(type);
    b->indicator = indicators;
    b->lengths = lengths;
    b->returnCodes = returnCodes;
    b->maxElements = maxElements;
    b->curElements = curElements;
    return done(cda, state->connection, ocil::failure());
}

int32_t oexec(ociCursorArea* cda)
{
    auto* state = cursorOf(cda);
    if (!state)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    ocil::failure f;
    int32_t r = ocil::execute(state->statement, *state->connection, 0, false, f);
    cda->rowsProcessed = state->statement.rowCount;
    return done(cda, state->connection, r == ociError ? f : ocil::failure());
}

int32_t odescr(ociCursorArea* cda, int32_t position, int32_t* size, int16_t* type, char* name, int32_t* nameLength,
               int32_t* displaySize, int16_t* precision, int16_t* scale, int16_t* nullOk)
{
    auto* state = cursorOf(cda);
    if (!state)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    ocil::failure f;
    if (!ocil::describe(state->statement, *state->connection, f))
        return done(cda, state->connection, f);
    const auto& columns = state->statement.columns;
    if (position < 1 || size_t(position) > columns.size())
        return done(cda, state->connection, failure(ociErrNoColumn7));
    const ocil::column& c = columns[size_t(position - 1)];
    if (size)
        *size = c.size;
    if (type)
        *type = int16_t(c.type);
    if (name && nameLength) {
        int32_t room = *nameLength;
        int32_t n = std::min<int32_t>(int32_t(c.name.size()), std::max(room, 0));
        std::memcpy(name, c.name.data(), size_t(n));
        *nameLength = n;
    }
    if (displaySize)
        *displaySize = c.size;
    if (precision)
        *precision = c.precision;
    if (scale)
        *scale = c.scale;
    if (nullOk)
        *nullOk = c.nullable ? 1 : 0;
    return done(cda, state->connection, ocil::failure());
}

int32_t odefin(ociCursorArea* cda, int32_t position, void* buffer, int32_t size, int32_t type, int32_t,
               int16_t* indicators, const char*, int32_t, int32_t, uint16_t* lengths, uint16_t* returnCodes)
{
    auto* state = cursorOf(cda);
    if (!state || position < 1)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    auto& defines = state->statement.defines;
    if (defines.size() < size_t(position))
        defines.resize(size_t(position));
    auto& d = defines[size_t(position - 1)];
    if (!d)
        d = std::make_unique<ociDefine>();
    d->position = uint32_t(position);
    d->value = buffer;
    d->size = size;
    d->type = uint16_t(type);
    d->indicator = indicators;
    d->lengths = lengths;
    d->returnCodes = returnCodes;
    d->mode = 0;
    return done(cda, state->connection, ocil::failure());
}

int32_t ofen(ociCursorArea* cda, int32_t rows)
{
    auto* state = cursorOf(cda);
    if (!state)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    ocil::failure f;
    int32_t r = ocil::fetch(state->statement, *state->connection, uint32_t(std::max(rows, 1)), f);
    cda->rowsProcessed = state->statement.rowCount;
    if (r == ociSuccess)
        return done(cda, state->connection, ocil::failure());
    return done(cda, state->connection, f);
}

int32_t oflng(ociCursorArea* cda, int32_t position, void* buffer, int32_t size, int32_t, uint32_t* length,
              int32_t offset)
{
    auto* state = cursorOf(cda);
    if (!state)
        return cda ? done(cda, nullptr, failure(ociErrInvalidCursor)) : -1;
    ocil::failure f;
    if (ocil::readLongPiece(state->statement, position, buffer, size, length, offset, f) != ociSuccess)
        return done(cda, state->connection, f);
    return done(cda, state->connection, ocil::failure());
}

int32_t oerhms(ociLogonArea* lda, int32_t number, char* text, int32_t size)
{
    if (!text || size <= 0)
        return 0;
    std::string t;
    ocil::connection* c = connectionOf(lda);
    if (c && c->last.code == number && !c->last.text.empty())
        t = c->last.text;
    else
        t = ocil::messageText(number);
    size_t n = std::min<size_t>(t.size(), size_t(size - 1));
    std::memcpy(text, t.data(), n);
    text[n] = 0;
    return int32_t(n);
}

}  // extern "C"
