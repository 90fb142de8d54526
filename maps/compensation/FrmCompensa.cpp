/*
 * Shows the compensation tables of the ECU image in two-row grids, lets the user edit them and
 * sends the changed ones back. AggiornaTabelledaVettori fills the controls from
 * ModBlck::BlocchiEcu. An edit changes only the grid and queues its table through scriviTabella;
 * inviaInAttesa later builds the write frames from the grids and requests one operation at a time.
 * The flag aggiornamentoInCorso_ silences the control handlers while code sets values, and the
 * queue together with inviata_ keeps a refresh from overwriting edits still on their way. The
 * block 15 thresholds and the sensitivity slider are written by requests of their own.
 */
#include "maps/compensation/FrmCompensa.h"

#include <QPainter>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModMainModelli.h"
#include "gui/PictureStore.h"
#include "gui/AnsiText.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/PictureBox.h"
#include "gui/Repeater.h"
#include "gui/Rounding.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmEnterValue.h"
#include "maps/compensation/FrmSelezAlim.h"

namespace maps {

namespace {

using gui::RGB;
using namespace compensa;

const gui::BgrColor kSfondo = RGB(199, 213, 250);
const gui::BgrColor kRiquadro = RGB(151, 165, 202);
const gui::BgrColor kVerde = RGB(0, 255, 0), kRosso = RGB(255, 0, 0), kNero = RGB(0, 0, 0);
const gui::BgrColor kBianco = RGB(255, 255, 255), kGiallo = RGB(255, 255, 0);
constexpr int kEsc = 27, kInvio = 13;

// One frame of the page: its name, the index of its background in the SHP control array, its title
// label and the selector of the table it holds. A selector other than 0 must be known to
// TabellaDaSelettore, because the constructor dereferences the result.
struct Cornice {
  const char* frame;
  int shp;
  const char* titolo;
  int32_t selettore;  // 0: sensitivity frame
};
// SHP index 1 is absent here because the page's own white background takes it.
const Cornice kCornici[] = {
    {"FrmGrdTemp", 0, "LblGrdTemp", 1},        {"FrmGrdTempRid", 2, "LblGrdTempRid", 2},
    {"FrmGrdPres", 3, "LblGrdPres", 3},        {"FrmGrdMultiAir", 5, "LblGrdMultiAir", 5},
    {"FrmGrdSmag", 4, "LblGrdSmag", 4},        {"FrmSenseDeffo", 6, "LblSens", 0},
};

// Draws the downward triangle used as the live marker over a grid column; its tip is at the bottom
// centre of an 11 by 11 pixel picture.
QPixmap freccina() {
  return gui::DisegnaPoligono(11, 11, QColor(200, 30, 30),
                              QPolygonF({QPointF(0.5, 0.5), QPointF(10.5, 0.5), QPointF(5.5, 10)}));
}

}  // namespace

// Builds every control in code, then starts the send timer and runs Form_Load and Form_Resize.
// Those two look controls up by name and use them without a null check, so they have to come after
// the last add.
FrmCompensa::FrmCompensa(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmCompensa", {12405, 9810}, parent, env) {
  setObjectName(QStringLiteral("FrmCompensa"));
  // With key preview the page receives Esc in Form_KeyUp even while a grid or a list has the
  // focus.
  setKeyPreview(true);
  // The page moves and scales nothing with its size: it only fits the
  // grids' rows and columns (Form_Resize).
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondo));
  setPalette(pal);

  // Common description of a control: index -1 means it is not part of a control array, and an
  // empty container puts it on the page itself. Shapes and pictures clear the font again
  // afterwards.
  auto descrivi = [](gui::ControlKind k, const std::string& nome, int indice, gui::TwipsRect box,
                 const std::string& contenitore = "") {
    gui::ControlSpec s;
    s.kind = k;
    s.name = nome;
    s.index = indice;
    s.box = box;
    s.container = contenitore;
    s.font = {"Tahoma", 8.25, false};
    return s;
  };
  {
    gui::ControlSpec s = descrivi(gui::ControlKind::Shape, "SHP", 1, {120, 120, 12135, 10000});
    s.font = {};
    auto* c = add<gui::Shape>(s);
    c->setShape(gui::Shape::vbShapeRoundedRectangle);
    c->setFillStyle(gui::Shape::vbFSSolid);
    c->setFillColor(kBianco);
    c->setBorderWidth(2);
  }
  {
    auto s = descrivi(gui::ControlKind::KqButton, "CmdChiudi", -1, {11700, 150, 400, 250});
    s.font = {"Tahoma", 8.25, true};
    s.caption = gui::CaptionSource::fixed("X");
    auto* b = add<gui::KqButton>(s);
    // The button goes through the same path as closing the window with mode 0, so the page is
    // hidden and stays in memory; the cancel result is of no use here.
    connect(b, &gui::KqButton::Click, this, [this] {
      int cancel = 0;
      QueryUnload(cancel, 0);
    });
  }
  // All frames are created at the same top of 420 twips; RidisegnaCompensazioni later stacks the
  // visible ones or leaves a single one there.
  for (const Cornice& c : kCornici) {
    auto f = descrivi(gui::ControlKind::Frame, c.frame, -1, {600, 420, 11175, c.selettore == 4 ? 1740.0 : 1770.0});
    f.backColor = RGB(255, 255, 255);
    add<gui::Frame>(f)->setBorderStyle(0);
    auto sh = descrivi(gui::ControlKind::Shape, "SHP", c.shp, {60, 60, 11055, 1635}, c.frame);
    sh.font = {};
    auto* forma = add<gui::Shape>(sh);
    forma->setShape(gui::Shape::vbShapeRoundedRectangle);
    forma->setFillStyle(gui::Shape::vbFSSolid);
    forma->setFillColor(kRiquadro);
    forma->setBorderWidth(2);
    auto t = descrivi(gui::ControlKind::Label, c.titolo, -1, {240, 180, 4100, 375}, c.frame);
    t.font = {"Tahoma", 9.75, true};
    auto* titolo = add<gui::Label>(t);
    titolo->setBackStyle(0);
    // The sensitivity frame has no table, so it must leave the loop before the lookup below, whose
    // result is dereferenced.
    if (c.selettore == 0) continue;
    const Tabella& tab = *TabellaDaSelettore(c.selettore);
    auto sw = descrivi(gui::ControlKind::CheckBox, tab.interruttore, -1, {9360, 120, 1575, 435}, c.frame);
    sw.font = {"Tahoma", 8.25, true};
    auto* chk = add<gui::CheckBox>(sw);
    chk->setStyle(1);
    // The selector is copied into a local so that the handler keeps the number and not the loop's
    // reference.
    const int32_t sel = c.selettore;
    connect(chk, &gui::CheckBox::Click, this, [this, sel] { Interruttore_Click(sel); });
    auto g = descrivi(gui::ControlKind::FlexGrid, tab.griglia, -1, {240, 600, 10710, 930}, c.frame);
    auto* grid = add<gui::FlexGrid>(g);
    // Row 0 holds the axis values and row 1 the corrections; fixed column 0 carries their
    // captions, so the points start at column 1.
    grid->setRows(2);
    grid->setCols(16);
    grid->setFixedRows(0);
    grid->setFixedCols(1);
    grid->setHighLight(0);
    // Both rows and every column always fit: no scroll bars.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three events highlight and two restore. Repeating either one only sets the same colours and
    // selection again, so overlapping events need no extra state.
    connect(grid, &gui::FlexGrid::EnterCell, this, [this, grid] { EvidenziaCella(grid); });
    connect(grid, &gui::FlexGrid::GotFocus, this, [this, grid] { EvidenziaCella(grid); });
    connect(grid, &gui::FlexGrid::MouseDown, this, [this, grid](int, int, double, double) { EvidenziaCella(grid); });
    connect(grid, &gui::FlexGrid::LeaveCell, this, [this, grid] { RipristinaCella(grid); });
    connect(grid, &gui::FlexGrid::LostFocus, this, [this, grid] { RipristinaCella(grid); });
    connect(grid, &gui::FlexGrid::KeyDown, this, [this, grid](int& k, int s) { Griglia_KeyDown(grid, k, s); });
    connect(grid, &gui::FlexGrid::KeyUp, this, [this, grid](int& k, int s) { Griglia_KeyUp(grid, k, s); });
    auto m = descrivi(gui::ControlKind::PictureBox, tab.marcatore, -1, {1097, 615, 165, 165}, c.frame);
    m.font = {};
    auto* pct = add<gui::PictureBox>(m);
    pct->setBorderStyle(0);
    pct->setPicture(freccina());
    // The marker lies over the grid, so mouse presses have to pass through it to the cell below.
    pct->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The pressure frame's list and reference label stay hidden.
  {
    auto s = descrivi(gui::ControlKind::ComboBox, "CmbPressure", -1, {4500, 120, 1455, 315}, "FrmGrdPres");
    s.visible = false;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    connect(c, &gui::ComboBox::Click, this, [this] { CmbPressure_Click(); });
    auto l = descrivi(gui::ControlKind::Label, "LblPressRef", -1, {6060, 180, 2800, 315}, "FrmGrdPres");
    l.visible = false;
    add<gui::Label>(l)->setBackStyle(0);
  }
  // MultiAir thresholds.
  // Each caption on one line beside its list: "Pressure threshold" needs
  // more room, taken from the lists (numbers 1 to 32), so both pairs stay
  // clear of the enable button.
  auto lista = [&](const char* nome, const char* etichetta, double sx, const char* frame) {
    auto l = descrivi(gui::ControlKind::Label, etichetta, -1, {sx - 400, 180, 1700, 315}, frame);
    l.visible = false;
    auto* lab = add<gui::Label>(l);
    lab->setBackStyle(0);
    lab->setAlignment(1);
    auto s = descrivi(gui::ControlKind::ComboBox, nome, -1, {sx + 1350, 120, 700, 315}, frame);
    s.visible = false;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    for (int i = 1; i <= 32; ++i) c->AddItem(QString::number(i));
    return c;
  };
  connect(lista("CmbRpmSoh", "lblRpmSoh", 4500, "FrmGrdMultiAir"), &gui::ComboBox::Click, this, [this] { CmbRpmSoh_Click(); });
  connect(lista("cmbVacSoh", "lblVacSoh", 7000, "FrmGrdMultiAir"), &gui::ComboBox::Click, this, [this] { cmbVacSoh_Click(); });
  // Acceleration frame.
  {
    auto s = descrivi(gui::ControlKind::ComboBox, "CmbSmagAcc", -1, {7620, 150, 1455, 315}, "FrmGrdSmag");
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    for (int i = 1; i <= 32; ++i) c->AddItem(QString::number(i));
    // The selection is cleared before the handler is connected, so building the page cannot queue
    // a write of table 4.
    c->setListIndex(-1);
    connect(c, &gui::ComboBox::Click, this, [this] { CmbSmagAcc_Click(); });
    auto b1 = descrivi(gui::ControlKind::KqButton, "CmdAutoMinMaxSmagTInj", -1, {4500, 120, 1455, 375}, "FrmGrdSmag");
    b1.caption = gui::CaptionSource::fixed("Min/Max TInj");
    auto b2 = descrivi(gui::ControlKind::KqButton, "CmdAutoMinMaxSmagPerc", -1, {6060, 120, 1455, 375}, "FrmGrdSmag");
    b2.caption = gui::CaptionSource::fixed("Min/Max %");
    connect(add<gui::KqButton>(b1), &gui::KqButton::Click, this, [this] { CmdAutoMinMaxSmagTInj_Click(); });
    connect(add<gui::KqButton>(b2), &gui::KqButton::Click, this, [this] { CmdAutoMinMaxSmagPerc_Click(); });
    // The monitor panel takes the same place as the GrdSmag grid and is shown only in view 2, the
    // acceleration view.
    auto p = descrivi(gui::ControlKind::PictureBox, "PctSlider", -1, {240, 600, 10710, 990}, "FrmGrdSmag");
    p.visible = false;
    p.backColor = kRiquadro;
    add<gui::PictureBox>(p)->setBorderStyle(0);
    auto lbl = [&](const char* nome, gui::TwipsRect box) {
      auto l = descrivi(gui::ControlKind::Label, nome, -1, box, "PctSlider");
      auto* x = add<gui::Label>(l);
      x->setBackStyle(0);
      return x;
    };
    lbl("LBL_SmagMonitor", {60, 60, 2580, 375});
    auto c1 = descrivi(gui::ControlKind::Shape, "SHP_Contorno", -1, {2700, 60, 7935, 375}, "PctSlider");
    c1.font = {};
    auto* contorno = add<gui::Shape>(c1);
    contorno->setFillStyle(gui::Shape::vbFSSolid);
    contorno->setFillColor(RGB(128, 128, 128));
    contorno->setBorderWidth(2);
    auto c2 = descrivi(gui::ControlKind::Shape, "SHP_Interno", -1, {2730, 90, 855, 300}, "PctSlider");
    c2.font = {};
    auto* interno = add<gui::Shape>(c2);
    interno->setFillStyle(gui::Shape::vbFSSolid);
    interno->setBorderColor(kNero);
    lbl("LBL_Correzione", {60, 555, 1300, 315});
    auto t1 = descrivi(gui::ControlKind::TextBox, "TXT_Correzione", -1, {1400, 525, 900, 315}, "PctSlider");
    // The text boxes of the panel only display; their values are changed with the scroll bars
    // beside them.
    add<gui::TextBox>(t1)->setLocked(true);
    auto h1 = descrivi(gui::ControlKind::ScrollBar, "HSC_Correzione", -1, {2400, 555, 2800, 255}, "PctSlider");
    auto* hc = add<gui::ScrollBar>(h1);
    hc->setHorizontal(true);
    hc->setMin(-30);
    hc->setMax(30);
    // Range and start value are set before connecting. Otherwise the Change handler could run
    // during construction, refill the correction row and queue a write.
    hc->setValue(0);
    connect(hc, &gui::ScrollBar::Change, this, [this] { HSC_Correzione_Change(); });
    lbl("LBL_Permanenza", {5400, 555, 1300, 315});
    auto t2 = descrivi(gui::ControlKind::TextBox, "TXT_Permanenza", -1, {6750, 525, 700, 315}, "PctSlider");
    add<gui::TextBox>(t2)->setLocked(true);
    auto h2 = descrivi(gui::ControlKind::ScrollBar, "HSC_Permanenza", -1, {7550, 555, 3000, 255}, "PctSlider");
    auto* hp = add<gui::ScrollBar>(h2);
    hp->setHorizontal(true);
    hp->setMin(1);
    hp->setMax(32);
    hp->setValue(5);
    connect(hp, &gui::ScrollBar::Change, this, [this] { HSC_Permanenza_Change(); });
  }
  // Sensitivity and defaults.
  {
    auto s = descrivi(gui::ControlKind::Slider, "SldBadBit", -1, {4455, 300, 6420, 495}, "FrmSenseDeffo");
    auto* sl = add<gui::Slider>(s);
    sl->setMin(1);
    sl->setMax(25);
    sl->setValue(1);
    sl->setPageStep(1);
    // Moving the slider only updates the text. One step stands for 100 units of the pressure axis,
    // so position 1 passes 100 and position 25 passes 2500.
    connect(sl, &gui::Slider::Change, this, [this, sl] {
      if (auto* l = get<gui::Label>("LblBadBit_Val"))
        l->setCaption(QString::fromStdString(compensa::TestoAsse(Unita::Pressione, sl->Value() * 100)));
    });
    // Only the release of the mouse or of a key marks the value as chosen, so the positions passed
    // while dragging are not sent.
    connect(sl, &gui::Slider::MouseUp, this, [this](int, int, double, double) { SldBadBit_Rilascio(); });
    connect(sl, &gui::Slider::KeyUp, this, [this](int&, int) { SldBadBit_Rilascio(); });
    auto v = descrivi(gui::ControlKind::Label, "LblBadBit_Val", -1, {4455, 900, 6420, 315}, "FrmSenseDeffo");
    v.caption = gui::CaptionSource::fixed("0,1");
    auto* lv = add<gui::Label>(v);
    lv->setBackStyle(0);
    lv->setAlignment(2);
    auto b = descrivi(gui::ControlKind::KqButton, "CmdRipristinaTutto", -1, {240, 900, 975, 615}, "FrmSenseDeffo");
    b.backColor = RGB(255, 128, 128);
    b.caption = gui::CaptionSource::fixed("R");
    connect(add<gui::KqButton>(b), &gui::KqButton::Click, this, [this] { CmdRipristinaTutto_Click(); });
    auto r = descrivi(gui::ControlKind::Label, "LblRipristina", -1, {1320, 960, 3000, 615}, "FrmSenseDeffo");
    add<gui::Label>(r)->setBackStyle(0);
    if (auto* sens = get<gui::Label>("LblSens")) sens->Move(240, 300, 4100, 495);
  }

  ripetitore_ = new gui::Repeater(this);
  // Ten times a second the timer retries the queue, since an edit may be made while another
  // operation is still running.
  coda_.setInterval(100);
  connect(&coda_, &QTimer::timeout, this, [this] { inviaInAttesa(); });
  coda_.start();
  Form_Load();
  Form_Resize();
}

