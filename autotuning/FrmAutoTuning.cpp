// The auto-tuning page: its control table, load, texts, idle state, buttons,
// the gauges' refresh and the controls the run drives.
#include "autotuning/FrmAutoTuning.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainEcu.h"
#include "gui/ComboBox.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/PictureStore.h"
#include "gui/ProgressBar.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/Keyboard.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "pages/changeover/FrmSeqInj.h"
#include "shell/SlideIndicatore.h"
#include "shell/Tachyonizer.h"

namespace autotuning {

namespace {

// Colours are held with blue in the high byte and red in the low one, so &HFAD5C7 is blue FA,
// green D5, red C7: a pale blue. Read as ordinary RGB the same number would come out pinkish.
constexpr gui::BgrColor kGrigio = 14540253;       // &HDDDDDD: disabled buttons, page
constexpr gui::BgrColor kAttivo = 16438727;       // &HFAD5C7: enabled buttons
constexpr gui::BgrColor kBordo = 10066329;        // &H999999
constexpr gui::BgrColor kSfondoBarre = 13280663;  // &HCAA597
constexpr gui::BgrColor kGiallo = 0x0000FFFF;
constexpr gui::BgrColor kCorniceLampeggio = kSfondoBarre;  // Shape1's other border colour while it blinks

// Fills the part of a control's description common to the whole page. Callers set the index, font,
// colour or initial visibility on the returned copy before passing it to add<>().
gui::ControlSpec rigaAT(gui::ControlKind kind, const char* nome, gui::TwipsRect box, const char* contenitore = "") {
  gui::ControlSpec d;
  d.kind = kind;
  d.name = nome;
  d.box = box;
  d.container = contenitore;
  return d;
}

// The run exchanges std::string with this page while the controls hold QString: text leaving a
// control passes through here, and text coming in goes through ModLingue::TestoInterfaccia.
std::string aOtto(const QString& s) { return ModLingue::TestoProdotto(s); }

// A 48-pixel picture for the result-kind buttons: a small grid with a line
// through it, a filled map, or the one-cell easy mode.
QPixmap quadroRisultato(int tipo) {
  QPixmap p(48, 48);
  p.fill(Qt::transparent);
  QPainter q(&p);
  q.setRenderHint(QPainter::Antialiasing);
  const QColor griglia(90, 90, 120);
  q.setPen(QPen(griglia, 1));
  q.setBrush(QColor(255, 255, 255));
  q.drawRoundedRect(QRectF(4, 4, 40, 40), 4, 4);
  if (tipo == 0) {
    // With k from 1 to 3 the lines fall at 14, 24 and 34, splitting the 40-pixel frame that starts
    // at 4 into four cells of 10.
    for (int k = 1; k < 4; ++k) {
      q.drawLine(QPointF(4 + 10 * k, 6), QPointF(4 + 10 * k, 42));
      q.drawLine(QPointF(6, 4 + 10 * k), QPointF(42, 4 + 10 * k));
    }
    q.setPen(QPen(QColor(200, 30, 30), 3));
    q.drawLine(QPointF(8, 38), QPointF(40, 12));
  } else if (tipo == 1) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        // The product is taken before the integer division. r + c runs from 0 to 6, so v goes from
        // 120 to 195 and the green part from 195 down to 158: the cells darken towards the lower
        // right and stay within 0 to 255.
        const int v = 120 + 25 * (r + c) / 2;
        q.fillRect(QRectF(6 + 9 * c, 6 + 9 * r, 8, 8), QColor(255, 255 - v / 2, 80));
      }
  } else {
    q.setBrush(QColor(120, 200, 120));
    q.drawRoundedRect(QRectF(12, 12, 24, 24), 3, 3);
    q.setPen(QPen(QColor(20, 90, 20), 3));
    q.setBrush(Qt::NoBrush);
    q.drawPolyline(QPolygonF({{16, 24}, {22, 30}, {32, 18}}));
  }
  return p;
}

}  // namespace

// Turns a time into a bar level by dividing by 100. Outside the bar's range the caller chooses
// between two results: with limita the level is clamped, so 12500 gives 125 and then 100; without
// it tieni is set and valore stays at 125, which the caller must not put on the bar.
ValoreBarra ValoreBarraTempo(int32_t tempo, double minimo, double massimo, bool limita) {
  ValoreBarra v;
  v.valore = gui::roundHalfEven(static_cast<double>(tempo) / 100.0);
  if (v.valore > massimo || v.valore < minimo) {
    if (limita) v.valore = std::clamp(v.valore, minimo, massimo);
    else v.tieni = true;
  }
  return v;
}

// The caption divides by 1000 where the bar divides by 100: a time of 5200 reads 5.2 after the tag
// and stands at 52 on the bar, whose full 100 corresponds to 10.
QString TestoTempo(const QString& tag, int32_t tempo) {
  return tag + QStringLiteral(" ") + gui::numberToText(gui::roundHalfEven(static_cast<double>(tempo) / 1000.0, 3));
}

// The pictures are QPixmaps, which Qt allows only once the application object exists. Building
// them inside the function at the first call, and not at namespace scope, keeps that order.
const gui::PictureStore& ImmaginiTaratura() {
  // Drawn once, at the page's first load, for the program's life.
  static const gui::PictureStore s = [] {
    gui::PictureStore p;
    p.set("AT_Retta", quadroRisultato(0));
    p.set("AT_Mappa", quadroRisultato(1));
    p.set("AT_Easy", quadroRisultato(2));
    return p;
  }();
  return s;
}

