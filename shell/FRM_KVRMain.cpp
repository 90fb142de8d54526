// The main live-data page: its control table, load, resize, keys, the
// set-up of its instruments and its texts. The refresh from the ECU image is
// in FRM_KVRMainAggiorna.cpp.
#include "shell/FRM_KVRMain.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "core/ModLingue.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "gui/Keyboard.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "shell/SlideIndicatore.h"
#include "shell/Tachyonizer.h"

namespace shell {

namespace {

constexpr gui::BgrColor kGrigioBordo = gui::RGB(153, 153, 153);
constexpr gui::BgrColor kFondoPagina = gui::RGB(221, 221, 221);
// The lamps show this until the first refresh gives them a state; it is lighter than kGrigio
// (192), which means not configured. The OBD value boxes are filled with it too.
constexpr gui::BgrColor kLampadaSpenta = gui::RGB(224, 224, 224);

// An index of -1 marks a control that stands alone under its name; 0 and up number the controls
// that share one.
gui::ControlSpec riga(gui::ControlKind kind, const char* nome, int indice, gui::TwipsRect box) {
  gui::ControlSpec d;
  d.kind = kind;
  d.name = nome;
  d.index = indice;
  d.box = box;
  return d;
}

}  // namespace

FRM_KVRMain::FRM_KVRMain(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRMain", gui::kPageSize, parent, env) {
  setKeyPreview(true);
  // A plain QWidget takes no keyboard focus, and without focus keyReleaseEvent would not be
  // called.
  setFocusPolicy(Qt::StrongFocus);
  // The controls must exist before Form_Load, which uses the gauges, indicators and bars without
  // testing their pointers.
  CostruisciControlli();
  Form_Load();
}

// Boxes are left, top, width and height in twips, 15 to a pixel at 96 dpi. Frames are created
// before what stands on them, because Qt stacks later siblings above earlier ones; moving a frame
// further down would cover its contents.
void FRM_KVRMain::CostruisciControlli() {
  using K = gui::ControlKind;
  auto forma = [this](const char* nome, int indice, gui::TwipsRect box, int tipo, int bordo) {
    auto* s = add<gui::Shape>(riga(K::Shape, nome, indice, box));
    s->setShape(tipo);
    s->setBorderWidth(bordo);
    return s;
  };
  // Without testo the label gets no fixed caption and waits for CaricaLingua_Gen to fill it by
  // name. Back style 0 is transparent, so the frame's fill shows through. Alignment follows the
  // Visual Basic values: 0 left, 1 right, 2 centred.
  auto etichetta = [this](const char* nome, int indice, gui::TwipsRect box, gui::FontSpec font, int allineamento,
                          const char* testo = nullptr) {
    gui::ControlSpec d = riga(K::Label, nome, indice, box);
    d.font = font;
    if (testo) d.caption = gui::CaptionSource::fixed(testo);
    auto* l = add<gui::Label>(d);
    l->setBackStyle(0);
    l->setAlignment(allineamento);
    return l;
  };
  const gui::FontSpec arial8{"Arial", 8.25, false};
  const gui::FontSpec titolo{"Arial", 11.25, true};

  // Frames and dividers.
  forma("SHP_Contorno", -1, {0, 0, 12000, 7005}, gui::Shape::vbShapeRectangle, 3);
  // Frames use indices 0, 1 and 5 of SHP and the dividers below use 2, 3 and 4. They share one
  // name, so a new one needs a free index.
  auto riquadro = [&](int n, gui::TwipsRect box) {
    auto* s = forma("SHP", n, box, gui::Shape::vbShapeRoundedRectangle, 2);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(gui::vbWindowBackground);
  };
  riquadro(0, {120, 120, 7455, 2175});
  riquadro(1, {7680, 120, 4215, 2535});
  riquadro(5, {7680, 2760, 4215, 1440});
  forma("SHP", 2, {3840, 660, 15, 1455}, gui::Shape::vbShapeRectangle, 2);
  forma("SHP", 3, {360, 660, 6975, 15}, gui::Shape::vbShapeRectangle, 2);
  forma("SHP", 4, {7860, 720, 3855, 15}, gui::Shape::vbShapeRectangle, 2);

  // Correction panel: a lamp and its caption per correction.
  etichetta("LBL_TitoloCorrezioni", -1, {2520, 180, 2655, 435}, titolo, 2);
  // The colour goes through setColore rather than setFillColor, so that Colore() agrees with what
  // is drawn.
  auto lampada = [&](const char* nome, double left, double top) {
    auto* s = add<Lampada>(riga(K::Shape, nome, -1, {left, top, 255, 255}));
    s->setShape(gui::Shape::vbShapeCircle);
    s->setBorderWidth(2);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setColore(kLampadaSpenta);
    return s;
  };
  SHP_TWater = lampada("SHP_TWater", 360, 720);
  etichetta("LBL_CompensaAcqua", -1, {720, 720, 3015, 375}, arial8, 0);
  SHP_PGas = lampada("SHP_PGas", 360, 1080);
  etichetta("LBL_CompensaPress", -1, {720, 1080, 3015, 375}, arial8, 0);
  SHP_SmagAcc = lampada("SHP_SmagAcc", 360, 1440);
  etichetta("LBL_CompAccDec", -1, {720, 1440, 3015, 375}, arial8, 0);
  SHP_Extra = lampada("SHP_Extra", 360, 1800);
  etichetta("LBL_FiltroExtra", -1, {720, 1800, 3015, 375}, arial8, 0);
  // A fifth row would end at 2160 + 255 = 2415, below the frame's lower edge at 120 + 2175 = 2295.
  // Both controls are still created, since the refresh colours the lamp and CaricaLingua_Gen looks
  // up the caption.
  SHP_TGas = lampada("SHP_TGas", 360, 2160);
  auto* compensaGas = etichetta("LBL_CompensaGas", -1, {720, 2160, 3015, 375}, arial8, 0);
  // The gas-temperature lamp has no room in the panel; its colour still
  // follows the rule.
  SHP_TGas->hide();
  compensaGas->hide();
  // The right column mirrors the left one: its captions are right-aligned and end at 3960 + 3015 =
  // 6975, 105 twips before the lamp, the same gap as on the left.
  SHP_MinBenz = lampada("SHP_MinBenz", 7080, 720);
  etichetta("LBL_MinimoBenz", -1, {3960, 720, 3015, 375}, arial8, 1);
  SHP_MaxBenz = lampada("SHP_MaxBenz", 7080, 1080);
  etichetta("LBL_MassimoBenz", -1, {3960, 1080, 3015, 375}, arial8, 1);
  SHP_Contributo = lampada("SHP_Contributo", 7080, 1440);
  etichetta("LBL_ContributoBenz", -1, {3960, 1440, 3015, 375}, arial8, 1);
  SHP_OBDAd = lampada("SHP_OBDAd", 7080, 1800);
  etichetta("LBL_AdattitivoOBD", -1, {3960, 1800, 3015, 375}, arial8, 1);

  // OBD panel: captions over rounded value boxes.
  etichetta("LBL_OBDStatus", -1, {8040, 180, 3495, 435}, titolo, 2);
  const gui::FontSpec piccolo{"Arial", 6.75, false};
  const gui::FontSpec grassetto{"Arial", 8.25, true};
  // Call this before creating the value label for the same place, so that the label lies on top of
  // the box.
  auto casella = [&](int n, gui::TwipsRect box) {
    auto* s = forma("SHP_OBD", n, box, gui::Shape::vbShapeRoundedRectangle, 2);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(kLampadaSpenta);
  };
  etichetta("LBL_Main_B1", -1, {8040, 780, 1935, 375}, arial8, 2);
  casella(0, {7800, 1080, 2415, 495});
  LBL_Main_B1_Val = etichetta("LBL_Main_B1_Val", -1, {7800, 1080, 2415, 495}, piccolo, 2, "---");
  etichetta("LBL_Fast_1", -1, {10260, 780, 735, 375}, arial8, 2);
  casella(1, {10260, 1080, 735, 495});
  LBL_Fast_1_Val = etichetta("LBL_Fast_1_Val", -1, {10260, 1140, 735, 435}, grassetto, 2, "---");
  etichetta("LBL_Slow_1", -1, {11040, 780, 735, 375}, arial8, 2);
  casella(2, {11040, 1080, 735, 495});
  LBL_Slow_1_Val = etichetta("LBL_Slow_1_Val", -1, {11040, 1140, 735, 435}, grassetto, 2, "---");
  etichetta("LBL_Main_B2", -1, {8040, 1620, 1935, 375}, arial8, 2);
  casella(3, {7800, 1920, 2415, 495});
  LBL_Main_B2_Val = etichetta("LBL_Main_B2_Val", -1, {7800, 1920, 2415, 495}, piccolo, 2, "---");
  etichetta("LBL_Fast_2", -1, {10260, 1620, 735, 375}, arial8, 2);
  casella(4, {10260, 1920, 735, 495});
  LBL_Fast_2_Val = etichetta("LBL_Fast_2_Val", -1, {10260, 1980, 735, 435}, grassetto, 2, "---");
  etichetta("LBL_Slow_2", -1, {11040, 1620, 735, 375}, arial8, 2);
  casella(5, {11040, 1920, 735, 495});
  LBL_Slow_2_Val = etichetta("LBL_Slow_2_Val", -1, {11040, 1980, 735, 435}, grassetto, 2, "---");
  // The values stand in the middle of their boxes, also when a status text
  // takes one line of the two it has room for.
  for (gui::Label* l : {LBL_Main_B1_Val, LBL_Fast_1_Val, LBL_Slow_1_Val, LBL_Main_B2_Val, LBL_Fast_2_Val,
                        LBL_Slow_2_Val})
    static_cast<QLabel*>(l)->setAlignment(Qt::AlignCenter);

  // Injection bars: petrol and gas per cylinder, the cylinder's number under them.
  for (int k = 0; k < 8; ++k) {
    // The refresh divides the raw value by 100 and rounds half to even, so raw 1250 gives 12.5 and
    // stands at 12, and raw 25000 fills the bar. Orientation 1 is vertical and scrolling 1 is a
    // smooth bar, as in the Visual Basic control.
    auto barra = [&](const char* nome, double left) {
      auto* b = add<gui::ProgressBar>(riga(K::ProgressBar, nome, k, {left, 2910, 210, 975}));
      b->setMin(0);
      b->setMax(250);
      b->setOrientation(1);
      b->setScrolling(1);
      return b;
    };
    // Each pair is 420 twips wide in a step of 480, which leaves 60 between pairs. The eighth ends
    // at 8130 + 3360 + 210 = 11700, inside the frame's right edge at 11895.
    PRG_Ben[static_cast<size_t>(k)] = barra("PRG_Ben", 7920 + 480.0 * k);
    PRG_Gas[static_cast<size_t>(k)] = barra("PRG_Gas", 8130 + 480.0 * k);
    const std::string cil = "#" + std::to_string(k + 1);
    etichetta("LAB_Cil", k, {7920 + 480.0 * k, 3885, 420, 315}, arial8, 2, cil.c_str());
  }

  // Instruments.
  TK_RPM = add<Tachyonizer>(riga(K::PictureBox, "TK_RPM", -1, {3480, 2460, 4095, 4095}));
  TK_TRID = add<Tachyonizer>(riga(K::PictureBox, "TK_TRID", -1, {1200, 4440, 2415, 2415}));
  TK_Press = add<Tachyonizer>(riga(K::PictureBox, "TK_Press", -1, {120, 2400, 2295, 2295}));
  SLD_Lambda1 = add<SlideIndicatore>(riga(K::PictureBox, "SLD_Lambda1", -1, {7680, 4320, 4215, 1215}));
  SLD_Lambda2 = add<SlideIndicatore>(riga(K::PictureBox, "SLD_Lambda2", -1, {7680, 5640, 4215, 1215}));
}

// Runs once, from the constructor. Later language changes go through CaricaLingua_Gen alone and
// leave colours and instrument settings untouched.
void FRM_KVRMain::Form_Load() {
  // 1.
  CaricaLingua_Gen();
  // 2. The size of the last layout (the page's own walk starts from it).
  LarghezzaPrecedente_ = static_cast<int32_t>(gui::roundHalfEven(ScaleWidth()));
  AltezzaPrecedente_ = static_cast<int32_t>(gui::roundHalfEven(ScaleHeight()));
  // 3. Back colour under the background picture; frames in grey.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kFondoPagina));
  setPalette(pal);
  // The frames have no member pointers, so they are found by name. The lamps are Shapes too, but
  // their names are not listed and they keep their own border colour.
  for (gui::Control* c : controls()) {
    if (c->Name() == "SHP_Contorno" || c->Name() == "SHP" || c->Name() == "SHP_OBD")
      if (auto* s = dynamic_cast<gui::Shape*>(c)) s->setBorderColor(kGrigioBordo);
  }
  // 4. Petrol red, gas cyan, both on white.
  for (gui::ProgressBar* b : PRG_Ben) {
    b->setBarColor(gui::RGB(255, 0, 0));
    b->setBackColor(gui::RGB(255, 255, 255));
  }
  for (gui::ProgressBar* b : PRG_Gas) {
    b->setBarColor(gui::RGB(0, 255, 255));
    b->setBackColor(gui::RGB(255, 255, 255));
  }
  // 5.
  ImpostaStrumenti();
}

// Gives an indicator its look and a provisional scale of 0 to 5 with the cursor in the middle, at
// 2.5. AggiornaScalaSonda later replaces the limits and end texts with those of the configured
// sensor.
void FRM_KVRMain::ImpostaLambda(SlideIndicatore* s, const char* titolo) {
  s->setSL_BACK_Color(gui::RGB(181, 181, 181));
  s->setSL_BARRA_Color(gui::RGB(255, 255, 255));
  s->setSL_BORDER_Color(kGrigioBordo);
  s->setSL_OTHERFont_Bold(false);
  s->setSL_OTHERFont_Colore(gui::RGB(0, 0, 0));
  s->setSL_OTHERFont_Nome("Comic Sans MS");
  s->setSL_TITLEFont_Bold(true);
  s->setSL_TITLEFont_Colore(gui::RGB(0, 0, 0));
  s->setSL_TITLEFont_Nome("Comic Sans MS");
  s->setSL_STRLef(QStringLiteral("0"));
  s->setSL_STRRig(QStringLiteral("5"));
  s->setSL_STRTit(QString::fromLatin1(titolo));
  s->setSL_STRVal(QStringLiteral(" --- "));
  s->setSL_LambTy(true);
  s->setSL_ShpBkVis(true);
  s->setSL_ValMax(5);
  s->setSL_ValMin(0);
  s->setSL_ValOre(2.5f);
}

void FRM_KVRMain::ImpostaStrumenti() {
  ImpostaLambda(SLD_Lambda1, "Sensore Lambda #1");
  ImpostaLambda(SLD_Lambda2, "Sensore Lambda #2");

  // Holds what differs between the three gauges; everything they share is set in the loop. val2
  // and val3 are the scale values that go with the second and third colours, yellow and red.
  struct Differenze {
    Tachyonizer* tk;
    gui::BgrColor coloreTesti;
    const char* dida1;
    const char* dida2;
    const char* fontScala;
    float val2, val3;
    int32_t max;
    float ore;
    const char* cha;
  };
  // Limits are in needle units, not in those of the text. The refresh sends engine speed / 100, so
  // 35 goes with "3500" and val3 = 50 means 5000. Pressure goes to the needle as raw / 100 but to
  // the text as raw / 1000: raw 2800 puts the needle at 28 beside 2.8. Water temperature is not
  // scaled. The degree literal is split because "\xB0C" would be read as one hexadecimal escape;
  // 0xB0 is the degree sign in Latin-1, hence fromLatin1 below.
  const Differenze gauges[] = {
      {TK_RPM, gui::RGB(255, 255, 255), "RPM", "(x100)", "Comic Sans MS", 40, 50, 60, 35, "3500"},
      {TK_TRID, gui::RGB(255, 176, 112), "\xB0" "C", "TEMP.Acqua", "Arial Narrow", 90, 110, 120, 0, "0"},
      {TK_Press, gui::RGB(112, 176, 255), "bar", "Gas Press.", "Arial Narrow", 28, 35, 42, 0, "0"},
  };
  for (const Differenze& g : gauges) {
    Tachyonizer* t = g.tk;
    t->setTK_Bordo_Scala(2);
    t->setTK_Cerchio_ColoreBordo(kGrigioBordo);
    t->setTK_Cerchio_ColoreInterno(gui::RGB(51, 51, 51));
    t->setTK_Cerchio_SpessoreBordo(3);
    t->setTK_Cerchio_Trasparente(false);
    t->setTK_Cerchio_Visible(true);
    t->setTK_Colore_Scala(gui::RGB(181, 181, 181));
    t->setTK_Colore1(gui::RGB(0, 255, 0));
    t->setTK_Colore2(gui::RGB(255, 255, 0));
    t->setTK_Colore3(gui::RGB(255, 0, 0));
    t->setTK_CommFont_Bold(true);
    t->setTK_CommFont_Nome("Comic Sans MS");
    t->setTK_Indicatore_Spessore(4);
    t->setTK_MainFont_Bold(true);
    t->setTK_MainFont_Nome("Comic Sans MS");
    t->setTK_ScalFont_Bold(false);
    t->setTK_ScalFont_Colore(gui::RGB(181, 181, 181));
    t->setTK_Tachione_ColoreSfondo(gui::RGB(255, 255, 255));
    t->setTK_Tachione_Trasparente(true);
    t->setTK_ValMin(0);
    t->setTK_CommFont_Colore(g.coloreTesti);
    t->setTK_MainFont_Colore(g.coloreTesti);
    t->setTK_Dida1(QString::fromLatin1(g.dida1));
    t->setTK_Dida2(QString::fromLatin1(g.dida2));
    t->setTK_ScalFont_Nome(g.fontScala);
    t->setTK_Val2ND(g.val2);
    t->setTK_Val3RD(g.val3);
    t->setTK_ValMax(g.max);
    // Called once colours, fonts and limits are all in place, so that both steps work from the
    // final settings; the needle's value and text follow on the finished scale.
    t->Aggiorna_Parametri_Visuali();
    t->RiposizionaScala();
    t->setTK_ValOre(g.ore);
    t->setTK_ValCha(QString::fromLatin1(g.cha));
  }
  for (size_t k = 0; k < PRG_Gas.size(); ++k) {
    PRG_Ben[k]->setValue(0);
    PRG_Gas[k]->setValue(0);
  }
}

// Finds each section of the dictionary by its marker and takes texts at fixed distances from it.
// Adding or removing an entry inside a section shifts every text after it, so the offsets here
// must change with the dictionary.
void FRM_KVRMain::CaricaLingua_Gen() {
  const gui::TextSource& d = dictionary();
  const int lingua = d.IdLingua();
  const int ultima = d.UboundVoci();
  // A missing marker of these two keeps the number found last time.
  const int mapObd = gui::findMarker(d, "[Frm_MapObd]", 0);
  // Stores the entry after the marker. AggiornaParametriObd adds 1 to 6 to it, so with the marker
  // at 100 this holds 101 and the status texts are entries 102 to 107.
  if (mapObd <= ultima) InizioFrmMapObd_ = static_cast<int16_t>(mapObd + 1);
  const int generale = gui::findMarker(d, "[Frm_Generale]", 0);
  if (generale <= ultima) InizioFrmGenerale_ = static_cast<int16_t>(generale + 1);
  // These four positions are looked up afresh on each load and not kept. The last two are searched
  // in the current language, the others in language 0.
  const int compensa = gui::findMarker(d, "[FrmCompensaTbl]", 0);
  const int cruscotto = gui::findMarker(d, "[Start_KVR_DASHBOARD]", 0);
  const int param = gui::findMarker(d, "[Frm_Param]", lingua);
  const int matrix = gui::findMarker(d, "[Frm_Matrix]", lingua);

  auto voce = [&](int entry) { return gui::dictText(d, lingua, entry); };
  // The - 1 undoes the + 1 of the stored start, so offsets count from the marker itself: with the
  // marker at 200 the member is 201 and gen(31) reads entry 231.
  auto gen = [&](int offset) { return voce(InizioFrmGenerale_ - 1 + offset); };
  auto didascalia = [this](const char* nome, const QString& testo) { DidascaliaControllo(nome, -1, testo); };

  didascalia("LBL_TitoloCorrezioni", gen(31));
  didascalia("LBL_OBDStatus", gen(32));
  SLD_Lambda1->setSL_STRTit(gen(33) + QStringLiteral(" #1"));
  SLD_Lambda2->setSL_STRTit(gen(33) + QStringLiteral(" #2"));
  TK_TRID->setTK_Dida1(gen(34));
  TK_TRID->setTK_Dida2(gen(35));
  TK_Press->setTK_Dida1(gen(36));
  TK_Press->setTK_Dida2(gen(37));
  TK_RPM->setTK_Dida1(gen(38));
  TK_RPM->setTK_Dida2(gen(39));
  // Needed after the captions change; layoutHook makes the same calls after a resize.
  TK_TRID->Aggiorna_Parametri_Visuali();
  TK_Press->Aggiorna_Parametri_Visuali();
  TK_RPM->Aggiorna_Parametri_Visuali();
  didascalia("LBL_AdattitivoOBD", gen(40));
  didascalia("LBL_CompensaGas", voce(compensa + 1));
  didascalia("LBL_CompensaAcqua", voce(compensa + 2));
  didascalia("LBL_CompensaPress", voce(compensa + 3));
  didascalia("LBL_CompAccDec", voce(compensa + 4));
  // Both limits carry the same entry, param + 4, in brackets after their own text.
  didascalia("LBL_MassimoBenz", voce(param + 1) + QStringLiteral(" (") + voce(param + 4) + QStringLiteral(")"));
  didascalia("LBL_MinimoBenz", voce(param + 2) + QStringLiteral(" (") + voce(param + 4) + QStringLiteral(")"));
  didascalia("LBL_ContributoBenz", voce(param + 5));
  didascalia("LBL_FiltroExtra", voce(matrix + 10));
  didascalia("LBL_Main_B1", voce(cruscotto + 14));
  didascalia("LBL_Main_B2", voce(cruscotto + 15));
  // Both Fast captions share entry 16 and both Slow captions entry 17, while each Main caption has
  // its own.
  didascalia("LBL_Fast_1", voce(cruscotto + 16));
  didascalia("LBL_Fast_2", voce(cruscotto + 16));
  didascalia("LBL_Slow_1", voce(cruscotto + 17));
  didascalia("LBL_Slow_2", voce(cruscotto + 17));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// The null tests allow for a layout that runs while CostruisciControlli has not yet made the
// gauges.
void FRM_KVRMain::layoutHook() {
  // The page's walk has scaled every control; keep the size it reached and
  // let the gauges redraw their texts in the new fonts.
  LarghezzaPrecedente_ = static_cast<int32_t>(previousSize().Width);
  AltezzaPrecedente_ = static_cast<int32_t>(previousSize().Height);
  if (TK_RPM) TK_RPM->Aggiorna_Parametri_Visuali();
  if (TK_Press) TK_Press->Aggiorna_Parametri_Visuali();
  if (TK_TRID) TK_TRID->Aggiorna_Parametri_Visuali();
}

// Shift is a sum of 1 for Shift, 2 for Ctrl and 4 for Alt. The value 7 with code 88 is therefore
// Ctrl+Alt+Shift+X, which opens the expert window; Esc (27) acts with any modifiers and selects
// page 16.
void FRM_KVRMain::Form_KeyUp(int& KeyCode, int Shift) {
  // A key the page acts on is used up here, so it is not handled twice.
  if (Shift == 7 && KeyCode == 88) {
    KeyCode = 0;
    // Set before the window is looked up, and even when there is no main window to show it.
    ModMain::FinestraEspertoAperta = -1;
    if (mainwindow::MDIFrm* mdi = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* esperto = mdi->Finestra("FrmExpert")) esperto->show();
    return;
  }
  if (KeyCode == 27) {
    KeyCode = 0;
    if (mainwindow::MDIFrm* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
  }
}

void FRM_KVRMain::keyReleaseEvent(QKeyEvent* e) {
  // A held key makes Qt send repeated release events; only the real release counts, otherwise the
  // action would run again and again.
  if (!e->isAutoRepeat()) {
    int code = gui::vbKeyCode(e);
    const Qt::KeyboardModifiers m = e->modifiers();
    // Builds the modifier sum that Form_KeyUp expects. A code of 0 means the key has no equivalent
    // and is not passed on.
    const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    if (code != 0) Form_KeyUp(code, shift);
  }
  PaginaMDI::keyReleaseEvent(e);
}

void FRM_KVRMain::paintEvent(QPaintEvent* e) {
  // The background picture: a soft light-to-grey wash with a faint glow
  // behind the engine-speed gauge, drawn over the page's back colour.
  PaginaMDI::paintEvent(e);
  QPainter p(this);
  QLinearGradient lavaggio(0, 0, 0, height());
  lavaggio.setColorAt(0, QColor(236, 236, 236));
  lavaggio.setColorAt(1, QColor(204, 204, 204));
  // The wash is opaque and covers the whole page, so the base class must paint first and the glow
  // after it.
  p.fillRect(rect(), lavaggio);
  if (TK_RPM) {
    // Read at each paint, so the glow follows the gauge when the page is resized.
    const QRect r = TK_RPM->geometry();
    // The gauge's own radius is 0.5 of its width, so 0.62 lets the glow show past the rim: a gauge
    // 273 pixels wide has a radius of about 136 and a glow of 169. The gradient reaches zero
    // opacity at that same distance, which leaves the ellipse without a visible edge.
    QRadialGradient alone(r.center(), r.width() * 0.62);
    alone.setColorAt(0, QColor(255, 255, 255, 150));
    alone.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(alone);
    p.drawEllipse(r.center(), static_cast<int>(r.width() * 0.62), static_cast<int>(r.height() * 0.62));
  }
}

}  // namespace shell
