#pragma once
// The product's text files: 8-bit Windows-1252 bytes with CR LF line ends,
// read and written byte-exact. Lines are raw byte strings, never transcoded.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Largest file the readers take; anything bigger is treated as unreadable so
// a wrong or hostile file can never exhaust memory.
inline constexpr size_t kMaxTextFileBytes = 64u * 1024u * 1024u;

// The whole file as bytes; nullopt when it cannot be read or is too large.
std::optional<std::string> readFileBytes(const std::string& path, size_t maxBytes = kMaxTextFileBytes);

// Writes the bytes, replacing the file (through a temporary file and rename,
// so a crash never leaves half a file). False on failure.
bool writeFileBytes(const std::string& path, const std::string& bytes);

// Splits at CR LF, lone LF or lone CR; a final line end makes no extra empty
// line. Line texts keep every other byte as it is.
std::vector<std::string> splitLines(const std::string& bytes);

// The file's lines; nullopt when it cannot be read.
std::optional<std::vector<std::string>> readLines(const std::string& path);

// Writes each line followed by CR LF. False on failure.
bool writeLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace platform