// The controls must exist before Form_Load, which uses their pointers without testing them.
FrmAutoTuning::FrmAutoTuning(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmAutoTuning", gui::kPageSize, parent, env) {
  setKeyPreview(true);
  setFocusPolicy(Qt::StrongFocus);
  CostruisciControlli();
  Form_Load();
}

FrmAutoTuning::~FrmAutoTuning() {
  // Clears the registration only when it points to this page, so that destroying one page cannot
  // unregister another. The cast matters: the interface part of the object may lie at a different
  // address from the page itself, and the comparison has to be between interface pointers. Without
  // this the run could reach a destroyed page.
  if (&ModTaratura::Pagina() == static_cast<ModTaratura::PaginaTaratura*>(this)) ModTaratura::ImpostaPagina(nullptr);
}

// Creates the whole page from local helpers, one for each kind of control, and keeps pointers to
// the controls that other methods change. Boxes are in twips, 1440 to the inch: at 96 dpi 15 twips
// make a pixel, so the 12000 by 7005 outline is 800 by 467 pixels.
void FrmAutoTuning::CostruisciControlli() {
  using K = gui::ControlKind;
  auto forma = [this](const char* nome, int indice, gui::TwipsRect box, int tipo, int bordo) {
    gui::ControlSpec d = rigaAT(K::Shape, nome, box);
    d.index = indice;
    auto* s = add<gui::Shape>(d);
    s->setShape(tipo);
    s->setBorderWidth(bordo);
    return s;
  };
  const gui::FontSpec arial{"Arial", 9.75, true};
  const gui::FontSpec messaggio{"Arial", 12, true};
  auto etichetta = [this](const char* nome, gui::TwipsRect box, gui::FontSpec font, int allineamento,
                          const char* contenitore = "") {
    gui::ControlSpec d = rigaAT(K::Label, nome, box, contenitore);
    d.font = font;
    auto* l = add<gui::Label>(d);
    l->setBackStyle(0);
    l->setAlignment(allineamento);
    return l;
  };
  auto pulsante = [this](const char* nome, gui::TwipsRect box, const char* contenitore) {
    gui::ControlSpec d = rigaAT(K::KqButton, nome, box, contenitore);
    d.font = gui::FontSpec{"Arial", 9.75, true};
    return add<gui::KqButton>(d);
  };

  forma("SHP_Contorno", -1, {0, 0, 12000, 7005}, gui::Shape::vbShapeRectangle, 3);
  for (auto [n, box] : {std::pair<int, gui::TwipsRect>{0, {120, 120, 7455, 2175}},
                        {2, {7680, 120, 4215, 3855}},
                        {3, {7680, 4080, 4215, 1515}}}) {
    // The three panels share the name SHP and differ by index; no pointer to them is kept, and
    // Form_Load finds them again by that name to colour their borders. Renaming them here would
    // leave the borders uncoloured.
    auto* s = forma("SHP", n, box, gui::Shape::vbShapeRoundedRectangle, 2);
    s->setBackStyle(1);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(gui::vbWindowBackground);
  }
  // The lamp: a yellow rounded rectangle masked over the message area.
  {
    gui::ControlSpec d = rigaAT(K::Shape, "ShpLampa", {180, 180, 7335, 2055});
    // Starts hidden; LampeggioInTaratura shows it and makes it blink.
    d.visible = false;
    ShpLampa = add<gui::Shape>(d);
    ShpLampa->setShape(gui::Shape::vbShapeRoundedRectangle);
    ShpLampa->setBorderStyle(gui::Shape::vbBSNone);
    ShpLampa->setFillStyle(gui::Shape::vbFSSolid);
    ShpLampa->setFillColor(kGiallo);
    ShpLampa->setDrawMode(gui::Shape::vbMaskPen);
    ShpLampa->setBackStyle(1);
  }
  LblCalMsg = etichetta("LblCalMsg", {540, 240, 6615, 1995}, messaggio, 2);
  // The cast reaches QLabel's own setAlignment, which takes Qt flags and so centres the text
  // vertically as well. Word wrap is needed because the run writes messages of several sentences
  // here.
  static_cast<QLabel*>(LblCalMsg)->setAlignment(Qt::AlignCenter);
  static_cast<QLabel*>(LblCalMsg)->setWordWrap(true);

  TK_RPM = add<shell::Tachyonizer>(rigaAT(K::PictureBox, "TK_RPM", {3480, 2460, 4095, 4095}));
  TK_Press = add<shell::Tachyonizer>(rigaAT(K::PictureBox, "TK_Press", {120, 2400, 2295, 2295}));
  TK_TRID = add<shell::Tachyonizer>(rigaAT(K::PictureBox, "TK_TRID", {1200, 4440, 2415, 2415}));

  {
    gui::ControlSpec d = rigaAT(K::Frame, "FrmCalStatus", {7860, 240, 3855, 2655});
    d.backColor = gui::RGB(255, 255, 255);
    FrmCalStatus = add<gui::Frame>(d);
    FrmCalStatus->setBorderStyle(0);
    // The white rounded panel beneath shows through: a square white frame
    // would poke out past its rounded corners.
    FrmCalStatus->setAutoFillBackground(false);
  }
  LAB_STATUS = etichetta("LAB_STATUS", {60, 180, 1875, 435}, arial, 0, "FrmCalStatus");
  CmdCalStart = pulsante("CmdCalStart", {60, 720, 1875, 555}, "FrmCalStatus");
  CmdCalOk = pulsante("CmdCalOk", {1980, 120, 1875, 555}, "FrmCalStatus");
  CmdCalCancel = pulsante("CmdCalCancel", {1980, 720, 1875, 555}, "FrmCalStatus");
  {
    gui::ControlSpec d = rigaAT(K::Shape, "Shape1", {30, 1320, 3810, 1320}, "FrmCalStatus");
    Shape1 = add<gui::Shape>(d);
    Shape1->setShape(gui::Shape::vbShapeRoundedRectangle);
    Shape1->setBorderWidth(4);
    Shape1->setBorderColor(kAttivo);
  }
  // The three result buttons occupy the same area inside Shape1 as the injector label and list
  // created below: tops of 1380 against 1500 and 1980. They start hidden, and the two groups are
  // meant to be shown in turn through MostraTipiRisultato and MostraSceltaIniettore.
  auto tipo = [&](const char* nome, double left) {
    gui::ControlSpec d = rigaAT(K::KqButton, nome, {left, 1380, 1215, 1155}, "FrmCalStatus");
    d.visible = false;
    auto* b = add<gui::KqButton>(d);
    b->setPictureLayout(gui::KqButton::PictureAlone);
    return b;
  };
  cmd_retta = tipo("cmd_retta", 60);
  cmd_mappa = tipo("cmd_mappa", 1320);
  cmd_Easy = tipo("cmd_Easy", 2580);
  LBL_Iniettore = etichetta("LBL_Iniettore", {180, 1500, 3495, 375}, arial, 0, "FrmCalStatus");
  {
    gui::ControlSpec d = rigaAT(K::ComboBox, "CmbTipoInj", {180, 1980, 3495, 315}, "FrmCalStatus");
    d.font = gui::FontSpec{"Arial", 9.75, false};
    CmbTipoInj = add<gui::ComboBox>(d);
    CmbTipoInj->setStyle(2);
  }

  LblCalStep = etichetta("LblCalStep", {7860, 2880, 3855, 435}, arial, 2);
  PRG_Avanzamento = add<gui::ProgressBar>(rigaAT(K::ProgressBar, "PRG_Avanzamento", {7860, 3300, 3855, 435}));
  PRG_Avanzamento->setMin(0);
  // Six matches the number of steps the run goes through; a longer run would need this maximum
  // raised too.
  PRG_Avanzamento->setMax(6);

  {
    gui::ControlSpec d = rigaAT(K::Frame, "FrmStatoTara", {7740, 4200, 4095, 1275});
    d.visible = false;
    FrmStatoTara = add<gui::Frame>(d);
    FrmStatoTara->setBorderStyle(0);
  }
  {
    gui::ControlSpec d = rigaAT(K::Shape, "Shape2", {75, 300, 3945, 675}, "FrmStatoTara");
    auto* s = add<gui::Shape>(d);
    s->setBackStyle(1);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(kAttivo);
    s->setBorderColor(kAttivo);
  }
  const gui::FontSpec piccolo{"Arial", 8.25, true};
  LblTaraTbenz = etichetta("LblTaraTbenz", {60, 0, 3975, 315}, piccolo, 0, "FrmStatoTara");
  // The 0 to 100 set here is also the range that ValoreBarraTempo receives through Min() and
  // Max(), so changing it changes which times are clamped or skipped.
  auto barra = [&](const char* nome, double top) {
    auto* b = add<gui::ProgressBar>(rigaAT(K::ProgressBar, nome, {120, top, 3855, 255}, "FrmStatoTara"));
    b->setMin(0);
    b->setMax(100);
    b->setScrolling(1);
    return b;
  };
  ShpTaraTbenz = barra("ShpTaraTbenz", 360);
  ShpTaraTgas = barra("ShpTaraTgas", 660);
  LblTaraTGas = etichetta("LblTaraTGas", {60, 960, 3975, 315}, piccolo, 0, "FrmStatoTara");

  {
    gui::ControlSpec d = rigaAT(K::PictureBox, "SLD_Ugelli", {7680, 5700, 4215, 1215});
    // Hidden while idle: a click on Start shows it, and the end of the run hides it again through
    // MostraUgelli(false).
    d.visible = false;
    SLD_Ugelli = add<shell::SlideIndicatore>(d);
  }

  connect(CmdCalStart, &gui::KqButton::Click, this, [this] { CmdCalStart_Click(); });
  connect(CmdCalOk, &gui::KqButton::Click, this, [this] { CmdCalOk_Click(); });
  connect(CmdCalCancel, &gui::KqButton::Click, this, [this] { CmdCalCancel_Click(); });
  connect(cmd_retta, &gui::KqButton::Click, this, [this] { cmd_retta_Click(); });
  connect(cmd_mappa, &gui::KqButton::Click, this, [this] { cmd_mappa_Click(); });
  connect(cmd_Easy, &gui::KqButton::Click, this, [this] { cmd_Easy_Click(); });
}

