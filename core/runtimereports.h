// How many run-time errors (RTreportRuntimeError, errors.h) have been reported so far, each call
// counted whether it was logged or not: a caller that reads stored data compares the count
// before and after to learn that what it read was damaged.
#pragma once

int RTruntimeReportCount();
