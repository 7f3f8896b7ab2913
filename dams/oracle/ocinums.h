// dams/oracle/ocinums: the numbers of the OCI call interfaces as the modules and the layer use
// them: results, handle and descriptor types, attributes, external data types, modes and the
// error numbers that the modules test for.
#pragma once

#include <cstdint>

// Results.
enum : int32_t {
    ociSuccess = 0,
    ociSuccessWithInfo = 1,
    ociNeedData = 99,
    ociNoData = 100,
    ociError = -1,
    ociInvalidHandle = -2,
    ociContinue = -24200,
};

// Handle and descriptor types.
enum : uint32_t {
    ociHandleEnvironment = 1,
    ociHandleError = 2,
    ociHandleService = 3,
    ociHandleStatement = 4,
    ociHandleBind = 5,
    ociHandleDefine = 6,
    ociDescriptorLob = 50,
    ociDescriptorParam = 53,
    ociDescriptorFile = 56,
};

// Attributes.
enum : uint32_t {
    ociAttrDataSize = 1,
    ociAttrDataType = 2,
    ociAttrName = 4,
    ociAttrPrecision = 5,
    ociAttrScale = 6,
    ociAttrRowCount = 9,
    ociAttrLobEmpty = 45,
};

// The kinds of a temporary LOB, and how long it lives.
enum : uint8_t { ociTemporaryBlob = 1, ociTemporaryClob = 2 };
inline constexpr uint16_t ociDurationSession = 10;

// External data types.
enum : uint16_t {
    ociTypeVarchar2 = 1,
    ociTypeNumber = 2,
    ociTypeInteger = 3,
    ociTypeFloat = 4,
    ociTypeString = 5,
    ociTypeLong = 8,
    ociTypeRowid = 11,
    ociTypeDate = 12,
    ociTypeRaw = 23,
    ociTypeLongRaw = 24,
    ociTypeLongVarchar = 94,
    ociTypeLongVarraw = 95,
    ociTypeChar = 96,
    ociTypeRowidDescriptor = 104,
    ociTypeClob = 112,
    ociTypeBlob = 113,
    ociTypeBfile = 114,
    ociTypeBoolean = 252,   // one byte: 1 true, 0 false
};

// Modes and flags.
enum : uint32_t {
    ociDefault = 0,
    ociDescribeOnly = 16,
    ociCommitOnSuccess = 32,
    ociDefineDynamic = 2,
    ociBindDataAtExecution = 2,
    ociFetchNext = 2,
    ociSyntaxNative = 1,
    ociFileReadOnly = 1,
};

// Pieces of a value handed over in parts.
enum : uint8_t { ociPieceOne = 0, ociPieceFirst = 1, ociPieceNext = 2, ociPieceLast = 3 };

// Error numbers the modules look for, and the ones the layer gives.
enum : int32_t {
    ociErrNoColumn7 = 1007,
    ociErrFetchOutOfSequence = 1002,
    ociErrNoData = 1403,
    ociErrNullFetched = 1405,
    ociErrTruncated = 1406,
    ociErrNoParameter = 24334,
    ociErrInvalidCursor = 1001,
    ociErrNoCurrentRow = 1016,
    ociErrValueTooLarge = 1401,
    ociErrNotConnected = 3114,
    ociErrNoTable = 942,
    ociErrNoColumn = 904,
    ociErrInvalidSql = 900,
    ociErrUnique = 1,
    ociErrNotNull = 1400,
    ociErrTooLong = 12899,
    ociErrTableExists = 955,
    ociErrDivide = 1476,
    ociErrLogon = 1017,
    ociErrNoListener = 12541,
    ociErrConnectionLost = 3113,
    ociErrNoDatabase = 12514,
    ociErrInvalidNumber = 1722,
    ociErrNotSerializable = 8177,
    ociErrNotSupported = 3001,
    ociErrOther = 604,
    ociErrFileOpen = 22288,
};