// Gives the controls their colours, pictures and ranges, then their texts. ImpostaStrumenti must
// come before CaricaLingua, because it writes fixed gauge captions that the dictionary's then
// replace.
void FrmAutoTuning::Form_Load() {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kGrigio));
  setPalette(pal);
  for (gui::Control* c : controls())
    if (c->Name() == "SHP_Contorno" || c->Name() == "SHP")
      if (auto* s = dynamic_cast<gui::Shape*>(c)) s->setBorderColor(kBordo);

  const gui::PictureStore& store = ImmaginiTaratura();
  cmd_retta->setPicture(store.get("AT_Retta"));
  cmd_mappa->setPicture(store.get("AT_Mappa"));
  cmd_Easy->setPicture(store.get("AT_Easy"));

  SLD_Ugelli->setSL_BACK_Color(11908533);
  SLD_Ugelli->setSL_BARRA_Color(0xFFFFFF);
  SLD_Ugelli->setSL_BORDER_Color(kBordo);
  SLD_Ugelli->setSL_OTHERFont_Nome("Comic Sans MS");
  SLD_Ugelli->setSL_OTHERFont_Bold(false);
  SLD_Ugelli->setSL_OTHERFont_Colore(0);
  SLD_Ugelli->setSL_TITLEFont_Nome("Comic Sans MS");
  SLD_Ugelli->setSL_TITLEFont_Bold(true);
  SLD_Ugelli->setSL_TITLEFont_Colore(0);
  SLD_Ugelli->setSL_STRVal(QStringLiteral("---"));
  SLD_Ugelli->setSL_LambTy(false);
  SLD_Ugelli->setSL_ShpBkVis(true);
  // The range is symmetrical, so the resting value 0 lies in the middle of the slide.
  SLD_Ugelli->setSL_ValMin(-2500);
  SLD_Ugelli->setSL_ValMax(2500);
  SLD_Ugelli->setSL_ValOre(0);

  ImpostaStrumenti();

  PRG_Avanzamento->setBarColor(kAttivo);
  ShpTaraTbenz->setBarColor(192);
  ShpTaraTgas->setBarColor(12632064);
  for (gui::ProgressBar* b : {PRG_Avanzamento, ShpTaraTbenz, ShpTaraTgas}) b->setBackColor(kSfondoBarre);

  CaricaLingua();
  // Registered last, when every control is ready to be driven. The main window's driver registers
  // the page again for each run and clears the registration when the run ends.
  ModTaratura::ImpostaPagina(this);
}

