#pragma once
// The hand-over to the chosen program: its port file and its start.
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

// Creates or empties the port file and writes the number as a print
// statement does (" 3 " and CR LF). False when it cannot be written.
bool ScriviFilePorta(const std::string& percorso, int32_t numero);

// The arguments of an entry's line 7 as a shell would split them (blanks,
// quotes), without a shell: no expansion, no redirection.
std::vector<std::string> DividiArgomenti(const std::string& argomenti);

// Starts the program by its path with its argument list, in its own folder,
// detached (the launcher does not wait for it). False when it could not be
// started; `pid` gets the new process's id.
bool AvviaProgramma(const std::string& programma, const std::vector<std::string>& argomenti, int64_t* pid = nullptr);

}  // namespace launcher
