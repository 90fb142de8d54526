// Times the changeover forms' refreshes with the real main window under the
// offscreen platform: the periodic methods of one display tick together
// (the heating lamp, the injector set-up pop-up's times, the switch panel)
// and a full refresh of the changeover page, each with the repaint it
// causes, as a share of the 100 ms
// display tick (goals: under 2 % and under 20 %). Prints ratios; asserts
// nothing. Run with KVR_STAGE set to the staged tree.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"

void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);

namespace fs = std::filesystem;

namespace {

fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

std::vector<std::string> righe(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::vector<std::string> r;
  std::string l;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

void valore(int b, int i, int32_t v) {
  auto& blocco = ModBlck::BlocchiEcu[static_cast<size_t>(b)];
  if (blocco.Valori.size() <= static_cast<size_t>(i)) blocco.Valori.resize(static_cast<size_t>(i) + 1);
  blocco.Valori[static_cast<size_t>(i)] = v;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
  ModMain::RigheConfigSc = righe(Stage() / "lng" / "ConfigScObd.ini");
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
  ModBlck::CaricaDefinizioniBlocchi((Stage() / "bin" / "SetObd.ini").string());
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  RegistraPagine_pages_changeover(o);
  mainwindow::MDIFrm mdi(o);
  mdi.resize(1200, 800);
  mdi.MDIForm_Load();
  mdi.show();
  ModMain::RichiestaConnessione = 0;
  ModMain::StatoConnessione = 4;
  valore(3, 0, 4);
  valore(3, 1, 8);
  valore(3, 3, 7507);
  valore(5, 6, 8);
  valore(1, 49, 0x1555);
  valore(1, 37, 0x81);
  for (int k = 0; k < 8; ++k) {
    valore(3, 16 - k, 3);
    valore(1, 7 - k, 2345 + k);
    valore(6, 2 * k + 1, 5000);
  }
  mdi.SelezioneScheda(3);
  auto* pagina = mdi.Form("FRM_KVRCommutazione");
  auto* popUp = mdi.Form("FrmInjSetPopUp");
  auto* commutatore = mdi.Form("FrmCommutatore");
  ModMain::OperazioneRichiesta = 0;

  constexpr int kTick = 2000;
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kTick; ++i) {
    valore(1, 7, 2000 + i % 500);
    commutatore->VisualizzaStatoCommutatore();
    popUp->AggiornaTempiInj();
    pagina->MonitorRiscInj();
    QApplication::processEvents();  // the repaint the tick causes
  }
  const double periodicoMs = static_cast<double>(t.nsecsElapsed()) / 1e6 / kTick;

  mdi.SelezioneScheda(17);
  constexpr int kPieni = 200;
  t.restart();
  for (int i = 0; i < kPieni; ++i) {
    valore(3, 3, 7000 + i);
    pagina->AggiornaSelezioni();
    QApplication::processEvents();
  }
  const double pienoMs = static_cast<double>(t.nsecsElapsed()) / 1e6 / kPieni;

  std::printf("periodic methods of one tick: %.3f ms = %.2f %% of the 100 ms tick (goal < 2 %%)\n", periodicoMs,
              periodicoMs);
  std::printf("full changeover page refresh: %.3f ms = %.2f %% of the 100 ms tick (goal < 20 %%)\n", pienoMs,
              pienoMs);
  return 0;
}
