// Single-purpose ECU procedures of the main window: the save to flash with
// the block-5 read, the single-block reads of blocks 10, 18 and 21, and the
// adaptive result table of a configuration file written into the ECU.
// None shows a message: the executor turns their results into its boxes.
#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/FileCodificati.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

namespace {

using namespace passi;

// After a time-out the link client has raised the quit request: the bridge
// is not answering, so no further instruction is worth its wait.
std::string richiesta(size_t n) {
  return n < ModBlck::BlocchiEcu.size() ? ecutext::hexToBytes(ecutext::trim(ModBlck::BlocchiEcu[n].Richiesta))
                                        : std::string();
}

// The adaptive result table of a "[TRisult]" line: the ECU's answer to
// command 0x20 as hex text (42 01 L 20 status, a head byte, 120 cells, XOR).
constexpr size_t kCelleRisultato = 120;
constexpr size_t kTestaRisultato = 6;

bool soloHex(const std::string& t) {
  for (unsigned char c : t)
    if (!std::isxdigit(c)) return false;
  return true;
}

}  // namespace

// The table's cells when the line is a whole, sound answer frame; false
// otherwise, so that nothing of an unsound line ever reaches the ECU.
bool CelleRisultatoDaRiga(const std::string& riga, std::string& celle) {
  if (riga.size() % 2 != 0 || !soloHex(riga)) return false;
  const std::string f = ecutext::hexToBytes(riga);
  if (f.size() != kTestaRisultato + kCelleRisultato + 1) return false;
  if (static_cast<uint8_t>(f[0]) != ModBlck::kStartRisposta || static_cast<uint8_t>(f[1]) != ModBlck::kIndirizzoPc)
    return false;
  if (static_cast<size_t>(static_cast<uint8_t>(f[2])) + 2 != f.size() || static_cast<uint8_t>(f[3]) != 0x20) return false;
  if (ModBlck::CalcolaXor(f.substr(0, f.size() - 1)) != static_cast<uint8_t>(f.back())) return false;
  celle = f.substr(kTestaRisultato, kCelleRisultato);
  return true;
}

int16_t MDIFrm::SalvaInFlashELeggiBlocco5(const std::string& trama) {
  const int32_t salvato = ModPipe::BancoCorrente;
  bool attesaLunga = false;
  auto fallita = [&]() -> int16_t {
    if (bridgeMuto()) return 0;
    if (attesaLunga) ModBlck::ImpostaAttesaBridge(ModBlck::AttesaNormaleMs());
    ModPipe::InviaComando(4, std::string(1, static_cast<char>(salvato & 0xFF)), ModBlck::AttesaPipeUsec);
    return 0;
  };
  if (ModPipe::InviaComando(4, std::string(1, '\x02'), ModBlck::AttesaPipeUsec) != 0) return fallita();
  if (ModBlck::InviaTramaEcu(trama) != 0) return fallita();
  if (ModBlck::ImpostaAttesaBridge(ModBlck::AttesaLungaMs()) != 0) return fallita();
  attesaLunga = true;
  if (ModBlck::InviaComandoSemplice(0x15) != 0) return fallita();
  if (ModBlck::ImpostaAttesaBridge(ModBlck::AttesaNormaleMs()) != 0) return fallita();
  attesaLunga = false;
  if (ModBlck::LeggiBloccoDaEcu(5) != 0) return fallita();
  if (ModPipe::InviaComando(4, std::string(1, static_cast<char>(salvato & 0xFF)), ModBlck::AttesaPipeUsec) != 0)
    return 0;
  return -1;
}

int32_t MDIFrm::LeggiBlocco10() { return ModBlck::LeggiBloccoDaEcu(10); }

int16_t MDIFrm::LeggiBlocco18() { return ModBlck::LeggiBloccoDaEcu(18) == 0 ? -1 : 0; }

int16_t MDIFrm::LeggiOBDInfoError() {
  if (ModBlck::BlocchiEcu.size() <= 21) return 0;
  BloccoEcu copia = ModBlck::BlocchiEcu[21];
  if (ModBlck::InviaTramaEcu(richiesta(21)) != 0) return 0;
  copia.RispostaGrezza = ModPipe::UltimaRisposta;
  ModBlck::DecodificaBlocco(ModPipe::UltimaRisposta, copia);
  // The ECU marks with bit 0x08 an error list worth keeping.
  if (!copia.Valori.empty() && (copia.Valori[0] & 0x08) != 0) ModBlck::BlocchiEcu[21] = copia;
  return -1;
}

