// The adaptive map page's costs on the GUI thread, whose tick is 100 ms: a
// page pass with a steady image (it must write no cell) under 1 ms; a pass
// with a changed table, redrawn, recoloured and painted, under 5 ms. The
// recompute blocks the thread while it runs, so its worst case (extreme
// samples, largest step 1) must stay under 200 ms: several extreme layouts
// are timed and the slowest is reported with its passes.
// Run with KVR_STAGE set to the staged tree (build/stage) and
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Breve.h"
#include "adaptive/FRM_KVRMap.h"
#include "adaptive/ModMappette.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"

void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace MM = adaptive::ModMappette;
using Orologio = std::chrono::steady_clock;

namespace {

struct Caso {
  const char* nome;
  std::string benz, gas, risult;
};

std::vector<Caso> CasiEstremi() {
  std::vector<Caso> casi;
  const std::string zero(240, '\0');
  // Every cell at +25400 % with the result at its bottom.
  casi.push_back({"all +25400 %", std::string(240, '\x01'), std::string(240, '\xFF'), std::string(240, '\x80')});
  // Alternating +25400 % and -100 %: the steepest possible neighbours.
  Caso scacchi{"checkerboard +25400 / -100 %", zero, zero, zero};
  for (int k = 0; k < 240; ++k) {
    const bool su = ((k / 16) + (k % 16)) % 2 == 0;
    scacchi.benz[k] = static_cast<char>(su ? 1 : 255);
    scacchi.gas[k] = static_cast<char>(su ? 255 : 1);
    scacchi.risult[k] = static_cast<char>(su ? 0x7F : 0x80);
  }
  casi.push_back(scacchi);
  // Extreme stripes by row and by column.
  Caso righe{"rows alternating", zero, zero, zero}, colonne{"columns alternating", zero, zero, zero};
  for (int k = 0; k < 240; ++k) {
    const bool r = (k / 16) % 2 == 0, c = (k % 16) % 2 == 0;
    righe.benz[k] = static_cast<char>(r ? 1 : 255);
    righe.gas[k] = static_cast<char>(r ? 255 : 1);
    colonne.benz[k] = static_cast<char>(c ? 1 : 255);
    colonne.gas[k] = static_cast<char>(c ? 255 : 1);
  }
  casi.push_back(righe);
  casi.push_back(colonne);
  // One extreme pivot in the middle of an otherwise unsampled map.
  Caso punto{"one pivot at +25400 %", zero, zero, std::string(240, '\x80')};
  punto.benz[7 * 16 + 8] = 1;
  punto.gas[7 * 16 + 8] = static_cast<char>(255);
  casi.push_back(punto);
  // Random extremes.
  std::mt19937 gen(4);
  for (int i = 0; i < 4; ++i) {
    Caso c{"random extremes", zero, zero, zero};
    for (int k = 0; k < 240; ++k) {
      const bool su = gen() & 1;
      c.benz[k] = static_cast<char>(su ? 1 : 255);
      c.gas[k] = static_cast<char>(su ? 255 : 1);
      c.risult[k] = static_cast<char>(gen());
    }
    casi.push_back(c);
  }
  // Sparse extremes of every density: rows and columns then carry both
  // anchored and smoothed values into several passes.
  std::uniform_int_distribution<int> dieci(0, 9);
  for (int i = 0; i < 40; ++i) {
    Caso c{"sparse extremes", zero, zero, zero};
    const int densita = 1 + i % 9;
    for (int k = 0; k < 240; ++k) {
      if (dieci(gen) >= densita) continue;
      const bool su = gen() & 1;
      c.benz[k] = static_cast<char>(su ? 1 : 255);
      c.gas[k] = static_cast<char>(su ? 255 : 1);
      c.risult[k] = static_cast<char>(su ? 0x7F : 0x80);
    }
    casi.push_back(c);
  }
  return casi;
}

class DizionarioVuoto : public gui::TextSource {
 public:
  int IdLingua() const override { return 0; }
  std::string VoceDizionario(int, int) const override { return {}; }
  int UboundVoci() const override { return 0; }
};

std::filesystem::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? std::filesystem::path(s) : std::filesystem::current_path() / "stage";
}

