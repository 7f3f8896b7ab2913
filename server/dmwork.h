// A transaction of the data manager for the server's own data files (the web service log, the
// web client controls): begun when made, rolled back when it goes without a commit.
#pragma once

#include "datafile/filemanager.h"
#include "datafile/transaction.h"

struct SRVdmwork {
    dmtrans t;
    bool ended = false;
    explicit SRVdmwork(dmresolver* dm) : t(DMfileManagerGet(), dm, nullptr, nullptr) { TRANSbegin(t); }
    SRVdmwork(const SRVdmwork&) = delete;
    SRVdmwork& operator=(const SRVdmwork&) = delete;
    int commit()
    {
        ended = true;
        return TRANSend(t, true, false, false);
    }
    ~SRVdmwork()
    {
        if (!ended)
            TRANSend(t, false, false, false);
    }
};