FrmCompensa::~FrmCompensa() = default;

int32_t FrmCompensa::valoreBlocco(size_t b, int i) const { return ModBlck::ValoreBlocco(static_cast<int32_t>(b), i); }

// Returns null for a selector that belongs to no table; Interruttore does the same, and
// AggiornaCheckBox accepts that null.
gui::FlexGrid* FrmCompensa::Griglia(int32_t s) const {
  const Tabella* t = TabellaDaSelettore(s);
  return t ? get<gui::FlexGrid>(t->griglia) : nullptr;
}

gui::CheckBox* FrmCompensa::Interruttore(int32_t s) const {
  const Tabella* t = TabellaDaSelettore(s);
  return t ? get<gui::CheckBox>(t->interruttore) : nullptr;
}

// Puts the page in its empty state: lists filled from the configuration lines, no selection, and
// every point at 0. It runs in the constructor and again after Esc, so it must not depend on being
// called only once.
void FrmCompensa::Form_Load() {
  RiempiComboSwitch(ModMain::RigheConfigSc);
  colonnaAttiva_ = 0;
  RigaSelezionata = ColonnaSelezionata = -1;
  for (const Tabella& t : Tabelle()) {
    gui::FlexGrid* g = get<gui::FlexGrid>(t.griglia);
    g->setTextMatrix(0, 0, t.unita == Unita::Temperatura ? "C" : t.unita == Unita::Pressione ? "Bar" : "ms");
    g->setTextMatrix(1, 0, "%");
    g->setColWidth(0, 840);
    g->setRowHeightMin(435);
    for (int c = 1; c <= kPunti; ++c) {
      // Colours, alignment and text act on the current cell, so row and column are set first; for
      // row 1 the column set here still holds.
      g->setRow(0);
      g->setCol(c);
      g->setCellBackColor(gui::vbButtonFace);
      g->setCellAlignment(7);
      g->setText("0");
      g->setRow(1);
      g->setCellBackColor(gui::vbWindowBackground);
      g->setCellAlignment(4);
      g->setText("0");
      g->setColWidth(c, 585);
    }
    // The loop leaves the current cell at the last point. It goes back to the first axis cell with
    // the grid scrolled to its start, and RipristinaCella removes any highlight that moving
    // through the cells has left.
    g->setRow(0);
    g->setCol(1);
    g->setTopRow(0);
    g->setLeftCol(1);
    RipristinaCella(g);
  }
}

