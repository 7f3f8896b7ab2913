// The newer call interface of the OCI layer: handles, descriptors and the OCI* calls over the
// statement engine (ocistatement.cpp).
#include <algorithm>
#include <cstring>
#include <new>

#include "dams/oracle/ocilayer.h"
#include "dams/oracle/ocistatement.h"

namespace {

int32_t fail(ociErr* err, const ocil::failure& f)
{
    if (err)
        err->last = f;
    return ociError;
}

int32_t fail(ociErr* err, int32_t code)
{
    ocil::failure f;
    f.code = code;
    f.text = ocil::messageText(code);
    return fail(err, f);
}

int32_t succeed(ociErr* err)
{
    if (err)
        err->last = ocil::failure();
    return ociSuccess;
}

std::string textOf(const char* p, uint32_t n)
{
    return p ? std::string(p, n) : std::string();
}

}  // namespace

extern "C" {

int32_t OCIEnvCreate(ociEnv** env, uint32_t, void*, void*, void*, void*, size_t, void**)
{
    if (!env)
        return ociInvalidHandle;
    *env = new (std::nothrow) ociEnv;
    return *env ? ociSuccess : ociError;
}

int32_t OCIHandleAlloc(const void* parent, void** handle, uint32_t type, size_t, void**)
{
    if (!parent || !handle)
        return ociInvalidHandle;
    switch (type) {
    case ociHandleError: *handle = new (std::nothrow) ociErr; break;
    case ociHandleStatement: *handle = new (std::nothrow) ociStmt; break;
    default: return ociInvalidHandle;
    }
    return *handle ? ociSuccess : ociError;
}

int32_t OCIHandleFree(void* handle, uint32_t type)
{
    if (!handle)
        return ociInvalidHandle;
    switch (type) {
    case ociHandleEnvironment: delete static_cast<ociEnv*>(handle); break;
    case ociHandleError: delete static_cast<ociErr*>(handle); break;
    case ociHandleStatement: delete static_cast<ociStmt*>(handle); break;
    case ociHandleService: {
        auto* s = static_cast<ociSvc*>(handle);
        ocil::logoff(s->conn);
        delete s;
        break;
    }
    default: return ociInvalidHandle;
    }
    return ociSuccess;
}

int32_t OCILogon(ociEnv* env, ociErr* err, ociSvc** service, const char* user, uint32_t userLength,
                 const char* password, uint32_t passwordLength, const char* connect, uint32_t connectLength)
{
    if (!env || !err || !service)
        return ociInvalidHandle;
    auto* s = new (std::nothrow) ociSvc;
    if (!s)
        return fail(err, ocil::failure{ociErrOther, "out of memory"});
    ocil::failure f;
    std::string info = pgclient::conninfoFromConnectString(textOf(connect, connectLength), textOf(user, userLength),
                                                           textOf(password, passwordLength));
    if (!ocil::logon(s->conn, info, f)) {
        delete s;
        return fail(err, f);
    }
    *service = s;
    return succeed(err);
}

int32_t OCILogoff(ociSvc* service, ociErr* err)
{
    if (!service)
        return ociInvalidHandle;
    ocil::logoff(service->conn);
    delete service;
    return succeed(err);
}

int32_t OCITransCommit(ociSvc* service, ociErr* err, uint32_t)
{
    if (!service || !service->conn.loggedOn)
        return service ? fail(err, ociErrNotConnected) : ociInvalidHandle;
    ocil::failure f;
    return ocil::commit(service->conn, f) ? succeed(err) : fail(err, f);
}

int32_t OCITransRollback(ociSvc* service, ociErr* err, uint32_t)
{
    if (!service || !service->conn.loggedOn)
        return service ? fail(err, ociErrNotConnected) : ociInvalidHandle;
    ocil::failure f;
    return ocil::rollback(service->conn, f) ? succeed(err) : fail(err, f);
}

int32_t OCIErrorGet(void* handle, uint32_t record, char* sqlState, int32_t* code, char* text, uint32_t size,
                    uint32_t type)
{
    auto* err = static_cast<ociErr*>(handle);
    if (!err || type != ociHandleError || err->tag != ociHandleError)
        return ociInvalidHandle;
    if (record != 1 || err->last.code == 0)
        return ociNoData;
    if (sqlState)
        std::memcpy(sqlState, "HY000", 6);
    if (code)
        *code = err->last.code;
    if (text && size > 0) {
        size_t n = std::min<size_t>(err->last.text.size(), size - 1);
        std::memcpy(text, err->last.text.data(), n);
        text[n] = 0;
    }
    return ociSuccess;
}

int32_t OCIStmtPrepare(ociStmt* stmt, ociErr* err, const char* text, uint32_t length, uint32_t, uint32_t)
{
    if (!stmt || !text)
        return ociInvalidHandle;
    // The length may count the terminating zero.
    std::string t(text, length);
    while (!t.empty() && t.back() == '\0')
        t.pop_back();
    ocil::failure f;
    return ocil::prepare(*stmt, t, f) ? succeed(err) : fail(err, f);
}

int32_t OCIBindByName(ociStmt* stmt, ociBind** bind, ociErr* err, const char* placeholder, int32_t length,
                      void* value, int32_t size, uint16_t type, void* indicator, uint16_t* lengths,
                      uint16_t* returnCodes, uint32_t maxElements, uint32_t* curElements, uint32_t mode)
{
    if (!stmt || !placeholder)
        return ociInvalidHandle;
    std::string name = length < 0 ? std::string(placeholder) : std::string(placeholder, size_t(length));
    ociBind* b = ocil::bindFor(*stmt, name);
    b->value = value;
    b->size = size;
    b->type = type;
    b->indicator = indicator;
    b->lengths = lengths;
    b->returnCodes = returnCodes;
    b->maxElements = maxElements;
    b->curElements = curElements;
    b->mode = mode;
    if (bind)
        *bind = b;
    return succeed(err);
}

int32_t OCIBindDynamic(ociBind* bind, ociErr* err, void* inContext, OCIinBindProc in, void* outContext,
                       OCIoutBindProc out)
{
    if (!bind)
        return ociInvalidHandle;
    bind->inContext = inContext;
    bind->in = in;
    bind->outContext = outContext;
    bind->out = out;
    return succeed(err);
}

int32_t OCIStmtExecute(ociSvc* service, ociStmt* stmt, ociErr* err, uint32_t iterations, uint32_t, const void*, void*,
                       uint32_t mode)
{
    if (!service || !stmt)
        return ociInvalidHandle;
    ocil::failure f;
    if (mode & ociDescribeOnly)
        return ocil::describe(*stmt, service->conn, f) ? succeed(err) : fail(err, f);
    if (!ocil::describe(*stmt, service->conn, f))
        return fail(err, f);
    int32_t r = ocil::execute(*stmt, service->conn, iterations, (mode & ociCommitOnSuccess) != 0, f);
    if (r == ociError)
        return fail(err, f);
    if (r == ociSuccess)
        succeed(err);
    else if (err)
        err->last = f;
    return r;
}

int32_t OCIParamGet(const void* handle, uint32_t type, ociErr* err, void** param, uint32_t position)
{
    auto* stmt = const_cast<ociStmt*>(static_cast<const ociStmt*>(handle));
    if (!stmt || type != ociHandleStatement || !param)
        return ociInvalidHandle;
    if (!stmt->described || position < 1 || position > stmt->columns.size())
        return fail(err, ociErrNoParameter);
    auto p = std::make_unique<ociParam>();
    p->col = stmt->columns[position - 1];
    *param = p.get();
    stmt->params.push_back(std::move(p));
    return succeed(err);
}

int32_t OCIAttrGet(const void* handle, uint32_t type, void* attribute, uint32_t* size, uint32_t which, ociErr* err)
{
    if (!handle || !attribute)
        return ociInvalidHandle;
    if (type == ociHandleStatement && which == ociAttrRowCount) {
        *static_cast<uint32_t*>(attribute) = static_cast<const ociStmt*>(handle)->rowCount;
        return succeed(err);
    }
    if (type == ociDescriptorParam) {
        const ocil::column& c = static_cast<const ociParam*>(handle)->col;
        switch (which) {
        case ociAttrDataSize: *static_cast<uint16_t*>(attribute) = uint16_t(c.size); break;
        case ociAttrDataType: *static_cast<uint16_t*>(attribute) = c.type; break;
        case ociAttrName:
            *static_cast<const char**>(attribute) = c.name.c_str();
            if (size)
                *size = uint32_t(c.name.size());
            break;
        case ociAttrPrecision: *static_cast<int16_t*>(attribute) = c.precision; break;
        case ociAttrScale: *static_cast<int16_t*>(attribute) = c.scale; break;
        default: return fail(err, ociErrNotSupported);
        }
        return succeed(err);
    }
    return fail(err, ociErrNotSupported);
}

int32_t OCIAttrSet(void* handle, uint32_t type, void*, uint32_t, uint32_t which, ociErr* err)
{
    if (!handle)
        return ociInvalidHandle;
    if (type == ociDescriptorLob && which == ociAttrLobEmpty) {
        static_cast<ociLob*>(handle)->data.clear();
        return succeed(err);
    }
    return fail(err, ociErrNotSupported);
}

int32_t OCIDefineByPos(ociStmt* stmt, ociDefine** define, ociErr* err, uint32_t position, void* value, int32_t size,
                       uint16_t type, void* indicator, uint16_t* lengths, uint16_t* returnCodes, uint32_t mode)
{
    if (!stmt || position < 1)
        return ociInvalidHandle;
    if (stmt->defines.size() < position)
        stmt->defines.resize(position);
    auto& d = stmt->defines[position - 1];
    if (!d)
        d = std::make_unique<ociDefine>();
    d->position = position;
    d->value = value;
    d->size = size;
    d->type = type;
    d->indicator = static_cast<int16_t*>(indicator);
    d->lengths = lengths;
    d->returnCodes = returnCodes;
    d->mode = mode;
    if (define)
        *define = d.get();
    return succeed(err);
}

int32_t OCIStmtFetch(ociStmt* stmt, ociErr* err, uint32_t rows, uint16_t, uint32_t)
{
    if (!stmt)
        return ociInvalidHandle;
    ocil::failure f;
    ocil::connection none;
    int32_t r = ocil::fetch(*stmt, none, rows, f);
    if (r == ociError)
        return fail(err, f);
    if (err)
        err->last = r == ociSuccess || r == ociNeedData ? ocil::failure() : f;
    return r;
}

int32_t OCIStmtGetPieceInfo(ociStmt* stmt, ociErr* err, void** handle, uint32_t* type, uint8_t* inOut,
                            uint32_t* iteration, uint32_t* index, uint8_t* piece)
{
    if (!stmt)
        return ociInvalidHandle;
    if (!stmt->piecePending)
        return fail(err, ociErrFetchOutOfSequence);
    if (handle)
        *handle = stmt->pieceDefine;
    if (type)
        *type = ociHandleDefine;
    if (inOut)
        *inOut = 1;
    if (iteration)
        *iteration = 0;
    if (index)
        *index = uint32_t(stmt->fetchIndex);
    if (piece)
        *piece = stmt->pieceDefine->handedOut == 0 ? ociPieceFirst : ociPieceNext;
    return succeed(err);
}

int32_t OCIStmtSetPieceInfo(void* handle, uint32_t type, ociErr* err, const void* buffer, uint32_t* length, uint8_t,
                            const void*, uint16_t*)
{
    if (!handle || type != ociHandleDefine)
        return ociInvalidHandle;
    auto* d = static_cast<ociDefine*>(handle);
    d->pieceBuffer = const_cast<void*>(buffer);
    d->pieceLength = length;
    return succeed(err);
}

int32_t OCIDescriptorAlloc(const void* parent, void** descriptor, uint32_t type, size_t, void**)
{
    if (!parent || !descriptor)
        return ociInvalidHandle;
    if (type != ociDescriptorLob && type != ociDescriptorFile)
        return ociInvalidHandle;
    auto* lob = new (std::nothrow) ociLob;
    if (!lob)
        return ociError;
    lob->tag = type;
    *descriptor = lob;
    return ociSuccess;
}

int32_t OCIDescriptorFree(void* descriptor, uint32_t)
{
    if (!descriptor)
        return ociInvalidHandle;
    delete static_cast<ociLob*>(descriptor);
    return ociSuccess;
}

int32_t OCILobGetLength(ociSvc* service, ociErr* err, ociLob* locator, uint32_t* length)
{
    if (!service || !locator || !length)
        return ociInvalidHandle;
    *length = uint32_t(locator->data.size());
    return succeed(err);
}

int32_t OCILobRead(ociSvc* service, ociErr* err, ociLob* locator, uint32_t* amount, uint32_t offset, void* buffer,
                   uint32_t bufferLength, void*, void*, uint16_t, uint8_t)
{
    if (!service || !locator || !amount || !buffer)
        return ociInvalidHandle;
    if (locator->tag == ociDescriptorFile && !locator->open)
        return fail(err, ociErrFileOpen);
    size_t from = offset > 0 ? size_t(offset - 1) : 0;
    size_t have = from < locator->data.size() ? locator->data.size() - from : 0;
    size_t want = *amount == 0 ? bufferLength : std::min<size_t>(*amount, bufferLength);
    size_t n = std::min(have, want);
    if (n)
        std::memcpy(buffer, locator->data.data() + from, n);
    *amount = uint32_t(n);
    return succeed(err);
}

int32_t OCILobWrite(ociSvc* service, ociErr* err, ociLob* locator, uint32_t* amount, uint32_t offset, void* buffer,
                    uint32_t bufferLength, uint8_t, void*, void*, uint16_t, uint8_t)
{
    if (!service || !locator || !buffer)
        return ociInvalidHandle;
    std::string bytes = locator->data;
    size_t from = offset > 0 ? size_t(offset - 1) : 0;
    if (bytes.size() < from)
        bytes.resize(from, '\0');
    bytes.replace(from, std::min<size_t>(bufferLength, bytes.size() - from),
                  std::string(static_cast<const char*>(buffer), bufferLength));
    ocil::failure f;
    if (locator->temporary)
        locator->data = bytes;
    else if (!ocil::writeLob(service->conn, *locator, bytes, f))
        return fail(err, f);
    if (amount)
        *amount = bufferLength;
    return succeed(err);
}

int32_t OCILobCreateTemporary(ociSvc* service, ociErr* err, ociLob* locator, uint16_t, uint8_t, uint8_t lobType, int,
                              uint16_t)
{
    if (!service || !locator)
        return ociInvalidHandle;
    locator->temporary = true;
    locator->blob = lobType == ociTemporaryBlob;
    locator->data.clear();
    locator->table = InvalidOid;
    locator->ctid.clear();
    return succeed(err);
}

int32_t OCILobFileIsOpen(ociSvc* service, ociErr* err, ociLob* file, int* isOpen)
{
    if (!service || !file || !isOpen)
        return ociInvalidHandle;
    *isOpen = file->open ? 1 : 0;
    return succeed(err);
}

// File locators name a file by a directory alias of the server; this server keeps none, so a
// file never opens.
int32_t OCILobFileOpen(ociSvc* service, ociErr* err, ociLob* file, uint8_t)
{
    if (!service || !file)
        return ociInvalidHandle;
    return fail(err, ociErrFileOpen);
}

int32_t OCILobFileClose(ociSvc* service, ociErr* err, ociLob* file)
{
    if (!service || !file)
        return ociInvalidHandle;
    file->open = false;
    return succeed(err);
}

int32_t OCILobFileSetName(ociEnv* env, ociErr* err, ociLob** file, const char* directory, uint16_t directoryLength,
                          const char* name, uint16_t nameLength)
{
    if (!env || !file || !*file)
        return ociInvalidHandle;
    (*file)->directory = textOf(directory, directoryLength);
    (*file)->file = textOf(name, nameLength);
    return succeed(err);
}

}  // extern "C"