// The table holds only what differs between the three gauges; the loop applies the common look to
// all of them. A setting that must differ for one gauge belongs in the table, not after the loop.
void FrmAutoTuning::ImpostaStrumenti() {
  struct Differenze {
    shell::Tachyonizer* tk;
    gui::BgrColor colore;
    const char* fontScala;
    float val2, val3;
    int32_t max;
    const char* dida1;
    const char* dida2;
    float ore;
    const char* cha;
  };
  // Scale values are in needle units, not in the ECU's: 60 on the rev counter is 6000 rpm, and 42
  // on the pressure gauge is a reading of 4200, shown as 4.2. The degree sign and the C are
  // separate literals because C is a hexadecimal digit and would otherwise be taken into the \xB0
  // escape.
  const Differenze gauges[] = {
      {TK_RPM, 16777215, "Comic Sans MS", 40, 50, 60, "RPM", "(x100)", 35, "3500"},
      {TK_TRID, 7385343, "Arial Narrow", 90, 110, 120, "\xB0" "C", "TEMP.Acqua", 0, "0"},
      {TK_Press, 16756848, "Arial Narrow", 28, 35, 42, "bar", "Gas Press.", 0, "0"},
  };
  for (const Differenze& g : gauges) {
    shell::Tachyonizer* t = g.tk;
    t->setTK_Bordo_Scala(2);
    t->setTK_Cerchio_ColoreBordo(kBordo);
    t->setTK_Cerchio_SpessoreBordo(3);
    t->setTK_Cerchio_ColoreInterno(3355443);
    t->setTK_Cerchio_Trasparente(false);
    t->setTK_Cerchio_Visible(true);
    t->setTK_Colore_Scala(11908533);
    t->setTK_Colore1(65280);
    t->setTK_Colore2(65535);
    t->setTK_Colore3(255);
    t->setTK_CommFont_Nome("Comic Sans MS");
    t->setTK_CommFont_Bold(true);
    t->setTK_MainFont_Nome("Comic Sans MS");
    t->setTK_MainFont_Bold(true);
    t->setTK_Indicatore_Spessore(4);
    t->setTK_ScalFont_Bold(false);
    t->setTK_ScalFont_Colore(11908533);
    t->setTK_Tachione_ColoreSfondo(16777215);
    t->setTK_Tachione_Trasparente(true);
    t->setTK_ValMin(0);
    t->setTK_CommFont_Colore(g.colore);
    t->setTK_MainFont_Colore(g.colore);
    t->setTK_ScalFont_Nome(g.fontScala);
    t->setTK_Val2ND(g.val2);
    t->setTK_Val3RD(g.val3);
    t->setTK_ValMax(g.max);
    t->setTK_Dida1(QString::fromLatin1(g.dida1));
    t->setTK_Dida2(QString::fromLatin1(g.dida2));
    t->Aggiorna_Parametri_Visuali();
    t->RiposizionaScala();
    t->setTK_ValOre(g.ore);
    t->setTK_ValCha(QString::fromLatin1(g.cha));
  }
}