// The page's two passes; false when the page could not be built.
bool MisuraPagina(QApplication& app) {
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  ModBlck::CaricaDefinizioniBlocchi((Stage() / "bin" / "SetObd.ini").string());
  ModMain::RigheConfigSc =
      platform::readLines((Stage() / "lng" / "ConfigScObd.ini").string()).value_or(std::vector<std::string>{});
  for (auto& r : ModMain::RigheConfigSc)
    while (!r.empty() && r.back() == '\r') r.pop_back();
  std::mt19937 gen(6);
  auto tabella = [&] {
    std::string t(240, '\0');
    for (auto& c : t) c = static_cast<char>(gen());
    return t;
  };
  ModBlck::TabellaTBenzExt = tabella();
  ModBlck::TabellaTGasExt = tabella();
  ModBlck::TabellaTRisultExt = tabella();
  ModBlck::TabellaTIstoExt = tabella();
  ModBlck::MascheraCelleBloccate = std::string(30, '\0');
  DizionarioVuoto d;
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  o.dizionario = &d;
  RegistraPagine_adaptive(o);
  auto mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  mdi->show();
  auto* p = dynamic_cast<adaptive::FRM_KVRMap*>(mdi->Form("FRM_KVRMap"));
  if (!p) {
    std::printf("adaptive map page missing\n");
    return false;
  }
  p->Orologio = [] { return 0.0; };  // no periodic read falls due
  mdi->SelezioneScheda(6);
  // An operation pending all along: nothing is dispatched, the page only
  // refreshes.
  ModMain::OperazioneRichiesta = 104;
  for (int i = 0; i < 5; ++i) {
    p->GestioneMAP();
    app.processEvents();
  }

  // Steady image: a cell marked by hand must survive every pass.
  p->Griglia()->setTextMatrix(1, 1, QStringLiteral("steady"));
  const int kFermi = banco::Volte(500);
  auto t0 = Orologio::now();
  for (int i = 0; i < kFermi; ++i) {
    p->GestioneMAP();
    app.processEvents();
  }
  const double fermo = std::chrono::duration<double, std::milli>(Orologio::now() - t0).count() / kFermi;
  const bool nessunaCella = p->Griglia()->TextMatrix(1, 1) == QStringLiteral("steady");

  // A changed result table on every pass: redrawn, recoloured, painted.
  const int kCambi = banco::Volte(200);
  auto t1 = Orologio::now();
  for (int i = 0; i < kCambi; ++i) {
    ModBlck::TabellaTRisultExt[static_cast<size_t>(i % 240)] ^= 0x11;
    p->GestioneMAP();
    app.processEvents();
  }
  const double cambio = std::chrono::duration<double, std::milli>(Orologio::now() - t1).count() / kCambi;
  ModMain::OperazioneRichiesta = 0;

  std::printf("steady page pass:  %.3f ms (target < 1 ms), cells written: %s: %s\n", fermo,
              nessunaCella ? "none" : "SOME", fermo < 1 && nessunaCella ? "ok" : "OVER");
  std::printf("changed table:     %.3f ms redrawn and recoloured (target < 5 ms): %s\n", cambio,
              cambio < 5 ? "ok" : "OVER");
  mdi.reset();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool pagina = MisuraPagina(app);
  double peggiore = 0;
  const char* nomePeggiore = "";
  int passatePeggiore = 0;
  for (const auto& c : CasiEstremi()) {
    for (int tol : {0, 20}) {
      const int kGiri = banco::Volte(5);
      double migliore = 1e9;
      int passate = 0;
      for (int g = 0; g < kGiri; ++g) {
        const auto t0 = Orologio::now();
        const auto e = MM::RicalcolaMappaAdattativa(c.benz, c.gas, c.risult, 1, tol, tol ? -128 : 127);
        const double ms = std::chrono::duration<double, std::milli>(Orologio::now() - t0).count();
        migliore = std::min(migliore, ms);
        passate = e.Passate;
        if (!e.Stabile) std::printf("%s: did not settle\n", c.nome);
      }
      if (std::string(c.nome) != "sparse extremes")
        std::printf("  %-30s tolerance %2d: %8.3f ms, %d passes\n", c.nome, tol, migliore, passate);
      if (migliore > peggiore) {
        peggiore = migliore;
        nomePeggiore = c.nome;
        passatePeggiore = passate;
      }
    }
  }
  std::printf("worst recompute: %.3f ms (%s, %d passes; target < 200 ms): %s\n", peggiore, nomePeggiore,
              passatePeggiore, peggiore < 200 ? "ok" : "OVER");
  return pagina ? 0 : 1;
}
