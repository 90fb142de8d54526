#pragma once
// Where the tests find the staged runtime tree (programs and data).
#include <string>

namespace kvrtest {

// KVR_STAGE as the test command sets it; "stage" below the working folder
// otherwise.
std::string CartellaStage();

}  // namespace kvrtest