// ---- Texts ----

void FrmCompensa::CaricaLingua() {
  const gui::TextSource& d = dictionary();
  const int lang = d.IdLingua() < 0 ? 0 : d.IdLingua();
  auto voce = [&](int n) { return gui::fromAnsi(d.VoceDizionario(lang, n)); };
  const int inj = gui::findMarker(d, "[Frm_InjSet]", 0);
  if (auto* l = get<gui::Label>("LblSens")) l->setCaption(voce(inj + 11));
  const int m = gui::findMarker(d, "[FrmCompensaTbl]", 0);
  // A name with no control on the page is passed over silently.
  auto imposta = [&](const char* nome, int n) {
    if (gui::Control* c = control(nome)) c->setCaptionText(voce(m + n));
  };
  imposta("LblGrdTemp", 1);
  imposta("LblGrdTempRid", 2);
  imposta("LblGrdPres", 3);
  imposta("LblGrdSmag", 4);
  // This text and the one for the disabled state are kept as read and converted at use, because
  // AggiornaCheckBox needs them again at each change of a switch.
  testoAbilitato_ = d.VoceDizionario(lang, m + 5);
  imposta("CmdAutoMinMaxSmagTInj", 7);
  imposta("CmdAutoMinMaxSmagPerc", 8);
  imposta("LblRipristina", 9);
  imposta("LblPressRef", 10);
  imposta("LBL_Permanenza", 11);
  imposta("LBL_Correzione", 12);
  imposta("LBL_SmagMonitor", 13);
  imposta("LblGrdMultiAir", 14);
  for (const Tabella& t : Tabelle()) {
    gui::FlexGrid* g = get<gui::FlexGrid>(t.griglia);
    g->setTextMatrix(1, 0, voce(m + 16));
    if (t.unita == Unita::Temperatura) g->setTextMatrix(0, 0, voce(m + 15));
    if (t.unita == Unita::Pressione) g->setTextMatrix(0, 0, voce(m + 17));
    if (t.unita == Unita::Tempo) g->setTextMatrix(0, 0, voce(m + 18));
  }
  testoDisabilitato_ = d.VoceDizionario(lang, m + 19);
  // This has to follow the assignment of text 14 above, which it replaces when bit 0x10 of block 3
  // value 50 is set.
  if ((valoreBlocco(3, 50) & 0x10) != 0) imposta("LblGrdMultiAir", 20);
  imposta("lblRpmSoh", 21);
  imposta("lblVacSoh", 22);
  // Every switch first gets the enabled text; after the fonts are applied, AggiornaCheckBox gives
  // each one the text and colours of its real state.
  for (const Tabella& t : Tabelle()) get<gui::CheckBox>(t.interruttore)->setCaption(gui::fromAnsi(testoAbilitato_));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
  for (const Tabella& t : Tabelle()) AggiornaCheckBox(get<gui::CheckBox>(t.interruttore));
}

