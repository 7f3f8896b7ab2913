// What the print layer needs of the layers above it. An empty member means that layer is not
// there; each comment names the folder that fills the member and what the empty member answers.
#pragma once

class qfile;

struct PRIservices {
    // From external/: whether text sent to the text file and the port goes out in the OEM
    // character set (the switch of its OEM output command). Empty: never.
    bool (*oemOutput)() = nullptr;
    // From ide/: the data import reads from this file object, which the print layer is about to
    // close; the reader that reads it is ended first. Empty: nothing to end.
    void (*endImportFrom)(const qfile& file) = nullptr;
    // From ide/: the data export writes to this file object (the text file or the port), which is
    // about to close; the writer is deleted. Empty: nothing to end.
    void (*endExportTo)(const qfile& file) = nullptr;
};

PRIservices& PRIserviceTable();
