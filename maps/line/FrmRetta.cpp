/*
 * Draws the line that relates petrol time (across) to gas time (up) and lets the user edit it. The
 * data live in the shared ModRetta::PuntiRetta and ModBlck::VettoreRetta; the widgets only show
 * them, except that the selected point is held in the labels' background colour. A pressed button
 * starts the repeater, whose steps change the points and replot them; the release sets a deadline,
 * and the timer then requests the write to the ECU. A resize comes in through layoutHook, which
 * recomputes the geometry before anything is placed. VisualizzaPuntoInjTimeMod moves the live
 * markers separately.
 */
#include "maps/line/FrmRetta.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "gui/PictureStore.h"
#include "gui/AnsiText.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/Repeater.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"

namespace maps {

namespace {

using gui::RGB;
using linea::Pulsante;

const gui::BgrColor kSfondoPagina = RGB(199, 213, 250);
const gui::BgrColor kTitolo = RGB(151, 165, 202);
const gui::BgrColor kArancio = RGB(255, 128, 0);
const gui::BgrColor kVerdeChiaro = RGB(128, 255, 128);
const gui::BgrColor kBluScuro = RGB(0, 0, 192);
const gui::BgrColor kGrigioGriglia = RGB(64, 64, 64);
const gui::BgrColor kNero = RGB(0, 0, 0);
constexpr int kEsc = 27, kTastoX = 88, kCtrl = 2;

DatiRetta& punti() { return ModRetta::PuntiRetta; }
int32_t tempoMorto() { return ModBlck::ValoreBlocco(15, 0); }

QPixmap freccia(int direzione) {  // 0 up, 1 down, 2 left, 3 right
  QPolygonF f;
  switch (direzione) {
    case 0: f << QPointF(12, 4) << QPointF(21, 19) << QPointF(3, 19); break;
    case 1: f << QPointF(12, 20) << QPointF(21, 5) << QPointF(3, 5); break;
    case 2: f << QPointF(4, 12) << QPointF(19, 3) << QPointF(19, 21); break;
    default: f << QPointF(20, 12) << QPointF(5, 3) << QPointF(5, 21); break;
  }
  return gui::DisegnaPoligono(24, 24, QColor(40, 40, 90), f);
}

// The orange background is the selection itself, with no variable behind it. Code that paints a
// point label orange selects that point, so the colour cannot be used on these labels for anything
// else.
bool selezionato(const gui::Control* c) { return c && c->BackColor() == kArancio; }

}  // namespace

FrmRetta::FrmRetta(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmRetta", gui::kPageSize, parent, env) {
  setObjectName(QStringLiteral("FrmRetta"));
  setKeyPreview(true);
  setMarker("[Frm_Retta]");
  // Only the controls column is scaled; the plot is rebuilt from its frame.
  resizeRule().skipTagZero = true;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoPagina));
  setPalette(pal);

  auto descrivi = [](gui::ControlKind k, const char* nome, int indice, gui::TwipsRect box, const char* contenitore = "") {
    gui::ControlSpec s;
    s.kind = k;
    s.name = nome;
    s.index = indice;
    s.box = box;
    s.container = contenitore;
    // The tag is what skipTagZero goes by: elements inside the plot's frame stay out of the page
    // scaling, because DisegnaGrafico computes their places from the frame's size.
    if (std::string(contenitore) == "FrmMod") s.tag = "0";
    return s;
  };
  {
    auto s = descrivi(gui::ControlKind::Shape, "SHP_Contorno", -1, {0, 0, 12015, 7035});
    auto* c = add<gui::Shape>(s);
    c->setBorderWidth(3);
    c->setBorderColor(RGB(153, 153, 153));
  }
  {
    auto s = descrivi(gui::ControlKind::Frame, "FrmMod", -1, {120, 120, 8055, 6795});
    s.backColor = kSfondoPagina;
    frmMod_ = add<gui::Frame>(s);
    frmMod_->setBorderStyle(0);
  }
  auto titolo = [&](const char* nome, gui::TwipsRect box) {
    auto s = descrivi(gui::ControlKind::TextBox, nome, -1, box);
    s.font = {"Tahoma", 8.25, true};
    s.backColor = kTitolo;
    auto* t = add<gui::TextBox>(s);
    t->setLocked(true);
    t->setAlignment(2);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
  };
  titolo("TxtGasMod", {60, 60, 1350, 405});
  titolo("TxtPetrolMod", {6705, 6510, 1350, 405});
  {
    auto s = descrivi(gui::ControlKind::Frame, "FRM_RetCtrl", -1, {8280, 120, 3630, 6795});
    s.backColor = kSfondoPagina;
    ctrl_ = add<gui::Frame>(s);
    ctrl_->setBorderStyle(0);
  }
  // ---- The plot's designed elements ----
  {
    auto s = descrivi(gui::ControlKind::Shape, "ShpBackMod", -1, {330, 173, 7455, 6277}, "FrmMod");
    auto* c = add<gui::Shape>(s);
    c->setFillStyle(gui::Shape::vbFSSolid);
    c->setFillColor(RGB(255, 255, 224));
    c->setBorderStyle(gui::Shape::vbBSNone);
  }
  // Elements with index 0 are the designed ones; DisegnaGrafico loads the further indexes of the
  // same name when it first needs them. Names and indexes here must therefore match the ones it
  // asks for.
  for (const char* n : {"LneXMod", "LneYMod"}) {
    auto* l = add<gui::Line>(descrivi(gui::ControlKind::Line, n, 0, {}, "FrmMod"));
    l->setBorderColor(kNero);
  }
  auto numero = [&](const char* n) {
    auto s = descrivi(gui::ControlKind::Label, n, 0, {0, 0, 300, 195}, "FrmMod");
    s.font = {"Tahoma", 8.25, true};
    s.caption = gui::CaptionSource::fixed("0");
    auto* l = add<gui::Label>(s);
    l->setBackStyle(0);
    l->setAutoSize(true);
  };
  numero("LblXMod");
  numero("LblYMod");
  {
    auto s = descrivi(gui::ControlKind::Shape, "ShpPunti", 0, {0, 0, 45, 45}, "FrmMod");
    s.visible = false;
    auto* c = add<gui::Shape>(s);
    c->setFillStyle(gui::Shape::vbFSSolid);
    c->setFillColor(RGB(128, 0, 0));
    c->setBorderColor(RGB(128, 0, 0));
  }
  {
    auto s = descrivi(gui::ControlKind::Label, "LblPntMod", 0, {0, 0, 270, 270}, "FrmMod");
    s.font = {"Tahoma", 8.25, true};
    s.caption = gui::CaptionSource::fixed("0");
    s.backColor = kVerdeChiaro;
    auto* l = add<gui::Label>(s);
    l->setBorderStyle(1);
    l->setAlignment(2);
    l->setBackStyle(1);
  }
  {
    auto* l = add<gui::Line>(descrivi(gui::ControlKind::Line, "LineRMod", 0, {}, "FrmMod"));
    l->setBorderColor(RGB(255, 0, 0));
    l->setBorderWidth(2);
    rifLinea_ = add<gui::Line>(descrivi(gui::ControlKind::Line, "LineRifModel", 0, {}, "FrmMod"));
    rifLinea_->setBorderColor(RGB(0, 255, 0));
    rifLinea_->setBorderWidth(2);
  }
  {
    auto s = descrivi(gui::ControlKind::Shape, "ShpMinOpen", -1, {330, 6000, 7455, 0}, "FrmMod");
    minOpen_ = add<gui::Shape>(s);
    minOpen_->setFillStyle(gui::Shape::vbFSSolid);
    minOpen_->setFillColor(RGB(255, 128, 128));
    minOpen_->setBorderStyle(gui::Shape::vbBSNone);
    // Mask drawing combines the fill with what lies beneath, so the grid stays readable through
    // the zone.
    minOpen_->setDrawMode(gui::Shape::vbMaskPen);
    auto l = descrivi(gui::ControlKind::Label, "LblMinOn", -1, {4000, 5800, 3000, 195}, "FrmMod");
    l.font = {"Tahoma", 8.25, true};
    lblMinOn_ = add<gui::Label>(l);
    lblMinOn_->setBackStyle(0);
    lblMinOn_->setAlignment(1);
    lblMinOn_->setAutoSize(true);
  }
  {
    auto s = descrivi(gui::ControlKind::Shape, "ShpInjTimeMod", 0, {0, 0, 195, 195}, "FrmMod");
    auto* c = add<gui::Shape>(s);
    c->setShape(gui::Shape::vbShapeCircle);
    c->setFillStyle(gui::Shape::vbFSSolid);
    c->setFillColor(kArancio);
    auto r = descrivi(gui::ControlKind::Shape, "ShpRifTB", -1, {0, 173, 15, 6277}, "FrmMod");
    r.visible = false;
    rifTB_ = add<gui::Shape>(r);
    rifTB_->setFillStyle(gui::Shape::vbFSSolid);
    rifTB_->setFillColor(kNero);
    rifTB_->setDrawMode(gui::Shape::vbMaskPen);
  }
  {
    auto s = descrivi(gui::ControlKind::TextBox, "Text1", -1, {1620, 900, 90, 225});
    add<gui::TextBox>(s);
  }

  // ---- The controls column ----
  auto forma = [&](int i, gui::TwipsRect box) {
    auto* c = add<gui::Shape>(descrivi(gui::ControlKind::Shape, "SHP", i, box, "FRM_RetCtrl"));
    c->setBorderWidth(2);
  };
  forma(0, {15, 60, 3600, 6720});
  forma(1, {15, 3840, 3600, 15});
  forma(3, {15, 5340, 3600, 15});
  auto etichettaCtrl = [&](const char* nome, int indice, gui::TwipsRect box, bool grassetto, const char* testo = "") {
    auto s = descrivi(gui::ControlKind::Label, nome, indice, box, "FRM_RetCtrl");
    s.font = {"Tahoma", 8.25, grassetto};
    if (*testo) s.caption = gui::CaptionSource::fixed(testo);
    auto* l = add<gui::Label>(s);
    l->setBackStyle(0);
    l->setAlignment(2);
    return l;
  };
  auto lettura = [&](const char* nome, int indice, gui::TwipsRect box, bool grassetto) {
    auto s = descrivi(gui::ControlKind::Label, nome, indice, box, "FRM_RetCtrl");
    s.font = {"Tahoma", 9.75, grassetto};
    s.backColor = kSfondoPagina;
    auto* l = add<gui::Label>(s);
    l->setBorderStyle(1);
    // The readouts need an opaque background, unlike the plain captions above, because colora()
    // shows the selection by changing it.
    l->setBackStyle(1);
    l->setAlignment(2);
    return l;
  };
  etichettaCtrl("LblPlace", -1, {240, 120, 975, 315}, true);
  etichettaCtrl("LblMul", -1, {1200, 120, 975, 315}, true);
  // Row r shows point r + 1: row 0 is point 1 and row 7 is point 8. Point 0 has a label on the
  // plot but no row here.
  for (int r = 0; r < 8; ++r) {
    etichettaCtrl("LblXPos", 8 + r, {60, 480.0 + 420 * r, 255, 315}, true, std::to_string(r + 1).c_str());
    auto* x = lettura("TxtXPos", r, {300, 420.0 + 420 * r, 855, 375}, false);
    auto* y = lettura("TxtYPos", r, {1260, 420.0 + 420 * r, 855, 375}, true);
    connect(x, &gui::Label::Click, this, [this, r] { TxtXPos_Click(r); });
    connect(y, &gui::Label::Click, this, [this, r] { TxtYPos_Click(r); });
  }
  auto tasto = [&](const char* nome, gui::TwipsRect box, gui::BgrColor colore = gui::kNoColor) {
    auto s = descrivi(gui::ControlKind::KqButton, nome, -1, box, "FRM_RetCtrl");
    s.font = {"Tahoma", 8.25, true};
    s.backColor = colore;
    return add<gui::KqButton>(s);
  };
  struct Passo {
    const char* nome;
    gui::TwipsRect box;
    Pulsante p;
    int glifo;
  };
  const Passo passi[] = {
      {"CmdDown", {2220, 780, 615, 555}, Pulsante::Giu, 1},       {"CmdUp", {2880, 780, 615, 555}, Pulsante::Su, 0},
      {"CmdRight", {2220, 2340, 615, 555}, Pulsante::Destra, 2},  {"CmdLeft", {2880, 2340, 615, 555}, Pulsante::Sinistra, 3},
      {"CmdAlfaDown", {1200, 4740, 555, 495}, Pulsante::AlfaGiu, 1}, {"CmdAlfaUp", {1740, 4740, 555, 495}, Pulsante::AlfaSu, 0},
      {"CmdOffsetDown", {2400, 4740, 555, 495}, Pulsante::OffsetGiu, 1},
      {"CmdOffsetUp", {2940, 4740, 555, 495}, Pulsante::OffsetSu, 0},
  };
  for (const Passo& p : passi) {
    auto* b = tasto(p.nome, p.box);
    b->setPicture(freccia(p.glifo));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    // The lambdas outlive the constructor and its local table, so they take a copy of the button's
    // code, not a reference to `p`.
    const Pulsante quale = p.p;
    connect(b, &gui::KqButton::MouseDown, this, [this, quale](int, int shift, double, double) { PremiPulsante(quale, shift); });
    connect(b, &gui::KqButton::MouseUp, this, [this, quale](int, int, double, double) { RilasciaPulsante(quale); });
  }
  etichettaCtrl("lbl_Correz", -1, {2220, 1380, 1275, 795}, false);
  etichettaCtrl("lbl_Pivot", -1, {2220, 2940, 1275, 795}, false);
  etichettaCtrl("lbl_ResetRetta", -1, {60, 3900, 1095, 795}, false);
  etichettaCtrl("LblAlfa", -1, {1200, 3900, 1095, 435}, true);
  etichettaCtrl("LblOffset", -1, {2400, 3900, 1095, 435}, true);
  auto* alfa = lettura("TxtALfaPos", -1, {1200, 4320, 1095, 375}, true);
  auto* off = lettura("TxtOffsetPos", -1, {2400, 4320, 1095, 375}, true);
  connect(alfa, &gui::Label::Click, this, [this] { TxtALfaPos_Click(); });
  connect(off, &gui::Label::Click, this, [this] { TxtOffsetPos_Click(); });
  {
    auto* r = tasto("CmdReset", {120, 4740, 975, 495}, RGB(255, 128, 128));
    r->setCaption("R");
    connect(r, &gui::KqButton::Click, this, [this] { CmdReset_Click(); });
    auto* rl = tasto("CmdResetLine", {2580, 120, 555, 495}, RGB(128, 255, 128));
    rl->setVisible(false);
    connect(rl, &gui::KqButton::Click, this, [this] { CmdResetLine_Click(); });
  }
  auto* sw = tasto("CmdSwitch2Mappa", {120, 5460, 1635, 570});
  auto* tc = tasto("CmdTableComp", {1860, 5460, 1635, 570});
  auto* acc = tasto("CmdAccelera", {120, 6060, 1635, 570});
  auto* ex = tasto("CmdExtraInj", {1860, 6060, 1635, 570});
  connect(sw, &gui::KqButton::Click, this, [this] { CmdSwitch2Mappa_Click(); });
  connect(tc, &gui::KqButton::Click, this, [this] { ApriCompensazioni(0); });
  connect(acc, &gui::KqButton::Click, this, [this] { ApriCompensazioni(2); });
  connect(ex, &gui::KqButton::Click, this, [this] { ApriCompensazioni(3); });

  ripetitore_ = new gui::Repeater(this);
  // The callback reads premuto_ at each step instead of capturing a button, so PremiPulsante must
  // set that member before it starts the repeater.
  ripetitore_->step = [this](int) { passo(premuto_); };
  // The tick also sends the writes that are due. An edit released now is due after 250 ms and so
  // normally goes out between 250 and 450 ms later.
  timer1_.setInterval(200);
  connect(&timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  timer1_.start();

  // Form_Load.
  CaricaLingua();
  // The order matters: InizVarMod sets the geometry DisegnaGrafico draws by, and DisegnaGrafico
  // fills the vectors of labels, segments and dots that PlottaMatricePuntiMod indexes without
  // checking their size.
  InizVarMod();
  DisegnaGrafico();
  DisponiMatriceModDefault();
  PlottaMatricePuntiMod(false);
  AggiornaStatoPuntoMod();
  PlottaRettaRiferimento();
  DeselezionaPuntiMod();
}

