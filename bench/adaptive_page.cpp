// The adaptive map page's cost on the GUI thread, in the real main window
// under the offscreen platform: one 100 ms page pass with a steady image
// (cursors blink, nothing else changes: no cell may be written; goal under
// 1 ms), and a pass after a changed table, which redraws the 240 cells and
// recolours them (goal under 5 ms). Painting included. Prints figures;
// asserts nothing.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "adaptive/FRM_KVRMap.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/FlexGrid.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"

void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace fs = std::filesystem;

namespace {

fs::path StageMappa() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

double CpuMsMappa() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct MisuraMappa {
  double murMs = 0, cpuMs = 0, peggioreMs = 0;
};

template <class F>
MisuraMappa MisuraPassi(int volte, F passo) {
  MisuraMappa m;
  const double cpu0 = CpuMsMappa();
  QElapsedTimer tutto;
  tutto.start();
  for (int i = 0; i < volte; ++i) {
    QElapsedTimer t;
    t.start();
    passo(i);
    QApplication::processEvents();
    m.peggioreMs = std::max(m.peggioreMs, t.nsecsElapsed() / 1e6);
  }
  m.murMs = tutto.nsecsElapsed() / 1e6 / volte;
  m.cpuMs = (CpuMsMappa() - cpu0) / volte;
  return m;
}

void StampaMappa(const char* cosa, const MisuraMappa& m, double obiettivoMs) {
  std::printf("%s: %.3f ms wall (worst %.3f ms), %.3f ms CPU each (goal under %g ms)\n", cosa, m.murMs,
              m.peggioreMs, m.cpuMs, obiettivoMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  ModBlck::CaricaDefinizioniBlocchi((StageMappa() / "bin" / "SetObd.ini").string());
  ModMain::RigheConfigSc = platform::readLines((StageMappa() / "lng" / "ConfigScObd.ini").string())
                               .value_or(std::vector<std::string>{});
  ModMain::OperazioneRichiesta = 0;
  std::string r(240, '\0'), b(240, '\0'), g(240, '\0');
  for (size_t k = 0; k < 240; ++k) {
    r[k] = static_cast<char>(static_cast<int>(k % 23) - 11);
    b[k] = static_cast<char>(k % 3 ? 50 + k % 40 : 0);
    g[k] = static_cast<char>(k % 4 ? 40 + k % 30 : 0);
  }
  ModBlck::TabellaTRisultExt = r;
  ModBlck::TabellaTBenzExt = b;
  ModBlck::TabellaTGasExt = g;

  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  RegistraPagine_adaptive(o);
  mainwindow::MDIFrm mdi(o);
  mdi.resize(1280, 860);
  mdi.MDIForm_Load();
  mdi.show();
  mdi.SelezioneScheda(6);
  auto* p = dynamic_cast<adaptive::FRM_KVRMap*>(mdi.Form("FRM_KVRMap"));
  if (!p) {
    std::fprintf(stderr, "no adaptive map page\n");
    return 1;
  }
  // No operation is served or read while the figures are taken.
  ModMain::OperazioneRichiesta = 99;
  for (int i = 0; i < 5; ++i) {
    p->GestioneMAP();
    QApplication::processEvents();
  }
  // A mark in one cell shows whether a steady pass writes the grid.
  p->Griglia()->setTextMatrix(7, 7, "x");
  const int volte = 400;
  const MisuraMappa ferma = MisuraPassi(volte, [&](int) { p->GestioneMAP(); });
  const bool scritta = p->Griglia()->TextMatrix(7, 7) != "x";
  const MisuraMappa cambiata = MisuraPassi(volte / 4, [&](int i) {
    for (auto& c : ModBlck::TabellaTRisultExt) c = static_cast<char>(c + (i % 2 ? 1 : -1));
    p->GestioneMAP();
  });
  std::printf("adaptive map page, %dx%d pixels; steady passes wrote the grid: %s\n", mdi.width(), mdi.height(),
              scritta ? "yes" : "no");
  StampaMappa("page pass with a steady image", ferma, 1);
  StampaMappa("page pass with a changed result table (redraw and recolour)", cambiata, 5);
  ModMain::OperazioneRichiesta = 0;
  return 0;
}