// ---- Fill from the image and frames from the page ----

void FrmCompensa::AggiornaTabelledaVettori() {
  setCursor(Qt::WaitCursor);
  for (const Tabella& t : Tabelle()) {
    // A table whose edit has not reached the ECU keeps what the user set.
    if (inAttesa_.count(t.selettore) || inviata_ == t.selettore) continue;
    gui::FlexGrid* g = get<gui::FlexGrid>(t.griglia);
    for (int c = 1; c <= kPunti; ++c) {
      // A block stores its points as pairs, axis then correction. Column 1 reads values 0 and 1,
      // and column 15 reads values 28 and 29.
      const int k = c - 1;
      g->setTextMatrix(0, c, QString::fromStdString(TestoAsse(t.unita, valoreBlocco(t.blocco, 2 * k))));
      g->setTextMatrix(1, c, QString::fromStdString(TestoCorrezione(valoreBlocco(t.blocco, 2 * k + 1))));
    }
  }
  // From here on switches, lists and scroll bars are set. Without the flag their handlers would
  // take the image values for user edits and send them back to the ECU.
  aggiornamentoInCorso_ = true;
  for (const Tabella& t : Tabelle()) {
    if (inAttesa_.count(t.selettore) || inviata_ == t.selettore) continue;
    const auto& v = t.blocco < ModBlck::BlocchiEcu.size() ? ModBlck::BlocchiEcu[t.blocco].Valori : std::vector<int32_t>{};
    // The switch state is the second to last value of the block; a block that is absent or shorter
    // than two values shows as off.
    get<gui::CheckBox>(t.interruttore)->setValue(v.size() >= 2 && v[v.size() - 2] != 0 ? 1 : 0);
  }
  const auto& v13 = ModBlck::BlocchiEcu.size() > 13 ? ModBlck::BlocchiEcu[13].Valori : std::vector<int32_t>{};
  auto* smag = get<gui::ComboBox>("CmbSmagAcc");
  // The return list belongs to table 4 and follows the same rule as its grid. The last value of
  // block 13 must match an entry exactly; otherwise nothing is selected.
  if (!inAttesa_.count(4) && inviata_ != 4) {
    smag->setListIndex(-1);
    if (!v13.empty())
      for (int i = 0; i < smag->ListCount(); ++i)
        if (smag->List(i).toInt() == v13.back()) {
          smag->setListIndex(i);
          break;
        }
  }
  // The threshold lists need bit 0x10 of block 3 value 50 and bit 0x40 of block 15 value 5 clear.
  // RegolaMultiAir accepts either bit, so the MultiAir frame can appear without these lists.
  const bool soh = (valoreBlocco(3, 50) & 0x10) != 0 && (ModMain::TipoHardware == 0 || ModMain::TipoHardware == 1) &&
                   (valoreBlocco(15, 5) & 0x40) == 0;
  for (const char* n : {"CmbRpmSoh", "lblRpmSoh", "cmbVacSoh", "lblVacSoh"}) MostraControllo(n, -1, soh);
  auto* rpm = get<gui::ComboBox>("CmbRpmSoh");
  rpm->setListIndex(-1);
  const std::vector<double> vr = vociNumeriche(rpm);
  // Selects the first entry not below the stored threshold, which relies on a list in ascending
  // order: a stored 1500 with entries 1000 and 2000 selects 2000. Entries that are no number count
  // as -1e300 and never match.
  for (size_t i = 0; i < vr.size(); ++i)
    if (vr[i] >= valoreBlocco(15, 86)) {
      rpm->setListIndex(static_cast<int>(i));
      break;
    }
  auto* vac = get<gui::ComboBox>("cmbVacSoh");
  vac->setListIndex(-1);
  const std::vector<double> vv = vociNumeriche(vac);
  for (size_t i = 0; i < vv.size(); ++i)
    if (gui::roundHalfEven(vv[i] * 1000) >= valoreBlocco(15, 87)) {
      vac->setListIndex(static_cast<int>(i));
      break;
    }
  if (!inAttesa_.count(4) && inviata_ != 4) {
    auto* hc = get<gui::ScrollBar>("HSC_Correzione");
    // Value 29 of block 13 is the correction of its last point, the cell that
    // HSC_Correzione_Change writes. It is clamped because the scroll bar covers only -30 to 30.
    hc->setValue(std::clamp(valoreBlocco(13, 29), hc->Min(), hc->Max()));
    if (smag->ListIndex() >= 0) get<gui::ScrollBar>("HSC_Permanenza")->setValue(smag->ListIndex() + 1);
    const int c = hc->Value();
    get<gui::TextBox>("TXT_Correzione")->setText(c < 0 ? QString::number(c) + " %" : "+ " + QString::number(c) + " %");
    get<gui::TextBox>("TXT_Permanenza")->setText(QString::number(get<gui::ScrollBar>("HSC_Permanenza")->Value()));
  }
  auto* pres = get<gui::ComboBox>("CmbPressure");
  // The pressure list is selected by the axis text in column 12, the same column that
  // VisualizzaPuntoTabella treats as the reference when its index is 11.
  pres->setListIndex(IndicePressione(vociNumeriche(pres), gui::toAnsi(get<gui::FlexGrid>("GrdPres")->TextMatrix(0, 12))));
  auto* sl = get<gui::Slider>("SldBadBit");
  // Tag 1 marks a position the user has released but that RichiediAggiornamentoBlocco3 has not yet
  // requested, so it must survive the refresh.
  if (sl->Tag() != "1") sl->setValue(std::clamp(valoreBlocco(3, 48), sl->Min(), sl->Max()));
  aggiornamentoInCorso_ = false;
  unsetCursor();
}

// Builds the write frame of each table from what its grid shows now, not only of the table about
// to be sent. A block absent from the image is skipped, as is block 16 unless EcuVerNewMka is -1,
// and the frames of skipped blocks keep their former content.
void FrmCompensa::AggiornaVettoridaTabelle() {
  for (const Tabella& t : Tabelle()) {
    if (t.blocco == 16 && ModMain::EcuVerNewMka != -1) continue;
    if (t.blocco >= ModBlck::BlocchiEcu.size()) continue;
    gui::FlexGrid* g = get<gui::FlexGrid>(t.griglia);
    CelleTabella celle;
    for (int c = 1; c <= kPunti; ++c) {
      celle.asse[static_cast<size_t>(c - 1)] = gui::toAnsi(g->TextMatrix(0, c));
      celle.correzione[static_cast<size_t>(c - 1)] = gui::toAnsi(g->TextMatrix(1, c));
    }
    celle.abilitata = get<gui::CheckBox>(t.interruttore)->Value() != 0;
    // Only block 13 carries a return speed. With nothing selected in the list the field keeps its
    // initial value.
    if (t.blocco == 13) {
      const auto* smag = get<gui::ComboBox>("CmbSmagAcc");
      if (smag->ListIndex() >= 0) celle.ritorno = smag->List(smag->ListIndex()).toInt();
    }
    const std::string trama = TramaScrittura(t, CopiaDaCelle(t, ModBlck::BlocchiEcu[t.blocco], celle));
    // Any block not named here ends in the frame of block 16, so a table on a new block needs a
    // branch of its own.
    std::string* dove = t.blocco == 8 ? &ModBlck::TramaScritturaBlocco8
                        : t.blocco == 7 ? &ModBlck::TramaScritturaBlocco7
                        : t.blocco == 9 ? &ModBlck::TramaScritturaBlocco9
                        : t.blocco == 13 ? &ModBlck::TramaScritturaBlocco13
                                         : &ModBlck::TramaScritturaBlocco16;
    *dove = trama;
  }
}

