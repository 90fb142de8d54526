// The line editor's drawing cost on the GUI thread, against the 50 ms poll
// period of the live data: the 100 ms refresh of the live markers (16
// markers and the reference bar moved, then what changed painted) and a full redraw
// without animation (plot rebuilt, 157 dots, 9 labels, 8 segments placed,
// then what changed painted). Targets: under 5 % and under 20 % of the period.
// Run with KVR_STAGE set to the staged tree (build/stage) and
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/Breve.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/Dictionary.h"
#include "mainwindow/MDIFrm.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"
#include "maps/line/FrmRetta.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);

namespace fs = std::filesystem;
using Orologio = std::chrono::steady_clock;

namespace {

// Answers each lookup with an empty text, so the window gets a dictionary without any language
// file being loaded.
class DizionarioVuoto : public gui::TextSource {
 public:
  int IdLingua() const override { return 0; }
  std::string VoceDizionario(int, int) const override { return {}; }
  int UboundVoci() const override { return 0; }
};

fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? fs::path(s) : fs::current_path() / "stage";
}

void valore(int blocco, int indice, int32_t v) {
  auto& b = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)];
  // Grows the block when the index lies past its end: index 36 in a shorter block makes 37
  // entries, the new ones zero. The block number itself is not checked and must exist.
  if (b.Valori.size() <= static_cast<size_t>(indice)) b.Valori.resize(static_cast<size_t>(indice) + 1);
  b.Valori[static_cast<size_t>(indice)] = v;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  // The definitions are loaded before any value is set, because valore writes straight into the
  // blocks.
  ModBlck::CaricaDefinizioniBlocchi((Stage() / "bin" / "SetObd.ini").string());
  valore(15, 0, 1500);
  valore(3, 36, 2000);
  valore(1, 37, 1);
  valore(2, 1, 3);
  maps::DisponiMatriceModDefault(maps::ModRetta::PuntiRetta);
  // The vector is computed from the points, so the default matrix has to be laid out first.
  maps::ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
  DizionarioVuoto d;
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  // Only the address is passed; d is declared before the window and so outlives it.
  o.dizionario = &d;
  // Pages are registered in the options before the window is built from them.
  RegistraPagine_maps(o);
  RegistraPagine_maps_line(o);
  auto mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(823, 682);
  mdi->MDIForm_Load();
  mdi->show();
  mdi->SelezioneScheda(2);
  // The cast gives null both for a missing form and for one of another type; either ends the run
  // with 1.
  auto* p = dynamic_cast<maps::FrmRetta*>(mdi->Form("FrmRetta"));
  if (!p) {
    std::printf("line page missing\n");
    return 1;
  }
  p->setGeometryTwips(0, 0, 12000, 7005);
  // Handles the events pending from showing the page, to keep that first painting out of the timed
  // loop.
  app.processEvents();

  constexpr double kPeriodo = 50.0;  // ms
  const int kRefresh = banco::Volte(400);
  auto t0 = Orologio::now();
  for (int i = 0; i < kRefresh; ++i) {
    // Steps of 137 within 18000 move the value on every pass: 2000, 2137 and so on up to 19947 at
    // i = 131, then 2084.
    valore(1, 15, 2000 + (i * 137) % 18000);
    valore(1, 7, 2500 + (i * 211) % 25000);
    // Flips every 20 passes: 0 for i = 0 to 19, 1 for 20 to 39.
    valore(2, 0, (i / 20) % 2);
    p->VisualizzaPuntoInjTimeMod();
    // Runs the painting that the refresh asked for inside the timed stretch; without it only the
    // moving of the markers would count.
    app.processEvents();
  }
  const double marker = std::chrono::duration<double, std::milli>(Orologio::now() - t0).count() / kRefresh;

  const int kRidisegni = banco::Volte(60);
  auto t1 = Orologio::now();
  for (int i = 0; i < kRidisegni; ++i) {
    // Cycles through 120 to 139, so consecutive passes differ and each redraw has a changed line
    // to show.
    maps::ModRetta::PuntiRetta.Rapporto[3] = 120 + i % 20;
    // Must precede the redraw, so that the vector already reflects the new ratio.
    maps::ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
    p->Ridisponi_TabMod();
    app.processEvents();
  }
  const double ridisegno = std::chrono::duration<double, std::milli>(Orologio::now() - t1).count() / kRidisegni;

  // Wall time against the period: 1.2 ms gives 2.4 %. The limits are strict, so a redraw of
  // exactly 10 ms, 20 %, prints OVER; the exit code stays 0 even then.
  const double quotaMarker = marker / kPeriodo * 100, quotaRidisegno = ridisegno / kPeriodo * 100;
  std::printf("marker refresh: %.3f ms = %.1f %% of the 50 ms poll period (target < 5 %%): %s\n", marker, quotaMarker,
              quotaMarker < 5 ? "ok" : "OVER");
  std::printf("full redraw:    %.3f ms = %.1f %% of the 50 ms poll period (target < 20 %%): %s\n", ridisegno,
              quotaRidisegno, quotaRidisegno < 20 ? "ok" : "OVER");
  // Destroys the window while the application object and the dictionary still exist.
  mdi.reset();
  return 0;
}
