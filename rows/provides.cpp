// What the rows layer provides: the operations of the lists, record definitions and record
// buffers that values hold, and the lists the kernel keeps.
#include "core/services.h"
#include "rows/kernellists.h"
#include "rows/listops.h"
#include "rows/services.h"
#include "values/services.h"

// Fills two operation tables with the functions of the rows layer, so that callers reach lists,
// record definitions and record buffers through a table. The first table serves values that hold
// such an object: it releases, copies, stores, restores and empties them, and it also defines held
// lists and reads held buffers. The second serves the kernel's own lists by creating them, reading
// and writing their cells and packing them. Both are handled alike: the table is fetched into a
// local, its members are assigned, and the whole is handed back.
void ROWprovideServices()
{
    // Starts from what FVALserviceTable gives, so a member that is not assigned below goes back
    // with the value it came with.
    FVALservices values = FVALserviceTable();
    values.lists.release = LSTheldRelease;
    values.lists.copy = LSTheldCopy;
    values.lists.storedSize = LSTheldStoredSize;
    values.lists.writeStored = LSTheldWriteStored;
    values.lists.fromStored = LSTheldFromStored;
    values.lists.makeEmpty = LSTheldMakeEmpty;
    values.lists.isEmpty = LSTheldIsEmpty;
    values.lists.fromStoredMode = LSTheldFromStoredMode;
    values.lists.define = LSTheldDefine;
    values.lists.setCurrentRow = LSTheldSetCurrentRow;
    values.lists.rowCount = LSTheldRowCount;
    values.lists.columnCount = LSTheldColumnCount;
    values.lists.isRow = LSTheldIsRow;
    values.lists.moveInstance = LSTheldMoveInstance;
    values.definitions.release = RECDEFheldRelease;
    values.definitions.copy = RECDEFheldCopy;
    values.definitions.storedSize = RECDEFheldStoredSize;
    values.definitions.writeStored = RECDEFheldWriteStored;
    values.definitions.fromStored = RECDEFheldFromStored;
    values.definitions.makeEmpty = RECDEFheldMakeEmpty;
    values.definitions.isEmpty = RECDEFheldIsEmpty;
    values.buffers.release = CRBheldRelease;
    values.buffers.copy = CRBheldCopy;
    values.buffers.storedSize = CRBheldStoredSize;
    values.buffers.writeStored = CRBheldWriteStored;
    values.buffers.fromStored = CRBheldFromStored;
    values.buffers.makeEmpty = CRBheldMakeEmpty;
    values.buffers.isEmpty = CRBheldIsEmpty;
    values.buffers.columnBytes = CRBheldColumnBytes;
    values.buffers.packedImage = CRBheldPackedImage;
    FVALsetServices(std::move(values));

    SVCservices core = SVCserviceTable();
    core.lists.create = LSTkernelCreate;
    core.lists.destroy = LSTkernelDestroy;
    core.lists.rowCount = LSTkernelRowCount;
    core.lists.addRow = LSTkernelAddRow;
    core.lists.getLong = LSTkernelGetLong;
    core.lists.getText = LSTkernelGetText;
    core.lists.getBytes = LSTkernelGetBytes;
    core.lists.putLong = LSTkernelPutLong;
    core.lists.putText = LSTkernelPutText;
    core.lists.putBytes = LSTkernelPutBytes;
    core.lists.packedSize = LSTkernelPackedSize;
    core.lists.pack = LSTkernelPack;
    core.lists.fromPacked = LSTkernelFromPacked;
    // The local table is given up here, so further members have to be assigned above this call.
    SVCsetServices(std::move(core));
}
