// The request side of the remote task protocol, shared by its handlers (dispatch.cpp and
// formrequests.cpp): the request's row list, the task that row 1 names, and the error replies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/classref.h"
#include "rows/qlist.h"
#include "server/server.h"
#include "values/fldval.h"

class remotetaskinst;
class forminst;

// The request's row list: the rows read top down.
class RTrows {
public:
    // Reads the payload; false with the list error's number.
    bool read(const srvrequest& request, int& error)
    {
        error = 0;
        if (!request.payload || request.payloadLength == 0)
            return true;
        list_.reset(qlist::qlistFromData(request.payload, int32_t(request.payloadLength), false, nullptr, error));
        if (!list_ || error) {
            if (!error)
                error = 1;
            list_.reset();
            return false;
        }
        return true;
    }
    int32_t rows() const { return list_ ? list_->rowCount() : 0; }
    int columns() const { return list_ ? list_->colCnt() : 0; }
    int32_t integer(int32_t row, int col)
    {
        if (col > columns())
            return 0;
        fldvalbuf v;
        list_->getColVal(row, col, 127, 0, v);
        bool ok = false;
        int32_t n = v.getLongConv(ok);
        return ok ? n : 0;
    }
    std::string text(int32_t row, int col)
    {
        if (col > columns())
            return {};
        fldvalbuf v;
        list_->getColVal(row, col, 127, 0, v);
        str255 t;
        v.getChar(t);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    int32_t kind(int32_t row) { return integer(row, 1); }
    // The list itself (null for an empty request).
    qlist* list() { return list_.get(); }
    // A cell as it is (empty past the last column).
    void value(int32_t row, int col, fldval& out)
    {
        if (col > columns()) {
            out.setEmpty(fftEmpty, 0);
            return;
        }
        list_->getColVal(row, col, 127, 0, out);
    }
    // A cell that holds a list: a copy the caller owns, or null.
    std::unique_ptr<qlist> list(int32_t row, int col)
    {
        fldvalbuf v;
        value(row, col, v);
        return std::unique_ptr<qlist>(v.type() == fftList ? v.getList(true, true, false) : nullptr);
    }
    // The first row of a kind (0: none).
    int32_t find(int32_t kind)
    {
        for (int32_t r = 1; r <= rows(); ++r)
            if (this->kind(r) == kind)
                return r;
        return 0;
    }

private:
    std::unique_ptr<qlist> list_;
};


// The task that request row 1 names (columns 2 and 3) with its session token (column 7), marked
// busy; null when there is none.
remotetaskinst* RTnamedTask(RTrows& rows);
// The error reply (type 99) with the text; for a page request "503 " goes in front.
void RTsendErrorText(srvrequest& request, const std::string& text);
// The error reply of a numbered text; its "$" (when it has one) becomes detail.
void RTsendErrorNumber(srvrequest& request, int number, const std::string& detail = {});
// The thread's error text becomes text 1706 with the error text of the number put in.
void RTsetErrorText(int number);
// The thread's pending error text (a task's refusal, say), or the text of the number.
void RTsendError(srvrequest& request, int fallback);
// The class of that name and kind in the open library of that name (names that could reach
// outside the open libraries name none).
bool RTfindClass(const std::string& libraryName, const std::string& className, int kind, CLASSREF& out);
// A new remote form of the class in the task (a subform inside the parent form's field), made
// with FORMcreate: 0 with the form; FORMtextTableFull (1709) or RTtextFormFailed when there is
// none. The caller checks that the task is still there before it uses either.
int RTopenForm(remotetaskinst& task, qlist* reply, fldval* parameters, const CLASSREF& cls, forminst*& form,
               forminst* parent = nullptr, int parentField = 0);
// Packs the list and sends it with the type.
void RTsendList(srvrequest& request, uint16_t type, qlist& list);
