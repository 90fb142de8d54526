#pragma once
// Facts about the machine and the user that the Windows programs asked the
// system for.
#include <string>

namespace platform {

// Folder of the running executable (from /proc/self/exe), without a
// trailing separator.
std::string executableFolder();

// The user's Documents folder; empty when there is none.
std::string documentsFolder();

// The decimal separator of the user's locale ("." or ",").
std::string decimalSeparator();

}  // namespace platform
