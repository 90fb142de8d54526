#pragma once
// A folder's files in the order the Windows folder listing gives them: by
// name, letters compared without regard to case. Lists built from a folder
// (and every index kept into them) are then the same on every machine,
// whatever order the file system keeps its entries in.
#include <string>
#include <vector>

namespace platform {

// The names (without the folder) of the regular files in `folder`, links to
// regular files included, in name order; empty when the folder cannot be read.
std::vector<std::string> listFiles(const std::string& folder);

// The name order of listFiles: upper-cased bytes first, then the bytes as
// they are, so two names differing only in case still have a fixed order.
bool fileNameBefore(const std::string& a, const std::string& b);

}  // namespace platform
