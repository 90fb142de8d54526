#include "TestStage.h"

#include <cstdlib>

namespace kvrtest {

std::string CartellaStage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? s : "stage";
}

}  // namespace kvrtest
