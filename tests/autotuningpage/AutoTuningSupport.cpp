/*
 * Builds and tears down the main window for the auto-tuning tests, either alone or attached to
 * ecusim through the real bridge. The run's state lives in ModMain and ModTaratura globals that
 * outlive a window, so it is reset both before the window is built and after it is closed. In a
 * simulator run the parameter and state files are redirected into `cartella`, and chiudiCorsa puts
 * the globals back. The text statoEcu takes from the ECU is in the form ConfigurazioneEcu splits
 * into sections for comparison.
 */
#include "AutoTuningSupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <sstream>

#include "autotuning/FrmAutoTuning.h"
#include "core/ModMain.h"
#include "gui/Dictionary.h"
#include "platform/Pty.h"
#include "support/FineBridge.h"

#include "app/RegistroModuli.h"
#include "shell/RegistroForm.h"

void RegistraPagine_autotuning(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);

namespace autotuningtest {

std::map<std::string, std::string> ConfigurazioneEcu(const std::string& testo) {
  static const std::vector<std::string> esclusi = {
      "[BLK_1]",    "[BLK_2]",        "[TBenz]",         "[TGas]",      "[TRisult]",   "[TIsto]",
      "[TBenzExt]", "[TGasExt]",      "[TRisultExt]",    "[TIstoExt]",  "[ERROR_ECU]", "[FREEZE_FRAME]",
      "[OBD_DATA]", "[OBD_DATA_VAR]", "[OBD_DATA_DAT3]", "[SIM_STATE]", "[BLK_DINST]", "[INFO]",
      "[NOTE]",     "[OBD_INFO_ERR]"};
  std::map<std::string, std::string> s;
  std::istringstream in(testo);
  std::string riga, nome;
  while (std::getline(in, riga)) {
    if (!riga.empty() && riga.back() == '\r') riga.pop_back();
    if (riga.size() > 2 && riga.front() == '[' && riga.back() == ']') {
      nome = riga;
      continue;
    }
    // The flash copy is filtered by the same list as the working memory: "[flash BLK_1]" becomes
    // "[BLK_1]" for the lookup, while the map key keeps the full name so the two copies stay
    // apart. Lines before the first header are dropped.
    const std::string base = nome.rfind("[flash ", 0) == 0 ? "[" + nome.substr(7) : nome;
    if (!nome.empty() && std::find(esclusi.begin(), esclusi.end(), base) == esclusi.end()) s[nome] += riga;
  }
  return s;
}

namespace {
void AzzeraTaratura() {
  ModMain::RichiestaAutoTuning = 0;
  ModTaratura::PassoCorrente = 0;
  ModTaratura::AnnullaTaratura = 0;
}
}  // namespace

void FinestraTaraturaTest::Prepara() {
  AzzeraTaratura();
  ModTaratura::ConfermaTaratura = 0;
  // 255 is none of the values the result buttons write (0, 1 and 2), so a choice left by an
  // earlier test cannot pass for a new one.
  ModTaratura::TipoRisultatoTaratura = 255;
  if (tuttoIlProgramma) {
    FinestraPagine::Prepara({shell::RegistraForm, ModMain::RegistraModuliPagine});
    return;
  }
  FinestraPagine::Prepara({RegistraPagine_maps, RegistraPagine_maps_line, RegistraPagine_pages_config,
                           RegistraPagine_pages_changeover, RegistraPagine_autotuning});
}

void FinestraTaraturaTest::Chiudi() {
  FinestraPagine::Chiudi();
  // The seam points at a clock the test owns, so it must be cleared before that object is
  // destroyed.
  ModTaratura::ImpostaSeam(nullptr);
  ModMain::RichiestaUscita = 0;
  AzzeraTaratura();
}

void TaraturaSuEcusim::avviaAutoEBridge(const std::vector<std::string>& extra) {
  const std::string seme = (rig::Stage() / "lng" / "06 LPG_ZR100-MAPPA.xqn").string();
  std::vector<std::string> args = {"--set", "seed_random=1", "--set", "save_at_key_off=0", "--set", "fast_trims=1",
                                   "--set", "coolant_c=85", "--set", "changeover_delay_ms=200", "--seed", seme,
                                   "--set", "gas_ratio_true=1.32"};
  args.insert(args.end(), extra.begin(), extra.end());
  avviaEcuEBridge(cartella, ecu, args);
}

void TaraturaSuEcusim::fileDellaCorsa() {
  namespace fs = std::filesystem;
  fs::create_directories(cartella.p / "lng");
  // copy_file without options throws if the target exists, so this can run only once per
  // `cartella`.
  fs::copy_file(rig::Stage() / "lng" / "QUILTunFast.Txt", cartella.p / "lng" / "QUILTun.Txt");
  ModMain::FileParametriTaratura = (cartella.p / "lng" / "QUILTun.Txt").string();
  for (size_t i = 0; i < ModMain::FileStatoTuning.size(); ++i)
    ModMain::FileStatoTuning[i] =
        (cartella.p / "Tune" / (i == 0 ? std::string("StatoTun.Txt") : "StatoTun" + std::to_string(i) + ".Txt"))
            .string();
}

std::string TaraturaSuEcusim::statoEcu(const std::string& nome) {
  const std::filesystem::path f = cartella.p / nome, g = cartella.p / (nome + ".state");
  EXPECT_EQ(comandi.request("dump-ram " + f.string()).rfind("OK", 0), 0u);
  EXPECT_EQ(comandi.request("save-state " + g.string()).rfind("OK", 0), 0u);
  // The added newline keeps the first header of the state file on a line of its own even if the
  // dump ends without one.
  std::string testo = rig::LeggiFile(f) + "\n";
  std::istringstream stato(rig::LeggiFile(g));
  for (std::string riga; std::getline(stato, riga);)
    testo += (riga.size() > 2 && riga.front() == '[' ? "[flash " + riga.substr(1) : riga) + "\n";
  return testo;
}

QString TaraturaSuEcusim::voce(int n) const {
  const gui::TextSource& d = mdi->Dizionario();
  return gui::dictText(d, d.IdLingua(), p->OffsetLinguaTune + n);
}

void TaraturaSuEcusim::premi(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

void TaraturaSuEcusim::chiudiCorsa() {
  // The timer goes first: its callback works on `p`, which must not be used once the window is
  // closed.
  utente.stop();
  Chiudi();
  kvrtest::ChiudiBridge();
  ModMain::StatoConnessione = 0;
  ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, (rig::Stage() / "bin").string());
  ModMain::TaraturaInterrottaMarcatore = 0.0;
  ModMain::RichiestaConnessione = 0;
  ModMain::RichiestaOffline = 0;
  ModTaratura::RipristinoInAttesa = false;
}

}  // namespace autotuningtest
