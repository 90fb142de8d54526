/*
 * Builds the changeover settings page and carries its values between the lists and the ECU image.
 * A refresh reads block values and selects the matching items; a user's choice goes the other way,
 * turned into edits of a block that are stored in shared pending lists and then queued under an
 * operation code. Both directions raise the same Click events, so a loading counter marks
 * selections made from code and keeps them from being queued. The delay grid has its own path: its
 * sixteen cells become one frame for block 6. Controls are created first, then texts are loaded,
 * then the lists are filled.
 */
#include "pages/changeover/FRM_KVRCommutazione.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Twips.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmEnterValue.h"
#include "maps/compensation/FrmSelezAlim.h"
#include "pages/changeover/LogicaCommutazione.h"
#include "shell/FrmMisc.h"

namespace changeover {

namespace {

constexpr gui::BgrColor kSfondoCombo = 0xFAD5C7;
const char* const kFont = "Comic Sans MS";

int32_t V(int b, int i) { return ModBlck::ValoreBlocco(b, i); }
// Bit 0x01 of block 1 value 37. The cylinder and rpm-signal handlers can refuse a change while it
// is set, and the injector handler asks first.
bool chiaveOn() { return (V(1, 37) & 0x01) != 0; }

// The order inside the braces is new value, value index, bit mask, and a mask of 0 means the whole
// value: {4, 33, 4} sets bit 0x04 of value 33, while {T, 2, 0} writes T into value 2.
std::vector<ParametroScrittura> lista(std::initializer_list<ParametroScrittura> voci) { return voci; }

// The heater button's two pictures: an arrow to the right (panel shown) or
// to the left (panel hidden).
QPixmap freccia(bool destra) {
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(40, 60, 140));
  g.setPen(Qt::NoPen);
  QPolygonF t;
  if (destra)
    t << QPointF(7, 4) << QPointF(19, 12) << QPointF(7, 20);
  else
    t << QPointF(17, 4) << QPointF(5, 12) << QPointF(17, 20);
  g.drawPolygon(t);
  return p;
}

// The index must be a valid item; callers check ListIndex or loop below ListCount first.
std::string testoVoce(const gui::ComboBox* c, int i) {
  return ModLingue::TestoProdotto(c->List(i));
}

}  // namespace

// The order of the steps matters: the texts need the controls, and the list fills need both the
// controls and the texts that CaricaLingua stores in members.
FRM_KVRCommutazione::FRM_KVRCommutazione(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRCommutazione", gui::kPageSize, parent, env) {
  setKeyPreview(true);
  setMarker("[Frm_Config]");
  costruisci();
  // Form_Load.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xDDDDDD));
  setPalette(pal);
  CaricaLingua();
  PredisponiSensibilita();
  RiempiCmbSwtch(ModMain::RigheConfigSc);
  // Alignment applies to the current cell, so the loop makes each cell current in turn. Column 0,
  // the labels, keeps its own alignment. The current cell is then put back on the first
  // breakpoint.
  for (int c = 1; c < grdTemp_->Cols(); ++c)
    for (int r = 0; r <= 1; ++r) {
      grdTemp_->setRow(r);
      grdTemp_->setCol(c);
      grdTemp_->setCellAlignment(4);
    }
  grdTemp_->setRow(0);
  grdTemp_->setCol(1);
  // Kept as a replaceable function so that CmbTipoAlim_Click does not depend on the dialog itself.
  // The chosen file comes back through the shared variable, and an empty name counts as no choice.
  SceltaAlimentazione = [this] {
    // The one fuel-choice dialog; it preselects the ECU's template by the
    // rule this page's template list follows.
    maps::FrmSelezAlim::Scegli(window(), dictionary());
    return ModMain::FileConfigurazioneDaCaricare;
  };
  // A held key changes the cell at each step, but the frame is queued from the finished callback,
  // so a long press ends in one write instead of one for each step.
  ripetitore_.watch(grdTemp_);
  ripetitore_.step = [this](int shift) { passoGriglia(shift); };
  ripetitore_.finished = [this](int) { accodaTramaRitardi(); };
}

// Style 2 is the drop-down list without free typing, so a selection is always an item of the list
// or none, and the handlers can work from ListIndex alone.
gui::ComboBox* FRM_KVRCommutazione::combo(const std::string& nome, double x, double y, double w, bool visibile) {
  gui::ControlSpec d;
  d.kind = gui::ControlKind::ComboBox;
  d.name = nome;
  d.box = {x, y, w, 405};
  d.font = {kFont, 9.75, true};
  d.backColor = kSfondoCombo;
  d.visible = visibile;
  auto* c = add<gui::ComboBox>(d);
  c->setStyle(2);
  return c;
}

// An entry of 0 leaves the caption unset. LblMonoFuel uses this, because CaricaLingua gives it a
// caption taken from elsewhere.
gui::Label* FRM_KVRCommutazione::etichetta(const std::string& nome, double x, double y, double w, int voce) {
  gui::ControlSpec d;
  d.kind = gui::ControlKind::Label;
  d.name = nome;
  d.box = {x, y, w, 555};
  d.font = {kFont, 9.75, true};
  if (voce > 0) d.caption = gui::CaptionSource::offset(voce);
  auto* l = add<gui::Label>(d);
  l->setBackStyle(0);
  return l;
}

