#pragma once
// Text data files may lie on disk plain or in the system's encoded line form:
// every line, read from its last character to its first, is a run of groups
// of 4 characters, each the decimal number twice the code of one character.
// The first line of an encoded file encodes a fixed marker word; the readers
// tell the forms apart by it and give plain text lines either way. Lines are
// separated by CR LF only (a lone CR or LF stays inside its line). The
// programs never write the encoded form; CriptaRiga exists for tests and
// tools that prepare such files.
#include <cstddef>
#include <string>
#include <vector>

namespace ModCript {

// The 9-character marker word of the encoded form, shared by the main
// program, the bridge and the launcher.
inline constexpr const char kParolaChiave[] = "KVRCODIFY";

// Decodes one encoded line. False, and an empty text, when a group is not a
// number or its half is not a character code (0..255).
bool DecriptaRiga(const std::string& riga, std::string& testo);

// Encodes one line (groups of four digits, zero-padded).
std::string CriptaRiga(const std::string& testo);

}  // namespace ModCript

namespace ModBlck {

// ---- From a file ----

// True when the file exists and its first line decodes to the marker word.
bool FileCodificato(const std::string& percorso);
// The decoded text lines (file lines 2 to the last). An empty list, after
// the "HEADER WRONG " box, when the first line is not the marker; an empty
// list for a missing file.
std::vector<std::string> LeggiFileCodificato(const std::string& percorso);
// The file's lines unchanged; an empty list for a missing or empty file.
std::vector<std::string> LeggiFileRighe(const std::string& percorso);
// What every reader does: the decoded lines when the file is encoded, else
// its plain lines.
std::vector<std::string> LeggiFileTesto(const std::string& percorso);

// ---- From bytes already read ----

// Splits at CR LF only; a final CR LF gives a last empty line; no bytes give
// no line.
std::vector<std::string> DividiCrLf(const std::string& bytes);
// True when the first line decodes to the marker word.
bool ByteCodificati(const std::string& bytes);
// Decoded lines 2 to the last (a data line that does not decode becomes an
// empty line); the "HEADER WRONG " box and an empty list when the header is
// not the marker.
std::vector<std::string> DecodificaByte(const std::string& bytes);
// Decoded when encoded, else plain.
std::vector<std::string> RigheTesto(const std::string& bytes);

// ---- Lines ended by CR LF or by LF alone ----
// Files edited or copied on other systems lose their CR: a file whose
// lines end in LF alone is read as its CR LF twin, plain or encoded. Both
// the configuration files and the firmware images are read this way.

// Splits at every LF; a CR just before it belongs to the line end. A final
// line end gives a last empty line; no bytes give no line.
std::vector<std::string> DividiRighe(const std::string& bytes);
// The text lines of a file's bytes: decoded when the first line is the
// marker, else the plain lines. A decoded line that holds LFs is split the
// same way: an encoder that splits at CR LF alone keeps the lines of an LF
// text in one encoded line.
std::vector<std::string> RigheDaByte(const std::string& bytes, bool* codificato = nullptr);

// What one read of a text file found.
struct FileTesto {
  enum class Esito {
    Letto,         // righe holds the file's text lines
    Mancante,      // no such file
    Illeggibile,   // there, but it could not be read
    TroppoGrande,  // larger than the caller takes: refused from its size, not read
  };
  Esito esito = Esito::Mancante;
  bool codificato = false;
  unsigned long long dimensione = 0;
  std::vector<std::string> righe;
};
// Reads the file once, as RigheDaByte tells its lines. A file larger than
// `massimo` is refused from its size alone, so no byte of it is read.
FileTesto LeggiFileTesto(const std::string& percorso, size_t massimo);

}  // namespace ModBlck