FrmRetta::~FrmRetta() = default;

// ---- Texts ----

void FrmRetta::CaricaLingua() {
  setMarker("[Frm_Retta]");
  texts().locate(0);
  auto imposta = [this](const char* nome, int voce) {
    if (gui::Control* c = control(nome)) c->setCaptionText(T(voce));
  };
  imposta("TxtGasMod", 1);
  imposta("TxtPetrolMod", 2);
  imposta("LblPlace", 4);
  imposta("LblMul", 5);
  imposta("LblAlfa", 7);
  imposta("LblOffset", 8);
  // Tags store texts for later use: the questions asked before a reset or a change to the map, and
  // the words put before the minimum opening value. They are kept in ANSI form because their
  // readers expect that.
  auto tag = [this](const char* nome, int voce) {
    if (gui::Control* c = control(nome)) c->setTag(gui::toAnsi(T(voce)));
  };
  tag("CmdReset", 9);
  tag("CmdResetLine", 10);
  tag("CmdSwitch2Mappa", 11);
  tag("LblTDead", 12);
  tag("LblMinOn", 13);
  // AggiornaStatoPuntoMod puts this text before the dead time in the tooltip of lblMinOn_. Keeping
  // it in a member makes that independent of a LblTDead control being present.
  tagMorto_ = gui::toAnsi(T(12));
  imposta("CmdTableComp", 15);
  imposta("lbl_ResetRetta", 16);
  auto suggerimento = [this](const char* nome, int voce) {
    if (gui::Control* c = control(nome)) c->widget()->setToolTip(T(voce));
  };
  suggerimento("CmdReset", 16);
  imposta("lbl_Correz", 17);
  suggerimento("CmdDown", 17);
  suggerimento("CmdUp", 17);
  imposta("lbl_Pivot", 18);
  suggerimento("CmdLeft", 18);
  suggerimento("CmdRight", 18);
  suggerimento("CmdResetLine", 19);
  suggerimento("CmdSwitch2Mappa", 20);
  imposta("CmdSwitch2Mappa", 20);
  const gui::TextSource& d = dictionary();
  // A negative language number, meaning none is chosen, falls back to language 0 so that the
  // lookups below have a valid index.
  const int lang = d.IdLingua() < 0 ? 0 : d.IdLingua();
  // This page finds the map page's marker among the current language's texts.
  const int n = gui::findMarker(d, "[Frm_Matrix]", lang);
  // These two captions are entries 10 and 11 after the map page's marker, not texts of this page.
  // Moving entries in that section of the dictionary changes these buttons too.
  if (gui::Control* c = control("CmdExtraInj")) c->setCaptionText(gui::fromAnsi(d.VoceDizionario(lang, n + 10)));
  if (gui::Control* c = control("CmdAccelera")) c->setCaptionText(gui::fromAnsi(d.VoceDizionario(lang, n + 11)));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// ---- The plot ----

gui::Label* FrmRetta::etichetta(int k) const { return etichette_.at(static_cast<size_t>(k)); }
// at() throws for an index outside 0 to 15, and for any index before DisegnaGrafico has filled the
// vector.
gui::Shape* FrmRetta::marcatore(int s) const { return marcatori_.at(static_cast<size_t>(s)); }

void FrmRetta::InizVarMod() { geo_ = linea::InizVarMod(frmMod_->Width(), frmMod_->Height()); }

void FrmRetta::DisegnaGrafico() {
  // Everything here follows from the plot's scale alone: with the same
  // scale and the elements made, the plot stands as it is (the next
  // placing of the points is what changes).
  if (!punti_.empty() && geoDisegnata_ && geoDisegnata_->FattoreScalaX == geo_.FattoreScalaX &&
      geoDisegnata_->FattoreScalaY == geo_.FattoreScalaY && geoDisegnata_->OrigineY == geo_.OrigineY)
    return;
  geoDisegnata_ = geo_;
  // The redraw below brings labels and borders to the front, over the live markers. Clearing the
  // flag makes the next VisualizzaPuntoInjTimeMod raise the markers again.
  marcatoriInCima_ = false;
  const double x0 = geo_.OrigineX, y0 = geo_.OrigineY;
  const double fx = geo_.FattoreScalaX, fy = geo_.FattoreScalaY;
  // Screen coordinates grow downward, so the top of the gas axis is the origin minus the scaled
  // range.
  const double cimaGas = y0 - geo_.ScalaGas * fy;
  const double fineBenzina = x0 + geo_.ScalaBenzina * fx;
  get<gui::Line>("LneXMod", 0)->setPoints(x0, y0, x0, cimaGas);
  get<gui::Line>("LneYMod", 0)->setPoints(x0, y0, fineBenzina, y0);
  auto* lx0 = get<gui::Label>("LblXMod", 0);
  auto* ly0 = get<gui::Label>("LblYMod", 0);
  lx0->Move(x0 - lx0->Width() / 2, y0 + 100);
  ly0->Move(x0 - ly0->Width() - 120, y0 - ly0->Height() / 2);
  // Takes the element when it exists and loads it otherwise, so a redraw after a resize reuses the
  // widgets. The pointer argument is not used; it only tells the compiler which type T is.
  auto crea = [this]<class T>(T*, const char* nome, int i) {
    T* c = get<T>(nome, i);
    if (!c) c = Load<T>(nome, i);
    return c;
  };
  // There is one grid line for every 2 units: a petrol scale of 20 gives ten lines, numbered 2 to
  // 20.
  const int verticali = static_cast<int>(geo_.ScalaBenzina / 2);
  for (int j = 1; j <= verticali; ++j) {
    auto* l = crea(static_cast<gui::Line*>(nullptr), "LneXMod", j);
    l->setBorderStyle(3);
    l->setBorderColor(kGrigioGriglia);
    l->setVisible(true);
    const double x = x0 + 2.0 * j * fx;
    l->setPoints(x, y0, x, cimaGas);
    auto* n = crea(static_cast<gui::Label*>(nullptr), "LblXMod", j);
    n->setBackStyle(0);
    n->setAutoSize(true);
    n->setCaption(QString::number(2 * j));
    n->setVisible(true);
    n->Move(x - n->Width() / 2, lx0->Top());
  }
  auto* benzina = get<gui::TextBox>("TxtPetrolMod");
  if (benzina)
    benzina->Move(frmMod_->Left() + frmMod_->Width() - benzina->Width() - 60,
                  frmMod_->Top() + frmMod_->Height() - benzina->Height());
  const int orizzontali = static_cast<int>(geo_.ScalaGas / 2);
  for (int j = 1; j <= orizzontali; ++j) {
    auto* l = crea(static_cast<gui::Line*>(nullptr), "LneYMod", j);
    l->setVisible(true);
    l->setBorderStyle(3);
    l->setBorderColor(kGrigioGriglia);
    const double y = y0 - 2.0 * j * fy;
    l->setPoints(x0, y, fineBenzina, y);
    auto* n = crea(static_cast<gui::Label*>(nullptr), "LblYMod", j);
    n->setBackStyle(0);
    n->setAutoSize(true);
    n->setVisible(true);
    n->setCaption(QString::number(2 * j));
    n->Move(x0 - n->Width() - 120, y - n->Height() / 2);
  }
  // A scale number under an axis caption would show half hidden: it is left
  // out (the captions sit at the plot's far corners).
  auto nascondiSotto = [this](const gui::Control* titolo, const char* nome, int quanti) {
    if (!titolo) return;
    // The captions lie on the page, the numbers in the plot's frame.
    const QRectF sopra(titolo->Left() - frmMod_->Left(), titolo->Top() - frmMod_->Top(), titolo->Width(),
                       titolo->Height());
    for (int j = 1; j <= quanti; ++j)
      if (auto* n = get<gui::Label>(nome, j))
        if (sopra.intersects(QRectF(n->Left(), n->Top(), n->Width(), n->Height()))) n->setVisible(false);
  };
  nascondiSotto(benzina, "LblXMod", verticali);
  nascondiSotto(get<gui::TextBox>("TxtGasMod"), "LblYMod", orizzontali);
  if (auto* bordo = get<gui::Line>("LneXMod", verticali)) {
    bordo->setVisible(true);
    bordo->setBorderColor(kNero);
    bordo->setBorderStyle(1);
    bordo->ZOrder(0);
    bordo->setPoints(fineBenzina, y0, fineBenzina, cimaGas);
  }
  {
    auto* cima = crea(static_cast<gui::Line*>(nullptr), "LneYMod", 16);
    cima->setVisible(true);
    cima->setBorderColor(kNero);
    cima->setBorderStyle(1);
    cima->ZOrder(0);
    cima->setPoints(x0, cimaGas, fineBenzina, cimaGas);
  }
  // Point labels: hidden and stacked, so the next placing shows them again.
  etichette_.clear();
  auto* e0 = get<gui::Label>("LblPntMod", 0);
  e0->Move(e0->Left(), e0->Top(), 270, 270);
  etichette_.push_back(e0);
  for (int k = 1; k <= 8; ++k) {
    gui::Label* e = get<gui::Label>("LblPntMod", k);
    // Style and click handler are set only when the label is created. Connecting on every redraw
    // would make one click run the handler several times.
    if (!e) {
      e = Load<gui::Label>("LblPntMod", k);
      e->setBorderStyle(1);
      e->setAlignment(2);
      e->setBackStyle(1);
      connect(e, &gui::Label::Click, this, [this, k] { LblPntMod_Click(k); });
    }
    e->setVisible(false);
    e->Move(e->Left(), etichette_.back()->Top() + 300, e0->Width(), e0->Height());
    e->setCaption(QString::number(k));
    etichette_.push_back(e);
  }
  // Label 0 is designed, not loaded in the loop above, so this property records that its click is
  // already connected. LblPntMod_Click ignores index 0, so a click there leaves the selection as
  // it was.
  if (etichette_.size() == 9 && !e0->property("kvrClick").isValid()) {
    e0->setProperty("kvrClick", true);
    connect(e0, &gui::Label::Click, this, [this] { LblPntMod_Click(0); });
  }
  for (gui::Label* e : etichette_) e->ZOrder(0);
  segmenti_.clear();
  segmenti_.push_back(get<gui::Line>("LineRMod", 0));
  for (int k = 1; k <= 7; ++k) {
    gui::Line* s = crea(static_cast<gui::Line*>(nullptr), "LineRMod", k);
    s->setBorderColor(RGB(255, 0, 0));
    s->setBorderWidth(2);
    const gui::Line* prima = segmenti_.back();
    s->setVisible(false);
    s->setPoints(s->X1(), s->Y1(), prima->X2(), prima->Y2() + 90);
    segmenti_.push_back(s);
  }
  // Sent to the back before the background shape is. The background goes behind it afterwards, and
  // the reverse order would hide the reference line under the fill.
  rifLinea_->ZOrder(1);
  if (auto* sfondo = get<gui::Shape>("ShpBackMod")) {
    sfondo->Move(x0, cimaGas, geo_.ScalaBenzina * fx + 15, geo_.ScalaGas * fy + 15);
    sfondo->ZOrder(1);
  }
  marcatori_.clear();
  auto* m0 = get<gui::Shape>("ShpInjTimeMod", 0);
  marcatori_.push_back(m0);
  for (int j = 1; j <= 15; ++j) {
    gui::Shape* m = get<gui::Shape>("ShpInjTimeMod", j);
    if (!m) {
      m = Load<gui::Shape>("ShpInjTimeMod", j);
      m->setShape(gui::Shape::vbShapeCircle);
      m->setFillStyle(gui::Shape::vbFSSolid);
      m->setVisible(true);
      // The red part grows with the sample's age, from 15 for marker 1 to 225 for marker 15, so
      // the trail fades toward white. The trail markers are also 60 twips smaller than the current
      // one.
      m->setFillColor(RGB(15 * j, 255, 255));
      m->Move(m->Left(), m->Top(), m0->Width() - 60, m0->Height() - 60);
    }
    marcatori_.push_back(m);
  }
  // Half sizes are kept so that each tick can centre the markers without asking the widgets.
  // Marker 1 stands for all the trailing ones, which are made the same size.
  mezzaL0_ = m0->Width() / 2;
  mezzaA0_ = m0->Height() / 2;
  mezzaL1_ = marcatori_[1]->Width() / 2;
  mezzaA1_ = marcatori_[1]->Height() / 2;
  // The 157 dots are made once, on the first draw. A filled punti_ is also what the test at the
  // top takes as proof that the elements exist, so it has to be filled after the other vectors.
  if (punti_.empty()) {
    auto* d0 = get<gui::Shape>("ShpPunti", 0);
    d0->setVisible(false);
    punti_.push_back(d0);
    for (int i = 1; i <= 156; ++i) {
      auto* d = Load<gui::Shape>("ShpPunti", i);
      d->setFillStyle(gui::Shape::vbFSSolid);
      d->setFillColor(RGB(128, 0, 0));
      d->setBorderColor(RGB(128, 0, 0));
      d->setVisible(d0->Visible());
      d->ZOrder(0);
      punti_.push_back(d);
    }
  }
  rifTB_->Move(rifTB_->Left(), cimaGas, rifTB_->Width(), geo_.ScalaGas * fy);
  // Half the width of marker 0, as whole text: 195 is stored as 97. VisualizzaPuntoInjTimeMod
  // reads it back for the reference bar.
  rifTB_->setTag(std::to_string(static_cast<int64_t>(gui::roundHalfEven(m0->Width())) / 2));
}

void FrmRetta::DisponiMatriceModDefault() { maps::DisponiMatriceModDefault(punti()); }

// Places dots, labels and segments from the shared data. What moved is hidden first and shown
// again at the end; with `Cinema` a 40 ms wait follows each of the 9 labels and 8 segments, about
// 0.68 s in all, so the line appears piece by piece.
void FrmRetta::PlottaMatricePuntiMod(bool Cinema) {
  // Dots that move are brought to the front and may cover the live markers, so their stacking has
  // to be made again.
  marcatoriInCima_ = false;
  const DatiRetta& p = punti();
  const int32_t morto = tempoMorto();
  const auto& v = ModBlck::VettoreRetta;
  const double mlD = gui::roundHalfEven(punti_[0]->Width() / 2), maD = gui::roundHalfEven(punti_[0]->Height() / 2);
  for (int i = 0; i <= 156; ++i) {
    // A vector with fewer than 157 entries is allowed: the dots past its end are drawn with ratio
    // 0.
    const double rapporto = static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0;
    const linea::Posizione pos = linea::PosizioneDot(geo_, i, rapporto, p.OffsetRetta, morto, mlD, maD);
    gui::Shape* d = punti_[static_cast<size_t>(i)];
    // Only what changed is moved. This runs at every step of a held button, and moving all the
    // widgets each time would cause needless repaints.
    if (d->Left() != pos.Left || d->Top() != pos.Top) {
      d->Move(pos.Left, pos.Top);
      d->ZOrder(0);
    }
  }
  // The positions are collected first because each segment needs both its ends: segment k joins
  // labels k and k + 1.
  std::array<linea::Posizione, 9> dove;
  for (size_t k = 0; k <= 8; ++k) {
    gui::Label* e = etichette_[k];
    dove[k] = linea::PosizioneEtichetta(geo_, p.Punto[k], p.Rapporto[k], p.OffsetRetta, morto, e->Width() / 2,
                                         e->Height() / 2);
    if (e->Left() != dove[k].Left || e->Top() != dove[k].Top) {
      e->Move(dove[k].Left, dove[k].Top);
      e->setVisible(false);
    }
  }
  for (size_t k = 0; k <= 7; ++k) {
    const linea::Segmento s = linea::SegmentoTra(dove[k], dove[k + 1], etichette_[k]->Width(), etichette_[k]->Height());
    gui::Line* l = segmenti_[k];
    if (l->X1() != s.X1 || l->Y1() != s.Y1 || l->X2() != s.X2 || l->Y2() != s.Y2) {
      l->setPoints(s.X1, s.Y1, s.X2, s.Y2);
      l->setVisible(false);
    }
  }
  for (gui::Label* e : etichette_) {
    if (!e->Visible()) e->setVisible(true);
    if (Cinema) ModLingue::AttendiMicrosecondi(40000);
  }
  for (gui::Line* l : segmenti_) {
    if (!l->Visible()) l->setVisible(true);
    if (Cinema) ModLingue::AttendiMicrosecondi(40000);
  }
}

void FrmRetta::DisponiZonaDiMinimaAperura() {
  auto* sfondo = get<gui::Shape>("ShpBackMod");
  // The minimum opening is stored in thousandths: 2500 stands for 2.5 units of the gas axis. The
  // strip is measured up from the plot's lower edge, and a negative value gives it no height.
  const double h = geo_.FattoreScalaY * ModBlck::ValoreBlocco(3, 36) / 1000.0;
  const double altezza = h > 0 ? h : 0;
  minOpen_->Move(sfondo->Left(), sfondo->Top() + sfondo->Height() - altezza, sfondo->Width(), altezza);
  minOpen_->ZOrder(0);
  marcatoriInCima_ = false;
  lblMinOn_->Move(minOpen_->Left() + minOpen_->Width() - lblMinOn_->Width() - 75,
                  minOpen_->Top() - lblMinOn_->Height() - 75);
  lblMinOn_->ZOrder(0);
}

void FrmRetta::PlottaRettaRiferimento() {
  const DatiRetta& p = punti();
  // The reference line comes from slope and offset alone, so it stays straight while single points
  // are moved away from it.
  const linea::Segmento s = linea::RettaRiferimento(geo_, p.AlfaRetta, p.OffsetRetta, tempoMorto());
  rifLinea_->setPoints(s.X1, s.Y1, s.X2, s.Y2);
}

void FrmRetta::Ridisponi_TabMod() {
  // The geometry comes first because everything after it is placed by geo_, and the minimum zone
  // comes last because it is laid over the background shape DisegnaGrafico has moved.
  InizVarMod();
  DisegnaGrafico();
  PlottaMatricePuntiMod(false);
  AggiornaStatoPuntoMod();
  PlottaRettaRiferimento();
  // chiediScrittura disables this column when it requests a write, and it is enabled again here.
  // Since layoutHook calls this method, a resize enables it too.
  ctrl_->setEnabled(true);
  DisponiZonaDiMinimaAperura();
}

void FrmRetta::layoutHook() { Ridisponi_TabMod(); }

// ---- Readouts and selection ----

void FrmRetta::AggiornaStatoPuntoMod() {
  const linea::Letture l = linea::CalcolaLetture(punti(), tempoMorto(), ModBlck::ValoreBlocco(3, 36),
                                                 ModMain::SeparatoreDecimale);
  for (int r = 0; r < 8; ++r) {
    get<gui::Label>("TxtXPos", r)->setCaption(QString::fromStdString(l.Posizione[static_cast<size_t>(r)]));
    get<gui::Label>("TxtYPos", r)->setCaption(QString::fromStdString(l.Correzione[static_cast<size_t>(r)]));
  }
  get<gui::Label>("TxtALfaPos")->setCaption(QString::fromStdString(l.Alfa));
  get<gui::Label>("TxtOffsetPos")->setCaption(QString::fromStdString(l.Offset));
  lblMinOn_->setCaption(gui::fromAnsi(lblMinOn_->Tag()) + QString::fromStdString(l.MinimaApertura));
  lblMinOn_->widget()->setToolTip(gui::fromAnsi(tagMorto_) + QString::fromStdString(l.TempoMorto));
  bool abilitata = false;
  // The enable flag is the next-to-last value of a table's block, where CopiaDaCelle writes it.
  // One active table among these four is enough to turn the current marker orange; block 16 does
  // not count here.
  for (int b : {7, 8, 9, 13}) {
    const size_t n = static_cast<size_t>(b);
    if (n < ModBlck::BlocchiEcu.size()) {
      const auto& val = ModBlck::BlocchiEcu[n].Valori;
      if (val.size() >= 2 && val[val.size() - 2] == 1) abilitata = true;
    }
  }
  const gui::BgrColor voluto = abilitata ? kArancio : kBluScuro;
  // The last colour set is remembered in a property so that the marker is repainted only on a
  // change. An unset property would read as 0, so the validity test makes sure the first call sets
  // the colour.
  if (marcatore(0)->property("kvrColore").toUInt() != voluto || !marcatore(0)->property("kvrColore").isValid()) {
    marcatore(0)->setFillColor(voluto);
    marcatore(0)->setProperty("kvrColore", voluto);
  }
}

void FrmRetta::colora(gui::Label* l, bool sel) {
  if (l) l->setBackColor(sel ? kArancio : kSfondoPagina);
}

void FrmRetta::DeselezionaPuntiMod() {
  for (gui::Label* e : etichette_) e->setBackColor(kVerdeChiaro);
  for (int r = 0; r < 8; ++r) {
    colora(get<gui::Label>("TxtXPos", r), false);
    colora(get<gui::Label>("TxtYPos", r), false);
  }
  colora(get<gui::Label>("TxtALfaPos"), false);
  colora(get<gui::Label>("TxtOffsetPos"), false);
}

void FrmRetta::SelezionaPuntoMod(int k) {
  // An index outside 0 to 8 is ignored, so the -1 that GetSelPunto gives for no selection can be
  // passed without harm.
  if (k < 0 || k > 8) return;
  etichetta(k)->setBackColor(kArancio);
  // Point 0 has no row in the column, so only its label lights up.
  if (k >= 1) {
    colora(get<gui::Label>("TxtXPos", k - 1), true);
    colora(get<gui::Label>("TxtYPos", k - 1), true);
  }
}

int16_t FrmRetta::GetSelPunto() const {
  // Returns the lowest orange label. While slope or offset is selected all nine are orange, so the
  // answer is then 0, not -1.
  for (size_t k = 0; k < etichette_.size(); ++k)
    if (selezionato(etichette_[k])) return static_cast<int16_t>(k);
  return -1;
}

void FrmRetta::TxtXPos_Click(int Index) {
  // Clearing first keeps the selection to one point; SelezionaPuntoMod only adds colour and never
  // removes any.
  DeselezionaPuntiMod();
  SelezionaPuntoMod(Index + 1);
}
void FrmRetta::TxtYPos_Click(int Index) { TxtXPos_Click(Index); }

void FrmRetta::TxtALfaPos_Click() {
  DeselezionaPuntiMod();
  // The slope belongs to the whole line, so all its points are shown as selected, as they are for
  // the offset.
  for (gui::Label* e : etichette_) e->setBackColor(kArancio);
  colora(get<gui::Label>("TxtALfaPos"), true);
}

void FrmRetta::TxtOffsetPos_Click() {
  DeselezionaPuntiMod();
  for (gui::Label* e : etichette_) e->setBackColor(kArancio);
  colora(get<gui::Label>("TxtOffsetPos"), true);
}

void FrmRetta::LblPntMod_Click(int Index) {
  if (Index < 1 || Index > 8) return;
  DeselezionaPuntiMod();
  SelezionaPuntoMod(Index);
}

// ---- Live markers ----

void FrmRetta::VisualizzaPuntoInjTimeMod() {
  // The history shifts from the oldest end so that no sample is overwritten before it has been
  // copied. The index is unsigned, and stopping at 1 keeps it from wrapping below 0.
  for (size_t s = 15; s >= 1; --s) {
    storicoBenzina_[s] = storicoBenzina_[s - 1];
    storicoGas_[s] = storicoGas_[s - 1];
  }
  const bool chiave = (ModBlck::ValoreBlocco(1, 37) & 1) != 0;
  storicoBenzina_[0] = static_cast<float>(ModBlck::ValoreBlocco(1, 15) / 1000.0);
  // Gas time counts only when bit 0 of block 1 value 37 is set and block 2 value 1 is 3; otherwise
  // the marker sits at gas 0. Both times are divided by 1000, so 4500 is plotted as 4.5.
  storicoGas_[0] = chiave && ModBlck::ValoreBlocco(2, 1) == 3 ? static_cast<float>(ModBlck::ValoreBlocco(1, 7) / 1000.0) : 0.0f;
  for (int s = 15; s >= 0; --s) {
    const bool primo = s == 0;
    const linea::Posizione pos = linea::PosizioneMarcatore(geo_, storicoBenzina_[static_cast<size_t>(s)],
                                                           storicoGas_[static_cast<size_t>(s)],
                                                           primo ? mezzaL0_ : mezzaL1_, primo ? mezzaA0_ : mezzaA1_);
    gui::Shape* m = marcatore(s);
    if (m->Left() != pos.Left || m->Top() != pos.Top) m->Move(pos.Left, pos.Top);
  }
  // The markers' stacking is made once after anything else came forward;
  // raising 16 widgets on every tick would repaint the whole plot.
  if (!marcatoriInCima_) {
    for (int s = 15; s >= 0; --s) marcatore(s)->ZOrder(0);
    marcatoriInCima_ = true;
  }
  // The bar's state is taken from the widget, Aggiorna decides on it, and only differences are
  // written back, which avoids a repaint on each tick.
  barra_.Left = rifTB_->Left();
  barra_.Visibile = rifTB_->Visible();
  int32_t meta = 0;
  try {
    // A tag that is empty or holds no number makes stoi throw; the half width then stays 0.
    meta = std::stoi(rifTB_->Tag());
  } catch (...) {
  }
  barra_.Aggiorna(chiave, ModBlck::ValoreBlocco(2, 0), ModBlck::ValoreBlocco(2, 1), marcatore(0)->Left(), meta);
  if (rifTB_->Visible() != barra_.Visibile) rifTB_->setVisible(barra_.Visibile);
  if (barra_.Visibile && rifTB_->Left() != barra_.Left) rifTB_->setLeft(barra_.Left);
}

// ---- Editing ----

bool FrmRetta::PulsantePremuto() const { return ripetitore_->active(); }

void FrmRetta::PremiPulsante(Pulsante b, int Shift) {
  // While one button is held, a second press is ignored, so the step and the point it works on
  // cannot change halfway.
  if (ripetitore_->active()) return;
  // Cancels a write still due from the last release, so quick presses in a row end in one write.
  // The release sets the deadline again, even when the step is refused below.
  scadenza_ = 0;
  // Read before the slope and offset branch paints all labels orange; after that the answer would
  // be 0 whatever had been selected.
  const int k = GetSelPunto();
  if (b == Pulsante::AlfaSu || b == Pulsante::AlfaGiu || b == Pulsante::OffsetSu || b == Pulsante::OffsetGiu) {
    DeselezionaPuntiMod();
    for (gui::Label* e : etichette_) e->setBackColor(kArancio);
    const bool alfa = b == Pulsante::AlfaSu || b == Pulsante::AlfaGiu;
    colora(get<gui::Label>(alfa ? "TxtALfaPos" : "TxtOffsetPos"), true);
  } else if (!linea::PassoConsentito(b, k)) {
    return;
  }
  // Both members must be set before the repeater starts, because its callback passes them on to
  // passo() and linea::Passo.
  premuto_ = b;
  selezionePremuto_ = k;
  ripetitore_->start(Shift, {true, 200, 1.2, 1000.0 / 80.0});
}

void FrmRetta::passo(Pulsante b) {
  DatiRetta& p = punti();
  if (!linea::Passo(b, p, selezionePremuto_)) {
    // At its bound the loop ends; the release still brings the write.
    ripetitore_->stop();
    return;
  }
  // Steps on points or slope go through the crossing check before the plot is redrawn, so what is
  // shown is the checked line. Offset steps skip it.
  if (b != Pulsante::OffsetSu && b != Pulsante::OffsetGiu) ControllaScavalcamentoPunti(p);
  PlottaMatricePuntiMod(false);
  AggiornaStatoPuntoMod();
  PlottaRettaRiferimento();
}

void FrmRetta::RilasciaPulsante(Pulsante b) {
  ripetitore_->stop();
  // A quarter of a second, in microseconds. Waiting gives the user time to press again before the
  // line is sent.
  scadenza_ = ModGlobFunct::TempoMicrosecondi() + 250000;
  // The all-orange look of a slope or offset edit lasts only as long as the press, while a
  // selected single point stays selected for the next one.
  if (b == Pulsante::AlfaSu || b == Pulsante::AlfaGiu || b == Pulsante::OffsetSu || b == Pulsante::OffsetGiu)
    DeselezionaPuntiMod();
}

void FrmRetta::chiediScrittura() {
  // A write that falls due while another operation is pending stays due
  // and goes out on the first free tick: the edit must reach the ECU.
  if (ModMain::OperazioneRichiesta != 0) {
    // The reset buttons call this method directly, with no deadline set. Setting one now lets
    // Timer1_Timer try again for them as well.
    if (scadenza_ == 0) scadenza_ = ModGlobFunct::TempoMicrosecondi();
    return;
  }
  scadenza_ = 0;
  ModMain::RichiediOperazione(24, true);
  // The column is disabled so that the line cannot be edited while its write is pending;
  // Ridisponi_TabMod enables it again.
  ctrl_->setEnabled(false);
}

void FrmRetta::Timer1_Timer() {
  // The four point buttons follow the selection, checked at each tick because selecting only
  // recolours labels. They are touched only when their state differs.
  const bool nessuno = GetSelPunto() == -1;
  for (const char* n : {"CmdUp", "CmdDown", "CmdRight", "CmdLeft"})
    if (gui::Control* c = control(n))
      if (c->Enabled() == nessuno) c->widget()->setEnabled(!nessuno);
  if (scadenza_ != 0 && !ripetitore_->active() && ModGlobFunct::TempoMicrosecondi() > scadenza_) chiediScrittura();
}

void FrmRetta::CmdReset_Click() {
  const gui::Control* b = control("CmdReset");
  if (msgbox::show(msgbox::Icon::None, " ", b ? b->Tag() : std::string(), msgbox::Buttons::YesNo) != msgbox::Yes)
    return;
  const std::string file = linea::FileRettaDefault(ModMain::FileConfigurazioneDefault(), ModMain::EstensioneModelloConfigurazione);
  if (!ModGlobFunct::EsisteFile(file)) return;
  // A file that holds no sound line (a map in its place, sections cut
  // short) leaves the line as it is: the user is told, nothing is written.
  ModBlck::MappaGas mappa = ModBlck::MappaIniezione;
  // The file is read into copies, so a failed or implausible read leaves the shared map and line
  // untouched. They are replaced together, only after both tests have passed.
  std::vector<int32_t> vettore = ModBlck::VettoreRetta;
  if (!ModMain::LeggiMappeDaFile(file, mappa, vettore) || !linea::RettaPlausibile(vettore)) {
    msgbox::show(msgbox::Icon::Critical, ModMain::TitoloProgramma, gui::toAnsi(T(21)) + "\n" + file);
    return;
  }
  ModBlck::MappaIniezione = mappa;
  ModBlck::VettoreRetta = vettore;
  // The labels are drawn from the points and the dots from the vector, so the points must be
  // computed from the new vector before plotting.
  CalcolaPuntiDaTabellaCorrezioni();
  PlottaMatricePuntiMod(true);
  AggiornaStatoPuntoMod();
  DeselezionaPuntiMod();
  PlottaRettaRiferimento();
  chiediScrittura();
}

void FrmRetta::CmdResetLine_Click() {
  const gui::Control* b = control("CmdResetLine");
  if (msgbox::show(msgbox::Icon::None, " ", b ? b->Tag() : std::string(), msgbox::Buttons::YesNo) != msgbox::Yes)
    return;
  // The points are set directly from block 15 value 73, without reading a file, so this reset
  // needs no default configuration on disk.
  linea::DisponiPuntiSuLineaMod(punti(), ModBlck::ValoreBlocco(15, 73));
  PlottaMatricePuntiMod(true);
  AggiornaStatoPuntoMod();
  DeselezionaPuntiMod();
  PlottaRettaRiferimento();
  chiediScrittura();
}

void FrmRetta::CalcolaPuntiDaTabellaCorrezioni() { maps::CalcolaPuntiDaTabellaCorrezioni(ModBlck::VettoreRetta, punti()); }

void FrmRetta::CmdSwitch2Mappa_Click() {
  // Nothing while an operation is pending, a line write is due or a button
  // is held: the map would be built from a line the ECU has not got.
  if (ModMain::OperazioneRichiesta != 0 || scadenza_ != 0 || ripetitore_->active()) return;
  if (CommutazioneRifiutataConChiave(*this)) return;
  auto* m = mainwindow::MDIFrm::Istanza();
  const std::string titolo = m ? gui::toAnsi(m->windowTitle()) : ModMain::TitoloProgramma;
  const gui::Control* b = control("CmdSwitch2Mappa");
  if (msgbox::show(msgbox::Icon::None, titolo, b ? b->Tag() : std::string(), msgbox::Buttons::YesNo) != msgbox::Yes)
    return;
  // The map is built from the line before the operation is requested, so the request finds it
  // ready.
  ModRetta::ConvertiRettaInMappa(ModBlck::AsseTInj, ModBlck::MappaIniezione, ModBlck::VettoreRetta,
                                 ModBlck::ValoreBlocco(15, 73));
  // Starting from a copy of the current configuration keeps all bytes but number 15 as they are.
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  // Clears bit 2 and sets bit 3, leaving the other bits alone: 0x05 becomes 0x09.
  ModBlck::ByteConfigurazioneScrittura[15] = static_cast<uint8_t>((ModBlck::ByteConfigurazioneScrittura[15] & ~0x04) | 0x08);
  ModBlck::ModificheBlocco15 = {ParametroScrittura{0, 73, 0}};
  ModMain::RichiediOperazione(50, true);
}

void FrmRetta::ApriCompensazioni(int32_t vista) {
  auto* m = mainwindow::MDIFrm::Istanza();
  if (!m) return;
  if (mainwindow::PaginaMDI* comp = m->Form("FrmCompensa")) {
    // The view and the tab to return to are set before the switch, so the page has them when it
    // opens and SchedaCorrente is read while it still names this tab.
    comp->Visualizza = vista;
    comp->Parito = ModMain::SchedaCorrente;
  }
  m->SelezioneScheda(8);
}

void FrmRetta::Form_KeyUp(int& KeyCode, int Shift) {
  if (KeyCode == kTastoX && Shift == kCtrl) {
    mostraPunti_ = !mostraPunti_;
    // Ctrl+X shows or hides the 157 dots, which start hidden. They are placed at every plot even
    // while hidden, so showing them needs no redraw.
    for (gui::Shape* d : punti_) d->setVisible(mostraPunti_);
  }
  if (KeyCode == kEsc)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

}  // namespace maps
