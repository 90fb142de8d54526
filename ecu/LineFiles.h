#pragma once
// Reading a line-list data file, plain or in the encoded line form, the way
// every reader of the ECU image does it.
#include <string>
#include <vector>

namespace ecufiles {

// The file's text lines (decoded when the file is in the encoded form).
// False, and an empty list, when the file does not exist or cannot be read.
bool leggiRighe(const std::string& percorso, std::vector<std::string>& righe);

}  // namespace ecufiles
