/*
 * Works out the texts, flags and list choices of the fault codes page from dictionary entries, INI
 * lines and ECU values. ElencoErrori cuts the fault list out between two markers, DividiVoceErrore
 * splits an entry, and TestoStato picks one of its three state texts. VoceServizio and
 * ValoreIntervallo are the two directions of the service interval, from the ECU's value to a list
 * item and back. No state is kept between calls.
 */
#include "diagnosis/ModErrori.h"

#include <cstdlib>

#include "gui/Dictionary.h"
#include "gui/Rounding.h"

namespace diagnosis::ModErrori {

namespace {

std::string senzaSpazi(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string dueCifre(int64_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

}  // namespace

// "Sensor ?ok|open|short?x" gives the description "Sensor" and the states "ok", "open" and
// "short".
VoceErrore DividiVoceErrore(const std::string& voce) {
  VoceErrore v;
  const size_t domanda = voce.find('?');
  v.Descrizione = senzaSpazi(voce.substr(0, domanda));
  if (domanda == std::string::npos) return v;
  std::string stati = voce.substr(domanda + 1);
  stati = stati.substr(0, stati.find('?'));
  size_t inizio = 0;
  for (size_t i = 0; i < v.Stati.size(); ++i) {
    const size_t barra = stati.find('|', inizio);
    v.Stati[i] = stati.substr(inizio, barra == std::string::npos ? std::string::npos : barra - inizio);
    if (barra == std::string::npos) break;
    inizio = barra + 1;
  }
  return v;
}

std::optional<std::vector<std::string>> ElencoErrori(const gui::TextSource& d, int lingua) {
  int inizio = -1, fine = -1;
  for (int i = 0; i <= d.UboundVoci(); ++i) {
    const std::string v = d.VoceDizionario(lingua, i);
    if (v == "[ERROR_ECU_max_255]") inizio = i;
    else if (v == "[END_ERROR_ECU]") fine = i;
  }
  if (inizio < 0 || fine < 0) return std::nullopt;
  std::vector<std::string> voci;
  for (int i = inizio + 1; i < fine; ++i) voci.push_back(d.VoceDizionario(lingua, i));
  return voci;
}

// For the injector fault the value is the injector's number, not a state: 3 with the second text "
// open" gives " Inj 3 open". For the others, values besides 1 and 2 select the first text.
std::string TestoStato(int guasto, int32_t valore, const std::array<std::string, 3>& stati) {
  if (guasto == kGuastoIniettore) {
    if (valore >= 1 && valore <= 8) return " Inj " + std::to_string(valore) + stati[1];
    return stati[0];
  }
  if (valore == 1) return stati[1];
  if (valore == 2) return stati[2];
  return stati[0];
}

// Column 8 flips bit 0 and clears bit 1, so 3 becomes 0 and 0 becomes 1. Column 7 flips bit 1 and
// sets bit 0 along with it, so 0 becomes 3, and 3 goes back to 1.
int32_t FlagDopoClic(int32_t valore, int colonna) {
  if (colonna == 8) return (valore ^ 1) & ~2;
  if (colonna == 7) {
    valore ^= 2;
    return (valore & 2) ? (valore | 1) : valore;
  }
  return valore;
}

// Only the last two digits are kept: row 1 gives "Err 00" and row 22 "Err 21".
std::string EtichettaRiga(int riga) {
  const std::string n = "00" + std::to_string(riga - 1);
  return "Err " + n.substr(n.size() - 2);
}

std::string TestoOre(int64_t minuti) { return " " + std::to_string(minuti / 60) + "." + dueCifre(std::llabs(minuti % 60)); }

std::string TestoAlTagliando(int64_t intervallo, int64_t oreContate, int64_t minuti) {
  if (intervallo == 0) return " - - ";
  const int64_t resto = intervallo * 60 - (oreContate * 60 + minuti);
  if (resto >= 0) return TestoOre(resto);
  // The rest is negated first so that TestoOre sees a positive number, and its leading blank is
  // dropped. An interval of 10 hours with 11 hours and 30 minutes counted leaves -90, shown as " -
  // 1.30".
  return " - " + TestoOre(-resto).substr(1);
}

int VoceServizio(const std::vector<std::string>& voci, int32_t intervallo) {
  if (intervallo == 0) return voci.empty() ? -1 : 0;
  const std::string testo = std::to_string(intervallo);
  int scelta = -1;
  for (size_t i = 1; i < voci.size(); ++i)
    if (voci[i] == testo) scelta = static_cast<int>(i);
  return scelta;
}

// At most five digits reach stoi, so it can neither throw nor overflow. The item "100" gives
// 32868.
std::optional<int32_t> ValoreIntervallo(int indice, const std::string& testo) {
  if (indice <= 0) return 32768;
  if (testo.empty() || testo.size() > 5 || testo.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int32_t ore = std::stoi(testo);
  if (ore > 32767) return std::nullopt;
  return ore + 32768;
}

ListeServizio LeggiListeServizio(const std::vector<std::string>& righe) {
  ListeServizio l;
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    if (righe[i] == "[CmbService]") l.Servizio = righe[i + 1];
    else if (righe[i] == "[CmbServiceLOW]") l.ServizioBasso = righe[i + 1];
  }
  return l;
}

int UnitaColonne(double larghezzaTwips) { return static_cast<int>(gui::roundHalfEven(larghezzaTwips / 1000.0)); }

// The factors add up to 920, so the visible columns take about 92 percent of the width that
// UnitaColonne measured; the three columns of width 0 stay hidden.
std::array<double, 9> LarghezzeColonne(int w) {
  return {95.0 * w, 265.0 * w, 190.0 * w, 190.0 * w, 0, 0, 0, 90.0 * w, 90.0 * w};
}

}  // namespace diagnosis::ModErrori
