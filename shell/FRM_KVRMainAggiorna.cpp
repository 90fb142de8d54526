// The main live-data page's refresh: the in-memory ECU image turned into
// bars, needles, lambda indicators, OBD boxes and lamps. Nothing here talks
// to the ECU or changes a global; each call overwrites what it shows.
//
// A block that holds fewer values than the page reads (a short block
// definition file) must not stop the display tick: each missing value skips
// only what depends on it.
#include <optional>

#include "core/ModGlobFunct.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "gui/Label.h"
#include "gui/NumberText.h"
#include "gui/ProgressBar.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "shell/FRM_KVRMain.h"
#include "shell/SlideIndicatore.h"
#include "shell/Tachyonizer.h"

namespace shell {

namespace {

const QString kNessunDato = QStringLiteral(" - - ");

// Value `indice` of block `blocco` of the image, when the block has it.
std::optional<int32_t> V(size_t blocco, size_t indice) {
  const auto& b = ModBlck::BlocchiEcu;
  if (blocco >= b.size() || indice >= b[blocco].Valori.size()) return std::nullopt;
  return b[blocco].Valori[indice];
}

// The enable value of a compensation block: its last value but one.
std::optional<int32_t> Abilitazione(size_t blocco) {
  const auto& b = ModBlck::BlocchiEcu;
  if (blocco >= b.size() || b[blocco].Valori.size() < 2) return std::nullopt;
  return b[blocco].Valori[b[blocco].Valori.size() - 2];
}

std::optional<int32_t> Filtrato(size_t indice) {
  const auto& f = ModBlck::ValoriFiltrati();
  if (indice >= f.size()) return std::nullopt;
  return f[indice];
}

bool Bit(std::optional<int32_t> v, int32_t maschera) { return v && (*v & maschera) != 0; }

// The index of the lambda sensor type of block 3 in the sensor table.
int32_t IndiceSonda() {
  const auto tipo = V(3, 38);
  return tipo ? ModBlck::TrovaIndiceSonda(static_cast<int16_t>(*tipo & 0xFFFF)) : -1;
}

// A single-precision result rounded to `cifre` decimals, as text.
QString TestoSingolo(float v, int cifre) {
  const float r = static_cast<float>(gui::roundHalfEven(static_cast<double>(v), cifre));
  return gui::numberToText(static_cast<double>(r), gui::Precision::Single);
}

// A trim byte as per cent of the stoichiometric 128.
QString TestoTrim(int32_t grezzo) {
  return TestoSingolo(static_cast<float>(grezzo) / 128.0f * 100.0f - 100.0f, 1);
}

void Colora(Lampada* s, gui::BgrColor c) {
  if (s) s->setColore(c);
}

}  // namespace

void FRM_KVRMain::VisualizzazioneBarreTempoInj() {
  const auto cilindri = V(3, 1);
  if (!cilindri) return;
  const auto carburante = V(2, 1);
  for (int32_t i = 0; i < *cilindri; ++i) {
    // There are eight pairs of bars; further cylinders have none.
    if (i > 7) break;
    const size_t k = static_cast<size_t>(i);
    if (carburante) {
      const auto gas = *carburante != 0 ? V(1, static_cast<size_t>(7 - i)) : std::optional<int32_t>(0);
      if (gas) PRG_Gas[k]->setValue(gui::roundHalfEven(*gas / 100.0));
    }
    // The bar refuses values outside 0 to 250 and keeps its height.
    if (const auto benzina = V(1, static_cast<size_t>(15 - i))) PRG_Ben[k]->setValue(gui::roundHalfEven(*benzina / 100.0));
  }
}

void FRM_KVRMain::ImpostaLambdaLive(SlideIndicatore* s, int32_t sensore, int32_t filtrato, int32_t disponibile,
                                    int32_t tensione, int32_t trim) {
  if (sensore != 0) {
    // A sensor wired to the gas ECU: its smoothed voltage in mV.
    if (s->isHidden()) s->show();
    const auto mv = Filtrato(static_cast<size_t>(filtrato));
    if (!mv) return;
    int32_t decimali = 3;
    s->setSL_STRVal(QString::fromStdString(ModGlobFunct::FormattaMillesimi(*mv, decimali)) + QStringLiteral(" V"));
    // The index-3 type reads backwards: the cursor stands at high - voltage.
    if (IndiceSonda() == 3) s->setSL_ValOre(static_cast<float>(s->SL_ValMax() - *mv / 1000.0));
    else s->setSL_ValOre(static_cast<float>(*mv / 1000.0));
    return;
  }
  const auto dispo = V(12, static_cast<size_t>(disponibile));
  const auto unita = V(12, 0);
  if (Bit(V(2, 2), 0x04) && dispo && *dispo > 0 && unita && *unita > 0) {
    // The car's own oxygen sensor, read through OBD.
    const auto volt = V(12, static_cast<size_t>(tensione));
    const auto correzione = V(12, static_cast<size_t>(trim));
    if (!volt || !correzione) return;
    if (s->isHidden()) s->show();
    const float v = static_cast<float>(gui::roundHalfEven(static_cast<double>(static_cast<float>(*volt) * 0.005f), 3));
    s->setSL_ValOre(v);
    const float t = static_cast<float>(*correzione) / 128.0f * 100.0f - 100.0f;
    s->setSL_STRVal(gui::numberToText(v, gui::Precision::Single) + QStringLiteral(" V (") + TestoSingolo(t, 1) +
                    QStringLiteral(" %)"));
    return;
  }
  if (!s->isHidden()) s->hide();
}

void FRM_KVRMain::AggiornaStatoEcu() {
  if (const auto giri = V(1, 32)) {
    TK_RPM->setTK_ValOre(static_cast<float>(*giri / 100.0));
    TK_RPM->setTK_ValCha(QString::number(*giri));
  }
  if (const auto acqua = V(1, 42)) {
    TK_TRID->setTK_ValOre(static_cast<float>(*acqua));
    TK_TRID->setTK_ValCha(QString::number(*acqua));
  }
  if (const auto pressione = V(1, 33)) {
    TK_Press->setTK_ValOre(static_cast<float>(gui::roundHalfEven(*pressione / 100.0)));
    TK_Press->setTK_ValCha(gui::numberToText(gui::roundHalfEven(*pressione / 1000.0, 2)));
  }
  if (const auto sonda1 = V(11, 69)) ImpostaLambdaLive(SLD_Lambda1, *sonda1, 35, 23, 46, 48);
  if (const auto sonda2 = V(11, 70)) ImpostaLambdaLive(SLD_Lambda2, *sonda2 & 0x0F, 36, 24, 50, 52);
}

void FRM_KVRMain::AggiornaScalaSonda() {
  const int32_t k = IndiceSonda();
  double a = 0, b = 0;
  if (k >= 0 && static_cast<size_t>(k) < ModBlck::TabellaSondeLambda.size()) {
    a = ModBlck::TabellaSondeLambda[static_cast<size_t>(k)].ScalaInizio;
    b = ModBlck::TabellaSondeLambda[static_cast<size_t>(k)].ScalaFine;
  }
  const double basso = k == 3 ? b : a;
  const double alto = k == 3 ? a : b;
  // End A always on the left, end B on the right, whatever the direction.
  for (SlideIndicatore* s : {SLD_Lambda1, SLD_Lambda2}) {
    s->setSL_STRLef(gui::numberToText(gui::roundHalfEven(a / 1000.0, 1)));
    s->setSL_STRRig(gui::numberToText(gui::roundHalfEven(b / 1000.0, 1)));
  }
  for (SlideIndicatore* s : {SLD_Lambda1, SLD_Lambda2}) {
    s->setSL_ValMax(alto / 1000.0);
    s->setSL_ValMin(basso / 1000.0);
    s->setSL_ValOre(static_cast<float>(gui::roundHalfEven((alto - basso) / 2.0) / 1000.0));
  }
}

void FRM_KVRMain::AggiornaParametriObd() {
  gui::Label* valori[] = {LBL_Main_B1_Val, LBL_Main_B2_Val, LBL_Fast_1_Val,
                          LBL_Slow_1_Val, LBL_Fast_2_Val, LBL_Slow_2_Val};
  const auto unita = V(12, 0);
  if (!(Bit(V(2, 2), 0x04) && unita && *unita >= 1)) {
    for (gui::Label* l : valori) l->setCaption(kNessunDato);
    return;
  }
  const auto disponibile = V(12, 18);
  auto stato = [&](gui::Label* l, size_t indice) {
    const auto bit = V(12, indice);
    if (!disponibile || !bit) return;
    if (*disponibile < 0) {
      l->setCaption(kNessunDato);
      l->setToolTipText({});
      return;
    }
    int k = 6;
    for (int n = 0; n < 5; ++n) {
      if (*bit & (1 << n)) {
        k = n + 1;
        break;
      }
    }
    const QString testo = gui::dictText(dictionary(), dictionary().IdLingua(), InizioFrmMapObd() + k);
    l->setCaption(testo);
    l->setToolTipText(testo);
  };
  stato(LBL_Main_B1_Val, 26);
  stato(LBL_Main_B2_Val, 27);

  struct Trim {
    gui::Label* l;
    size_t disponibile, grezzo;
    int32_t maschera;
  };
  // Only the first trim is masked to its low byte, as the ECU packs it.
  const Trim trims[] = {{LBL_Fast_1_Val, 19, 30, 0xFF}, {LBL_Slow_1_Val, 20, 34, -1},
                        {LBL_Fast_2_Val, 21, 38, -1}, {LBL_Slow_2_Val, 22, 42, -1}};
  for (const Trim& t : trims) {
    const auto dispo = V(12, t.disponibile);
    const auto grezzo = V(12, t.grezzo);
    if (!dispo || !grezzo) continue;
    if (*dispo > 0) {
      t.l->setCaption(TestoTrim(*grezzo & t.maschera));
    } else {
      t.l->setCaption(kNessunDato);
      t.l->setToolTipText({});
    }
  }
}

void FRM_KVRMain::AggiornaCorrezioniVarie() {
  // Grey: not configured; amber: configured, not acting now; green: acting.
  auto tabella = [](Lampada* s, size_t blocco) {
    if (const auto abil = Abilitazione(blocco)) Colora(s, *abil == 0 ? kGrigio : kVerde);
  };
  tabella(SHP_TGas, 8);
  tabella(SHP_TWater, 7);
  tabella(SHP_PGas, 9);
  const auto smagrimento = V(1, 44);
  if (const auto abil = Abilitazione(13)) {
    if (*abil == 0) Colora(SHP_SmagAcc, kGrigio);
    else if (smagrimento) Colora(SHP_SmagAcc, (*smagrimento & 0x0F) != 0 ? kVerde : kAmbra);
  }
  if (const auto extra = V(3, 48)) Colora(SHP_Extra, *extra <= 1 ? kGrigio : kVerde);

  const int32_t byte15 = ModBlck::ByteConfigurazione[15];
  const auto flag = V(1, 37);
  auto funzione = [](Lampada* s, bool configurata, std::optional<int32_t> stato, int32_t bit) {
    if (!configurata) Colora(s, kGrigio);
    else if (stato) Colora(s, (*stato & bit) != 0 ? kVerde : kAmbra);
  };
  funzione(SHP_MinBenz, (byte15 & 0x30) != 0, flag, 0x40);
  funzione(SHP_MaxBenz, (byte15 & 0x40) != 0, flag, 0x20);
  funzione(SHP_Contributo, (byte15 & 0x80) != 0, smagrimento, 0x40);
  const auto obd = V(2, 2);
  if (obd) {
    const auto unita = V(12, 0);
    const std::optional<int32_t> risponde = unita ? std::optional<int32_t>(*unita > 0 ? 1 : 0) : std::nullopt;
    funzione(SHP_OBDAd, (*obd & 0x04) != 0, risponde, 1);
  }
}

}  // namespace shell
