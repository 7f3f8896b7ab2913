// For test binaries only: the environment a test binary of the upper layers runs in — the text
// module opened, every layer registered, and fatal errors thrown as the binary's own Fatal type
// (constructible from the error number) so that a fatal path can be tested.
#pragma once

#include <gtest/gtest.h>

#include "app/startup.h"
#include "core/errors.h"
#include "core/textmodule.h"

template <class Fatal>
class APPtestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        int error = 0;
        module_ = RESopenModule(ZV_TEXT_MODULE, error);
        ASSERT_NE(module_, nullptr) << "text module: error " << error;
        RESsetTextModule(module_);
        ERRsetFatalHandler([](int number) { throw Fatal{number}; });
        APPregisterLayers();
    }
    void TearDown() override
    {
        ERRsetFatalHandler({});
        RESsetTextModule(nullptr);
        RESclose(module_);
    }

private:
    REStextModule* module_ = nullptr;
};