// Queues a table and tries to send it at once. The cell values are not stored with the request:
// they are read from the grid when the frame is built, so later edits made while waiting go out
// too.
void FrmCompensa::scriviTabella(int32_t selettore) {
  inAttesa_.insert(selettore);
  inviaInAttesa();
}

void FrmCompensa::inviaInAttesa() {
  // The sent table stays protected from refreshes until operation 15 is no longer the pending one.
  if (inviata_ != 0 && ModMain::OperazioneRichiesta != 15) inviata_ = 0;
  // Waits while another operation is pending, and also while a key is still stepping a cell, so
  // that intermediate values are not sent.
  if (inAttesa_.empty() || ModMain::OperazioneRichiesta != 0 || ripetitore_->active()) return;
  const int32_t s = *inAttesa_.begin();
  inAttesa_.erase(inAttesa_.begin());
  // Frames and selector must be in place before the request, since the operation works from these
  // globals.
  AggiornaVettoridaTabelle();
  ModBlck::TabellaCompensazioneScelta = s;
  if (ModMain::RichiediOperazione(15, true)) inviata_ = s;
}

// Gives one number per list entry, so positions match the list indexes. An entry that is no number
// becomes -1e300, which the click handlers detect by testing below -1e299.
std::vector<double> FrmCompensa::vociNumeriche(const gui::ComboBox* c) const {
  std::vector<double> v;
  for (int i = 0; i < c->ListCount(); ++i) {
    double x = 0;
    v.push_back(ModGlobFunct::NumeroLista(gui::toAnsi(c->List(i)), x) ? x : -1e300);
  }
  return v;
}

// ---- Live markers and switch colours ----

void FrmCompensa::AggiornaCheckBox(gui::CheckBox* c) {
  if (!c) return;
  const bool on = c->Value() != 0;
  const QString testo = gui::fromAnsi(on ? testoAbilitato_ : testoDisabilitato_);
  const gui::BgrColor sfondo = on ? kVerde : kRosso, testoC = on ? kNero : kBianco;
  if (c->text() != testo) c->setCaption(testo);
  if (c->BackColor() != sfondo) c->setBackColor(sfondo);
  if (c->ForeColor() != testoC) c->setForeColor(testoC);
}

void FrmCompensa::VisualizzaPuntoTabella() {
  for (int32_t s : {1, 2, 3, 4, 5}) AggiornaCheckBox(Interruttore(s));
  auto sposta = [this](const char* griglia, const char* marcatore, int32_t colonna) {
    auto* g = get<gui::FlexGrid>(griglia);
    auto* m = get<gui::PictureBox>(marcatore);
    // The marker stands at the left edge of a point's column. With the grid at 240, a first column
    // of 857 and point columns of 643, index 2 gives 240 + 1286 + 857 = 2383 twips.
    const double left = g->Left() + static_cast<double>(larghezzaColonna_) * colonna + larghezzaPrimaColonna_;
    if (m->Left() != left) m->setLeft(left);
  };
  // The pressure grid has to stay last: after the loop pressione holds the index of the last row
  // handled, and the reference label below depends on it.
  const struct {
    const char* g;
    const char* m;
    int v;
  } vive[] = {{"GrdTempRid", "PctGrdTempRid", 45}, {"GrdTemp", "PctGrdTemp", 46}, {"GrdPres", "PctGrdPres", 47}};
  int32_t pressione = 0;
  for (const auto& x : vive) {
    colonnaAttiva_ = std::clamp(ModBlck::ValoreBlocco(1, x.v), 0, get<gui::FlexGrid>(x.g)->Cols() - 1);
    sposta(x.g, x.m, colonnaAttiva_);
    pressione = colonnaAttiva_;
  }
  // The MultiAir grid has no live index of its own; its marker takes the position just computed
  // for the pressure grid.
  get<gui::PictureBox>("PctGrdMultiAir")->setLeft(get<gui::PictureBox>("PctGrdPres")->Left());
  if (auto* l = get<gui::Label>("LblPressRef")) l->setBackStyle(pressione == 11 ? 1 : 0);
  // Only the low four bits give the column, so a value of 0x2B means index 11.
  colonnaAttiva_ = std::min(ModBlck::ValoreBlocco(1, 44) & 0x0F, 15);
  sposta("GrdSmag", "PctGrdSmag", colonnaAttiva_);
  auto* contorno = get<gui::Shape>("SHP_Contorno");
  auto* interno = get<gui::Shape>("SHP_Interno");
  // The bar grows by one fifteenth of the inner width per column. With a 7935 twips outline a step
  // is 525, so index 0 gives 510 and index 14 gives 7860.
  interno->setWidth((contorno->Width() - 60) / (get<gui::FlexGrid>("GrdSmag")->Cols() - 1) * (colonnaAttiva_ + 1) - 15);
  const bool vis = (ModBlck::ValoreBlocco(1, 37) & 1) != 0 && get<gui::CheckBox>("ChkGrdSmag")->Value() == 1;
  if (interno->Visible() != vis) interno->setVisible(vis);
  if (vis) {
    // Block 2 value 1 decides between green and red; index 0 uses the dark shade of either colour.
    const bool gas = ModBlck::ValoreBlocco(2, 1) != 0;
    interno->setFillColor(gas ? (colonnaAttiva_ > 0 ? RGB(0, 255, 0) : RGB(0, 96, 0))
                              : (colonnaAttiva_ > 0 ? RGB(255, 0, 0) : RGB(96, 0, 0)));
  }
}

// ---- INI lists, pressure generation, MultiAir ----

void FrmCompensa::RiempiComboSwitch(const std::vector<std::string>& righe) {
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    const std::string r = ModGlobFunct::Trim(righe[i]);
    if (r == "[Pressione Compensazione]")
      ModGlobFunct::RiempiComboDaLista(righe[i + 1], get<gui::ComboBox>("CmbPressure"), 1000);
    else if (r == "[Vacuum Compensazione]")
      ModGlobFunct::RiempiComboDaLista(righe[i + 1], get<gui::ComboBox>("cmbVacSoh"), 1000);
    else if (r == "[Rpm Compensazione]")
      ModGlobFunct::RiempiComboDaLista(righe[i + 1], get<gui::ComboBox>("CmbRpmSoh"), 0);
  }
  // Clearing the selection needs no guard flag, because the click handlers of these three lists
  // return when the index is negative.
  for (const char* n : {"CmbPressure", "cmbVacSoh", "CmbRpmSoh"}) get<gui::ComboBox>(n)->setListIndex(-1);
}