// Creates the controls from top to bottom and connects the handlers at the end, when the lists
// they look up by name exist. A frame is added before the controls that name it as their
// container.
void FRM_KVRCommutazione::costruisci() {
  auto forma = [this](const std::string& nome, int indice, gui::TwipsRect box, int tipo, bool pieno) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Shape;
    d.name = nome;
    d.index = indice;
    d.box = box;
    auto* s = add<gui::Shape>(d);
    s->setShape(tipo);
    if (pieno) s->setBackStyle(1);
    return s;
  };
  auto* contorno = forma("SHP_Contorno", -1, {0, 0, 12000, 7005}, 0, false);
  contorno->setBorderWidth(3);
  contorno->setBorderColor(0x999999);
  for (int i : {0, 1}) {
    auto* s = forma("SHP", i, i == 0 ? gui::TwipsRect{120, 120, 11775, 3735} : gui::TwipsRect{120, 3960, 11775, 2835},
                    gui::Shape::vbShapeRoundedRectangle, false);
    s->setBorderColor(0x999999);
    s->setBorderWidth(2);
  }
  forma("SHP", 3, {6000, 180, 15, 3615}, 0, false)->setBorderColor(0x999999);
  forma("SHP", 2, {6000, 4020, 15, 2715}, 0, false)->setBorderColor(0x999999);

  // Upper box, left column.
  etichetta("LblConfSistema", 240, 360, 2355, 51);
  combo("CmbConfSistema", 2640, 420, 3255);
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::TextBox;
    d.name = "LblTipoAlim";
    d.box = {240, 900, 3315, 555};
    d.font = {kFont, 9.75, true};
    d.backColor = 0xDDDDDD;
    auto* t = add<gui::TextBox>(d);
    t->setLocked(true);
    // AggiornaSelezioni moves the focus to this locked box at the end of a refresh, so it rests on
    // a control that cannot be edited.
    t->setFocusSink(true);
  }
  // Hidden from the start: TxtTipoAlim stands in the same place and shows the text of this list's
  // selection after each refresh.
  combo("CmbTipoAlim", 3600, 960, 2295, false);
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Label;
    d.name = "TxtTipoAlim";
    d.box = {3600, 930, 2295, 465};
    d.font = {kFont, 9.75, true};
    d.backColor = kSfondoCombo;
    auto* l = add<gui::Label>(d);
    l->setBorderStyle(1);
    l->setAlignment(2);
  }
  etichetta("lblNumCilindri", 240, 1440, 1215, 16);
  combo("CmbNumCilindri", 1500, 1500, 1035);
  etichetta("lblNumBobine", 2640, 1440, 2175, 3);
  combo("CmbNumBobine", 4860, 1500, 1035);
  etichetta("lblFiloRpm", 240, 1980, 3315, 2);
  combo("CmbInjx12FiloRpm", 3600, 2040, 2295);
  etichetta("lblSogliaTensRpm", 240, 2520, 3315, 42);
  combo("CmbSogliaTensRpm", 3600, 2580, 2295);
  // The old and new sensitivity controls share one place on the page. AggiornaSelezioni shows the
  // pair that fits the hardware type, so a move of one pair has to be made on the other too.
  etichetta("lblSogliaTensRpmOLD", 240, 2520, 3315, 66)->applyFlags(false, true);
  combo("CmbSogliaTensRpmOLD", 3600, 2580, 2295, false);
  etichetta("lblRiscaInj", 240, 3060, 2715, 65);
  combo("cmbRiscaInj", 3600, 3120, 2295);
  {
    auto* s = forma("ImgRiscInj", -1, {3000, 3120, 435, 315}, gui::Shape::vbShapeRoundedRectangle, true);
    s->setFillStyle(0);
    s->setFillColor(0xC0C0C0);
    s->applyFlags(false, true);
  }

  // Upper box, right column.
  etichetta("lblTipoInj", 6120, 360, 2355, 19);
  combo("CmbTipoInj", 8520, 420, 3255);
  const char* destra[][2] = {{"LblMinOn", "CmbMinOn"},         {"lblStartStop", "cmbStartStop"},
                             {"lblValvetronik", "cmbValvetronik"}, {"lblMultiAir", "cmbMultiAir"},
                             {"LblMonoFuel", "CmbMonoFuel"},   {"LblServizi", "CmbServizi"}};
  const int vociDestra[] = {22, 58, 59, 60, 0, 1};
  for (int i = 0; i < 6; ++i) {
    const double y = 840 + 480 * i;
    // The last label is narrower to leave room for the heater button: it ends at 6120 + 2655 =
    // 8775, and the button starts at 8820.
    etichetta(destra[i][0], 6120, y, i == 5 ? 2655 : 3315, vociDestra[i]);
    combo(destra[i][1], 9480, y + 60, 2295);
  }
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::KqButton;
    // Shown by AggiornaSelezioni while the third item of CmbServizi is selected; it opens and
    // closes the heater frame that lies over the same row.
    d.name = "CmdTempRiscalda";
    d.box = {8820, 3180, 615, 435};
    d.visible = false;
    auto* b = add<gui::KqButton>(d);
    b->setPicture(freccia(false));
    connect(b, &gui::KqButton::Click, this, &FRM_KVRCommutazione::CmdTempRiscalda_Click);
  }
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Frame;
    d.name = "frmRiscaldatore";
    d.box = {9480, 3210, 2295, 465};
    d.backColor = 0xDDDDDD;
    d.visible = false;
    add<gui::Frame>(d)->setBorderStyle(0);
    for (int i = 0; i < 2; ++i) {
      gui::ControlSpec c;
      c.kind = gui::ControlKind::ComboBox;
      c.name = i == 0 ? "cmbRiscaldatoreIn" : "cmbRiscaldatoreOut";
      c.box = {i == 0 ? 360.0 : 1500.0, 30, 795, 405};
      c.font = {kFont, 9.75, true};
      c.backColor = kSfondoCombo;
      c.container = "frmRiscaldatore";
      add<gui::ComboBox>(c)->setStyle(2);
      gui::ControlSpec im;
      im.kind = gui::ControlKind::Shape;
      im.name = i == 0 ? "Image1" : "Image2";
      im.box = {i == 0 ? 60.0 : 1200.0, 120, 240, 240};
      im.container = "frmRiscaldatore";
      auto* s = add<gui::Shape>(im);
      s->setShape(gui::Shape::vbShapeCircle);
      s->setBackStyle(1);
      s->setFillStyle(0);
      s->setFillColor(i == 0 ? 0x0000FF : 0xFF8000);
    }
  }

  // Lower box.
  const char* sinistra[][2] = {{"lblSwtchRpm", "CmbSwtchRpm"},
                               {"LblSwtchTemp", "CmbSwtchTemp"},
                               {"LBLTempoSeqInj", "CmbTempoSeqInj"},
                               {"lblPartenzaCaldo", "cmbPartenzaCaldo"},
                               {"LblEmergenza", "CmbEmergenza"}};
  const int vociSinistra[] = {6, 8, 11, 61, 5};
  for (int i = 0; i < 5; ++i) {
    const double y = 4020 + 540 * i;
    etichetta(sinistra[i][0], 240, y, 3315, vociSinistra[i]);
    combo(sinistra[i][1], 3600, y + 60, 2295);
  }
  const char* basso[][2] = {{"LblDirSwtich", "CmbswitchDir"},
                            {"lblRitardoCommutazione", "CmbSwtchRitardo"},
                            {"LblSwitchSovra", "CmbSwitchSovrap"},
                            {"LblTempoAutoCalda", "CmbTempoAutoCalda"},
                            {"LBLSwtchForce", "CmbSwtchForce"}};
  const int vociBasso[] = {12, 7, 10, 14, 9};
  for (int i = 0; i < 5; ++i) {
    const double y = 4080 + 540 * i;
    // The second row leaves room for the \"...\" button in the same way as the services row above:
    // its label ends at 8775 and the button starts at 8820.
    etichetta(basso[i][0], 6120, y, i == 1 ? 2655 : 3315, vociBasso[i]);
    combo(basso[i][1], 9480, y + 60, 2295);
  }
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::KqButton;
    d.name = "CmdSwtchRitardo";
    d.box = {8820, 4680, 615, 435};
    d.caption = gui::CaptionSource::fixed("...");
    d.font = {kFont, 9.75, true};
    auto* b = add<gui::KqButton>(d);
    connect(b, &gui::KqButton::Click, this, &FRM_KVRCommutazione::CmdSwtchRitardo_Click);
  }

  // The delay panel over the lower box.
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Frame;
    d.name = "FrmRitardoCommutazione";
    d.box = {180, 4620, 11655, 1575};
    d.backColor = 0xFFFFFF;
    d.visible = false;
    add<gui::Frame>(d)->setBorderStyle(0);
    gui::ControlSpec s;
    s.kind = gui::ControlKind::Shape;
    s.name = "SHP";
    s.index = 6;
    s.box = {60, 60, 11055, 1035};
    s.container = "FrmRitardoCommutazione";
    auto* sh = add<gui::Shape>(s);
    sh->setShape(gui::Shape::vbShapeRoundedRectangle);
    sh->setBackStyle(1);
    sh->setFillStyle(0);
    sh->setFillColor(0xCAA597);
    sh->setBorderWidth(2);
    gui::ControlSpec g;
    g.kind = gui::ControlKind::FlexGrid;
    g.name = "GrdTemp";
    g.box = {180, 180, 10800, 780};
    g.font = {kFont, 9, true};
    g.container = "FrmRitardoCommutazione";
    grdTemp_ = add<gui::FlexGrid>(g);
    grdTemp_->setKeepsFontOnResize(true);
    // Row 0 holds the temperatures and row 1 the delays; column 0 holds the labels and columns 1
    // to 8 the breakpoints. No row is fixed, since the temperatures are edited in the same way as
    // the delays.
    grdTemp_->setRows(2);
    grdTemp_->setCols(9);
    grdTemp_->setFixedRows(0);
    grdTemp_->setFixedCols(1);
    // The yellow current cell is the only mark: the keys act on it alone,
    // so a dragged range is not shown as if they acted on all of it.
    grdTemp_->setHighLight(0);
    grdTemp_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdTemp_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResizaGriglia();
    gui::ControlSpec x;
    x.kind = gui::ControlKind::KqButton;
    x.name = "CMD_Close";
    x.box = {10860, 0, 315, 375};
    x.caption = gui::CaptionSource::fixed("X");
    x.font = {"MS Sans Serif", 8.25, true};
    x.container = "FrmRitardoCommutazione";
    auto* chiudi = add<gui::KqButton>(x);
    connect(chiudi, &gui::KqButton::Click, this, &FRM_KVRCommutazione::CMD_Close_Click);
    gui::ControlSpec z;
    z.kind = gui::ControlKind::ComboBox;
    // Never shown: its selection tells the CmbSwtchTemp handler which breakpoint to pass on when
    // the changeover temperature moves. RiempiCmbSwtch fills it and selects 2.
    z.name = "CmbTempZero";
    z.box = {0, 0, 600, 315};
    z.visible = false;
    z.container = "FrmRitardoCommutazione";
    add<gui::ComboBox>(z);
    connect(grdTemp_, &gui::FlexGrid::KeyDown, this, [this](int& k, int s) { GrdTemp_KeyDown(k, s); });
    connect(grdTemp_, &gui::FlexGrid::KeyUp, this, [this](int& k, int) { GrdTemp_KeyUp(k); });
    // The label column is left out, as the yellow mark stands for a cell the keys can change.
    auto evidenzia = [this] {
      if (grdTemp_->ColSel() > 0) {
        grdTemp_->setCellBackColor(0x00FFFF);
        grdTemp_->setCellForeColor(0);
      }
    };
    // Acts on the current cell, so it relies on LeaveCell arriving while the cell being left is
    // still the current one.
    auto spegni = [this] {
      grdTemp_->setCellBackColor(0xFFFFFF);
      grdTemp_->setCellForeColor(0);
    };
    connect(grdTemp_, &gui::FlexGrid::EnterCell, this, evidenzia);
    connect(grdTemp_, &gui::FlexGrid::GotFocus, this, evidenzia);
    connect(grdTemp_, &gui::FlexGrid::LeaveCell, this, spegni);
    connect(grdTemp_, &gui::FlexGrid::LostFocus, this, spegni);
  }

  // The raw-flag panel at the left edge, shown by the service chord.
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Frame;
    d.name = "Frame1";
    d.box = {0, -60, 2205, 7125};
    d.font = {"MS Sans Serif", 8.25, true};
    d.foreColor = 0x00C000;
    d.backColor = 0xDDDDDD;
    d.visible = false;
    add<gui::Frame>(d);
    auto casella = [this](const char* nome, int k, double alto, const char* testo) {
      gui::ControlSpec c;
      c.kind = gui::ControlKind::CheckBox;
      c.name = nome;
      c.index = k;
      // Rows 180 to 270 twips apart; as wide as the panel takes and as high
      // as a line of the panel's font, so no caption is cut.
      c.box = {105, alto, 2055, 210};
      c.caption = gui::CaptionSource::fixed(testo);
      c.font = {"MS Sans Serif", 8.25, true};
      c.foreColor = 0x00C000;
      c.container = "Frame1";
      add<gui::CheckBox>(c);
    };
    // The position in these arrays is the bit number that the box shows and writes, so captions
    // can be reworded but not reordered: Check3 box 7 is bit 0x80 of block 2 value 2.
    const char* c3[] = {"Mode Slav/Mast", "Taratura On/Off", "Obd Slav/Mast", "Abil. Adattivit\xE0",
                        "Abil. Emul Sonda", "Map Slav/Mast", "Diag On/Off", "MonoFuel"};
    const double t3[] = {180, 420, 660, 900, 1140, 1395, 1650, 1920};
    for (int k = 0; k < 8; ++k) casella("Check3", k, t3[k], c3[k]);
    casella("Check5", 0, 2160, "Marine engine");
    casella("Check5", 1, 2400, "Riscaldatore");
    const char* c2[] = {"NoFiloRpm", "Acc/Dec", "Abil. Temperat", "Abil. Servizi",
                        "Dissuasore", "Tipo Carb.", "Safety Car.", "Abil. Fine Gas"};
    for (int k = 0; k < 8; ++k) casella("Check2", k, 2580 + 240 * k, c2[k]);
    const char* c4[] = {"obd attivo", "Tick 64 us", "Partenza emerg.", "free", "free", "free", "free", "free"};
    for (int k = 0; k < 8; ++k) casella("Check4", k, 4500 + 240 * k, c4[k]);
    auto etichettaPannello = [this](const char* nome, double alto, const char* testo) {
      gui::ControlSpec l;
      l.kind = gui::ControlKind::Label;
      l.name = nome;
      l.box = {105, alto, 1035, 255};
      l.caption = gui::CaptionSource::fixed(testo);
      l.font = {"MS Sans Serif", 7, true};
      l.foreColor = 0x00C000;
      l.container = "Frame1";
      add<gui::Label>(l)->setBackStyle(0);
    };
    etichettaPannello("Label1", 6480, "Config sist.");
    etichettaPannello("Label2", 6780, "ID Iniettore");
    gui::ControlSpec id;
    id.kind = gui::ControlKind::ComboBox;
    // Runs in step with CmbConfSistema: item k of one belongs to item k of the other, and a
    // refresh finds the configuration by its number here.
    id.name = "CmbConfSistemaId";
    id.box = {1140, 6420, 855, 315};
    id.font = {"MS Sans Serif", 8.25, true};
    id.backColor = 0x80FF80;
    id.container = "Frame1";
    add<gui::ComboBox>(id)->setStyle(2);
    gui::ControlSpec t;
    t.kind = gui::ControlKind::TextBox;
    t.name = "Text1";
    t.box = {1140, 6780, 855, 285};
    t.font = {"MS Sans Serif", 8.25, true};
    t.container = "Frame1";
    add<gui::TextBox>(t);
  }
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::KqButton;
    d.name = "CMDRettas";
    d.box = {60, 60, 255, 255};
    d.caption = gui::CaptionSource::fixed("x");
    d.visible = false;
    auto* b = add<gui::KqButton>(d);
    connect(b, &gui::KqButton::Click, this, &FRM_KVRCommutazione::CMDRettas_Click);
  }

  // ---- The handlers of the lists ----
  auto b3 = [this](std::vector<ParametroScrittura> l, int32_t codice) {
    ModBlck::ModificheBlocco3 = std::move(l);
    accoda(codice);
  };
  auto b15 = [this](std::vector<ParametroScrittura> l) {
    ModBlck::ModificheBlocco15 = std::move(l);
    accoda(54);
  };
  auto b2 = [this](std::vector<ParametroScrittura> l) {
    ModBlck::ModificheBlocco2 = std::move(l);
    accoda(27);
  };
  auto indice = [this](const char* nome) { return Cmb(nome)->ListIndex(); };

  // The list shows thousandths and the image holds multiples of 8, cut downwards: 2.5 gives 2500 /
  // 8 = 312.5, then 312, so 2496 is written. A refresh then looks for the first item of at least
  // 2496 and finds 2.5 again.
  collegaSemplice("CmbMinOn", [=, this] {
    const auto v = valoreSelezionato(Cmb("CmbMinOn"));
    if (!v) return;
    b3({{static_cast<int32_t>(std::trunc(*v * 1000.0 / 8.0)) * 8, 36, 0}}, 7);
  });
  collegaSemplice("cmbRiscaInj", [=, this] {
    const int i = indice("cmbRiscaInj");
    // Item 0 is the off item and its text is no number, so its stored value 127 is given here.
    // AggiornaSelezioni tests for the same 127.
    const auto v = i == 0 ? std::optional<double>(127) : valoreSelezionato(Cmb("cmbRiscaInj"));
    if (i < 0 || !v) return;
    b15({{static_cast<int32_t>(std::nearbyint(*v)), 71, 0}});
  });
  collegaSemplice("CmbSwtchRpm", [=, this] {
    const auto c = valoreSelezionato(Cmb("CmbSwtchRpm"));
    if (!c) return;
    const int32_t rpm = static_cast<int32_t>(std::nearbyint(*c));
    // The same rpm is written as two periods: value 3 with the factor from cylinders and coils,
    // value 35 with the factor of the signal type in value 42. Both must change together, or the
    // threshold would depend on which signal is in use.
    const float F = ModBlck::CalcolaFattoreRpm(V(3, 1), V(3, 0));
    b3({{PeriodoPerRpm(F, rpm), 3, 0}, {PeriodoPerRpm(ModBlck::FattoreRpmSegnale(V(3, 42)), rpm), 35, 0}}, 7);
  });
  collegaSemplice("CmbSwtchTemp", [=, this] {
    const auto t = valoreSelezionato(Cmb("CmbSwtchTemp"));
    if (!t) return;
    const int32_t T = static_cast<int32_t>(std::nearbyint(*t));
    // Bit 0x04 of value 33 is set along with the temperature, since a refresh shows item 0 and
    // ignores value 2 while that bit is clear.
    ModBlck::ModificheBlocco3 = lista({{4, 33, 4}, {T, 2, 0}});
    if (ModBlck::BlocchiEcu.size() > 6) {
      // Without a selection in the hidden list the breakpoint index falls back to 2, the same one
      // RiempiCmbSwtch selects.
      const int r = Cmb("CmbTempZero")->ListIndex();
      SpostaTemperature(ModBlck::BlocchiEcu[6].Valori, T, r < 0 ? 2 : r);
    }
    accoda(16);
  });
  collegaSemplice("CmbSwtchForce", [=, this] {
    const int i = indice("CmbSwtchForce");
    // The off item stands for 1638.375, which times 1000 gives the 1638375 that AggiornaSelezioni
    // recognises as off.
    const auto v = i == 0 ? std::optional<double>(1638.375) : valoreSelezionato(Cmb("CmbSwtchForce"));
    if (i < 0 || !v) return;
    b3({{static_cast<int32_t>(std::nearbyint(*v * 1000.0)), 37, 0}}, 7);
  });
  // Both lists hold whole numbers written unchanged, so they share one handler that differs in the
  // value index. The name is copied into a string that the handler keeps.
  for (const auto& [nome, idx] : std::vector<std::pair<const char*, int>>{{"CmbSwitchSovrap", 5}, {"CmbTempoSeqInj", 41}}) {
    const std::string n = nome;
    const int ix = idx;
    collegaSemplice(n, [=, this] {
      const auto v = valoreSelezionato(Cmb(n));
      if (!v) return;
      b3({{static_cast<int32_t>(std::nearbyint(*v)), ix, 0}}, 7);
    });
  }
  collegaSemplice("CmbswitchDir", [=] {
    const int i = indice("CmbswitchDir");
    if (i < 0) return;
    b3({{i == 1 ? 1 : 0, 33, 2}}, 7);
  });
  collegaSemplice("CmbNumBobine", [=, this] {
    const auto n = valoreSelezionato(Cmb("CmbNumBobine"));
    if (!n) return;
    const int32_t bob = static_cast<int32_t>(std::nearbyint(*n));
    // The rpm factor depends on the coil count, so the period in value 3 is worked out again with
    // the new count; left alone, it would stand for another rpm. With no rpm item selected, the
    // rpm from the image is used, and if that is 0 the raw period is kept as it is.
    const float G = ModBlck::CalcolaFattoreRpm(V(3, 1), bob);
    int32_t periodo;
    if (const auto c = valoreSelezionato(Cmb("CmbSwtchRpm")))
      periodo = PeriodoPerRpm(G, static_cast<int32_t>(std::nearbyint(*c)));
    else  // no item: the rpm shown stays, never switched off
      periodo = rpmMostrato() == 0 ? V(3, 3) : PeriodoSenzaRiduzione(G, rpmMostrato());
    b3({{bob, 0, 0}, {periodo, 3, 0}}, 7);
  });
  connect(Cmb("CmbInjx12FiloRpm"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::CmbInjx12FiloRpm_Click);
  connect(Cmb("CmbNumCilindri"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::CmbNumCilindri_Click);
  collegaSemplice("CmbSogliaTensRpm", [=, this] {
    const int i = indice("CmbSogliaTensRpm");
    // The list and valoriSensibilita_ are filled in the same order, so the index finds the stored
    // value; one past the values writes nothing.
    if (i < 0 || static_cast<size_t>(i) >= valoriSensibilita_.size()) return;
    b15({{valoriSensibilita_[static_cast<size_t>(i)], 72, 0}});
  });
  collegaSemplice("CmbSogliaTensRpmOLD", [=] {
    const int i = indice("CmbSogliaTensRpmOLD");
    if (i < 0) return;
    b15({{i == 1 ? 1 : 0, 5, 4}});
  });
  collegaSemplice("CmbServizi", [=, this] {
    const int i = indice("CmbServizi");
    // The items exclude each other, so both bits are written at each choice: item 1 sets 0x08 of
    // block 3 value 33, item 2 sets 0x40 of block 2 value 5, and item 0 clears both.
    const int32_t s = i == 1 ? 1 : 0, h = i == 2 ? 1 : 0;
    ModBlck::ModificheBlocco2 = lista({{h, 5, 0x40}});
    ModBlck::ModificheBlocco3 = lista({{s, 33, 8}});
    // Block 15 value 33 is zeroed with each choice. The three lists are filled before the single
    // operation 25 is queued.
    ModBlck::ModificheBlocco15 = lista({{0, 33, 0}});
    accoda(25);
  });
  for (const bool ingresso : {true, false}) {
    // Either list writes both limits, because a change of one can move the other.
    collegaSemplice(ingresso ? "cmbRiscaldatoreIn" : "cmbRiscaldatoreOut", [=, this] {
      const auto a = valoreSelezionato(Cmb("cmbRiscaldatoreIn"));
      const auto b = valoreSelezionato(Cmb("cmbRiscaldatoreOut"));
      if (!a || !b) return;
      int32_t in = static_cast<int32_t>(std::nearbyint(*a)), out = static_cast<int32_t>(std::nearbyint(*b));
      // Keeps the upper limit from falling below the lower one; the list just used wins. With 50
      // as the upper limit, choosing 60 as the lower one makes the upper 65; with 50 as the lower
      // limit, choosing 40 as the upper one makes the lower 35. Equal limits are left alone.
      if (out < in) {
        if (ingresso) out = in + 5;
        else in = out - 5;
      }
      b3({{in, 44, 0}, {out, 45, 0}}, 7);
    });
  }
  collegaSemplice("CmbMonoFuel", [=] {
    const int i = indice("CmbMonoFuel");
    if (i < 0) return;
    b2({{i != 0 ? 1 : 0, 2, 0x80}});
  });
  collegaSemplice("CmbEmergenza", [=] {
    const int i = indice("CmbEmergenza");
    if (i < 0) return;
    b3({{i == 1 ? 1 : 0, 50, 4}}, 7);
  });
  collegaSemplice("CmbTempoAutoCalda", [=, this] {
    const int i = indice("CmbTempoAutoCalda");
    // The off item is written as 0, which a refresh shows as item 0 again.
    const auto v = i == 0 ? std::optional<double>(0) : valoreSelezionato(Cmb("CmbTempoAutoCalda"));
    if (i < 0 || !v) return;
    b3({{static_cast<int32_t>(std::nearbyint(*v)), 43, 0}}, 7);
  });
  connect(Cmb("CmbTipoInj"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::CmbTipoInj_Click);
  connect(Cmb("CmbTipoAlim"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::CmbTipoAlim_Click);
  collegaSemplice("cmbStartStop", [=] {
    const int i = indice("cmbStartStop");
    if (i < 0) return;
    b3({{i == 1 ? 1 : 0, 50, 8}}, 7);
  });
  collegaSemplice("cmbValvetronik", [=] {
    const int i = indice("cmbValvetronik");
    if (i < 0) return;
    b15({{i == 1 ? 1 : 0, 5, 8}});
  });
  connect(Cmb("cmbMultiAir"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::cmbMultiAir_Click);
  collegaSemplice("cmbPartenzaCaldo", [=, this] {
    const int i = indice("cmbPartenzaCaldo");
    if (i < 0) return;
    // Off clears bit 0x80 and writes value 70 back as it is, so the number survives in the image.
    // The other items set the bit together with their number.
    if (i == 0) return b15({{0, 5, 0x80}, {V(15, 70), 70, 0}});
    const auto v = valoreSelezionato(Cmb("cmbPartenzaCaldo"));
    if (!v) return;
    b15({{0x80, 5, 0x80}, {static_cast<int32_t>(std::nearbyint(*v)), 70, 0}});
  });
  collegaSemplice("CmbConfSistemaId", [=, this] {
    const auto v = valoreSelezionato(Cmb("CmbConfSistemaId"));
    if (!v) return;
    int32_t n = static_cast<int32_t>(std::nearbyint(*v));
    // A negative number in the list is not written: the value already in the image is sent back in
    // its place.
    if (n < 0) n = V(15, 47);
    b15({{n, 47, 0}});
  });
  connect(Cmb("CmbConfSistema"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::CmbConfSistema_Click);
  connect(Cmb("CmbSwtchRitardo"), &gui::ComboBox::Click, this, &FRM_KVRCommutazione::CmbSwtchRitardo_Click);
  // Ties each box array to the block and the value whose bits it shows. AggiornaSelezioni holds
  // the same table, and the two must stay equal or a box would show one flag and write another.
  struct Casella {
    const char* nome;
    int blocco, indice;
  };
  for (const Casella& c : {Casella{"Check3", 2, 2}, Casella{"Check5", 2, 5}, Casella{"Check2", 3, 33},
                           Casella{"Check4", 3, 50}}) {
    for (gui::CheckBox* x : array<gui::CheckBox>(c.nome)) {
      const int k = x->Index();
      const Casella cc = c;
      connect(x, &gui::CheckBox::Click, this, [=, this] {
        if (guardia()) return;
        // Check5 covers two bits that do not start at 0, so its boxes map to 0x20 and 0x40. For
        // the other arrays the box index is the bit number: box 3 gives 0x08.
        const int32_t bit = std::string(cc.nome) == "Check5" ? (k == 0 ? 0x20 : 0x40) : (1 << k);
        const ParametroScrittura p{x->Value() == 1 ? 1 : 0, cc.indice, bit};
        if (cc.blocco == 2) {
          ModBlck::ModificheBlocco2 = {p};
          accoda(27);
        } else {
          ModBlck::ModificheBlocco3 = {p};
          accoda(7);
        }
      });
    }
  }
}

// For handlers that have nothing to do while the guard holds. Those that must act before it, or
// that test something else, are connected directly.
void FRM_KVRCommutazione::collegaSemplice(const std::string& nome, std::function<void()> azione) {
  connect(Cmb(nome), &gui::ComboBox::Click, this, [this, azione = std::move(azione)] {
    if (guardia()) return;
    azione();
  });
}

gui::ComboBox* FRM_KVRCommutazione::Cmb(const std::string& nome) const { return get<gui::ComboBox>(nome); }
gui::CheckBox* FRM_KVRCommutazione::Chk(const std::string& nome, int indice) const {
  return get<gui::CheckBox>(nome, indice);
}

// Some captions of the page are locked text boxes, so a label is looked for first and a text box
// second; with neither, the result is empty.
QString FRM_KVRCommutazione::Didascalia(const std::string& nome) const {
  if (auto* l = get<gui::Label>(nome)) return l->Caption();
  if (auto* t = get<gui::TextBox>(nome)) return t->Text();
  return {};
}

// The first part stops the Click events that selections from code raise. The second stops edits
// while an operation is pending, since a new choice would overwrite the stored lists that
// operation still needs. The loading mark is a counter because filling and refreshing can be
// nested.
bool FRM_KVRCommutazione::guardia() const { return caricamento_ > 0 || ModMain::OperazioneRichiesta != 0; }

void FRM_KVRCommutazione::accoda(int32_t codice) { ModMain::RichiediOperazione(codice, true); }

// The user's click has already changed the list, so after the message a refresh puts back the item
// that matches the image.
void FRM_KVRCommutazione::rifiuta(int voceGenerale) {
  msgbox::show(msgbox::Icon::Critical, ModMain::TitoloProgramma, ModLingue::TestoProdotto(entry(voceGenerale)));
  AggiornaSelezioni();
}

// Gives nothing for a null list, no selection, or an item whose text is no number, such as the off
// item. Handlers of lists with an off item therefore treat index 0 before they ask here.
std::optional<double> FRM_KVRCommutazione::valoreSelezionato(gui::ComboBox* c) const {
  if (!c || c->ListIndex() < 0) return std::nullopt;
  return ValoreVoce(testoVoce(c, c->ListIndex()));
}

// Suits values that were rounded on the way to the ECU. It takes the first item that reaches x, so
// the list has to ascend: with 1000, 1500 and 2000, a value of 1495 selects 1500. Items without a
// number are passed over, da skips the off item, and a value above the last item leaves no
// selection.
void FRM_KVRCommutazione::selezionaPrimoAlmeno(gui::ComboBox* c, double x, int da, double scala) {
  for (int i = da; i < c->ListCount(); ++i) {
    const auto v = ValoreVoce(testoVoce(c, i));
    if (v && *v * scala >= x) return c->setListIndex(i);
  }
  c->setListIndex(-1);
}

// For values that must match an item rather than reach it. The small tolerance absorbs the
// rounding of the scaled decimal, and a value the list lacks leaves no selection.
void FRM_KVRCommutazione::selezionaPrimoUguale(gui::ComboBox* c, double x, int da, double scala) {
  for (int i = da; i < c->ListCount(); ++i) {
    const auto v = ValoreVoce(testoVoce(c, i));
    if (v && std::fabs(*v * scala - x) < 1e-6) return c->setListIndex(i);
  }
  c->setListIndex(-1);
}

// Relies on two-state lists being filled with the cleared state first and the set state second.
void FRM_KVRCommutazione::selezionaBit(gui::ComboBox* c, bool bit) { c->setListIndex(bit ? 1 : 0); }

// The ECU image holds a period, not an rpm, so the figure is derived from value 3 and the factor
// of the current cylinders and coils.
int32_t FRM_KVRCommutazione::rpmMostrato() const {
  return RpmMostrato(ModBlck::CalcolaFattoreRpm(V(3, 1), V(3, 0)), V(3, 3));
}

// ---- Texts and lists ----

void FRM_KVRCommutazione::CaricaLingua() {
  PaginaMDI::CaricaLingua();  // captions of the table, then the font
  if (grdTemp_) {
    grdTemp_->setTextMatrix(0, 0, entry(23));
    grdTemp_->setTextMatrix(1, 0, entry(24));
  }
  if (auto* t = get<gui::TextBox>("LblTipoAlim")) t->setText(T(21));
  // These texts are kept in members because two later fills use them, so a new language reaches
  // the lists when RiempiCmbSwtch runs after this method.
  testiVecchiaSensibilita_[0] = T(50);
  testiVecchiaSensibilita_[1] = T(49);
  testiFiloRpm_[0] = T(64);
  testiFiloRpm_[1] = T(62);
  testiFiloRpm_[2] = T(63);
  // The injection-management page's caption; its own text until that page
  // has one.
  get<gui::Label>("LblMonoFuel")->setCaption(T(48));
  if (auto* m = mainwindow::MDIFrm::Istanza())
    if (auto* g = m->Form("FRM_KVRGestione"))
      if (auto* l = g->get<gui::Label>("LblMonoFuel"); l && !l->Caption().isEmpty())
        get<gui::Label>("LblMonoFuel")->setCaption(l->Caption());
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// The values and the item texts come from one reading of the configuration, so their indexes
// agree. The counter keeps the refill from being taken for a user's choice.
void FRM_KVRCommutazione::PredisponiSensibilita() {
  const Sensibilita s = LeggiSensibilita(ModMain::RigheConfigSc, ModMain::SeparatoreDecimale);
  ++caricamento_;
  auto* c = Cmb("CmbSogliaTensRpm");
  c->Clear();
  valoriSensibilita_ = s.valori;
  for (const auto& t : s.testi) c->AddItem(QString::fromStdString(t));
  // The old list is refilled with the texts of the language loaded, also
  // after a language change.
  auto* o = Cmb("CmbSogliaTensRpmOLD");
  o->Clear();
  o->AddItem(testiVecchiaSensibilita_[0]);
  o->AddItem(testiVecchiaSensibilita_[1]);
  --caricamento_;
}

// Refills the lists from the configuration lines. A list whose section is absent keeps its old
// items. The selections are not restored here: AggiornaSelezioni does that from the image.
void FRM_KVRCommutazione::RiempiCmbSwtch(const std::vector<std::string>& righe) {
  ++caricamento_;
  const ListeOpzioni liste = LeggiListeOpzioni(righe);
  // One message for each error counted, so several bad entries bring up several boxes.
  for (int e = 0; e < liste.errori; ++e) ModGlobFunct::MostraErrore("Error 002", "Config error", false);
  struct Voce {
    const char* sezione;
    const char* combo;
    bool spento;   // the off item first
    // The numbers in the file are divided by 1000 for display, so 2500 is shown as 2.5; the
    // handler and the refresh multiply by 1000 again.
    bool millesimi;
  };
  const Voce tabella[] = {
      {"[Rpm di commutazione]", "CmbSwtchRpm", false, false},
      {"[Piedistallo Tempo Inj minimo us]", "CmbMinOn", false, true},
      {"[Temperatura di commutazione]", "CmbSwtchTemp", false, false},
      {"[Partenza a caldo]", "cmbPartenzaCaldo", true, false},
      {"[Ritardo commutazione s]", "CmbSwtchRitardo", false, false},
      {"[Forza commutazione s]", "CmbSwtchForce", true, false},
      {"[Tempo di sovrapposizione ms]", "CmbSwitchSovrap", false, false},
      {"[Ritardo commutazione singoli inj ms]", "CmbTempoSeqInj", false, false},
      {"[Num Bobine]", "CmbNumBobine", false, false},
      {"[Riscaldamento iniettori]", "cmbRiscaInj", true, false},
      {"[Tempo AutoCalda s]", "CmbTempoAutoCalda", true, false},
      {"[cmbRiscaldatoreIn]", "cmbRiscaldatoreIn", false, false},
      {"[cmbRiscaldatoreOut]", "cmbRiscaldatoreOut", false, false},
  };
  for (const Voce& v : tabella) {
    auto it = liste.voci.find(v.sezione);
    if (it == liste.voci.end()) continue;
    auto* c = Cmb(v.combo);
    c->Clear();
    // The off item takes index 0, which is why the handlers and the refresh of these lists treat
    // index 0 on its own and search from 1.
    if (v.spento) c->AddItem(entry(19));
    for (const std::string& s : it->second) {
      if (v.millesimi) {
        c->AddItem(QString::fromStdString(ModGlobFunct::VoceListaDivisa(s, 1000)));
      } else {
        c->AddItem(ModLingue::TestoInterfaccia(s));
      }
    }
  }
  auto dueStati = [this](const char* nome, int a, int b) {
    auto* c = Cmb(nome);
    c->Clear();
    c->AddItem(entry(a));
    c->AddItem(entry(b));
  };
  {
    auto* c = Cmb("CmbInjx12FiloRpm");
    c->Clear();
    for (const QString& t : testiFiloRpm_) c->AddItem(t);
  }
  dueStati("cmbValvetronik", 19, 18);
  dueStati("cmbStartStop", 19, 18);
  riempiServizi();
  MostraControllo("frmRiscaldatore", -1, false);
  dueStati("CmbEmergenza", 19, 18);
  dueStati("cmbMultiAir", 19, 18);
  dueStati("CmbswitchDir", 55, 54);
  dueStati("CmbMonoFuel", 19, 18);
  dueStati("CmbTipoAlim", 20, 21);
  auto* conf = Cmb("CmbConfSistema");
  auto* confId = Cmb("CmbConfSistemaId");
  conf->Clear();
  confId->Clear();
  // Both lists grow by one item in each round, even when a name has no number; 0 then takes its
  // place so that the indexes stay in step.
  for (size_t k = 0; k < ModMain::NomiConfigurazioniSistema.size(); ++k) {
    conf->AddItem(ModLingue::TestoInterfaccia(ModMain::NomiConfigurazioniSistema[k]));
    const int32_t id = k < ModMain::IdConfigurazioniSistema.size() ? ModMain::IdConfigurazioniSistema[k] : 0;
    confId->AddItem(QString::number(id));
  }
  conf->setListIndex(-1);
  auto* zero = Cmb("CmbTempZero");
  zero->Clear();
  // One item for each breakpoint column: with 9 columns, the items run from 0 to 7.
  for (int i = 0; i <= grdTemp_->Cols() - 2; ++i) zero->AddItem(QString::number(i));
  zero->setListIndex(2);
  // A language change refills the old sensitivity list too.
  auto* o = Cmb("CmbSogliaTensRpmOLD");
  o->Clear();
  o->AddItem(testiVecchiaSensibilita_[0]);
  o->AddItem(testiVecchiaSensibilita_[1]);
  --caricamento_;
}

void FRM_KVRCommutazione::riempiServizi() {
  auto* c = Cmb("CmbServizi");
  c->Clear();
  c->AddItem(entry(19));
  c->AddItem(entry(18));
  // The third item depends on the hardware type and on bit 0x20 of block 2 value 5, both of which
  // can change after the page is built, so a refresh fills this list again before selecting in it.
  if ((V(2, 5) & 0x20) == 0 && (ModMain::TipoHardware == 0 || ModMain::TipoHardware == 1)) c->AddItem(T(72));
}

void FRM_KVRCommutazione::riempiMultiAir() {
  auto* c = Cmb("cmbMultiAir");
  c->Clear();
  c->AddItem(entry(19));
  c->AddItem(T(69));
  const bool tre = ModMain::TipoHardware == 0 || ModMain::TipoHardware == 1;
  // The item order is a contract with cmbMultiAir_Click: index 1 is bit 0x40 of block 15 value 5,
  // index 2 is bit 0x10 of block 3 value 50.
  if (tre) c->AddItem(T(68));
  get<gui::Label>("lblMultiAir")->setCaption(tre ? T(67) : T(60));
}

void FRM_KVRCommutazione::RiempiComboCommutazione() {
  ++caricamento_;
  // The qualified name calls the shared function that fills the injector list, not this method.
  // The selection is cleared afterwards and set by the next refresh.
  ModMain::RiempiComboCommutazione(Cmb("CmbTipoInj"), nullptr);
  Cmb("CmbTipoInj")->setListIndex(-1);
  --caricamento_;
}

// ---- Refresh ----

void FRM_KVRCommutazione::mostraRitardi() {
  // Block 6 must have been read, or the grid is left as it stands.
  if (ModBlck::BlocchiEcu.size() <= 6) return;
  const auto& v = ModBlck::BlocchiEcu[6].Valori;
  std::vector<int32_t> ritardi;
  for (int k = 1; k <= 8; ++k) {
    // Temperature and delay alternate in block 6: breakpoint 3 reads values 4 and 5.
    const size_t t = static_cast<size_t>(2 * (k - 1));
    // A block that ends early leaves the remaining columns empty, and they take no part in the
    // search for a common delay. accodaTramaRitardi then builds no frame, as it needs all sixteen
    // numbers.
    if (t + 1 >= v.size()) {
      grdTemp_->setTextMatrix(0, k, QString());
      grdTemp_->setTextMatrix(1, k, QString());
      continue;
    }
    grdTemp_->setTextMatrix(0, k, QString::number(v[t]));
    grdTemp_->setTextMatrix(1, k, QString::number(SecondiRitardo(v[t + 1])));
    ritardi.push_back(v[t + 1]);
  }
  // The list shows a delay when the breakpoints agree on one, and nothing when they differ. A
  // common delay that is not in the list leaves the selection unchanged.
  if (const auto comune = RitardoComune(ritardi)) {
    std::vector<std::string> voci;
    auto* c = Cmb("CmbSwtchRitardo");
    for (int i = 0; i < c->ListCount(); ++i) voci.push_back(testoVoce(c, i));
    const int i = IndiceRitardoComune(voci, *comune);
    if (i >= 0) c->setListIndex(i);
  } else {
    Cmb("CmbSwtchRitardo")->setListIndex(-1);
  }
  grdTemp_->setCellBackColor(0xFFFFFF);
}

// The reverse of the handlers: each selection undoes the conversion with which its handler writes.
// It also serves to cancel a choice, since the image still holds the old value. The argument is
// not used.
void FRM_KVRCommutazione::AggiornaSelezioni(bool) {
  ++caricamento_;
  // 1 - 2
  selezionaPrimoAlmeno(Cmb("CmbMinOn"), V(3, 36), 0, 1000.0);
  // 127 is the off value, and the lamp beside the list is hidden with it.
  if (V(15, 71) == 127) {
    Cmb("cmbRiscaInj")->setListIndex(0);
    MostraControllo("ImgRiscInj", -1, false);
  } else {
    MostraControllo("ImgRiscInj", -1, true);
    selezionaPrimoUguale(Cmb("cmbRiscaInj"), V(15, 71), 1);
  }
  // 3 - 4
  mostraRitardi();
  {
    auto* c = Cmb("CmbNumCilindri");
    c->Clear();
    // The choice ends at block 5 value 6 and never goes beyond 8: a limit of 6 gives the items 1
    // to 6. A limit of 0 leaves the list empty and nothing selected.
    const int32_t massimo = std::min<int32_t>(V(5, 6), 8);
    for (int i = 1; i <= massimo; ++i) c->AddItem(QString::number(i));
    selezionaPrimoAlmeno(c, V(3, 1));
  }
  // 5 - 9
  selezionaPrimoAlmeno(Cmb("CmbSwtchRpm"), rpmMostrato());
  // While bit 0x04 is clear, value 2 is not used and the first item is shown instead.
  if (V(3, 33) & 0x04)
    selezionaPrimoAlmeno(Cmb("CmbSwtchTemp"), V(3, 2));
  else
    Cmb("CmbSwtchTemp")->setListIndex(0);
  if (V(3, 37) == 1638375)
    Cmb("CmbSwtchForce")->setListIndex(0);
  else
    selezionaPrimoUguale(Cmb("CmbSwtchForce"), V(3, 37), 1, 1000.0);
  selezionaPrimoAlmeno(Cmb("CmbSwitchSovrap"), V(3, 5));
  selezionaPrimoAlmeno(Cmb("CmbTempoSeqInj"), V(3, 41));
  // 10 - 13
  mostraRitardi();
  selezionaBit(Cmb("CmbswitchDir"), V(3, 33) & 0x02);
  selezionaPrimoAlmeno(Cmb("CmbNumBobine"), V(3, 0));
  const bool senzaFilo = (V(3, 33) & 0x01) != 0;
  // The coil count and the sensitivity can be changed only while bit 0x01 of value 33 is clear.
  AbilitaControllo("CmbNumBobine", -1, !senzaFilo);
  AbilitaControllo("CmbSogliaTensRpm", -1, !senzaFilo);
  // The inverse of CmbInjx12FiloRpm_Click: a clear bit is item 0; with the bit set, type 1 is item
  // 1 and any other type is item 2.
  Cmb("CmbInjx12FiloRpm")->setListIndex(!senzaFilo ? 0 : (V(3, 42) == 1 ? 1 : 2));
  // 14 - 17
  riempiServizi();
  {
    auto* c = Cmb("CmbServizi");
    const bool s = (V(3, 33) & 0x08) != 0, h = (V(2, 5) & 0x40) != 0;
    int i = -1;
    // Both bits set, or the second bit when the list has no third item, match no item and leave
    // the selection empty.
    if (!s && !h) i = 0;
    else if (s && !h) i = 1;
    else if (!s && h && c->ListCount() > 2) i = 2;
    c->setListIndex(i);
    if (i == 2) {
      MostraControllo("CmdTempRiscalda", -1, true);
    } else {
      // The heater frame is closed along with its button, as it could not be closed by hand once
      // the button is hidden.
      MostraControllo("CmdTempRiscalda", -1, false);
      MostraControllo("frmRiscaldatore", -1, false);
    }
    const bool aperto = control("frmRiscaldatore")->Visible();
    get<gui::KqButton>("CmdTempRiscalda")->setPicture(freccia(aperto));
  }
  selezionaPrimoAlmeno(Cmb("cmbRiscaldatoreIn"), V(3, 44));
  selezionaPrimoAlmeno(Cmb("cmbRiscaldatoreOut"), V(3, 45));
  // 18 - 20
  selezionaBit(Cmb("CmbMonoFuel"), V(2, 2) & 0x80);
  selezionaBit(Cmb("CmbEmergenza"), V(3, 50) & 0x04);
  {
    auto* c = Cmb("CmbTempoAutoCalda");
    c->setListIndex(-1);
    if (V(3, 43) == 0) c->setListIndex(0);
    else selezionaPrimoAlmeno(c, V(3, 43), 1);
  }
  // 21 - 26
  {
    auto* c = Cmb("CmbTipoInj");
    // The types and the list items share their index, and the loop stops at the shorter of the
    // two. A type that is not found leaves the selection as it was.
    for (size_t i = 0; i < ModMain::IdTipiIniettore.size() && static_cast<int>(i) < c->ListCount(); ++i)
      if (ModMain::IdTipiIniettore[i] == V(3, 4)) {
        c->setListIndex(static_cast<int>(i));
        break;
      }
  }
  selezionaBit(Cmb("CmbTipoAlim"), V(3, 33) & 0x20);
  get<gui::Label>("TxtTipoAlim")->setCaption(Cmb("CmbTipoAlim")->Text());
  selezionaBit(Cmb("cmbStartStop"), V(3, 50) & 0x08);
  selezionaBit(Cmb("cmbValvetronik"), V(15, 5) & 0x08);
  riempiMultiAir();
  {
    auto* c = Cmb("cmbMultiAir");
    // The block 15 bit is tested first and wins if both are set. Selecting item 2 here can make
    // cmbMultiAir_Click note a refusal, which is shown at the end of the refresh.
    if (V(15, 5) & 0x40) c->setListIndex(1);
    else if (V(3, 50) & 0x10) c->setListIndex(c->ListCount() > 2 ? 2 : -1);
    else c->setListIndex(0);
    MostraControllo("cmbMultiAir", -1, true);
    MostraControllo("lblMultiAir", -1, true);
  }
  if ((V(15, 5) & 0x80) == 0)
    Cmb("cmbPartenzaCaldo")->setListIndex(0);
  else
    selezionaPrimoAlmeno(Cmb("cmbPartenzaCaldo"), V(15, 70), 1);
  // 27 - 31: the raw flags
  struct Casella {
    const char* nome;
    int blocco, indice, n;
  };
  for (const Casella& c : {Casella{"Check3", 2, 2, 8}, Casella{"Check5", 2, 5, 2}, Casella{"Check2", 3, 33, 8},
                           Casella{"Check4", 3, 50, 8}})
    for (int k = 0; k < c.n; ++k) {
      const int32_t bit = std::string(c.nome) == "Check5" ? (k == 0 ? 0x20 : 0x40) : (1 << k);
      Chk(c.nome, k)->setValue((V(c.blocco, c.indice) & bit) ? 1 : 0);
    }
  get<gui::TextBox>("Text1")->setText(QString::number(V(3, 4)));
  // 32: the sensitivity pair of the hardware generation
  {
    // Hardware types 1 and 2 use the list of values stored in block 15 value 72; the others use
    // the two-state list on bit 0x04 of value 5. Both are given a selection, but one pair is
    // visible.
    const bool nuova = ModMain::TipoHardware == 1 || ModMain::TipoHardware == 2;
    MostraControllo("CmbSogliaTensRpm", -1, nuova);
    MostraControllo("lblSogliaTensRpm", -1, nuova);
    MostraControllo("CmbSogliaTensRpmOLD", -1, !nuova);
    MostraControllo("lblSogliaTensRpmOLD", -1, !nuova);
    auto* c = Cmb("CmbSogliaTensRpm");
    int trovato = -1;
    for (size_t i = 0; i < valoriSensibilita_.size() && static_cast<int>(i) < c->ListCount(); ++i)
      if (valoriSensibilita_[i] == V(15, 72)) {
        trovato = static_cast<int>(i);
        break;
      }
    c->setListIndex(trovato);
    selezionaBit(Cmb("CmbSogliaTensRpmOLD"), V(15, 5) & 0x04);
  }
  // 33
  {
    auto* id = Cmb("CmbConfSistemaId");
    // The number is matched in the hidden-panel list, and its index is copied to the list of
    // names; an unknown number clears both.
    selezionaPrimoUguale(id, V(15, 47));
    Cmb("CmbConfSistema")->setListIndex(id->ListIndex());
  }
  // 34
  if (auto* t = get<gui::TextBox>("LblTipoAlim"); t && isVisible()) t->setFocus();
  // Lowered before the notice is considered, so an inner refresh leaves the message to the
  // outermost one.
  --caricamento_;
  if (caricamento_ == 0 && avvisoMultiAir_) {
    // The refusal a refresh met is shown once, after it has ended.
    avvisoMultiAir_ = false;
    msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(70)));
  }
}

void FRM_KVRCommutazione::MonitorRiscInj() {
  auto* s = get<gui::Shape>("ImgRiscInj");
  // The lamp is green while bit 0x80 of block 1 value 37 is set and grey otherwise. The last
  // colour is remembered, so repeated calls repaint just on a change.
  const gui::BgrColor colore = (V(1, 37) & 0x80) ? 0x80FF80 : 0xC0C0C0;
  if (coloreLampada_ == colore) return;
  coloreLampada_ = colore;
  s->setFillColor(colore);
}

// ---- Handlers with their own rules ----

void FRM_KVRCommutazione::CmbNumCilindri_Click() {
  // A pending operation 13 still reads the prepared values while the
  // executor serves events: they must not change under it.
  if (caricamento_ > 0 || ModMain::OperazioneRichiesta != 0) return;
  const auto n = valoreSelezionato(Cmb("CmbNumCilindri"));
  if (!n || ModBlck::BlocchiEcu.size() <= 3) return;
  if (chiaveOn()) return rifiuta(17);
  const int32_t cil = static_cast<int32_t>(std::nearbyint(*n));
  // The whole block is copied first, so everything but its values stays as in the image; the
  // changed values then replace the old ones. The rpm shown goes into the calculation because the
  // period behind it depends on the cylinder count.
  ModMain::RiferimentoBlocco3 = ModBlck::BlocchiEcu[3];
  ModBlck::ValoriBlocco3Cilindri = ValoriCambioCilindri(ModBlck::BlocchiEcu[3].Valori, cil, rpmMostrato());
  ModMain::RiferimentoBlocco3.Valori = ModBlck::ValoriBlocco3Cilindri;
  ModBlck::ValoreIniettore = 3;
  ModBlck::IniettoreScelto = static_cast<uint8_t>(cil);
  // Operation 13 is queued last, when the reference block, the values and the injector settings
  // are all in place.
  ModBlck::ComandoIniettori = 2;
  accoda(13);
}

void FRM_KVRCommutazione::CmbInjx12FiloRpm_Click() {
  if (guardia()) return;
  const int i = Cmb("CmbInjx12FiloRpm")->ListIndex();
  if (i < 0) return;
  // When value 0 or 1 of block 2 is 3, this setting cannot be changed with the key on; the list
  // goes back to the image.
  if ((V(2, 0) == 3 || V(2, 1) == 3) && chiaveOn()) return rifiuta(16);
  // Item 0 clears the bit and uses type 1, item 1 sets the bit with type 1, and item 2 sets it
  // with type 2.
  const int32_t tipo = i == 2 ? 2 : 1, filo = i == 0 ? 0 : 1;
  int32_t c;
  if (const auto v = valoreSelezionato(Cmb("CmbSwtchRpm")))
    c = static_cast<int32_t>(std::nearbyint(*v));
  else
    c = rpmMostrato();
  // The period in value 35 is worked out with the factor of the new type, so the changeover rpm
  // stays the same when the signal changes.
  const int32_t periodo = PeriodoSenzaRiduzione(ModBlck::FattoreRpmSegnale(tipo), c);
  if (c == 0 && !valoreSelezionato(Cmb("CmbSwtchRpm"))) {
    // No item and the rpm off: value 35 keeps what it holds.
    ModBlck::ModificheBlocco3 = lista({{tipo, 42, 0}, {V(3, 35), 35, 0}, {filo, 33, 1}});
  } else {
    ModBlck::ModificheBlocco3 = lista({{tipo, 42, 0}, {periodo, 35, 0}, {filo, 33, 1}});
  }
  accoda(7);
}

void FRM_KVRCommutazione::CmbTipoInj_Click() {
  if (guardia()) return;
  auto* c = Cmb("CmbTipoInj");
  const int scelto = c->ListIndex();
  if (scelto < 0) return;
  const QString testo = c->List(scelto);
  // The question comes up only with the key on; No puts the old type back.
  if (chiaveOn() &&
      msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(entry(25)),
                   msgbox::Buttons::YesNo) == msgbox::No)
    return AggiornaSelezioni();
  if (testo.isEmpty() || scelto < 0 || static_cast<size_t>(scelto) >= ModMain::IdTipiIniettore.size())
    return AggiornaSelezioni();
  const int32_t id = ModMain::IdTipiIniettore[static_cast<size_t>(scelto)];
  // A type brings its own settings: values 6, 7, 8 and 36 of block 3 and value 0 of block 15 are
  // replaced with it, including the minimum time shown by CmbMinOn. Code 57 covers both blocks. A
  // type that is not in the table queues nothing.
  for (const ModelloIniettore& m : ModBlck::TabellaIniettori) {
    if (m.Id != id) continue;
    ModBlck::ModificheBlocco3 =
        lista({{id, 4, 0}, {m.ValoreB3_6, 6, 0}, {m.ValoreB3_7, 7, 0}, {m.ValoreB3_8, 8, 0}, {m.ValoreB3_36, 36, 0}});
    ModBlck::ModificheBlocco15 = lista({{m.ValoreB15_0, 0, 0}});
    accoda(57);
    return;
  }
}

void FRM_KVRCommutazione::CmbTipoAlim_Click() {
  if (guardia()) return;
  const int scelto = Cmb("CmbTipoAlim")->ListIndex();
  if (scelto < 0) return;  // no choice: a list emptied or reset from code
  const std::string titolo = ModMain::TitoloProgramma;
  // Two outcomes: No changes just bit 0x20 of block 3 value 33, while Yes goes on, after a second
  // confirmation, to load a whole configuration file.
  if (msgbox::show(msgbox::Icon::None, titolo, ModLingue::TestoProdotto(entry(60)), msgbox::Buttons::YesNo) ==
      msgbox::No) {
    ModBlck::ModificheBlocco3 = lista({{scelto == 1 ? 1 : 0, 33, 0x20}});
    return accoda(7);
  }
  if (msgbox::show(msgbox::Icon::None, titolo, ModLingue::TestoProdotto(entry(61)), msgbox::Buttons::OkCancel) ==
      msgbox::Cancel)
    return AggiornaSelezioni();
  const std::string file = SceltaAlimentazione ? SceltaAlimentazione() : std::string();
  // Checked again because events can run while the dialogs are open, and another operation may
  // have been requested since the guard at the top.
  if (file.empty() || ModMain::OperazioneRichiesta != 0) return AggiornaSelezioni();
  ModMain::FileConfigurazioneDaCaricare = file;
  ModMain::SuffissoTitolo.clear();
  accoda(18);
}

void FRM_KVRCommutazione::cmbMultiAir_Click() {
  auto* c = Cmb("cmbMultiAir");
  int scelto = c->ListIndex();
  // Tested before the guard, so that a refresh that selects the third item while bit 0x40 of value
  // 33 is set also notes the refusal.
  const bool rifiutato = scelto == 2 && (V(3, 33) & 0x40) != 0;
  if (rifiutato) {
    if (caricamento_ > 0)
      avvisoMultiAir_ = true;  // shown once the refresh has ended
    else
      msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(70)));
  }
  if (guardia()) return;
  // A refused choice is written as the off item, so both bits are cleared.
  if (rifiutato) scelto = 0;
  if (scelto < 0) return;
  // Both bits are written at each choice, which keeps the two kinds from being set together.
  ModBlck::ModificheBlocco15 = lista({{scelto == 1 ? 0x40 : 0, 5, 0x40}});
  ModBlck::ModificheBlocco3 = lista({{scelto == 2 ? 0x10 : 0, 50, 0x10}});
  accoda(57);
}

void FRM_KVRCommutazione::CmbConfSistema_Click() {
  if (guardia()) return;
  auto* c = Cmb("CmbConfSistema");
  const int scelto = c->ListIndex();
  if (scelto < 0) return;
  const std::string nome = testoVoce(c, scelto);
  if (msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(entry(61)),
                   msgbox::Buttons::OkCancel) == msgbox::Cancel)
    return AggiornaSelezioni();
  // The item's text is also the name of the template file, so a configuration name has to match a
  // file in that folder. If it does not exist, the old selection comes back.
  const std::string file = ModMain::CartellaLingue() + nome + ModMain::SuffissoModelloConfigurazione;
  if (ModMain::OperazioneRichiesta != 0 || !ModGlobFunct::EsisteFile(file)) return AggiornaSelezioni();
  ModMain::FileConfigurazioneDaCaricare = file;
  ModMain::SuffissoTitolo.clear();
  accoda(18);
}

