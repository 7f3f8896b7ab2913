// Registration of what record buffers and lists ask of higher layers.
#include "values/rowservices.h"

namespace {

// Holds one table of operations for each group that record buffers and lists ask of higher layers,
// in static objects private to this file. A setter moves a whole table in and replaces the earlier
// one, and the matching getter hands out a const reference to the stored object. A caller that
// keeps such a reference therefore also sees later registrations and resets.
CRBfileServices fileServices;
CRBcolumnServices columnServices;
CRBrefServices refServices;
CRBwatchServices watchServices;
LSTinstanceServices instanceServices;
LSTfieldServices fieldServices;
LSTrefServices listRefServices;

}  // namespace

void CRBsetFileServices(CRBfileServices s) { fileServices = std::move(s); }
void CRBsetColumnServices(CRBcolumnServices s) { columnServices = std::move(s); }
void CRBsetRefServices(CRBrefServices s) { refServices = std::move(s); }
void CRBsetWatchServices(CRBwatchServices s) { watchServices = std::move(s); }
void LSTsetInstanceServices(LSTinstanceServices s) { instanceServices = std::move(s); }
void LSTsetFieldServices(LSTfieldServices s) { fieldServices = std::move(s); }
void LSTsetRefServices(LSTrefServices s) { listRefServices = std::move(s); }

const CRBfileServices& CRBfileServicesGet() { return fileServices; }
const CRBcolumnServices& CRBcolumnServicesGet() { return columnServices; }
const CRBrefServices& CRBrefServicesGet() { return refServices; }
const CRBwatchServices& CRBwatchServicesGet() { return watchServices; }
const LSTinstanceServices& LSTinstanceServicesGet() { return instanceServices; }
const LSTfieldServices& LSTfieldServicesGet() { return fieldServices; }
const LSTrefServices& LSTrefServicesGet() { return listRefServices; }

void ROWresetServices()
{
    // Assigning a value-initialised table drops what was registered; references handed out earlier
    // stay bound to the same objects.
    fileServices = {};
    columnServices = {};
    refServices = {};
    watchServices = {};
    instanceServices = {};
    fieldServices = {};
    listRefServices = {};
}