// Replaces the whole pressure table with one generated from the configuration lines for the chosen
// nominal pressure, then queues table 3. The grid is touched only after the result has proved
// valid.
void FrmCompensa::CmbPressure_Click() {
  if (aggiornamentoInCorso_) return;
  auto* c = get<gui::ComboBox>("CmbPressure");
  if (c->ListIndex() < 0) return;
  double voce = 0;
  if (!ModGlobFunct::NumeroLista(gui::toAnsi(c->List(c->ListIndex())), voce)) return;
  const TabellaPressione t = GeneraTabellaPressione(ModMain::RigheConfigSc, PressioneNominale(voce));
  if (!t.valida) {
    // The grid stays as it was and nothing is written.
    msgbox::show(msgbox::Icon::Critical, ModMain::TitoloProgramma, t.errore);
    return;
  }
  auto* g = get<gui::FlexGrid>("GrdPres");
  for (int c2 = 1; c2 <= kPunti; ++c2) {
    g->setTextMatrix(0, c2, QString::fromStdString(t.asse[static_cast<size_t>(c2 - 1)]));
    g->setTextMatrix(1, c2, QString::number(t.correzione[static_cast<size_t>(c2 - 1)]));
  }
  scriviTabella(3);
}

// Requests the new rpm threshold as value 86 of block 15. Unlike a table edit it is not queued: a
// choice made while an operation is pending sends nothing.
void FrmCompensa::CmbRpmSoh_Click() {
  if (aggiornamentoInCorso_ || ModMain::OperazioneRichiesta != 0) return;
  auto* c = get<gui::ComboBox>("CmbRpmSoh");
  const std::vector<double> v = vociNumeriche(c);
  // The index is tested first because -1 converted to size_t would read far outside the vector.
  if (c->ListIndex() < 0 || v[static_cast<size_t>(c->ListIndex())] < -1e299) return;
  ModBlck::ModificheBlocco15 = {ParametroScrittura{SogliaRpm(v[static_cast<size_t>(c->ListIndex())]), 86, 0}};
  ModMain::RichiediOperazione(54, true);
}

void FrmCompensa::cmbVacSoh_Click() {
  if (aggiornamentoInCorso_ || ModMain::OperazioneRichiesta != 0) return;
  auto* c = get<gui::ComboBox>("cmbVacSoh");
  const std::vector<double> v = vociNumeriche(c);
  if (c->ListIndex() < 0 || v[static_cast<size_t>(c->ListIndex())] < -1e299) return;
  // Works like the rpm threshold but changes value 87, with the list entry converted by
  // SogliaPressione.
  ModBlck::ModificheBlocco15 = {ParametroScrittura{SogliaPressione(v[static_cast<size_t>(c->ListIndex())]), 87, 0}};
  ModMain::RichiediOperazione(54, true);
}

// Gives the correction of the first column whose axis value lies above the pressure, without
// interpolation: with axis values 500 and 1000, a pressure of 500 or 700 takes the second column.
// Below either threshold, or with no axis value above the pressure, the result is 0. It reads the
// grid, so edits not yet sent already count.
int32_t FrmCompensa::GetCorrezioneMultiAir(int32_t pressione, int32_t rpm) const {
  if (rpm < valoreBlocco(15, 86) || pressione < valoreBlocco(15, 87)) return 0;
  auto* g = get<gui::FlexGrid>("GrdMultiAir");
  for (int c = 1; c <= kPunti; ++c)
    if (ValoreAsse(Unita::Pressione, gui::toAnsi(g->TextMatrix(0, c))) > pressione)
      return ValoreCorrezione(gui::toAnsi(g->TextMatrix(1, c)));
  return 0;
}

void FrmCompensa::CmdRipristinaTutto_Click() {
  auto* m = mainwindow::MDIFrm::Istanza();
  FrmSelezAlim::Scegli(m ? static_cast<QWidget*>(m) : window(), dictionary());
  // An empty file name after the dialog means there is nothing to load, and no operation is
  // requested.
  if (!ModMain::FileConfigurazioneDaCaricare.empty()) {
    ModMain::RichiediOperazione(53, true);
    ModMain::SuffissoTitolo.clear();
  }
}

// ---- Switches, return speed, fills, monitor, slider ----

void FrmCompensa::Interruttore_Click(int32_t selettore) {
  if (aggiornamentoInCorso_) return;
  gui::CheckBox* c = Interruttore(selettore);
  // The switch has already changed when Click arrives, so a refusal has to turn it back. The flag
  // keeps that second change from coming in here again as a user click.
  if (ModMain::VerificaAutoAdattamento()) {
    aggiornamentoInCorso_ = true;
    c->setValue(c->Value() == 0 ? 1 : 0);
    aggiornamentoInCorso_ = false;
    return;
  }
  scriviTabella(selettore);
}

void FrmCompensa::CmbSmagAcc_Click() {
  if (aggiornamentoInCorso_) return;
  if (!ModMain::VerificaAutoAdattamento()) {
    scriviTabella(4);
    return;
  }
  ripristinaRitorno();
}

// Puts the list back on the value in the image after a refused change, choosing the first entry
// not below it: a stored 7 selects the entry 7 at index 6. A missing block counts as 0 and selects
// entry 1.
void FrmCompensa::ripristinaRitorno() {
  aggiornamentoInCorso_ = true;
  auto* smag = get<gui::ComboBox>("CmbSmagAcc");
  smag->setListIndex(-1);
  const int32_t ultimo = ModBlck::BlocchiEcu.size() > 13 && !ModBlck::BlocchiEcu[13].Valori.empty()
                             ? ModBlck::BlocchiEcu[13].Valori.back()
                             : 0;
  for (int i = 0; i < smag->ListCount(); ++i)
    if (smag->List(i).toInt() >= ultimo) {
      smag->setListIndex(i);
      break;
    }
  aggiornamentoInCorso_ = false;
}

// Recomputes the inner points of one row from its first and last cells, which stay as they are,
// then queues table 4. With 16 columns it writes columns 2 to 14 from elements 1 to 13 of the
// result, whose element 0 belongs to column 1.
void FrmCompensa::riempiLineareSmag(bool percentuali) {
  auto* g = get<gui::FlexGrid>("GrdSmag");
  const int n = g->Cols();
  double f = 0, l = 0;
  const int riga = percentuali ? 1 : 0;
  ModGlobFunct::NumeroLista(gui::toAnsi(g->TextMatrix(riga, 1)), f);
  ModGlobFunct::NumeroLista(gui::toAnsi(g->TextMatrix(riga, n - 1)), l);
  if (percentuali) {
    const auto r = RiempiPercentuali(f, l);
    for (int c = 2; c <= n - 2; ++c) g->setTextMatrix(1, c, QString::number(r[static_cast<size_t>(c - 1)]));
  } else {
    const auto r = RiempiTempi(f, l);
    // The results are in milliseconds like the cells read above, while TestoCella takes
    // thousandths of them, so 1.5 is passed as 1500.
    for (int c = 2; c <= n - 2; ++c)
      g->setTextMatrix(0, c, QString::fromStdString(TestoCella(*TabellaDaSelettore(4), 0, r[static_cast<size_t>(c - 1)] * 1000, false)));
  }
  scriviTabella(4);
}

void FrmCompensa::CmdAutoMinMaxSmagPerc_Click() { riempiLineareSmag(true); }
void FrmCompensa::CmdAutoMinMaxSmagTInj_Click() { riempiLineareSmag(false); }