// Entries are numbered from the page's marker, so Voce(38) reads entry OffsetLinguaTune + 38. The
// offset is found by CaricaLingua, and before that call the result is meaningless.
QString FrmAutoTuning::Voce(int n) const {
  const gui::TextSource& d = dictionary();
  return gui::dictText(d, d.IdLingua(), OffsetLinguaTune + n);
}

// Reloads every text for the language in use. The section offset is looked up first because Voce
// depends on it, and Start's caption is set before the idle message, which quotes it between angle
// brackets.
void FrmAutoTuning::CaricaLingua() {
  const gui::TextSource& d = dictionary();
  const int lingua = d.IdLingua();
  OffsetLinguaTune = gui::findMarker(d, "[Frm_AutoTuning]", 0);
  const int c = gui::findMarker(d, "[Frm_Config]", 0);
  const int g = gui::findMarker(d, "[Frm_Generale]", 0);
  auto voce = [&](int n) { return gui::dictText(d, lingua, n); };

  CmdCalCancel->setCaption(Voce(38));
  CmdCalOk->setCaption(Voce(39));
  CmdCalStart->setCaption(Voce(40));
  LAB_STATUS->setCaption(Voce(41));
  // Both tags are kept apart from the captions: during sampling each caption becomes the tag
  // followed by a time, and rebuilding it from the caption itself would pile up old times.
  tagBenz_ = Voce(42);
  tagGas_ = Voce(43);
  LblTaraTbenz->setTag(aOtto(tagBenz_));
  LblTaraTbenz->setCaption(tagBenz_);
  LblTaraTGas->setTag(aOtto(tagGas_));
  LblTaraTGas->setCaption(tagGas_);
  SLD_Ugelli->setTag(aOtto(Voce(44)));
  SLD_Ugelli->setSL_STRTit(Voce(44));
  LblCalMsg->setCaption(Voce(4) + QStringLiteral(" <") + CmdCalStart->Caption() + QStringLiteral(">"));
  SLD_Ugelli->setSL_STRLef(Voce(49));
  SLD_Ugelli->setSL_STRRig(Voce(50));
  LBL_Iniettore->setCaption(voce(c + 19));
  // On the first load the list is still empty and is left so; PresettaLaFinestra fills it. Later
  // calls, after a language change, refill it with the translated names.
  if (CmbTipoInj->ListCount() > 0) RiempiTipiIniettore();
  TK_TRID->setTK_Dida1(voce(g + 34));
  TK_TRID->setTK_Dida2(voce(g + 35));
  TK_Press->setTK_Dida1(voce(g + 36));
  TK_Press->setTK_Dida2(voce(g + 37));
  TK_RPM->setTK_Dida1(voce(g + 38));
  TK_RPM->setTK_Dida2(voce(g + 39));
  TK_TRID->Aggiorna_Parametri_Visuali();
  TK_Press->Aggiorna_Parametri_Visuali();
  TK_RPM->Aggiorna_Parametri_Visuali();
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// Changes state and colour together. Start, Ok and Cancel should be enabled only through here, or
// a disabled button could keep the active colour.
void FrmAutoTuning::ColoraPulsante(gui::KqButton* b, bool abilitato) {
  b->setEnabled(abilitato);
  b->setBackColor(abilitato ? kAttivo : kGrigio);
}

void FrmAutoTuning::RiempiTipiIniettore() {
  // The catalogue's names carry the fuel in the language in use; the
  // selection survives the refill.
  const int prima = CmbTipoInj->ListIndex();
  ModMain::RiempiComboCommutazione(nullptr, CmbTipoInj);
  // The old position is restored only if it still exists: -1 means nothing was selected, and a
  // shorter list may no longer reach it.
  if (prima >= 0 && prima < CmbTipoInj->ListCount()) CmbTipoInj->setListIndex(prima);
}

// Puts the page in its idle state: the injector list locked on the ECU's type, bars and slide at
// zero, Ok and Cancel off, Start on only if the ECU answers.
void FrmAutoTuning::PresettaLaFinestra() {
  // A position in IdTipiIniettore is used below as a position in the list, so the two must have
  // the same length; when they differ the list is filled again.
  if (CmbTipoInj->ListCount() == 0 || CmbTipoInj->ListCount() != static_cast<int>(ModMain::IdTipiIniettore.size()))
    RiempiTipiIniettore();
  // The ECU gives an identifier, not a position, hence the search. If no identifier matches, the
  // previous selection stays.
  const int32_t tipoEcu = ModTaratura::Valore(3, 4);
  const auto& ids = ModMain::IdTipiIniettore;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == tipoEcu) {
      CmbTipoInj->setListIndex(static_cast<int>(i));
      break;
    }
  CmbTipoInj->setEnabled(false);
  ShpTaraTbenz->setValue(0);
  ShpTaraTgas->setValue(0);
  SLD_Ugelli->setSL_ValOre(0);
  LblCalMsg->setCaption(Voce(4) + QStringLiteral(" <") + CmdCalStart->Caption() + QStringLiteral(">"));
  ColoraPulsante(CmdCalCancel, false);
  ColoraPulsante(CmdCalOk, false);
  ColoraPulsante(CmdCalStart, EcuInLinea());
  LblCalStep->setCaption(entry(44));
  PRG_Avanzamento->setValue(0);
  SLD_Ugelli->hide();
  SeguiChiusuraFinestra();
}

