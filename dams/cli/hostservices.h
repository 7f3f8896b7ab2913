/* The host's external-code services as the CLI module calls them, and the shared session block.
 *
 * The set-callback message hands the module the host's service procedure for external code
 * (DAMsetCallbackRecord.hostValueProc). The module calls it with a service code and the address
 * of the code's record, on the host's thread and only inside its own sqlmain call; the answer is
 * the service's result (a reference, a flag, or 0 for none). The records keep the fields and the
 * order of the classic 32-bit services, with every address pointer-wide. The host answers the six
 * services below once external code is served (the external/ folder); until then the procedure
 * is null, and the keyword commands that need it fail as they do when a service finds nothing.
 *
 * The shared session block "DB2EXT" is a named block that the host keeps for components of the
 * same process: BIND_SESSION publishes the session's environment and connection handles there,
 * so that such a component can run statements on the same login. The block never leaves the
 * process: it is neither written to a file nor sent anywhere. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t (*CLIhostServiceFn)(int32_t code, void* record);

enum {
    CLIserviceFindItem = 28,       /* CLIfindItemRecord: the item's reference, 0 when there is none */
    CLIserviceSetListCell = 41,    /* CLIsetCellRecord: non-zero on success */
    CLIserviceAddLine = 43,        /* CLIaddLineRecord: non-zero on success */
    CLIserviceSharedBlock = 47,    /* CLIsharedBlockRequest */
    CLIserviceColumnNames = 52,    /* CLIcolumnNamesRecord */
    CLIserviceNumericProperty = 58 /* CLInumericPropertyRecord: non-zero on success */
};

typedef struct CLIfindItemRecord {
    const unsigned char* name; /* length-prefixed: a length byte, then the characters */
} CLIfindItemRecord;

enum { CLIcellText = 2 };
typedef struct CLIsetCellRecord {
    intptr_t list;
    int32_t line;
    intptr_t column; /* the column's reference */
    int32_t kind;    /* CLIcellText: value is a zero-terminated text */
    const void* value;
} CLIsetCellRecord;

typedef struct CLIaddLineRecord {
    int32_t mode; /* 1 */
    intptr_t list;
    int32_t line; /* 0: one line at the end */
} CLIaddLineRecord;

#define CLI_COLUMN_NAMES_SIZE 256
typedef struct CLIcolumnNamesRecord {
    intptr_t list;
    int32_t maximum;                   /* 255 */
    char names[CLI_COLUMN_NAMES_SIZE]; /* out: the column names joined by commas */
} CLIcolumnNamesRecord;

typedef struct CLInumericPropertyRecord {
    intptr_t item;
    const unsigned char* name; /* length-prefixed */
    double value;              /* out */
} CLInumericPropertyRecord;

enum { CLIblockRead = 1, CLIblockWrite = 2 };
#define CLI_BLOCK_NAME_SIZE 261
typedef struct CLIsharedBlockRequest {
    uint8_t marker;                 /* 255 */
    char name[CLI_BLOCK_NAME_SIZE]; /* zero-terminated */
    int16_t mode;                   /* CLIblockRead or CLIblockWrite */
    void* block;                    /* read: out, the block; write: the block to store */
    int32_t size;                   /* the block's bytes */
    int16_t found;                  /* read: out, 1 when the block exists */
} CLIsharedBlockRequest;

#define CLI_SHARED_BLOCK_NAME "DB2EXT"
#define CLI_SHARED_NAME_SIZE 32
/* The shared session block, in the field order of its classic form. */
typedef struct CLIsharedSession {
    uint8_t other[776];                      /* the other components' part */
    char sessionName[CLI_SHARED_NAME_SIZE];  /* the bound session's name */
    int16_t boundNumber;
    void* environment;  /* the CLI environment handle */
    void* connection;   /* the CLI connection handle */
    int16_t word;       /* cleared at unbind */
    uint8_t more[510];  /* the other components' part */
    int16_t boundFlag;  /* 1 bound, 0 free */
} CLIsharedSession;

#ifdef __cplusplus
}
#endif
