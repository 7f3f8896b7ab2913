/* The host's external-code services as the CLI module calls them, and the shared session block.
 *
 * The set-callback message hands the module the host's service procedure for external code
 * (DAMsetCallbackRecord.hostValueProc). The module calls it with a service code and five
 * pointer-wide arguments, on the host's thread and only inside its own sqlmain call, for the
 * method on whose behalf it works; items are named by the 16-bit references that service 28
 * answers, and service 56 releases them. Without the procedure (a null one) every keyword command
 * that needs it fails as it does when a service finds nothing.
 *
 * The shared session block "DB2EXT" is a named block that another component of the same process
 * makes and registers with the host (service 47); BIND_SESSION publishes the session's
 * environment and connection handles there, so that such a component can run statements on the
 * same login. The block never leaves the process: it is neither written to a file nor sent
 * anywhere. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t (*CLIhostServiceFn)(int32_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                                    intptr_t p5);

enum {
    CLIserviceFindItem = 28,       /* (counted name): the item's reference, 0 when there is none */
    CLIserviceSetListCell = 41,    /* (list, line, column reference, CLIcellText, text) */
    CLIserviceAddLine = 43,        /* (1, list, 0): one line at the end; non-zero on success */
    CLIserviceSharedBlock = 47,    /* (CLIsharedBlockRequest*) */
    CLIserviceColumnNames = 52,    /* (list, 255, destination of 256): the names joined by commas */
    CLIserviceRelease = 56,        /* (reference) */
    CLIserviceNumericProperty = 58 /* (item, counted property name, double*) */
};

enum { CLIcellText = 2 };
#define CLI_COLUMN_NAMES_SIZE 256

enum { CLIblockRead = 1, CLIblockWrite = 2 };
/* The request of service 47, 334 bytes: a byte 255, the zero-terminated name from byte 1, the
 * 16-bit mode at 262, the block's address at 272 (pointer-wide) and the 16-bit found flag at 332
 * (1 when the block exists). */
#define CLI_BLOCK_REQUEST_SIZE 334
typedef struct CLIsharedBlockRequest {
    uint8_t marker;    /* 255 */
    char name[261];    /* zero-terminated */
    int16_t mode;      /* CLIblockRead or CLIblockWrite */
    uint8_t gap[8];
    void* block;       /* read: out, the block; write: the block to store */
    uint8_t rest[52];
    int16_t found;     /* out: 1 when the block exists */
} CLIsharedBlockRequest;

#define CLI_SHARED_BLOCK_NAME "DB2EXT"
#define CLI_SHARED_NAME_SIZE 32
/* The shared session block, in the field order of its classic form (its handles pointer-wide). */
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
