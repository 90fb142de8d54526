// Step 2: copies of everything the run will change, a configuration file of
// the ECU as it was, then the calibration set-up written into the ECU.
#include <chrono>
#include <ctime>
#include <filesystem>

#include "autotuning/ModTaratura.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/RipristinoTaratura.h"
#include "mainwindow/GlobaliCollegamento.h"

namespace ModTaratura {

namespace {

struct FinePasso2 {
  int32_t esito;
};

void leggi(size_t n) {
  if (!LeggiBlocco(n)) throw FinePasso2{kErroreComunicazione};
}

void scrivi(size_t n, int32_t comando) {
  if (ScritturaFallita(ScriviBlocco(ModBlck::BlocchiEcu[n], comando))) throw FinePasso2{kErroreComunicazione};
}

void imposta(size_t n, size_t i, int32_t v) {
  auto& b = ModBlck::BlocchiEcu[n];
  if (i < b.Valori.size()) b.Valori[i] = v;
}

void leggiConfigurazione() {
  if (!LeggiByteConfigurazione()) throw FinePasso2{kErroreComunicazione};
}

// Where the ECU's configuration goes before the run changes it: the run
// log's folder, created when missing, a name no earlier run used.
std::string fileSalvataggio() {
  namespace fs = std::filesystem;
  const fs::path cartella = fs::path(ModMain::FileStatoTuning[0]).parent_path();
  std::error_code ec;
  fs::create_directories(cartella, ec);
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char data[32];
  std::strftime(data, sizeof data, "%Y%m%d-%H%M%S", &tm);
  const std::string base = (cartella / (std::string("PrimaDellaTaratura-") + data)).string();
  std::string nome = base + "." + ModMain::EstensioneFileConfigurazione;
  for (int k = 2; fs::exists(nome, ec); ++k) nome = base + "-" + std::to_string(k) + "." + ModMain::EstensioneFileConfigurazione;
  return nome;
}

// The copies a roll-back writes back, each from a fresh read.
void prendiCopie() {
  auto& r = ModMain::RisultatiTaratura;
  leggi(2);
  r.Blocco2 = ModBlck::BlocchiEcu[2];
  leggi(3);
  r.Blocco3 = ModBlck::BlocchiEcu[3];
  leggi(15);
  r.Blocco15 = ModBlck::BlocchiEcu[15];
  leggiConfigurazione();
  const std::string cfg(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
  leggi(9);
  r.Blocco9 = ModBlck::BlocchiEcu[9];
  // The result writes these too: the auto-tuned mark, the MultiAir table
  // (only where the firmware has it), the axes and the map area.
  leggi(5);
  r.Blocco5 = ModBlck::BlocchiEcu[5];
  if (ModMain::EcuVerNewMka == -1) {
    leggi(16);
    r.Blocco16 = ModBlck::BlocchiEcu[16];
  }
  auto rpm = ModBlck::VettoreRpm;
  auto tinj = ModBlck::VettoreTInj;
  if (ModBlck::LeggiScriviTabelleAssi(rpm, tinj, false) != 0) throw FinePasso2{kErroreComunicazione};
  ModBlck::VettoreRpm = rpm;
  ModBlck::VettoreTInj = tinj;
  r.VettoreRpm = rpm;
  r.VettoreTInj = tinj;
  r.AssiSalvati = true;
  ModBlck::Configurazione16 cfgMappa{};
  if (ModBlck::LeggiMappa(ModBlck::MappaIniezione, cfgMappa) != 0) throw FinePasso2{kErroreComunicazione};
  r.Mappa = ModBlck::MappaIniezione;
  r.MappaSalvata = true;
  // The bytes as read before anything else: the ones the mode bits go back to.
  r.ByteConfigurazione = cfg;
  for (size_t i = 0; i < 16; ++i) ModBlck::ByteConfigurazione[i] = static_cast<uint8_t>(cfg[i]);
}

void salvaFile() {
  auto& r = ModMain::RisultatiTaratura;
  // The axes as the ECU holds them, so the file's vectors are the ECU's.
  ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true);
  const std::string nome = fileSalvataggio();
  if (!ModMain::SalvaMemoriaSuFile(nome)) {
    MostraAvviso(Avviso(4) + "\r\n" + nome);
    // Nothing was written yet: no roll-back is due.
    ModMain::SvuotaCopieTaratura();
    throw FinePasso2{kFermatoConAvviso};
  }
  r.FileSalvataggio = nome;
}

void preparaBlocco3(const ModelloIniettore& m) {
  for (size_t i = 24; i >= 17; --i) imposta(3, i, 0);
  imposta(3, 4, m.Id);
  imposta(3, 6, m.ValoreB3_6);
  imposta(3, 7, m.ValoreB3_7);
  imposta(3, 8, m.ValoreB3_8);
  imposta(3, 36, m.ValoreB3_36);
  if (!EdizionePrecedente()) imposta(3, 50, Valore(3, 50) & ~0x10);
}

void preparaBlocco2() {
  int32_t v2 = Valore(2, 2);
  auto togli = [&v2](int32_t bit, int32_t& nota) {
    if (v2 & bit) {
      v2 &= ~bit;
      nota = 1;
    }
  };
  togli(0x08, RipristinaBit08Blocco2);
  togli(0x04, RipristinaBit04Blocco2);
  togli(0x10, RipristinaBit10Blocco2);
  v2 |= 0x01;
  imposta(2, 2, v2);
  imposta(2, 6, 0);
}

void ricalcolaFattoreRpm() {
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(Valore(3, 1), Valore(3, 0));
}

void impostazioni() {
  if (IniettoreTaratura < 0 || static_cast<size_t>(IniettoreTaratura) >= ModBlck::TabellaIniettori.size())
    throw FinePasso2{kErroreComunicazione};
  const ModelloIniettore& m = ModBlck::TabellaIniettori[static_cast<size_t>(IniettoreTaratura)];
  const bool precedente = EdizionePrecedente();
  // The earlier edition's result follows the mode the ECU was set to.
  if (precedente) TipoRisultatoTaratura = (ModBlck::ByteConfigurazione[15] & 0x04) ? 0 : 1;
  const bool retta = TipoRisultatoTaratura == 0;

  preparaBlocco3(m);
  scrivi(3, 0x11);
  leggi(3);
  ricalcolaFattoreRpm();

  imposta(15, 0, retta ? 0 : m.ValoreB15_0);
  imposta(15, 73, 0);
  if (!precedente) {
    uint8_t& b15 = ModBlck::ByteConfigurazione[15];
    b15 = retta ? static_cast<uint8_t>((b15 & ~0x08) | 0x04) : static_cast<uint8_t>((b15 & ~0x04) | 0x08);
    const std::string cfg(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
    if (InviaComandoEcu(0x32, cfg) != 0) throw FinePasso2{kErroreComunicazione};
    leggiConfigurazione();
  }
  scrivi(15, 0x6F);
  // The ECU's answer is kept for the diagnosis page; the step does not judge it.
  ModBlck::AcquisisciSequenza(0x5C, 4, ModMain::RispostaTestDiagnosi);
  leggi(15);

  RipristinaBit08Blocco2 = RipristinaBit04Blocco2 = RipristinaBit10Blocco2 = 0;
  leggi(2);
  preparaBlocco2();
  scrivi(2, 0x10);
  leggi(2);
  if (DisabilitaCentraggioCompensazione != 1) return;
  auto& b9 = ModBlck::BlocchiEcu[9];
  if (b9.Valori.size() >= 2) b9.Valori[b9.Valori.size() - 2] = 0;
  scrivi(9, 0x3B);
}

}  // namespace

int32_t TuningImpostaParametri() {
  ScriviAvanzamento();
  Pagina().ImpostaMessaggio(Finestra().Voce(18));
  try {
    if (!ImpostaModoBridge(2) && ModPipe::StatoRisposta == 1) throw FinePasso2{kErroreComunicazione};
    prendiCopie();
    salvaFile();
    impostazioni();
  } catch (const FinePasso2& f) {
    return f.esito;
  }
  return kPassoFatto;
}

}  // namespace ModTaratura
