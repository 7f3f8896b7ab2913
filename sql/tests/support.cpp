// The environment of the SQL tests: the text module open, every layer registered, fatal errors
// thrown.
#include "app/testenvironment.h"

namespace {

struct fatalError {
    int number;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<fatalError>);

}  // namespace
