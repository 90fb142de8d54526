/*
 * Reads the simulated ECU's configuration from a RAM dump and compares it with other dumps, with
 * the program's own image of the ECU and with what a page says. The dump is parsed into sections,
 * and those that no write sets are dropped, so two configurations can be compared section by
 * section. For the pages, a heading's line is cut from the message and its list of user names is
 * turned back into section names. The image check reads the global state of ModBlck, so that state
 * must come from a read of the ECU as it was when dumped.
 */
#include "SweepEcu.h"

#include <algorithm>

#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/NomiSezioni.h"
#include "platform/TextFile.h"
#include "support/SezioniDiverse.h"

namespace sweep {

namespace {

// What the ECU holds of its own accord and no write sets: its live data, its
// errors and their freeze frame, the car's answers, the sample tables a load
// clears.
const char* const kPropriEcu[] = {"[INFO]",         "[NOTE]",     "[BLK_1]",  "[ERROR_ECU]", "[FREEZE_FRAME]",
                                  "[OBD_DATA_VAR]", "[OBD_INFO_ERR]", "[TBenz]", "[TGas]",     "[TRisult]",
                                  "[TIsto]",        "[TGasExt]",  "[TIstoExt]", "[TBenzExt]",
                                  // the installer archive, which a write adds a record to
                                  "[BLK_DINST]"};

// The dump's sections that hold a block's answer, with the block.
struct SezioneBlocco {
  const char* sezione;
  // An index into ModBlck::BlocchiEcu, which need not match the number in the section's name:
  // [BLK_6] is at 15.
  size_t blocco;
};
const SezioneBlocco kBlocchi[] = {
    {"[BLK_2]", 2},          {"[BLK_3]", 3},           {"[BLK_6]", 15},       {"[RIT_COM]", 6},
    {"[COM_RID]", 7},        {"[COM_GAS]", 8},         {"[COM_PRESS]", 9},    {"[COM_SMAG]", 13},
    {"[COM_MULTIAIR]", 16},  {"[EMULA_LAMBDA]", 11},   {"[OBD_DATA_DAT2]", 14}, {"[OBD_DATA_DAT3]", 19},
    {"[OBD_ERR]", 20}};

// Drops the first five bytes and the last one of an answer: ten bytes leave bytes 5 to 8. Under
// six bytes the result is empty, as the unsigned subtraction would wrap around.
std::string dati(const std::string& hex) {
  const std::string f = ecutext::hexToBytes(hex);
  return f.size() >= 6 ? f.substr(5, f.size() - 6) : std::string();
}

}  // namespace

// A file that cannot be read gives no sections instead of an error, so a failed dump shows up
// later as differences.
Sezioni Configurazione(const std::string& file) {
  Sezioni s = ModMain::LeggiSezioni(platform::readLines(file).value_or(std::vector<std::string>{}));
  for (const char* n : kPropriEcu) s.erase(n);
  return s;
}

Sezioni ConfigurazioneEcu(kvrtest::ControlloEcusim& c, const QTemporaryDir& cartella, const std::string& nome) {
  const std::string f = cartella.path().toStdString() + "/" + nome;
  c.dato("dump-ram " + f);
  return Configurazione(f);
}

std::vector<std::string> Differenze(const Sezioni& a, const Sezioni& b) { return kvrtest::SezioniDiverse(a, b); }

// Goes from user names to sections by building the name of each candidate and looking for it in
// the list. The map's pieces share one entry, so they are matched by their columns. The result
// keeps the candidates' order.
std::vector<std::string> SezioniNominate(const gui::TextSource& d, const std::string& elenco,
                                         const std::vector<std::string>& candidate) {
  std::vector<std::string> voci;
  // Splits at "; ", and the bound includes the end so that an empty list gives one empty entry.
  for (size_t da = 0; da <= elenco.size();) {
    const size_t a = elenco.find("; ", da);
    voci.push_back(elenco.substr(da, a == std::string::npos ? std::string::npos : a - da));
    if (a == std::string::npos) break;
    da = a + 2;
  }
  // The map's entry: its name, then the columns of each piece.
  const std::string primo = mainwindow::NomeSezioneUtente(d, "[MAP_0]");
  // Cuts the columns and the one character ahead of them off the first piece's name, then puts a
  // space back: "X 1-4" with columns "1-4" leaves "X ". This needs the name to end in its columns.
  const std::string mappa = primo.substr(0, primo.size() - (mainwindow::ColonnePezzoMappa(0).size() + 1)) + " ";
  std::vector<std::string> colonne;
  for (const std::string& v : voci) {
    if (v.rfind(mappa, 0) != 0) continue;
    const std::string c = v.substr(mappa.size());
    // "X 1-4, 5-8" gives the columns "1-4" and "5-8".
    for (size_t da = 0; da <= c.size();) {
      const size_t a = c.find(", ", da);
      colonne.push_back(c.substr(da, a == std::string::npos ? std::string::npos : a - da));
      if (a == std::string::npos) break;
      da = a + 2;
    }
  }
  std::vector<std::string> nominate;
  for (const std::string& s : candidate) {
    bool n = false;
    // Seven characters means a single digit between "[MAP_" and "]", which is what s[5] reads.
    if (s.rfind("[MAP_", 0) == 0 && s.size() == 7) {
      const std::string c = mainwindow::ColonnePezzoMappa(s[5] - '0');
      n = std::find(colonne.begin(), colonne.end(), c) != colonne.end();
    } else {
      n = std::find(voci.begin(), voci.end(), mainwindow::NomeSezioneUtente(d, s)) != voci.end();
    }
    if (n) nominate.push_back(s);
  }
  return nominate;
}

// Gives the rest of the first line that starts with `testa`, less one separator character: "Held:
// A; B" after "Held:" gives "A; B". An empty heading matches nothing, and the min keeps substr in
// range when the line is the heading alone.
std::string RigaDopo(const std::string& testo, const std::string& testa) {
  for (size_t da = 0; da < testo.size();) {
    size_t a = testo.find('\n', da);
    if (a == std::string::npos) a = testo.size();
    std::string riga = testo.substr(da, a - da);
    if (!riga.empty() && riga.back() == '\r') riga.pop_back();
    if (!testa.empty() && riga.rfind(testa, 0) == 0) return riga.substr(std::min(riga.size(), testa.size() + 1));
    da = a + 1;
  }
  return {};
}

// Names the sections where the program's image and the ECU's dump disagree; an empty result means
// they match.
std::vector<std::string> ImmagineDiversa(const Sezioni& ecu) {
  std::vector<std::string> d;
  auto sezione = [&](const std::string& n) {
    const auto it = ecu.find(n);
    return it == ecu.end() ? std::string() : it->second;
  };
  const std::string mappa = ModBlck::MappaInTesto(ModBlck::MappaIniezione);
  for (size_t k = 0; k < ModBlck::kPezziMappa.size(); ++k) {
    const std::string n = "[MAP_" + std::to_string(k) + "]";
    const auto& p = ModBlck::kPezziMappa[k];
    // A piece is an offset and a length in the map's text, held against the section's data without
    // its framing. A missing section reads as empty, so it is reported for any piece of nonzero
    // length.
    if (mappa.substr(static_cast<size_t>(p[0]), static_cast<size_t>(p[1])) != dati(sezione(n))) d.push_back(n);
  }
  const std::string cfg(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
  if (cfg != dati(sezione("[BLK_5]"))) d.push_back("[BLK_5]");
  for (const SezioneBlocco& b : kBlocchi) {
    const std::string s = sezione(b.sezione);
    // Unlike the map and [BLK_5], a block missing from the dump or beyond the program's list is
    // skipped. The others are compared as whole raw answers, framing included.
    if (s.empty() || b.blocco >= ModBlck::BlocchiEcu.size()) continue;
    if (ModBlck::BlocchiEcu[b.blocco].RispostaGrezza != ecutext::hexToBytes(s)) d.push_back(b.sezione);
  }
  return d;
}

}  // namespace sweep
