// Measures the scan-tool window's cost on the main window's 100 ms display
// tick, offscreen: opening the window (load of the definition files, the
// selection and the first grid) and one refresh of the values view with
// sixteen monitored rows, each as a share of the tick. Prints ratios;
// asserts nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "diagnosis/FrmTester.h"
#include "diagnosis/ModTester.h"
#include "ecu/ModBlck.h"
#include "gui/FlexGrid.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o);

namespace fs = std::filesystem;

namespace {

constexpr double kTickMs = 100;

// The KVR_STAGE variable wins when it is set. Otherwise the folder is looked for beside the one
// that holds the program: /b/bench/scantool gives /b/stage.
fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

// Grows the block's value list up to index v when it is too short, so values can be set in any
// order. The block number b is not checked: it must already exist in BlocchiEcu.
void valore(int b, int v, int32_t x) {
  auto& blocco = ModBlck::BlocchiEcu[static_cast<size_t>(b)];
  if (blocco.Valori.size() <= static_cast<size_t>(v)) blocco.Valori.resize(static_cast<size_t>(v) + 1);
  blocco.Valori[static_cast<size_t>(v)] = x;
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. An even
// count gives the upper of the two middle values: 300 samples give index 150, 15 give index 7. The
// list must not be empty.
double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication is built, since that is when Qt picks its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Answers each message box with its default button, so no dialog can stop the run waiting for a
  // user.
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  const fs::path stage = Stage();
  // The process id in the name keeps two runs at the same time out of each other's files.
  const fs::path base = fs::temp_directory_path() / ("kvr_bench_scantool_" + std::to_string(::getpid()));
  fs::create_directories(base / "lng");
  fs::create_directories(base / "bin");
  for (const char* f : {"PIDs$01$02.ini", "DTC_DESC.ini", "INFO_DESC.OBD", "scan.html"})
    fs::copy_file(stage / "lng" / f, base / "lng" / f, fs::copy_options::overwrite_existing);
  ModMain::PercorsoBase = base.string();
  ModMain::Dizionario.CaricaDaByte(platform::readFileBytes((stage / "lng" / "dqn.diz").string()).value_or(""));
  ModBlck::CaricaDefinizioniBlocchi((stage / "bin" / "SetObd.ini").string());

  // A car supporting PIDs 1 to 0x33, fifteen PIDs in the slots (slot 6 is
  // never used), the scan possible.
  for (int v = 20; v <= 26; ++v) valore(19, v, 0xFF);
  const int pid[16] = {3, 6, 7, 8, 9, 4, 0, 1, 5, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11};
  for (int s = 0; s < 16; ++s) valore(19, s, pid[s]);
  valore(2, 2, 0x04);
  valore(12, 1, 6);
  valore(12, 0, 1);
  valore(1, 37, 1);

  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  RegistraPagine_diagnosis(o);
  mainwindow::MDIFrm mdi(o);
  mdi.resize(1200, 800);
  mdi.MDIForm_Load();
  mdi.show();
  app.processEvents();

  std::vector<double> aperture, carica;
  diagnosis::FrmTester* t = nullptr;
  for (int i = 0; i < 15; ++i) {
    // The previous window goes before the clock starts, and the events its deletion left are
    // handled here too, so none of that teardown counts in the next sample.
    if (t) {
      delete t;
      app.processEvents();
    }
    QElapsedTimer c;
    c.start();
    t = qobject_cast<diagnosis::FrmTester*>(mdi.Finestra("FrmTester"));
    // Both marks read the same running clock: this one stops at the built window, the later one
    // adds the showing and the events after it. An opening time therefore includes its load time.
    carica.push_back(c.nsecsElapsed() / 1e6);
    t->show();
    app.processEvents();
    aperture.push_back(c.nsecsElapsed() / 1e6);
  }
  t->CmdvalPid_Click();
  app.processEvents();
  const int righe = t->GrdPid()->Rows() - 1;
  std::vector<double> refresh;
  for (int i = 0; i < 300; ++i) {
    // Each pass shifts all 64 values by one, so a refresh never finds the data of the pass before:
    // index 3 holds 21, then 22. This runs before the clock starts.
    for (int v = 3; v < 3 + 64; ++v) valore(18, v, (v * 7 + i) & 0xFF);
    QElapsedTimer c;
    c.start();
    t->AggiornaRealTime();
    // repaint() draws at once; update() would only queue the drawing and leave it out of the
    // measured time.
    t->GrdPid()->repaint();
    refresh.push_back(c.nsecsElapsed() / 1e6);
  }
  const double a = mediana(aperture), r = mediana(refresh);
  std::printf("scan tool: opening the window %.2f ms = %.1f %% of the %g ms tick (median of %zu)\n", a, 100 * a / kTickMs,
              kTickMs, aperture.size());
  std::printf("scan tool: of which the load %.2f ms, the first paint the rest\n", mediana(carica));
  std::printf("scan tool: one values refresh, %d rows, %.3f ms = %.2f %% of the tick (median of %zu)\n", righe, r,
              100 * r / kTickMs, refresh.size());
  delete t;
  std::error_code ec;
  // With the error code, a folder that cannot be removed does not throw and the run still ends
  // normally.
  fs::remove_all(base, ec);
  return 0;
}
