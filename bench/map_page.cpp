// The gas map page's cost on the GUI thread, in the real main window under
// the offscreen platform: the 100 ms page refresh with the ECU's working
// point moving through the map (cursor, correction bar and the painting
// they cause), and the full refill of the grid after a map write (every
// cell's text, the buttons, the painting). Each is printed as a share of
// the 50 ms live-data poll period it must leave room for; the targets are
// under 5 % and under 20 %. Prints figures; asserts nothing.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/FlexGrid.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmMatrix.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace fs = std::filesystem;

namespace {

constexpr double kPeriodoPollMs = 50;

fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  if (s) return s;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "stage";
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void Valore(int blocco, size_t indice, int32_t v) {
  auto& b = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)];
  if (b.Valori.size() <= indice) b.Valori.resize(indice + 1);
  b.Valori[indice] = v;
}

struct Misura {
  double murMs = 0, cpuMs = 0, peggioreMs = 0;
};

template <class F>
Misura Misurare(int volte, F passo) {
  Misura m;
  const double cpu0 = CpuMs();
  QElapsedTimer tutto;
  tutto.start();
  for (int i = 0; i < volte; ++i) {
    QElapsedTimer t;
    t.start();
    passo(i);
    QApplication::processEvents();  // the painting the step caused
    m.peggioreMs = std::max(m.peggioreMs, t.nsecsElapsed() / 1e6);
  }
  m.murMs = tutto.nsecsElapsed() / 1e6 / volte;
  m.cpuMs = (CpuMs() - cpu0) / volte;
  return m;
}

void Stampa(const char* cosa, const Misura& m, double obiettivo) {
  std::printf("%s: %.3f ms wall (worst %.3f ms), %.3f ms CPU each = %.2f %% of the %g ms poll period "
              "(target under %g %%)\n",
              cosa, m.murMs, m.peggioreMs, m.cpuMs, 100.0 * m.cpuMs / kPeriodoPollMs, kPeriodoPollMs, obiettivo);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  ModBlck::CaricaDefinizioniBlocchi((Stage() / "bin" / "SetObd.ini").string());
  ModMain::OperazioneRichiesta = 0;
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) ModBlck::MappaIniezione[r][c] = static_cast<uint8_t>(90 + r + 2 * c);
  for (size_t i = 0; i < 24; ++i) ModBlck::AsseRpm[i] = static_cast<uint8_t>(i * 5);
  for (size_t i = 0; i < 23; ++i) ModBlck::AsseTInj[i] = static_cast<uint8_t>(i * 4);

  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  RegistraPagine_maps(o);
  mainwindow::MDIFrm mdi(o);
  mdi.resize(1280, 860);
  mdi.MDIForm_Load();
  mdi.show();
  mdi.SelezioneScheda(12);
  ModMain::OperazioneRichiesta = 0;
  auto* p = dynamic_cast<maps::FrmMatrix*>(mdi.Form("FrmMatrix"));
  if (!p) {
    std::fprintf(stderr, "no map page\n");
    return 1;
  }
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  Valore(1, 37, 1);  // key on: the correction bar moves too
  Valore(2, 1, 1);

  const int volte = 600;
  // The working point walks the map diagonally, one cell a refresh, while
  // the injection time keeps the correction bar changing.
  const Misura refresh = Misurare(volte, [&](int i) {
    Valore(1, 50, i % 24);
    Valore(1, 51, (i / 2) % 23);
    Valore(1, 7, (i % 3) - 1);
    Valore(1, 15, 800 + (i % 50) * 4);
    mdi.Timer2_Timer();
  });
  // After a write the executor reloads the grid and enables the buttons;
  // every cell changes so every text is set anew.
  const Misura refill = Misurare(volte / 6, [&](int i) {
    for (auto& riga : ModBlck::MappaIniezione)
      for (auto& v : riga) v = static_cast<uint8_t>(v + (i % 2 ? 1 : -1));
    p->CaricaMatriceInGriglia();
    p->AbilitaTasti();
  });
  std::printf("gas map page, %dx%d pixels, grid font %g pt\n", mdi.width(), mdi.height(), p->GrdInj()->font().pointSizeF());
  Stampa("page refresh with the cursor moving", refresh, 5);
  Stampa("full refill after a map write", refill, 20);
  return 0;
}
