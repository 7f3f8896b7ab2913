// The operations values use for the lists, record definitions and record buffers they hold
// (storage kinds 9, 10 and 11, and the column references of kind 4): the members of FVALlistOps,
// FVALholderOps and FVALcrbOps (values/services.h) that rows/provides.cpp fills.
//
// A held list that a notation item holds is not released; a buffer or list is asked of the
// registry before it is touched where a value may outlive it. Bytes that do not form a list or a
// definition build nothing, with error 0.
#pragma once

#include <cstdint>

class crb;
class qlist;

// Lists (storage 9).
void LSTheldRelease(void* object);
void* LSTheldCopy(void* object, int& error);
std::int32_t LSTheldStoredSize(void* object);
void LSTheldWriteStored(void* object, unsigned char* out);
void* LSTheldFromStored(const unsigned char* data, std::int32_t length, int& error);
void* LSTheldMakeEmpty();
bool LSTheldIsEmpty(void* object);
qlist* LSTheldFromStoredMode(const unsigned char* data, std::int32_t length, int mode, int& error);
void LSTheldDefine(qlist* list, bool asRow);
void LSTheldSetCurrentRow(qlist* list, std::int32_t row);
std::int32_t LSTheldRowCount(qlist* list);
std::int32_t LSTheldColumnCount(qlist* list);
bool LSTheldIsRow(qlist* list);
bool LSTheldMoveInstance(qlist* into, qlist* from);

// Record definitions (storage 10).
void RECDEFheldRelease(void* object);
void* RECDEFheldCopy(void* object, int& error);
std::int32_t RECDEFheldStoredSize(void* object);
void RECDEFheldWriteStored(void* object, unsigned char* out);
void* RECDEFheldFromStored(const unsigned char* data, std::int32_t length, int& error);
void* RECDEFheldMakeEmpty();
bool RECDEFheldIsEmpty(void* object);

// Record buffers (storage 11).
void CRBheldRelease(void* object);
void* CRBheldCopy(void* object, int& error);
std::int32_t CRBheldStoredSize(void* object);
void CRBheldWriteStored(void* object, unsigned char* out);
void* CRBheldFromStored(const unsigned char* data, std::int32_t length, int& error);
void* CRBheldMakeEmpty();
bool CRBheldIsEmpty(void* object);
void CRBheldColumnBytes(crb* buffer, int column, const unsigned char*& data, std::int32_t& length);
const unsigned char* CRBheldPackedImage(crb* buffer);
