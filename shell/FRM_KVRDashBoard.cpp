#include "shell/FRM_KVRDashBoard.h"

#include <QFont>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "mainwindow/GlobaliFinestra.h"
#include "gui/Frame.h"
#include "gui/Label.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"

namespace shell {

namespace {

constexpr gui::BgrColor kColoreBox = gui::RGB(255, 224, 192);
constexpr double kAltezzaBox = 1395;
constexpr double kTopBox = 180;

// One box: its place on the strip and the width of its caption column.
struct Box {
  double left;
  double width;
  double didascalia;
};
constexpr std::array<Box, 7> kBox = {{
    {180, 1635, 495},
    {2040, 1635, 855},
    {3900, 1515, 795},
    {5640, 1635, 855},
    {7500, 1755, 915},
    {9480, 2175, 915},
    {9600, 1935, 1095},
}};

// The caption and value labels of box n (boxes 0 to 4 hold one pair per row).
constexpr std::array<int, 7> kIndiceDidascalia = {4, 0, 1, 2, 3, 5, 6};
constexpr std::array<int, 7> kIndiceValore = {4, 0, 1, 2, 3, 5, 7};

// Value v of block b of the image; 0 for a value the block definitions do
// not give, so a short definition file cannot stop the display tick.
int32_t B(size_t b, size_t v) {
  const auto& blocchi = ModBlck::BlocchiEcu;
  if (b >= blocchi.size() || v >= blocchi[b].Valori.size()) return 0;
  return blocchi[b].Valori[v];
}

// Entry n of the smoothed block-1 readings (0 when missing).
int32_t F(size_t n) {
  const auto& f = ModBlck::ValoriFiltrati();
  return n < f.size() ? f[n] : 0;
}

QString FM(int32_t x, int32_t decimali) {
  return QString::fromStdString(ModGlobFunct::FormattaMillesimi(x, decimali));
}

QString intero(int32_t v) { return QString::number(v); }

// A fuel trim in percent (SAE J1979: v / 128 x 100 - 100), single precision,
// one decimal, halves to even.
QString trim(int32_t grezzo) {
  const float t = static_cast<float>(grezzo) / 128.0f * 100.0f - 100.0f;
  return gui::numberToText(gui::roundHalfEven(t, 1), gui::Precision::Single);
}

void scrivi(gui::Label* l, const QString& testo) { l->setCaption(testo); }

void mostra(QWidget* w, bool visibile) {
  if (w->isHidden() == visibile) w->setVisible(visibile);
}

}  // namespace

FRM_KVRDashBoard::FRM_KVRDashBoard(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRDashBoard", gui::kDashboardSize, parent, env) {
  setMarker("[Start_KVR_DASHBOARD]");
  // The main window keeps the strip 1650 twips high whatever its width, so
  // fonts scaled by the width ratio alone outgrow their boxes on a wide
  // window: the fonts are fitted after each walk instead (layoutHook).
  resizeRule().scaleFonts = false;
  // Form_Load: background and outline, the loaded size as reference, texts.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(gui::RGB(221, 221, 221)));
  setPalette(pal);
  creaControlli();
  CaricaLingua();
}

void FRM_KVRDashBoard::creaControlli() {
  gui::ControlSpec c;
  c.kind = gui::ControlKind::Shape;
  c.name = "SHP_Contorno";
  c.box = {0, 0, gui::kDashboardSize.Width, gui::kDashboardSize.Height};
  contorno_ = add<gui::Shape>(c);
  contorno_->setBorderWidth(3);
  contorno_->setBorderColor(gui::RGB(153, 153, 153));

  // The rounded rectangles behind the boxes: SPCH(4), (3), (2), (0), (1)
  // behind boxes 0 to 4, SHPC(0) behind boxes 5 and 6 (which share a place).
  constexpr std::array<int, 5> kSpch = {4, 3, 2, 0, 1};
  constexpr double kMargine = 75;
  for (int n = 0; n < 6; ++n) {
    const Box& b = kBox[static_cast<size_t>(n)];
    gui::ControlSpec s;
    s.kind = gui::ControlKind::Shape;
    s.name = n < 5 ? "SPCH" : "SHPC";
    s.index = n < 5 ? kSpch[static_cast<size_t>(n)] : 0;
    s.box = {b.left - kMargine, kTopBox - kMargine, b.width + 2 * kMargine, kAltezzaBox + 2 * kMargine};
    auto* forma = add<gui::Shape>(s);
    forma->setShape(gui::Shape::vbShapeRoundedRectangle);
    forma->setFillStyle(gui::Shape::vbFSSolid);
    forma->setFillColor(kColoreBox);
    forma->setBorderColor(kColoreBox);
    forma->setBorderWidth(2);
  }

  for (int n = 0; n < 7; ++n) {
    const Box& b = kBox[static_cast<size_t>(n)];
    gui::ControlSpec f;
    f.kind = gui::ControlKind::Frame;
    f.name = "FRM";
    f.index = n;
    f.box = {b.left, kTopBox, b.width, kAltezzaBox};
    f.backColor = kColoreBox;
    f.visible = n != 6;
    gui::Frame* frame = add<gui::Frame>(f);
    frame->setBorderStyle(0);
    frm_[static_cast<size_t>(n)] = frame;

    gui::ControlSpec linea;
    linea.kind = gui::ControlKind::Shape;
    linea.name = "SHP_LIN";
    linea.index = n;
    linea.container = "FRM";
    linea.containerIndex = n;
    linea.box = {60, 690, (n == 5 ? b.didascalia : b.width - 60) - 60, 15};
    auto* riga = add<gui::Shape>(linea);
    riga->setBorderColor(gui::RGB(153, 153, 153));
    riga->setBorderWidth(1);

    // Box 6 has the longest captions: a smaller font keeps two lines inside.
    const double puntiDidascalia = n == 6 ? 7.0 : 8.0;
    auto etichetta = [&](const char* nome, int indice, gui::TwipsRect box, gui::CaptionSource testo, bool valore) {
      gui::ControlSpec l;
      l.kind = gui::ControlKind::Label;
      l.name = nome;
      l.index = indice;
      l.container = "FRM";
      l.containerIndex = n;
      l.box = box;
      l.caption = testo;
      l.font = {"Arial", valore ? 10.0 : puntiDidascalia, valore};
      l.foreColor = 0;
      auto* lab = add<gui::Label>(l);
      lab->setBackStyle(0);
      lab->setAlignment(valore ? 2 : 0);
      // A value stays on one line ("CHIAVE OFF", " - - ") and keeps a gap
      // to its neighbour ("-13.3 -17.2"): its font is fitted instead.
      if (valore) {
        lab->setWordWrap(false);
        lab->setMargin(2);
      }
      return lab;
    };
    const int d = kIndiceDidascalia[static_cast<size_t>(n)];
    const int v = kIndiceValore[static_cast<size_t>(n)];
    const double cw = b.didascalia;
    const double sopra = 90, sotto = 735, alto = 570;
    // Captions from the dictionary; the lambda captions come from their tags.
    constexpr std::array<int, 7> kOffsetSopra = {6, 8, 10, 0, 1, 14, 21};
    constexpr std::array<int, 7> kOffsetSotto = {7, 9, 11, 0, 5, 15, 22};
    auto testo = [](int off) { return off > 0 ? gui::CaptionSource::offset(off) : gui::CaptionSource{}; };
    sxh_[static_cast<size_t>(d)] =
        etichetta("LABSXH", d, {60, sopra, cw, alto}, testo(kOffsetSopra[static_cast<size_t>(d)]), false);
    sxl_[static_cast<size_t>(d)] =
        etichetta("LABSXL", d, {60, sotto, cw, alto}, testo(kOffsetSotto[static_cast<size_t>(d)]), false);
    if (n == 5) {
      // Two columns of trims, fast on the left and slow on the right.
      const double larga = (b.width - cw - 120) / 2;
      // The legend sits between the rows: the upper trims end above it, so
      // fonts fitted to their boxes never run into it, and the lower ones are
      // as high so all four share one size.
      constexpr double kTopLegenda = 450;
      for (int k : {5, 6}) {
        const double x = 60 + cw + (k - 5) * larga;
        dxh_[static_cast<size_t>(k)] = etichetta("LABDXH", k, {x, sopra, larga, kTopLegenda - sopra}, {}, true);
        dxl_[static_cast<size_t>(k)] = etichetta("LABDXL", k, {x, sotto, larga, kTopLegenda - sopra}, {}, true);
      }
      gui::ControlSpec l;
      l.kind = gui::ControlKind::Label;
      l.name = "LABDIDA";
      l.container = "FRM";
      l.containerIndex = n;
      // Between the two rows of values, clear of both.
      l.box = {60 + cw, kTopLegenda, 2 * larga, 270};
      l.caption = gui::CaptionSource::fixed("Breve% / Lungo%");
      l.font = {"Arial", 7, false};
      l.foreColor = gui::RGB(64, 64, 64);
      dida_ = add<gui::Label>(l);
      dida_->setBackStyle(0);
      dida_->setAlignment(2);
    } else {
      const double x = 60 + cw;
      const double w = b.width - cw - 120;
      dxh_[static_cast<size_t>(v)] = etichetta("LABDXH", v, {x, sopra, w, alto}, {}, true);
      dxl_[static_cast<size_t>(v)] = etichetta("LABDXL", v, {x, sotto, w, alto}, {}, true);
    }
  }
}

void FRM_KVRDashBoard::CaricaLingua() {
  // The table's captions (marker found in language 0) and the interface
  // font, then the texts that are not captions of their own.
  Page::CaricaLingua();
  LABSXH(4)->setCaption(T(1));
  TestoAlternativo = T(2);
  TestoNormale = T(3);
  TestoAlternativo40 = T(4);
  LABSXH(3)->setTag(T(12).toStdString());
  LABSXH(3)->setCaption(T(12));
  LABSXL(3)->setTag(T(13).toStdString());
  LABSXL(3)->setCaption(T(13));
  LABDIDA()->setCaption(T(16) + QStringLiteral(" - ") + T(17));
  TestoForzato = T(18);
  TestoChiaveOff = T(19);
  SuffissoObd = T(20);
  adattaCaratteri();
}

void FRM_KVRDashBoard::layoutHook() { adattaCaratteri(); }

std::vector<QString> FRM_KVRDashBoard::campioni(const gui::Label* l) const {
  if (l == LABSXH(3) || l == LABSXL(3)) {
    const QString tag = QString::fromStdString(l->Tag());
    return {tag, tag + QStringLiteral(" ") + SuffissoObd};
  }
  if (l->Name() != "LABDXH" && l->Name() != "LABDXL") return {l->Caption()};
  // The widest text each value can take (digits are of one width in the
  // interface fonts), and the dashes.
  using gui::numberToText;
  switch (l->Index()) {
    case 4: return {kTrattini, QStringLiteral("8888")};
    case 0: return {kTrattini, numberToText(88.88)};
    case 1: return {kTrattini, QStringLiteral("888"), QStringLiteral("-88")};
    case 2: return {kTrattini, numberToText(8.88)};
    case 3: return {kTrattini, numberToText(8.888)};
    case 5: case 6: return {kTrattini, numberToText(-88.8), QStringLiteral("-100")};
    default: return {kTrattini, QStringLiteral("-128"), QStringLiteral("888")};
  }
}

double FRM_KVRDashBoard::puntiMassimi(const gui::Label* l, double tetto) const {
  return puntiMassimi(l, campioni(l), tetto);
}

double FRM_KVRDashBoard::puntiMassimi(const gui::Label* l, const std::vector<QString>& testi, double tetto) const {
  // The largest size in half points, from 4 points up to the ceiling, at
  // which every text fits: the box's height bounds it long before the
  // ceiling.
  constexpr int kMinimo = 8;
  QFont f = l->font();
  auto entrano = [&](int mezzi) {
    f.setPointSizeF(mezzi / 2.0);
    return std::all_of(testi.begin(), testi.end(), [&](const QString& t) { return t.isEmpty() || l->fitsText(t, f); });
  };
  int basso = kMinimo, alto = std::max(kMinimo, static_cast<int>(tetto * 2));
  if (entrano(alto)) return alto / 2.0;
  while (alto - basso > 1) {
    const int m = (basso + alto) / 2;
    (entrano(m) ? basso : alto) = m;
  }
  return basso / 2.0;
}

void FRM_KVRDashBoard::adattaCaratteri() {
  // Each text at the largest font its box takes, so the values grow with
  // the window and read from a step away; a box's two values share one size
  // (the state, a word, has its own), and its captions and the trims' legend
  // stay below the values by the designed ratio.
  constexpr double kTetto = 72;
  for (int n = 0; n < 7; ++n) {
    const int d = kIndiceDidascalia[static_cast<size_t>(n)];
    const int v = kIndiceValore[static_cast<size_t>(n)];
    std::vector<gui::Label*> valori = {LABDXL(v)};
    if (n != 0) valori.push_back(LABDXH(v));
    if (n == 5) valori.insert(valori.end(), {LABDXH(6), LABDXL(6)});
    double punti = kTetto;
    for (const gui::Label* l : valori) punti = std::min(punti, puntiMassimi(l, kTetto));
    for (gui::Label* l : valori) l->setFontSize(punti);
    if (n == 0) {
      // Each state text's own size, measured now so that a change of state
      // on a display tick only applies it.
      for (size_t i = 0; i < puntiStato_.size(); ++i)
        puntiStato_[i] = puntiMassimi(LABDXH(4), {testoStato(static_cast<int>(i))}, punti);
      applicaStato();
    }
    const double rapporto = LABSXH(d)->desc().font.points / LABDXL(v)->desc().font.points;
    const double tetto = std::floor(punti * rapporto * 2) / 2;
    const double didascalie = std::min(puntiMassimi(LABSXH(d), tetto), puntiMassimi(LABSXL(d), tetto));
    LABSXH(d)->setFontSize(didascalie);
    LABSXL(d)->setFontSize(didascalie);
    if (n == 5) {
      const double legenda = std::floor(punti * LABDIDA()->desc().font.points / LABDXH(5)->desc().font.points * 2) / 2;
      LABDIDA()->setFontSize(puntiMassimi(LABDIDA(), legenda));
    }
  }
}

void FRM_KVRDashBoard::VisulizzaBarraVariabili() {
  aggiornaVisibilita();

  const bool chiave = (B(1, 37) & 0x01) != 0;
  const bool pagina11 = ModMain::SchedaCorrente == 11;
  const bool modoRetta = (ModBlck::ByteConfigurazione[15] & 0x04) != 0;

  scrivi(LABDXL(4), chiave ? intero(B(1, 32)) : kTrattini);
  scrivi(LABDXH(0), chiave ? FM(B(1, 15), 2) : kTrattini);
  scrivi(LABDXL(0), chiave && B(2, 1) == 3 ? FM(B(1, 7), 2) : kTrattini);
  scrivi(LABDXH(1), intero(B(1, 42)));
  scrivi(LABDXL(1), intero(B(1, 43)));
  const bool pressione = pagina11 || (chiave && (B(1, 37) & 0x02) != 0);
  scrivi(LABDXH(2), pressione ? FM(F(33), 2) : kTrattini);
  scrivi(LABDXL(2), chiave ? FM(F(48), 2) : kTrattini);

  if (chiave) {
    const bool obd = (B(2, 2) & 0x04) != 0 && B(12, 0) > 0;
    aggiornaLambda(LABSXH(3), LABDXH(3), B(11, 69) != 0, obd && B(12, 23) > 0, F(35), B(12, 46));
    aggiornaLambda(LABSXL(3), LABDXL(3), (B(11, 70) & 0x0F) != 0, obd && B(12, 24) > 0, F(36), B(12, 50));
  } else {
    scrivi(LABDXH(3), kTrattini);
    scrivi(LABDXL(3), kTrattini);
  }

  aggiornaCorrezioni(chiave);

  if (!chiave) {
    scrivi(LABDXH(7), kTrattini);
    scrivi(LABDXL(7), kTrattini);
  } else {
    int32_t correzione = 0;
    if ((B(2, 5) & 0x04) != 0 && ModMappette::LeggiCorrezioneCorrente)
      correzione = ModMappette::LeggiCorrezioneCorrente();
    scrivi(LABDXH(7), (B(2, 5) & 0x04) != 0 ? intero(correzione) : kTrattini);
    if (!modoRetta) {
      // The live working point on the map, each index kept inside the map.
      const int32_t r = std::clamp<int32_t>(B(1, 51), 0, ModBlck::kRigheMappa - 1);
      const int32_t c = std::clamp<int32_t>(B(1, 50), 0, ModBlck::kColonneMappa - 1);
      scrivi(LABDXL(7), intero(ModBlck::MappaIniezione[static_cast<size_t>(r)][static_cast<size_t>(c)]));
    }
  }

  aggiornaStato(chiave);
}

void FRM_KVRDashBoard::aggiornaVisibilita() {
  // The instant corrections replace the trims while the adaptive map works
  // without the OBD function; the sibling product always shows them.
  const bool correzioni =
      ModMain::VarianteGemella || ((B(2, 5) & 0x04) != 0 && (B(2, 2) & 0x04) == 0);
  mostra(FRM(5), !correzioni);
  mostra(FRM(6), correzioni);
  const bool modoRetta = (ModBlck::ByteConfigurazione[15] & 0x04) != 0;
  mostra(LABSXL(6), !modoRetta);
  mostra(LABDXL(7), !modoRetta);
}

void FRM_KVRDashBoard::aggiornaLambda(gui::Label* didascalia, gui::Label* valore, bool propria, bool daObd,
                                      int32_t filtrato, int32_t grezzoObd) {
  const QString tag = QString::fromStdString(didascalia->Tag());
  if (propria) {
    didascalia->setCaption(tag);
    scrivi(valore, FM(filtrato, 3));
  } else if (daObd) {
    // The suffix goes on the plain caption only, so it is added once.
    if (didascalia->Caption() == tag) didascalia->setCaption(tag + QStringLiteral(" ") + SuffissoObd);
    // The OBD oxygen-sensor voltage of SAE J1979: 0.005 V a unit.
    const float volt = static_cast<float>(grezzoObd) * 0.005f;
    scrivi(valore, gui::numberToText(gui::roundHalfEven(volt, 3), gui::Precision::Single));
  } else {
    didascalia->setCaption(tag);
    scrivi(valore, kTrattini);
  }
}

void FRM_KVRDashBoard::aggiornaCorrezioni(bool chiave) {
  struct Trim {
    gui::Label* etichetta;
    size_t validita;
    size_t grezzo;
    bool banco2;
  };
  const std::array<Trim, 4> trims = {{
      {LABDXH(5), 19, 30, false},
      {LABDXH(6), 20, 34, false},
      {LABDXL(5), 21, 38, true},
      {LABDXL(6), 22, 42, true},
  }};
  const bool attivi = chiave && (B(2, 2) & 0x04) != 0 && B(12, 0) >= 1;
  const gui::BgrColor banco1 = (B(12, 26) & 0x12) != 0 && B(12, 18) > 0 ? 0 : kRosso;
  const gui::BgrColor banco2 = (B(12, 27) & 0x12) != 0 && B(12, 18) > 0 ? 0 : kRosso;
  for (const Trim& t : trims) {
    if (!attivi || B(12, t.validita) < 1) {
      scrivi(t.etichetta, kTrattini);
      t.etichetta->setForeColor(kGrigio);
    } else {
      scrivi(t.etichetta, trim(B(12, t.grezzo)));
      t.etichetta->setForeColor(t.banco2 ? banco2 : banco1);
    }
  }
}

QString FRM_KVRDashBoard::testoStato(int stato) const {
  const std::array<const QString*, 5> testi = {&TestoNormale, &TestoAlternativo, &TestoAlternativo40,
                                               &TestoChiaveOff, &TestoForzato};
  return testi.at(static_cast<size_t>(stato))->toUpper();
}

void FRM_KVRDashBoard::applicaStato() { LABDXH(4)->setFontSize(puntiStato_.at(static_cast<size_t>(stato_))); }

void FRM_KVRDashBoard::aggiornaStato(bool chiave) {
  // 0 normal, 1 alternative, 2 alternative with bit 0x40, 3 key off,
  // 4 override.
  int stato = 3;
  if (chiave) {
    const int32_t s37 = B(1, 37);
    const int32_t s44 = B(1, 44);
    if ((s37 & 0x60) == 0 && B(2, 1) != 0 && (s44 & 0x30) == 0) stato = 0;
    else if ((s44 & 0x40) != 0) stato = 2;
    else stato = 1;
    if ((s37 & 0x08) != 0 && B(1, 32) != 0) stato = 4;
  }
  const QString testo = testoStato(stato);
  if (LABDXH(4)->Caption() == testo) return;
  stato_ = stato;
  scrivi(LABDXH(4), testo);
  applicaStato();
}

}  // namespace shell