bool FrmAutoTuning::EcuInLinea() {
  // A lost answer raises the search at once, before the state leaves 2.
  const int32_t stato = ModMain::StatoConnessione;
  // State 7 is a run in progress. A run that ends on a lost link leaves state 2 with
  // RichiestaConnessione at 1: the state alone would pass, and the second test is what keeps Start
  // off until the link is searched again.
  return (stato == 2 || stato == 3 || stato == 7) && ModMain::RichiestaConnessione != 1;
}

// Refreshes Start and the three gauges from the last ECU image. RichiestaAutoTuning is tested
// beside state 7 to cover the time between the click on Start and the run's beginning, when Start
// must stay disabled. The button is touched only when its state really changes.
void FrmAutoTuning::VisualizzaDatiTune() {
  // Between runs Start follows the link: a run started on a lost link (or
  // offline) could only fail. The run itself keeps the buttons.
  if (ModMain::StatoConnessione != 7 && ModMain::RichiestaAutoTuning != 1 &&
      CmdCalStart->isEnabled() != EcuInLinea())
    ColoraPulsante(CmdCalStart, EcuInLinea());
  if (!EcuInLinea()) {
    // The image holds the last values read, not what the engine does now:
    // the needles rest and the gauges read no value.
    for (shell::Tachyonizer* t : {TK_RPM, TK_TRID, TK_Press}) {
      t->setTK_ValOre(0);
      t->setTK_ValCha(QStringLiteral("---"));
    }
    return;
  }
  // Needle and text use different scales. A speed of 3500 puts the needle at 35 and writes 3500; a
  // pressure of 1230 puts it at 12 and writes 1.23. The water temperature is used as it is.
  const double giri = ModTaratura::Valore(1, 32);
  const int32_t acqua = ModTaratura::Valore(1, 42);
  const double pressione = ModTaratura::Valore(1, 33);
  TK_RPM->setTK_ValOre(static_cast<float>(giri / 100.0));
  TK_RPM->setTK_ValCha(QString::number(static_cast<long>(giri)));
  TK_TRID->setTK_ValOre(static_cast<float>(acqua));
  TK_TRID->setTK_ValCha(QString::number(acqua));
  TK_Press->setTK_ValOre(static_cast<float>(gui::roundHalfEven(pressione / 100.0)));
  TK_Press->setTK_ValCha(gui::numberToText(gui::roundHalfEven(pressione / 1000.0, 2)));
}

// Petrol times beyond the range fill or empty the bar, while the caption shows the true time:
// 12500 gives a full bar and 12.5. The bar is bright red while live and dark red otherwise.
void FrmAutoTuning::VisualizzaTempiCampionamentoBenzina(int32_t tempo, bool live) {
  const ValoreBarra v = ValoreBarraTempo(tempo, ShpTaraTbenz->Min(), ShpTaraTbenz->Max(), true);
  ShpTaraTbenz->setValue(v.valore);
  LblTaraTbenz->setCaption(TestoTempo(tagBenz_, tempo));
  ShpTaraTbenz->setBarColor(live ? 255 : 192);
}

void FrmAutoTuning::VisualizzaTempiCampionamentoGas(int32_t tempo, bool live) {
  const ValoreBarra v = ValoreBarraTempo(tempo, ShpTaraTgas->Min(), ShpTaraTgas->Max(), false);
  // Unlike petrol, a gas time out of range leaves the bar at its last level, and only the caption
  // follows the new time. Live and idle colours are bright and dark cyan.
  if (!v.tieni) ShpTaraTgas->setValue(v.valore);
  LblTaraTGas->setCaption(TestoTempo(tagGas_, tempo));
  ShpTaraTgas->setBarColor(live ? 16776960 : 12632064);
}

// The argument means "off": true hides the lamp, false shows it and lets it blink. It has no timer
// and must be called repeatedly, as attendiAnnulla does about every 20 ms; the fill is swapped
// only once the clock has passed ProssimoLampeggio, so the calling pace does not set the blinking
// pace.
void FrmAutoTuning::LampeggioInTaratura(bool spento) {
  ShpLampa->setVisible(!spento);
  if (spento) return;
  const double adesso = ModTaratura::Seam().Adesso();
  if (adesso > ProssimoLampeggio) {
    stileLampa_ = stileLampa_ == 1 ? 0 : 1;
    ShpLampa->setBackStyle(stileLampa_);
    ShpLampa->setFillStyle(stileLampa_ == 1 ? gui::Shape::vbFSSolid : gui::Shape::vbFSTransparent);
    ProssimoLampeggio = adesso + 250000;
  }
}

