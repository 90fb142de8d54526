#pragma once
// What the configuration-files page decides without its controls: the
// characters a vehicle field takes, the file name made of the four vehicle
// parts and its split back, the note of a saved file, the makers file, the
// listing of saved files by maker and the dump of the in-memory image.
#include <array>
#include <string>
#include <vector>

namespace firmware {

// The key filter of the vehicle fields: backspace, space, digits, letters
// and the grave accent.
bool CarattereValido(int codice);

// A part of a file name: no "/", "\", "_", "." and no control character,
// whatever way it was entered.
bool ParteNomeValida(const std::string& parte);

enum class EsitoNome { Valido, MancaCostruttore, MancaModello, NonValido };
// maker_model_cylinders_id.extension, checked.
EsitoNome ComponiNomeFile(const std::string& costruttore, const std::string& modello, const std::string& cilindri,
                          const std::string& id, const std::string& estensione, std::string& nome);

// A listed name without its point and extension (names longer than 4
// characters), split at "_" into exactly four parts.
std::array<std::string, 4> DividiNomeFile(const std::string& voce);

// The note under "[NOTE]": its line and those after it up to the next line
// that begins with "[", joined with CR LF.
std::string NotaDaRighe(const std::vector<std::string>& righe);
// The first line after "[NOTE]" only (the restore list's template note).
std::string PrimaRigaNota(const std::vector<std::string>& righe);

// The makers file's items, split at CR LF and in upper case.
std::vector<std::string> CostruttoriDaByte(const std::string& bytes);

// The saved files of the data folder whose name begins with `prefisso` and
// whose extension is `estensione`, both in any case; plain files only.
std::vector<std::string> ElencaFileDati(const std::string& cartella, const std::string& prefisso,
                                        const std::string& estensione);

// The configuration the logger saves beside a data log ("walk1.vfl.cqn"),
// in any case: the log's, of no vehicle.
bool IstantaneaDiLog(const std::string& nome, const std::string& estensione);

// A path whose file name has no extension gets `estensione`; any other is
// kept as chosen.
std::string ConEstensione(const std::string& percorso, const std::string& estensione);

// True when `nome` names a plain file right inside `cartella` (no folder
// part, not "." or "..").
bool NomeNellaCartella(const std::string& nome);

// The hidden dump of the image: each block's id, name, last answer in hex
// and values, then the configuration bytes.
std::vector<std::string> RigheDump();

}  // namespace firmware
