#pragma once
// What the sweep reads of the simulated ECU over its control channel: its
// configuration (the sections of a dump of its working memory that a write
// sets, not what the ECU holds of its own accord), and whether the program's
// image holds what the ECU holds.
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "gui/Dictionary.h"
#include "support/ControlloEcusim.h"

namespace sweep {

using Sezioni = std::map<std::string, std::string>;

// The configuration sections of a file the ECU wrote.
Sezioni Configurazione(const std::string& file);
// The ECU's working memory now (its flash copy after a power-cycle), dumped
// into `nome` in `cartella`.
Sezioni ConfigurazioneEcu(kvrtest::ControlloEcusim& c, const QTemporaryDir& cartella, const std::string& nome);
// A section's line, empty when the configuration lacks it.
inline std::string Riga(const Sezioni& s, const std::string& nome) {
  const auto it = s.find(nome);
  return it == s.end() ? std::string() : it->second;
}
// The sections where two configurations differ.
std::vector<std::string> Differenze(const Sezioni& a, const Sezioni& b);

// The sections among `candidate` that a list of the user's words (as the
// boxes name sections: "; " between settings, the map's pieces by their rpm
// columns) names.
std::vector<std::string> SezioniNominate(const gui::TextSource& d, const std::string& elenco,
                                         const std::vector<std::string>& candidate);
// The text after `testa` and a blank on the line of `testo` that begins with
// it (lines end with "\n" or "\r\n"); empty when no line does.
std::string RigaDopo(const std::string& testo, const std::string& testa);

// The sections of `ecu` whose blocks, map and configuration bytes the
// program's image does not hold as the ECU does.
std::vector<std::string> ImmagineDiversa(const Sezioni& ecu);

}  // namespace sweep