void FRM_KVRCommutazione::CMDRettas_Click() {
  if (guardia()) return;
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  // Works on a copy of the configuration bytes and flips bit 0x04 of byte 15, so each use reverses
  // the setting: 0x05 becomes 0x01, and 0x01 becomes 0x05.
  ModBlck::ByteConfigurazioneScrittura[15] ^= 0x04;
  accoda(28);
}

// Changes the view alone and queues nothing. The arrow is drawn from the new state, the same rule
// the refresh uses.
void FRM_KVRCommutazione::CmdTempRiscalda_Click() {
  const bool aperto = control("frmRiscaldatore")->Visible();
  MostraControllo("frmRiscaldatore", -1, !aperto);
  get<gui::KqButton>("CmdTempRiscalda")->setPicture(freccia(!aperto));
}

void FRM_KVRCommutazione::Form_KeyUp(int& KeyCode, int Shift) {
  // 7 is Shift, Ctrl and Alt together. With them held, X (88) opens the raw-flag panel if it is
  // closed; X again, or any other key, closes it. Escape (27) without the chord goes to tab 16.
  if (Shift == 7) {
    if (KeyCode == 88 && ModMain::ControlliNascostiVisibili == 0) {
      ModMain::ControlliNascostiVisibili = 1;
      MostraControllo("Frame1", -1, true);
    } else {
      ModMain::ControlliNascostiVisibili = 0;
      MostraControllo("Frame1", -1, false);
    }
    return;
  }
  if (KeyCode == 27)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

// ---- The delay table ----

void FRM_KVRCommutazione::ResizaGriglia() {
  // Two rows filling the grid, the label column a fifth of it, the eight
  // breakpoints sharing the rest; the font follows the row height.
  // Rows and columns measured on the grid's inner area in whole pixels:
  // cells wider or taller in sum than that area, by a pixel of rounding,
  // let the grid scroll its first breakpoint or its temperature row out of
  // sight when the last breakpoint or the delay row becomes current.
  const double dpi = gui::logicalDpi(grdTemp_);
  const QRect interno = grdTemp_->contentsRect();
  const double riga = gui::pixelsToTwips(std::max(1, interno.height() / 2), dpi);
  grdTemp_->setRowHeight(0, riga);
  grdTemp_->setRowHeight(1, riga);
  const int etichetta = static_cast<int>(interno.width() * 0.22);
  // Rounded down so that the sum never exceeds the inner width: at 500 pixels the labels take 110
  // and each breakpoint 390 / 8 = 48, in all 494.
  const int passo = std::max(1, (interno.width() - etichetta) / 8);
  grdTemp_->setColWidth(0, gui::pixelsToTwips(etichetta, dpi));
  for (int c = 1; c < 9; ++c) grdTemp_->setColWidth(c, gui::pixelsToTwips(passo, dpi));
  // Twips divided by 20 are points, and the text takes 55% of the row: a row of 390 twips gives
  // 19.5 x 0.55 = 10.7, so size 10. The limits are 6 and 20.
  grdTemp_->setFontSize(std::clamp(std::floor(riga / 20.0 * 0.55), 6.0, 20.0));
  grdTemp_->setTopRow(0);
  grdTemp_->setLeftCol(1);
}

void FRM_KVRCommutazione::layoutHook() {
  // A hidden panel is not measured here; CmdSwtchRitardo_Click sizes the grid when it opens the
  // panel.
  if (grdTemp_ && control("FrmRitardoCommutazione")->Visible()) ResizaGriglia();
}

void FRM_KVRCommutazione::CmdSwtchRitardo_Click() {
  MostraControllo("FrmRitardoCommutazione", -1, true);
  ResizaGriglia();
  grdTemp_->setRow(0);
  grdTemp_->setCol(1);
}

void FRM_KVRCommutazione::CMD_Close_Click() {
  // Stopped before the panel is hidden, or a key still held would go on changing a cell nobody
  // sees.
  ripetitore_.stop();
  MostraControllo("FrmRitardoCommutazione", -1, false);
}

void FRM_KVRCommutazione::CmbSwtchRitardo_Click() {
  if (caricamento_ > 0) return;
  auto* c = Cmb("CmbSwtchRitardo");
  if (c->ListIndex() < 0) return;
  const auto v = InteroVoce(testoVoce(c, c->ListIndex()));
  if (!v) return;
  // One choice sets the delay of all eight breakpoints and leaves their temperatures alone, then
  // goes out like an edit made in the grid. mostraRitardi selects in this list too, but under the
  // loading counter, so it does not come back here.
  for (int k = 1; k <= 8; ++k) grdTemp_->setTextMatrix(1, k, QString::number(*v));
  accodaTramaRitardi();
}

void FRM_KVRCommutazione::accodaTramaRitardi() {
  if (ModBlck::BlocchiEcu.size() <= 6) return;
  std::vector<int32_t> temp, sec;
  for (int k = 1; k <= 8; ++k) {
    const auto t = InteroVoce(ModLingue::TestoProdotto(grdTemp_->TextMatrix(0, k)));
    const auto s = InteroVoce(ModLingue::TestoProdotto(grdTemp_->TextMatrix(1, k)));
    if (!t || !s) return;  // a grid without sixteen numbers builds no frame
    temp.push_back(*t);
    sec.push_back(*s);
  }
  // The current block 6 is passed in with the sixteen numbers. An empty result means there is
  // nothing to send, and the stored frame stays untouched.
  const std::string trama = TramaRitardi(ModBlck::BlocchiEcu[6], temp, sec);
  if (trama.empty()) return;
  ModBlck::TramaScritturaBlocco6 = trama;
  accoda(14);
}

void FRM_KVRCommutazione::passoGriglia(int shift) {
  // The step changes the yellow cell, the current one; the selected row
  // only chooses the limits.
  const int col = grdTemp_->Col();
  if (col < 1) return;
  int n = InteroVoce(ModLingue::TestoProdotto(grdTemp_->Text())).value_or(0);
  const int passo = shift == 1 ? 10 : 1;
  // 187 and 107 are the plus keys of the main and numeric pads; the other accepted keys are the
  // minus keys. With Shift the step is 10, so 30 becomes 40 or 20 before the limits apply. A cell
  // without a number counts as 0.
  n += (tastoGriglia_ == 187 || tastoGriglia_ == 107) ? passo : -passo;
  grdTemp_->setTextMatrix(grdTemp_->Row(), col, QString::number(LimitaCella(grdTemp_->RowSel(), n)));
}

void FRM_KVRCommutazione::GrdTemp_KeyDown(int KeyCode, int Shift, bool autoRipetuto) {
  if (KeyCode == 16) return;
  if (KeyCode != 187 && KeyCode != 107 && KeyCode != 189 && KeyCode != 109) return;
  // The first key keeps the repetition until it ends, so the keyboard's own repeats and a second
  // key do not start it again or change its direction.
  if (ripetitore_.active()) return;
  tastoGriglia_ = KeyCode;
  ripetitore_.start(Shift, gui::RepeatSchedule{}, autoRipetuto);
}

void FRM_KVRCommutazione::GrdTemp_KeyUp(int KeyCode) {
  // Releasing any key ends the repetition, not just the one that started it.
  if (ripetitore_.active()) ripetitore_.stop();  // the frame is queued once, at the stop
  if (KeyCode != 13) return;
  const int col = grdTemp_->Col(), riga = grdTemp_->Row();
  if (col < 1) return;
  const auto r = maps::ChiediValore({255, -255, 100, -100, 127, -127});
  // A kind of 0 leaves the cell unchanged and queues nothing.
  if (r.tipo == 0) return;
  const double vecchio = InteroVoce(ModLingue::TestoProdotto(grdTemp_->TextMatrix(riga, col))).value_or(0);
  // The kind of entry decides how the typed number is applied to the old one. The result is then
  // held to the limits of its row, as temperatures and delays have different ones.
  const double v = maps::ApplicaModifica(vecchio, r.tipo, r.valore);
  grdTemp_->setTextMatrix(riga, col, QString::number(LimitaCella(riga, v)));
  accodaTramaRitardi();
}

}  // namespace changeover
