// The data logger's speed: decoding a generated one-hour log (36,000
// block-1 samples at 10 Hz; and the recorder's own rate, a block-1 record
// every 50 ms plus a block-12 record every 300 ms), target well under a
// second each; the live plot's draw of one sample with eight channels shown,
// as a share of the 50 ms poll tick (target: a few per cent); a full redraw
// of the file view at the finest time scale, target within one tick.
// Run with KVR_STAGE set to the staged tree (build/stage) and
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/ModGlobFunct.h"
#include "ecu/ModBlck.h"
#include "gui/PictureBox.h"
#include "gui/Twips.h"
#include "logger/ModOscillo.h"
#include "logger/TelaPictureBox.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;
using Orologio = std::chrono::steady_clock;

namespace {

fs::path Stage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? fs::path(s) : fs::current_path() / "stage";
}

double ms(Orologio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The answer frame of block b holding values that move with k.
std::string frame(int b, int comando, int k) {
  BloccoEcu blocco = ModBlck::BlocchiEcu.at(static_cast<size_t>(b));
  blocco.RispostaGrezza.clear();
  for (size_t i = 0; i < blocco.Valori.size(); ++i) blocco.Valori[i] = static_cast<int32_t>((k * 7 + i * 13) % 200);
  return ModBlck::ComponiRispostaBlocco(blocco, comando);
}

std::string record(bool b1, long t, const std::string& hex) {
  const std::string ts = std::to_string(t);
  return std::string(b1 ? "CMD_READ_MEM1\r\n" : "CMD_READ_OBD_DATA\r\n") + ts + (b1 ? " T 4102032161\r\n" : " T 4102034404\r\n") +
         ts + " R " + hex + "\r\n";
}

// One hour at a block-1 period of `passo` ms, a block-12 record every
// `passoObd` ms (0: none).
std::string oraDiLog(int passo, int passoObd) {
  std::vector<std::string> h1, h12;
  for (int k = 0; k < 64; ++k) {
    h1.push_back(ModGlobFunct::StringaInHex(frame(1, 0x0C, k)));
    h12.push_back(ModGlobFunct::StringaInHex(frame(12, 0x44, k)));
  }
  std::string s = "0 TimerApi_uSec 1 Now x\r\nCMD_READ_MEM1\r\n0 T 4102032161\r\n0 R \r\n";
  s.reserve(40u << 20);
  long prossimoObd = passoObd;
  for (long t = passo, k = 0; t <= 3'600'000; t += passo, ++k) {
    s += record(true, t, h1[static_cast<size_t>(k % 64)]);
    if (passoObd > 0 && t >= prossimoObd) {
      s += record(false, t + 1, h12[static_cast<size_t>(k % 64)]);
      prossimoObd += passoObd;
    }
  }
  return s;
}

void decodifica(const char* nome, const std::string& testo, const std::vector<ModOscillo::CanaleLogger>& canali) {
  const fs::path f = fs::temp_directory_path() / ("kvr_bench_logger_" + std::to_string(::getpid()) + ".vfl");
  platform::writeFileBytes(f.string(), testo);
  ModOscillo::Campioni s;
  ModOscillo::CampioniObd o;
  const auto t0 = Orologio::now();
  ModOscillo::DecodificaFileLogger(s, o, f.string(), canali);
  const double t = ms(Orologio::now() - t0);
  fs::remove(f);
  std::printf("decode %-34s %6.1f MB %7zu samples %8.1f ms (target < 1000 ms)\n", nome, testo.size() / 1e6,
              s.size() / 9, t);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ModBlck::CaricaDefinizioniBlocchi((Stage() / "bin" / "SetObd.ini").string());
  auto canali = ModOscillo::CanaliPredefiniti();
  for (size_t k = 0; k < canali.size(); ++k) {
    canali[k].OffsetPercento = static_cast<int32_t>(11 * (k + 1));
    canali[k].Colore = static_cast<int32_t>(0x203040 * (k + 1));
  }

  decodifica("1 h, block 1 at 10 Hz", oraDiLog(100, 0), canali);
  const std::string ora = oraDiLog(50, 300);
  decodifica("1 h, block 1 at 50 ms + block 12", ora, canali);

  // The plot area at its design size, on screen (offscreen platform).
  gui::PictureBox pct;
  const double dpi = gui::logicalDpi(&pct);
  pct.setIdentity("Pct", -1);
  pct.Move(0, 0, 8145, 5775);
  pct.resize(gui::twipsToPixels(8145, dpi), gui::twipsToPixels(5775, dpi));
  pct.show();
  QApplication::processEvents();
  logger::TelaPictureBox tela(&pct);

  // Live plot: a ring of samples 50 ms apart, one sample drawn per tick.
  std::vector<BloccoEcu> anello(5001);
  for (size_t i = 0; i < anello.size(); ++i) {
    anello[i] = ModBlck::BlocchiEcu[1];
    anello[i].TempoMs = static_cast<int32_t>(50 * i);
    for (auto& v : anello[i].Valori) v = static_cast<int32_t>((i * 37) % 3000);
  }
  ModOscillo::StatoVista vista;
  const int n = 4000;
  const auto t0 = Orologio::now();
  for (int i = 2; i < 2 + n; ++i) {
    ModOscillo::DrawLineeRunMode(tela, vista, canali, anello, i, -1);
    QApplication::processEvents();  // the repaint the sample asked for
  }
  const double perCampione = ms(Orologio::now() - t0) / n;
  std::printf("live plot, 8 channels: %.3f ms a sample = %.2f %% of the 50 ms tick (target: a few %%)\n", perCampione,
              perCampione / 50.0 * 100.0);

  // File view at the finest scale over the recorder's hour.
  ModOscillo::Campioni s;
  ModOscillo::CampioniObd o;
  ModOscillo::DecodificaTestoLogger(s, o, ora, canali, ModBlck::BlocchiEcu[1], ModBlck::BlocchiEcu[12]);
  ModOscillo::StatoVista v;
  v.ScalaTempo = 10;
  v.TempoInizioVista = s[0];
  ModOscillo::DisegnaTracce(tela, v, s, canali, true, ",");  // once, for the axis end
  const int giri = 20;
  const auto t1 = Orologio::now();
  size_t punti = 0;
  for (int i = 0; i < giri; ++i) {
    ModOscillo::DisegnaTracce(tela, v, s, canali, true, ",");
    QApplication::processEvents();
    punti = v.XPunti.size();
  }
  const double ridisegno = ms(Orologio::now() - t1) / giri;
  std::printf("file view redraw at scale 10: %zu samples, %.2f ms (target < 50 ms, one tick)\n", punti, ridisegno);
  return 0;
}
