// Test support: registering fakes of the layers above a folder one part at a time.
#pragma once

#include <utility>

#include "core/services.h"

// Registers a folder's services with one part replaced; the others stay as registered. table and
// set are the folder's pair (SVCserviceTable and SVCsetServices, FVAL..., ROW..., CALC...).
template <class Services, class Part>
void replaceServicePart(const Services& (*table)(), void (*set)(Services), Part Services::*part, Part value)
{
    Services s = table();
    s.*part = std::move(value);
    set(std::move(s));
}

// The kernel's services with one part replaced.
template <class Part>
void setKernelServices(Part SVCservices::*part, Part value)
{
    replaceServicePart(SVCserviceTable, SVCsetServices, part, std::move(value));
}