void FrmCompensa::HSC_Correzione_Change() {
  auto* h = get<gui::ScrollBar>("HSC_Correzione");
  h->setEnabled(false);
  // A user change goes into the last correction cell and the points between are spread again,
  // which also queues the write. During a refresh only the text follows.
  if (!aggiornamentoInCorso_) {
    auto* g = get<gui::FlexGrid>("GrdSmag");
    g->setTextMatrix(1, g->Cols() - 1, QString::number(h->Value()));
    riempiLineareSmag(true);
  }
  const int v = h->Value();
  get<gui::TextBox>("TXT_Correzione")->setText(v < 0 ? QString::number(v) + " %" : "+ " + QString::number(v) + " %");
  h->setEnabled(true);
}

void FrmCompensa::HSC_Permanenza_Change() {
  auto* h = get<gui::ScrollBar>("HSC_Permanenza");
  h->setEnabled(false);
  // Scroll bar values start at 1 and list indexes at 0, so value 5 selects index 4. No write is
  // queued here; that is left to the list's own handler.
  if (!aggiornamentoInCorso_) get<gui::ComboBox>("CmbSmagAcc")->setListIndex(h->Value() - 1);
  get<gui::TextBox>("TXT_Permanenza")->setText(QString::number(h->Value()));
  h->setEnabled(true);
}

void FrmCompensa::SldBadBit_Rilascio() {
  if (!aggiornamentoInCorso_) get<gui::Slider>("SldBadBit")->setTag("1");
}

// Sends the slider value as value 48 of block 3, if one has been released since the last request.
// While another operation is pending the tag stays set, so a later call still finds the value.
void FrmCompensa::RichiediAggiornamentoBlocco3() {
  if (ModMain::OperazioneRichiesta != 0) return;
  auto* sl = get<gui::Slider>("SldBadBit");
  if (sl->Tag().empty()) return;
  sl->setTag("");
  ModBlck::ModificheBlocco3 = {ParametroScrittura{sl->Value(), 48, 0}};
  ModMain::RichiediOperazione(7, true);
}

// ---- Views and sizes ----

bool FrmCompensa::RegolaMultiAir() const {
  return ((valoreBlocco(3, 50) & 0x10) != 0 || (valoreBlocco(15, 5) & 0x40) != 0) &&
         (ModMain::TipoHardware == 0 || ModMain::TipoHardware == 1);
}

void FrmCompensa::RidisegnaCompensazioni() {
  // While this is set, a resize raised by the new geometry below returns from Form_Resize at once.
  layoutInCorso_ = 1;
  const int32_t v = Visualizza;
  // View 0 shows all tables and view 2 the acceleration frame alone; any other value falls to the
  // sensitivity frame.
  const bool tabelle = v == 0, acc = v == 2, sens = !tabelle && !acc;
  const bool multiAir = RegolaMultiAir();
  MostraControllo("FrmGrdTemp", -1, tabelle);
  MostraControllo("FrmGrdPres", -1, tabelle && !multiAir);
  MostraControllo("FrmGrdMultiAir", -1, tabelle && multiAir);
  MostraControllo("FrmGrdTempRid", -1, tabelle);
  MostraControllo("FrmGrdSmag", -1, tabelle || acc);
  MostraControllo("FrmSenseDeffo", -1, tabelle || sens);
  for (const char* n : {"GrdPres", "GrdTemp", "GrdTempRid"}) MostraControllo(n, -1, tabelle);
  MostraControllo("GrdSmag", -1, tabelle || acc);
  for (const char* n : {"LblBadBit_Val", "SldBadBit", "LblSens"}) MostraControllo(n, -1, !acc);
  for (const char* n : {"PctGrdPres", "PctGrdTemp", "PctGrdTempRid", "PctGrdSmag"}) MostraControllo(n, -1, tabelle);
  for (const char* n : {"CmdRipristinaTutto", "LblRipristina"}) MostraControllo(n, -1, tabelle);
  AbilitaControllo("CmbPressure", -1, tabelle);
  MostraControllo("PctSlider", -1, acc);
  for (const char* n : {"CmdAutoMinMaxSmagPerc", "CmdAutoMinMaxSmagTInj", "CmbSmagAcc"}) MostraControllo(n, -1, tabelle);
  const double hFrame = get<gui::Frame>("FrmGrdTemp")->Height();
  auto* shp = get<gui::Shape>("SHP", 1);
  // The background reaches 200 twips below the lowest frame: with frames of 1770 it is 9590 high
  // in the table view and 2390 with a single frame.
  shp->setHeight(hFrame + (tabelle ? 7620 : 420) + 200);
  if (tabelle) {
    get<gui::Frame>("FrmGrdTemp")->setTop(420);
    get<gui::Frame>("FrmGrdTempRid")->setTop(2220);
    // The two frames share one slot in the stack, since the visibility set above shows only one of
    // them.
    get<gui::Frame>(multiAir ? "FrmGrdMultiAir" : "FrmGrdPres")->setTop(4020);
    get<gui::Frame>("FrmGrdSmag")->setTop(5820);
    get<gui::Frame>("FrmSenseDeffo")->setTop(7620);
  } else {
    get<gui::Frame>(acc ? "FrmGrdSmag" : "FrmSenseDeffo")->setTop(420);
  }
  // The geometry is given in twips but x() and y() are pixels, so they are converted to keep the
  // page where it is.
  const double dpi = gui::logicalDpi(this);
  setGeometryTwips(gui::pixelsToTwips(x(), dpi), gui::pixelsToTwips(y(), dpi), ScaleWidth(), shp->Height() + 640);
  for (const char* n : {"GrdMultiAir", "GrdPres", "GrdTemp", "GrdTempRid"}) AbilitaControllo(n, -1, true);
  layoutInCorso_ = 0;
}

void FrmCompensa::resizeEvent(QResizeEvent* e) {
  mainwindow::PaginaMDI::resizeEvent(e);
  Form_Resize();
}

// Fits rows and columns to the grid size. The first column takes 8 percent and the others 6 each,
// so 15 points use 98 percent in all: a width of 10710 gives 857 + 15 x 643 = 10502, within the
// grid without scroll bars.
void FrmCompensa::Form_Resize() {
  if (layoutInCorso_ >= 1) return;
  layoutInCorso_ = 1;
  auto* temp = get<gui::FlexGrid>("GrdTemp");
  // The width of one grid serves for all of them, so a single pair of column widths is enough to
  // place every marker.
  const double w = temp->Width();
  const double col0 = gui::roundHalfEven(w * 8 / 100), col1 = gui::roundHalfEven(w * 6 / 100);
  for (const Tabella& t : Tabelle()) {
    auto* g = get<gui::FlexGrid>(t.griglia);
    // Half the height less 60 twips: 930 gives 435 per row.
    const double h = gui::roundHalfEven((g->Height() - 60) / 2);
    g->setRowHeight(0, h);
    g->setRowHeight(1, h);
    g->setColWidth(0, col0);
    for (int c = 1; c < g->Cols(); ++c) g->setColWidth(c, col1);
    auto* m = get<gui::PictureBox>(t.marcatore);
    m->setTop(g->Top() + 15);
  }
  // VisualizzaPuntoTabella places the markers with these widths, so they have to change together
  // with the columns.
  larghezzaColonna_ = static_cast<int32_t>(col1);
  larghezzaPrimaColonna_ = static_cast<int32_t>(col0);
  layoutInCorso_ = 0;
}

