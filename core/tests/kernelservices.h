// Test support: registering fakes of the layers above the kernel one part at a time.
#pragma once

#include <utility>

#include "core/services.h"

// Registers the kernel services with one part replaced; the others stay as registered.
template <class Part>
void setKernelServices(Part SVCservices::*part, Part value)
{
    SVCservices s = SVCserviceTable();
    s.*part = std::move(value);
    SVCsetServices(std::move(s));
}