// Does not run the tuning itself: it checks that a run may start, resets the shared state and
// raises RichiestaAutoTuning, which the main window's tick picks up. In state 4 the click is
// ignored, and with SonoAnticipato() true the user gets a message and nothing is changed.
void FrmAutoTuning::CmdCalStart_Click() {
  if (ModMain::StatoConnessione == 4) return;
  if (changeover::SonoAnticipato()) {
    msgbox::Request r;
    r.text = aOtto(Voce(47));
    r.title = mainwindow::MDIFrm::Istanza() ? aOtto(mainwindow::MDIFrm::Istanza()->windowTitle()) : std::string();
    r.icon = msgbox::Icon::Critical;
    msgbox::show(r);
    return;
  }
  if (ModTaratura::Valore(2, 1) == 0 && ModTaratura::Valore(2, 0) == 3) {
    // The change to write is stored before the operation that uses it is requested, and the wait
    // comes before the run is requested, to give the write time to go first.
    ModBlck::ModificheBlocco15 = {ParametroScrittura{16, 5, 16}};
    ModMain::RichiediOperazione(54, true);
    ModTaratura::Seam().Attendi(500000);
  }
  ModMain::RichiestaAutoTuning = 1;
  // The end of a run does not clear AnnullaTaratura, so a cancel from the previous run would still
  // read -1 and the new one would be taken as cancelled.
  ModTaratura::AnnullaTaratura = 0;
  ModTaratura::RisultatoConfermato = false;
  ModTaratura::TaraturaLasciata = false;
  ModTaratura::PassoCorrente = 0;
  ModTaratura::TBenzMin = 0;
  ModTaratura::RpmMinimi = 200;
  ModTaratura::FattoreScalaCorrezione = 110;
  ModTaratura::TempTaratura = 50;
  ColoraPulsante(CmdCalStart, false);
  ColoraPulsante(CmdCalCancel, true);
  SLD_Ugelli->setSL_ValOre(0);
  SLD_Ugelli->setSL_STRVal(QStringLiteral("---"));
  // The same three pages are enabled again at the end of the run by AbilitaComandi(true); a name
  // added here must be added there too, or that page stays locked.
  if (mainwindow::MDIFrm* mdi = mainwindow::MDIFrm::Istanza())
    for (const char* nome : {"FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FrmCommutatore"})
      if (mainwindow::PaginaMDI* f = mdi->Form(nome)) f->setEnabled(false);
  LampeggioInTaratura(true);
  SLD_Ugelli->show();
}

// These handlers only leave a flag, with -1 for true, and the run acts on it when it next looks.
// Nothing has stopped yet when the click returns.
void FrmAutoTuning::CmdCalOk_Click() { ModTaratura::ConfermaTaratura = -1; }
void FrmAutoTuning::CmdCalCancel_Click() { ModTaratura::AnnullaTaratura = -1; }
// The values 0, 1 and 2 follow the same order as the pictures drawn by quadroRisultato.
void FrmAutoTuning::cmd_retta_Click() { ModTaratura::TipoRisultatoTaratura = 0; }
void FrmAutoTuning::cmd_mappa_Click() { ModTaratura::TipoRisultatoTaratura = 1; }
void FrmAutoTuning::cmd_Easy_Click() { ModTaratura::TipoRisultatoTaratura = 2; }

void FrmAutoTuning::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // 27 is Escape. Zeroing the code marks the key as used. Changing page hides this one, so during
  // a run Escape also ends the run through hideEvent.
  if (KeyCode == 27) {
    KeyCode = 0;
    if (mainwindow::MDIFrm* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
  }
}

void FrmAutoTuning::keyReleaseEvent(QKeyEvent* e) {
  // A held key sends repeated releases in Qt; skipping them makes one press count once. The base
  // class still receives every event.
  if (!e->isAutoRepeat()) {
    int code = gui::vbKeyCode(e);
    if (code != 0) Form_KeyUp(code, 0);
  }
  PaginaMDI::keyReleaseEvent(e);
}

// The gauges are created one after another, so a layout pass during construction may find some
// still missing; hence a test on each.
void FrmAutoTuning::layoutHook() {
  if (TK_RPM) TK_RPM->Aggiorna_Parametri_Visuali();
  if (TK_Press) TK_Press->Aggiorna_Parametri_Visuali();
  if (TK_TRID) TK_TRID->Aggiorna_Parametri_Visuali();
}

void FrmAutoTuning::hideEvent(QHideEvent* e) {
  // Another page shown while a run is on (HOME, Esc, the corner panel):
  // the run's questions and its Ok are on this page only, so the run ends
  // (cancelled, or as its Ok once the result is being stored) and the main
  // window gets its poll back. A minimised window is not a page left.
  if (!e->spontaneous() && (ModMain::StatoConnessione == 7 || ModMain::RichiestaAutoTuning == 1))
    ModTaratura::LasciaTaratura();
  PaginaMDI::hideEvent(e);
}

void FrmAutoTuning::showEvent(QShowEvent* e) {
  SeguiChiusuraFinestra();
  PaginaMDI::showEvent(e);
}

// While the page has no parent window, window() returns the page itself and there is nothing to
// follow yet. That is why this is tried again at each show and each preset. The filter is removed
// from the old window first, so that only the current one has its close held back.
void FrmAutoTuning::SeguiChiusuraFinestra() {
  QWidget* w = window();
  if (!w || w == this || w == finestraSeguita_) return;
  if (finestraSeguita_) finestraSeguita_->removeEventFilter(this);
  w->installEventFilter(this);
  finestraSeguita_ = w;
}