// ---- Opening and closing ----

void FrmCompensa::showEvent(QShowEvent* e) {
  mainwindow::PaginaMDI::showEvent(e);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored; they must not count as a new opening.
  if (!e->spontaneous()) Form_Activate();
}

void FrmCompensa::Form_Activate() {
  AggiornaTabelledaVettori();
  if (auto* m = mainwindow::MDIFrm::Istanza()) {
    setWindowIcon(m->windowIcon());
    TrattieniPagine();
  }
  setWindowTitle(gui::fromAnsi(dictionary().VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));
}

void FrmCompensa::hideEvent(QHideEvent* e) {
  // The page base gives the pages and strips back, however the page is hidden.
  mainwindow::PaginaMDI::hideEvent(e);
  if (e->spontaneous()) return;
  // A step loop must not go on changing a cell once the page has been hidden by the program.
  ripetitore_->stop();
}

// Mode 0 is turned into hiding: Cancel is set so the page stays alive, and the main window changes
// tab before the page disappears. Other modes leave Cancel as it was and let the unload go on.
void FrmCompensa::QueryUnload(int& Cancel, int UnloadMode) {
  if (UnloadMode == 0) {
    ModLingue::AttendiMicrosecondi(10000);
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(Parito);
    Cancel = 1;
    hide();
  }
}

void FrmCompensa::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode != kEsc) return;
  hide();
  // The page is loaded again, as a fresh window would be.
  Form_Load();
  if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

// ---- Grid editing ----

void FrmCompensa::EvidenziaCella(gui::FlexGrid* g) {
  if (g->ColSel() < 1) return;
  g->setCellBackColor(kGiallo);
  g->setCellForeColor(kNero);
  RigaSelezionata = g->RowSel();
  ColonnaSelezionata = g->ColSel();
}

void FrmCompensa::RipristinaCella(gui::FlexGrid* g) {
  if (g->ColSel() < 1) return;
  // The colours match those set in Form_Load: button face for the axis row and window background
  // for the corrections.
  g->setCellBackColor(g->RowSel() == 0 ? gui::vbButtonFace : gui::vbWindowBackground);
  g->setCellForeColor(kNero);
  RigaSelezionata = ColonnaSelezionata = -1;
}

bool FrmCompensa::PassoInCorso() const { return ripetitore_->active(); }

void FrmCompensa::Griglia_KeyDown(gui::FlexGrid* g, int KeyCode, int Shift) {
  // 187 and 189 are the plus and minus keys of the main keyboard, 107 and 109 those of the numeric
  // pad.
  const bool piu = KeyCode == 187 || KeyCode == 107;
  const bool meno = KeyCode == 189 || KeyCode == 109;
  if (!piu && !meno) return;
  // Holding a key down makes the system send further KeyDown events; the running repeater already
  // does the stepping, so they are ignored.
  if (ripetitore_->active()) return;
  if (ModMain::VerificaAutoAdattamento()) return;
  grigliaPasso_ = g;
  // Grid and direction are captured by value, because the steps run after this handler has
  // returned. Both callbacks are set before the start, which may need them.
  ripetitore_->step = [this, g, piu](int shift) { passoTasto(g, piu, shift); };
  ripetitore_->finished = [this, g](int) { fineTasto(g); };
  ripetitore_->watch(g);
  ripetitore_->start(Shift, {true, 160, 1.0, 0});
}

// Performs one step on the current cell and only changes its text; the write is queued by
// fineTasto when the repetition ends.
void FrmCompensa::passoTasto(gui::FlexGrid* g, bool piu, int shift) {
  const Tabella* t = nullptr;
  for (const Tabella& x : Tabelle())
    if (get<gui::FlexGrid>(x.griglia) == g) t = &x;
  if (!t) return;
  const Regole r = RegoleDi(*t);
  const int riga = g->RowSel();
  const QString testo = g->Text();
  // Axis cells of a scaled table are read in the finer units of their axis, all others as plain
  // corrections, so the step below works on whole numbers.
  int32_t v = riga == 0 && r.scala != 1 ? ValoreAsse(t->unita, gui::toAnsi(testo)) : ValoreCorrezione(gui::toAnsi(testo));
  v = PassoCella(*t, riga, v, piu, shift);
  if (riga == 0 && RigaSelezionata == 0) {
    const int c = ColonnaSelezionata;
    // A missing neighbour stays empty: the first point has only the caption on its left, and the
    // last has nothing on its right.
    std::optional<int32_t> sx, dx;
    if (c - 1 >= 1) sx = ValoreAsse(t->unita, gui::toAnsi(g->TextMatrix(0, c - 1)));
    if (c + 1 <= kPunti) dx = ValoreAsse(t->unita, gui::toAnsi(g->TextMatrix(0, c + 1)));
    v = ApplicaVicini(*t, true, c, v, sx, dx);
  }
  g->setText(QString::fromStdString(TestoCella(*t, riga, v, true)));
}

// Queues the table once after the key is released, so a long run of steps does not give a request
// for each one.
void FrmCompensa::fineTasto(gui::FlexGrid* g) {
  for (const Tabella& t : Tabelle())
    if (get<gui::FlexGrid>(t.griglia) == g) scriviTabella(t.selettore);
  grigliaPasso_ = nullptr;
}

void FrmCompensa::Griglia_KeyUp(gui::FlexGrid* g, int KeyCode, int Shift) {
  (void)Shift;
  // The release of any key ends a running step loop.
  if (ripetitore_->active()) ripetitore_->stop();
  if (KeyCode != kInvio) return;
  if (ModMain::VerificaAutoAdattamento()) return;
  const Tabella* t = nullptr;
  for (const Tabella& x : Tabelle())
    if (get<gui::FlexGrid>(x.griglia) == g) t = &x;
  if (!t) return;
  // The position is taken before the dialog opens, and the result is written by these coordinates,
  // so it reaches the same cell even if the current cell changes meanwhile.
  const int riga = g->Row(), col = g->Col();
  if (col < 1) return;
  const ValoreInserito e = ChiediValore({127, -127, 100, -100, 127, -127});
  // Type 0 means no value was entered; the cell stays as it is and nothing is queued.
  if (e.tipo == 0) return;
  const Regole r = RegoleDi(*t);
  double o = 0;
  ModGlobFunct::NumeroLista(gui::toAnsi(g->TextMatrix(riga, col)), o);
  double n = ValoreDaDialogo(*t, riga, o * r.scala, e.tipo, e.valore);
  if (riga == 0) {
    std::optional<int32_t> sx, dx;
    if (col - 1 >= 1) sx = ValoreAsse(t->unita, gui::toAnsi(g->TextMatrix(0, col - 1)));
    if (col + 1 <= kPunti) dx = ValoreAsse(t->unita, gui::toAnsi(g->TextMatrix(0, col + 1)));
    // Only axis cells are limited by their neighbours, and the value is rounded first because the
    // check works on whole units.
    n = ApplicaVicini(*t, false, col, static_cast<int32_t>(gui::roundHalfEven(n)), sx, dx);
  }
  g->setTextMatrix(riga, col, QString::fromStdString(TestoCella(*t, riga, n, false)));
  scriviTabella(t->selettore);
}

}  // namespace maps
