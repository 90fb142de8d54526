#pragma once
// A stand-in bridge for the link client's tests: the test program itself,
// started again with "--fake-bridge=MODE", serves bridge packets on its
// standard input and output the way MODE says (well, split, garbage, silent,
// dying, ...). It runs before main() and never returns to the tests. A first
// instruction 0 with the payload "ping" is always answered, so a test can
// wait until the fake is up before its timing counts.
#include <string>
#include <vector>

namespace fakebridge {

// Path of the running test program (to start it again as a fake bridge).
std::string selfPath();

// Program and arguments that start a fake bridge in `mode`.
std::vector<std::string> args(const std::string& mode);

// An answer packet as the bridge writes it (length high byte first).
std::string answer(int instruction, int linkStatus, int result, const std::string& payload,
                   int mode = 0, int port = 0);

}  // namespace fakebridge