int32_t MDIFrm::LeggiMappeVcmRpmDafileEScarica(const std::string& percorso) {
  ModMain::UltimoFileRifiutato = {};
  // One read: the lines checked are the lines the table is taken from.
  const ModBlck::FileTesto file = ModMain::LeggiFileConfigurazione(percorso);
  if (file.esito == ModBlck::FileTesto::Esito::Mancante) return ModPipe::kNessunaRisposta;
  const std::vector<std::string>& righe = file.righe;
  // A configuration file (every one holds its firmware's identification)
  // gives its table only when it is whole and this product's: a file cut
  // short or the sibling's would put another car's corrections in this
  // ECU. A map file of the table alone has only its line to check.
  const bool configurazione = std::find(righe.begin(), righe.end(), "[FW]") != righe.end();
  const ModMain::ControlloFileConfigurazione c = ModMain::ControllaFileConfigurazione(file);
  if (c.stato != ModMain::StatoFileConfigurazione::Integro &&
      (configurazione || file.esito != ModBlck::FileTesto::Esito::Letto ||
       c.stato == ModMain::StatoFileConfigurazione::Vuoto)) {
    ModMain::UltimoFileRifiutato = c;
    return ModPipe::kNessunaRisposta;
  }
  std::string riga;
  bool trovata = false;
  for (size_t i = 0; i < righe.size(); ++i) {
    if (righe[i] != "[TRisult]") continue;
    trovata = i + 1 < righe.size();
    if (trovata) riga = righe[i + 1];
    break;
  }
  if (!trovata || riga.empty()) return 0;
  // The whole line is checked before the first request: a table the ECU
  // would take half of, or take shifted, must never be sent.
  std::string celle;
  if (!CelleRisultatoDaRiga(riga, celle)) return ModPipe::kNessunaRisposta;

  ModBlck::ModoDiretto modo;
  // Timed and read back as every configuration write: an ack is no proof
  // that the ECU holds the table, and a silence may have been a restart.
  ModBlck::SequenzaScrittura seq;
  int32_t esito = modo.Esito();
  if (esito == 0) {
    // Bit 0x08 on and bit 0x20 off in block 2 value 2, with whatever edits
    // of block 2 were still waiting.
    auto& lista = ModBlck::ModificheBlocco2;
    if (lista.size() == 1 && lista[0].Indice < 0) lista.clear();
    const ParametroScrittura mie[2] = {{1, 2, 0x08}, {0, 2, 0x20}};
    lista.insert(lista.end(), mie, mie + 2);
    if (ScriviBlocco2() == 0) {
      esito = 4;
      // The two bits belong to this load only: a later write of the page's
      // own edits must not carry them.
      for (const ParametroScrittura& m : mie)
        for (auto it = lista.rbegin(); it != lista.rend(); ++it)
          if (it->Valore == m.Valore && it->Indice == m.Indice && it->Maschera == m.Maschera) {
            lista.erase(std::next(it).base());
            break;
          }
      if (lista.empty()) lista = ModBlck::ListaVuota();
    }
  }
  if (esito == 0) esito = ModBlck::InviaComandoEcu1E();
  if (esito == 0) esito = ModBlck::InviaComandoSemplice(0x40, celle);
  if (esito == 0) esito = ModBlck::InviaComandoEcu3F();
  if (esito != 4 && ModBlck::EcuCollegata()) {
    ModBlck::EsitoVerifica& v = verificaBlocco_;
    v = {};
    const bool presa = seq.Rileggi(v);
    if (seq.Silenzi() != 0) {
      v.riavvio = true;
      ModBlck::RileggiDopoRiavvio(v.persi, v.sezioni);
    }
    if (esito == 0 && (!presa || v.riavvio)) esito = kTabellaNonRecepita;
  }
  modo.Ripristina();
  return esito;
}

}  // namespace mainwindow