// PassoCorrente keeps its last value after a run, so it cannot tell alone that one is on; state 7
// is required as well.
bool FrmAutoTuning::eventFilter(QObject* watched, QEvent* e) {
  // Closing the window while a run is on ends the run first: cancelled (the
  // ECU rolled back over a link still in use), or as its Ok once the result
  // is being stored; only then does the close go on to the quit (a quit
  // request raised at once would stop the run's last exchanges).
  if (watched == finestraSeguita_ && e->type() == QEvent::Close && ModTaratura::PassoCorrente > 0 &&
      ModMain::StatoConnessione == 7) {
    ModTaratura::LasciaTaratura();
    // Both answers are needed: ignore() tells Qt that the close was refused, and returning true
    // keeps the event from the window's own handler.
    e->ignore();
    if (!chiusuraRinviata_) {
      chiusuraRinviata_ = new QTimer(this);
      connect(chiusuraRinviata_, &QTimer::timeout, this, [this] {
        // The timer checks every 50 ms until the run has left state 7, then stops and closes the
        // window again. That second close passes through the filter because the state is no longer
        // 7. The timer is created once and reused, so repeated attempts to close do not add more.
        if (ModMain::StatoConnessione == 7) return;
        chiusuraRinviata_->stop();
        if (finestraSeguita_) static_cast<QWidget*>(finestraSeguita_)->close();
      });
    }
    chiusuraRinviata_->start(50);
    return true;
  }
  return PaginaMDI::eventFilter(watched, e);
}

// ---- What the run drives ----

void FrmAutoTuning::ImpostaMessaggio(const std::string& testo) {
  LblCalMsg->setCaption(ModLingue::TestoInterfaccia(testo));
}
std::string FrmAutoTuning::Messaggio() const { return aOtto(LblCalMsg->Caption()); }
void FrmAutoTuning::MostraMessaggio(bool visibile) { LblCalMsg->setVisible(visibile); }
// The end of a cancelled run blinks the message by inverting this value ten times, 250 ms apart.
// Ten is even, so a message visible at the start is visible at the end.
bool FrmAutoTuning::MessaggioVisibile() const { return LblCalMsg->Visible(); }
void FrmAutoTuning::ImpostaPasso(const std::string& testo) { LblCalStep->setCaption(ModLingue::TestoInterfaccia(testo)); }
void FrmAutoTuning::ImpostaAvanzamento(int32_t valore) { PRG_Avanzamento->setValue(valore); }
void FrmAutoTuning::MostraStatoTara(bool visibile) { FrmStatoTara->setVisible(visibile); }
void FrmAutoTuning::AbilitaStart(bool abilitato) { ColoraPulsante(CmdCalStart, abilitato); }
void FrmAutoTuning::AbilitaOk(bool abilitato) { ColoraPulsante(CmdCalOk, abilitato); }
void FrmAutoTuning::AbilitaAnnulla(bool abilitato) { ColoraPulsante(CmdCalCancel, abilitato); }
void FrmAutoTuning::AbilitaTipoIniettore(bool abilitato) { CmbTipoInj->setEnabled(abilitato); }
// Label and list go together. The result buttons in the same area are not touched: the caller has
// to hide them.
void FrmAutoTuning::MostraSceltaIniettore(bool visibile) {
  CmbTipoInj->setVisible(visibile);
  LBL_Iniettore->setVisible(visibile);
}
// Gives the position in the list, not the ECU's identifier; that is the element of IdTipiIniettore
// at the same position. It is negative when nothing is selected.
int32_t FrmAutoTuning::TipoIniettoreScelto() const { return CmbTipoInj->ListIndex(); }
void FrmAutoTuning::MostraTipiRisultato(bool rettaEMappa, bool easy) {
  // The earlier edition has no result-kind buttons: the ECU's mode decides.
  const bool pulsanti = !ModTaratura::EdizionePrecedente();
  cmd_retta->setVisible(pulsanti && rettaEMappa);
  cmd_mappa->setVisible(pulsanti && rettaEMappa);
  cmd_Easy->setVisible(pulsanti && easy);
}
// Each call swaps the colour, so here, unlike the lamp, the caller sets the pace. CorniceNormale
// must follow the last call, or the frame may stay in the blinking colour.
void FrmAutoTuning::LampeggiaCornice() {
  corniceAccesa_ = !corniceAccesa_;
  Shape1->setBorderColor(corniceAccesa_ ? kCorniceLampeggio : kAttivo);
}
void FrmAutoTuning::CorniceNormale() {
  corniceAccesa_ = false;
  Shape1->setBorderColor(kAttivo);
}
void FrmAutoTuning::MostraUgelli(bool visibile) { SLD_Ugelli->setVisible(visibile); }
void FrmAutoTuning::ImpostaUgelli(const std::string& testo, double valore) {
  SLD_Ugelli->setSL_STRVal(ModLingue::TestoInterfaccia(testo));
  // Compared as float because that is what the slide is given: a double such as 0.1 differs from
  // its float form, and comparing without the cast would set the same value again at every call.
  if (SLD_Ugelli->SL_ValOre() != static_cast<float>(valore)) SLD_Ugelli->setSL_ValOre(static_cast<float>(valore));
}
double FrmAutoTuning::ValoreUgelli() const { return SLD_Ugelli->SL_ValOre(); }
// The captions are read from the buttons, so messages that quote them, such as InvitoAvvio, always
// match what the user sees in the current language.
std::string FrmAutoTuning::DidascaliaStart() const { return aOtto(CmdCalStart->Caption()); }
std::string FrmAutoTuning::DidascaliaOk() const { return aOtto(CmdCalOk->Caption()); }
std::string FrmAutoTuning::DidascaliaAnnulla() const { return aOtto(CmdCalCancel->Caption()); }

}  // namespace autotuning
