// Measures, offscreen, the carburation page's share of its 100 ms refresh
// tick (reached-cell recolouring, the flat-map box, the working-point marker
// and its bars, on a live image that moves every tick and makes the
// recolouring run on every tick) against the 2 % goal, and one full repaint
// of the grid's selection against its 20 ms goal. Prints ratios; asserts
// nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckTipi.h"
#include "gui/FlexGrid.h"
#include "mainwindow/MDIFrm.h"
#include "pages/config/FRM_KVRCarburazione.h"
#include "platform/TextFile.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);

namespace {

std::filesystem::path StageBench() {
  if (const char* s = std::getenv("KVR_STAGE")) return s;
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

void valoreBench(int blocco, int indice, int32_t v) {
  auto& b = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)];
  if (b.Valori.size() <= static_cast<size_t>(indice)) b.Valori.resize(static_cast<size_t>(indice) + 1);
  b.Valori[static_cast<size_t>(indice)] = v;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  const std::string stage = StageBench().string();
  ModMain::RigheConfigSc = platform::readLines(stage + "/lng/ConfigScObd.ini").value_or(std::vector<std::string>{});
  ModBlck::CaricaDefinizioniBlocchi(stage + "/bin/SetObd.ini");
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) ModBlck::MappaIniezione[r][c] = static_cast<uint8_t>(120 + r + c);
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  RegistraPagine_maps(o);
  RegistraPagine_pages_config(o);
  auto mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  mdi->show();
  mdi->SelezioneScheda(19);
  auto* p = dynamic_cast<config::FRM_KVRCarburazione*>(mdi->Form("FRM_KVRCarburazione"));
  if (!p) {
    std::printf("carburation page missing\n");
    return 1;
  }
  app.processEvents();

  // The tick as the main window runs it for page 19, the engine running on
  // gas with a reference, the working point climbing through the map.
  constexpr int kTick = 400;
  valoreBench(1, 37, 1);
  valoreBench(2, 1, 1);
  valoreBench(1, 15, 400);
  valoreBench(1, 48, 30000);
  valoreBench(1, 32, 2500);
  p->Punto().TempoBenzinaRiferimento = 380;
  p->Punto().PressioneRiferimento = 30000;
  p->Punto().GiriRiferimento = 2500;
  QElapsedTimer t;
  qint64 ns = 0;
  for (int i = 0; i < kTick; ++i) {
    valoreBench(1, 51, i % 23);
    valoreBench(1, 50, i % 24);
    valoreBench(1, 15, 400 + i % 40);
    // Maxima that grow every tick: the recolouring runs each time.
    p->MaxRigaRaggiunta = 0;
    p->MaxColonnaRaggiunta = 0;
    t.start();
    p->AggiornaXY();
    p->AggiornaCursMappaSmall();
    p->VisualizzaPuntoMatrice(i % 23, i % 24);
    app.processEvents();
    ns += t.nsecsElapsed();
  }
  const double tickMs = ns / 1e6 / kTick;
  std::printf("carburation tick, recolouring every tick: %.3f ms of 100 ms = %.2f %% (goal below 2 %%)\n", tickMs,
              tickMs);
  // The usual tick: the reached area no longer grows.
  ns = 0;
  for (int i = 0; i < kTick; ++i) {
    valoreBench(1, 51, i % 23);
    valoreBench(1, 50, i % 24);
    valoreBench(1, 15, 400 + i % 40);
    t.start();
    p->AggiornaXY();
    p->AggiornaCursMappaSmall();
    p->VisualizzaPuntoMatrice(i % 23, i % 24);
    app.processEvents();
    ns += t.nsecsElapsed();
  }
  const double solitoMs = ns / 1e6 / kTick;
  std::printf("carburation tick, reached area steady: %.3f ms of 100 ms = %.2f %%\n", solitoMs, solitoMs);

  // The engine holding its working point: nothing on the page moves.
  ns = 0;
  for (int i = 0; i < kTick; ++i) {
    t.start();
    p->AggiornaXY();
    p->AggiornaCursMappaSmall();
    p->VisualizzaPuntoMatrice(10, 12);
    app.processEvents();
    ns += t.nsecsElapsed();
  }
  const double fermoMs = ns / 1e6 / kTick;
  std::printf("carburation tick, working point held: %.3f ms of 100 ms = %.2f %%\n", fermoMs, fermoMs);

  // A full repaint of the selection: every cell's picture set again.
  gui::FlexGrid* g = p->GrdSmall();
  constexpr int kRipetizioni = 50;
  qint64 nsSel = 0;
  for (int i = 0; i < kRipetizioni; ++i) {
    t.start();
    g->setRow(1 + i % 6);
    g->setCol(1 + i % 5);
    g->setRowSel(12 - i % 6);
    g->setColSel(12 - i % 5);
    app.processEvents();
    nsSel += t.nsecsElapsed();
  }
  const double selMs = nsSel / 1e6 / kRipetizioni;
  std::printf("selection repaint: %.3f ms = %.2f of the 20 ms goal\n", selMs, selMs / 20);
  return 0;
}
