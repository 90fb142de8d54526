/*
 * Shows and edits the lambda probe settings, the emulation levels and a table of 4 by 12 cells
 * with its two axes. AggiornaSelezioni loads the controls from the ECU blocks, and
 * AggiornaVisualizzazioniLambda follows the live values. A changed list or a confirmed level is
 * sent at once, while a held plus or minus key alters grid texts step by step and sends them when
 * the repeat ends. aggiornamentoInCorso_ marks changes made by code, and ridisegnoInCorso_ keeps
 * the grid painting from calling itself. The handlers leave the write lists in ModBlck alone while
 * an operation is pending.
 */
#include "pages/config/FRM_KVRLambda.h"

#include <algorithm>
#include <cmath>

#include "core/ConfigIni.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlckTipi.h"
#include "gui/AnsiText.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmEnterValue.h"
#include "pages/config/CalcoliLambda.h"
#include "platform/Toni.h"

namespace config {

namespace {

using gui::ControlKind;
using gui::RGB;

// Colours hold blue in the high byte and red in the low one, so 0x00FFFF is yellow and 0xFAD5C7 a
// light blue.
constexpr gui::BgrColor kColoreLista = 0xFAD5C7, kColoreAsse = 0xCAA597, kGialloCella = 0x00FFFF;

// An empty result means that the block does not hold this value; the refresh then leaves the
// control alone, and handlers that need a number supply a default.
std::optional<int32_t> valoreLambda(int blocco, int indice) {
  if (blocco < 0 || static_cast<size_t>(blocco) >= ModBlck::BlocchiEcu.size()) return std::nullopt;
  const auto& v = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)].Valori;
  if (indice < 0 || static_cast<size_t>(indice) >= v.size()) return std::nullopt;
  return v[static_cast<size_t>(indice)];
}

// The level boxes: partner and block 11 index.
struct BoxLivello {
  const char* nome;
  const char* partner;
  int indice;
  bool alto;
};
// Each box names the other one of its pair, so that Livello_KeyUp can keep the high level from
// falling below the low one. The constructor also uses the index for placing: up to 66 is the
// front column, above it the rear one.
constexpr BoxLivello kLivelli[] = {
    {"TxtEmulLevAltoAnte", "TxtEmulLevBassoAnte", 65, true},
    {"TxtEmulLevBassoAnte", "TxtEmulLevAltoAnte", 66, false},
    {"TxtEmulLevAltoPost", "TxtEmulLevBassoPost", 67, true},
    {"TxtEmulLevBassoPost", "TxtEmulLevAltoPost", 68, false},
};

// Plus and minus, each on the main keyboard (187, 189) and on the numeric keypad (107, 109).
bool tastoPiuMeno(int k) { return k == 187 || k == 107 || k == 189 || k == 109; }

}  // namespace

FRM_KVRLambda::FRM_KVRLambda(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaConfig("FRM_KVRLambda", parent, env) {
  auto forma = [&](int i, double l, double t, double w, double h, bool visibile) {
    auto s = Spec(ControlKind::Shape, "SHP", l, t, w, h, i);
    s.visible = visibile;
    auto* shp = add<gui::Shape>(s);
    // The shapes 15 twips wide are dividing lines and keep the default form; the large ones become
    // bordered panels.
    if (w > 100 && h > 100) {
      shp->setShape(4);
      shp->setBorderWidth(2);
    }
    return shp;
  };
  forma(1, 240, 240, 11535, 2055, true);
  forma(0, 240, 240, 11535, 3795, false);
  forma(3, 240, 4260, 11535, 2535, false);
  forma(2, 6000, 360, 15, 3555, false);
  forma(4, 6000, 360, 15, 1800, true);
  auto etichetta = [&](const char* nome, double l, double t, double w, bool visibile = true) {
    auto s = Spec(ControlKind::Label, nome, l, t, w, 375);
    s.visible = visibile;
    auto* lb = add<gui::Label>(s);
    lb->setBackStyle(0);
    return lb;
  };
  auto lista = [&](const char* nome, double l, double t, bool visibile = true) {
    auto s = Spec(ControlKind::ComboBox, nome, l, t, 1935, 405);
    s.backColor = kColoreLista;
    s.visible = visibile;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    return c;
  };
  auto tipo = Spec(ControlKind::TextBox, "LblTipoSonda", 540, 480, 3255, 375);
  auto* lblTipo = add<gui::TextBox>(tipo);
  lblTipo->setLocked(true);
  lblTipo->setAlignment(1);
  // Takes the focus at the end of a refresh, so that no list or level box keeps it.
  lblTipo->setFocusSink(true);
  connect(lista("CmbSondaSel", 3900, 480), &gui::ComboBox::Click, this, [this] { CmbSondaSel_Click(); });
  etichetta("LblSonda1", 540, 1080, 3255)->setAlignment(1);
  connect(lista("CmbSonda1", 3900, 1080), &gui::ComboBox::Click, this, [this] { CmbSonda_Click(1); });
  etichetta("LblSonda2", 540, 1680, 3255)->setAlignment(1);
  connect(lista("CmbSonda2", 3900, 1680), &gui::ComboBox::Click, this, [this] { CmbSonda_Click(2); });
  etichetta("LblAbilEmula", 6240, 480, 3255)->setAlignment(1);
  connect(lista("CmbAbilEmula", 9600, 480), &gui::ComboBox::Click, this, [this] { CmbAbilEmula_Click(); });
  auto adat = Spec(ControlKind::Label, "LblAdatAttiva", 9600, 480, 1935, 405);
  // Lies in the same place as CmbAbilEmula. AggiornaSelezioni shows one and hides the other.
  adat.visible = false;
  // Smaller than the page's captions: "Adattamento attivo" on one line in
  // the place of the list it replaces.
  adat.font.points = 8.25;
  auto* lblAdat = add<gui::Label>(adat);
  lblAdat->setBorderStyle(1);
  lblAdat->setAlignment(2);
  etichetta("LblRitardo", 6240, 1080, 3255, false)->setAlignment(1);
  connect(lista("CmbRitardo", 9600, 1080, false), &gui::ComboBox::Click, this, [this] { CmbRitardo_Click(); });
  etichetta("LblFiltro", 6240, 1680, 3255, false)->setAlignment(1);
  // Goes to the same handler as the two probe lists, because the filter shares a stored value with
  // the second probe.
  connect(lista("CmbFiltro", 9600, 1680, false), &gui::ComboBox::Click, this, [this] { CmbSonda_Click(3); });
  for (auto [nome, didascalia, t] : {std::tuple{"TxtLambdaOut1", "LblLambdaOut1", 2880.0},
                                     std::tuple{"TxtLambdaOut2", "LblLambdaOut2", 3480.0}}) {
    etichetta(didascalia, 480, t, 3375, false);
    auto s = Spec(ControlKind::Label, nome, 3960, t, 1815, 375);
    s.visible = false;
    s.backColor = 0xCAA597;
    s.foreColor = 0xFFFFFF;
    s.caption = gui::CaptionSource::fixed("0,000");
    auto* lb = add<gui::Label>(s);
    lb->setBorderStyle(1);
    lb->setAlignment(2);
  }
  // Each centred over its column of boxes, wide enough for "Posteriore".
  etichetta("LblAnte", 8980, 2400, 1300, false)->setAlignment(2);
  etichetta("LblPost", 10290, 2400, 1215, false)->setAlignment(2);
  etichetta("LblEmulLevAlto", 6120, 2880, 2895, false)->setAlignment(1);
  etichetta("LblEmulLevBasso", 6120, 3480, 2895, false)->setAlignment(1);
  for (const BoxLivello& b : kLivelli) {
    const bool ante = b.indice <= 66;
    auto s = Spec(ControlKind::TextBox, b.nome, ante ? 9120 : 10380, b.alto ? 2880 : 3480, ante ? 1095 : 1035, 405);
    s.visible = false;
    s.backColor = kColoreLista;
    s.foreColor = 0;
    auto* t = add<gui::TextBox>(s);
    t->setAlignment(2);
    // Set before Change is connected, so this first text does not mark the box as edited.
    t->setText("0");
    // Remembers the level on entry. Livello_LostFocus writes it back, so typing that is not
    // confirmed with Enter is discarded. One field serves the four boxes because one of them has
    // the focus at a time.
    connect(t, &gui::TextBox::GotFocus, this, [this, t] {
      ValorePrecedente = gui::parseUserNumber(t->Text(), QString::fromStdString(ModMain::SeparatoreDecimale)).value_or(0);
    });
    connect(t, &gui::TextBox::Change, this, [this, t] { SegnaLivelloModificato(t); });
    connect(t, &gui::TextBox::KeyUp, this, [this, t](int& k, int) { Livello_KeyUp(t, k); });
    connect(t, &gui::TextBox::LostFocus, this, [this, t] { Livello_LostFocus(t); });
  }

  // The emulation table in its frame.
  auto fr = Spec(ControlKind::Frame, "FrmEmulation", 480, 4275, 11055, 2475);
  fr.visible = false;
  add<gui::Frame>(fr)->setBorderStyle(0);
  auto tab = Spec(ControlKind::Label, "LblTabSoglie", 60, 60, 10950, 2310);
  tab.container = "FrmEmulation";
  add<gui::Label>(tab)->setBackStyle(0);
  // The axes are grids of their own beside the 4 by 12 cells, which lets them be selected and
  // stepped like the cells. The sizes given here last until DimensionaGriglieEmulazione runs at
  // the end of the constructor.
  for (auto [nome, righe, colonne] : {std::tuple{"GrdTitolo", 1, 1}, std::tuple{"GrdRpm", 1, 12},
                                      std::tuple{"GrdBar", 4, 1}, std::tuple{"GrdEmul", 4, 12}}) {
    auto s = Spec(ControlKind::FlexGrid, nome, 0, 0, 1000, 400);
    s.container = "FrmEmulation";
    s.font = {"Comic Sans MS", 8.25, true};
    auto* g = add<gui::FlexGrid>(s);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(righe);
    g->setCols(colonne);
    for (int c = 0; c < colonne; ++c) g->setColAlignment(c, gui::flexAlignCenterCenter);
    if (std::string(nome) == "GrdTitolo") {
      // A caption: it shows no current cell and no selection.
      g->setFocusRect(0);
      g->setHighLight(0);
      // Skips the connections below: the caption grid reacts to neither keys nor cell changes.
      continue;
    }
    // The keys act on the selection while the grid has the focus, and only
    // then does it show it: the frame on the current cell (the page paints
    // it yellow), the selection colour on the rest of a range.
    g->setHighLight(2);
    connect(g, &gui::FlexGrid::EnterCell, this, [this, g] {
      // Code that moves the current cell raises the flag first, so that it does not leave yellow
      // cells behind.
      if (aggiornamentoInCorso_ == 0) EvidenziaCella(g);
    });
    connect(g, &gui::FlexGrid::GotFocus, this, [this, g] {
      if (aggiornamentoInCorso_ == 0) EvidenziaCella(g);
    });
    connect(g, &gui::FlexGrid::LeaveCell, this, [this, g] {
      if (aggiornamentoInCorso_ == 0) RipristinaColori(g);
    });
    connect(g, &gui::FlexGrid::LostFocus, this, [this, g] {
      if (aggiornamentoInCorso_ == 0) RipristinaColori(g);
    });
    connect(g, &gui::FlexGrid::KeyDown, this, [this, g](int& k, int sh) { Griglia_KeyDown(g, k, sh); });
    connect(g, &gui::FlexGrid::KeyUp, this, [this, g](int& k, int) { Griglia_KeyUp(g, k); });
  }
  auto m = Spec(ControlKind::KqButton, "PctGrdLambda", 0, 0, 240, 240);
  m.container = "FrmEmulation";
  m.backColor = 255;
  m.enabled = false;
  // Hidden until the first live cell places it: at its design place it
  // would cover the table's caption.
  m.visible = false;
  add<gui::KqButton>(m);

  auto bordo = Spec(ControlKind::Shape, "SHP_Contorno", 0, 0, 12000, 7005);
  auto* contorno = add<gui::Shape>(bordo);
  contorno->setBackStyle(0);
  contorno->setBorderWidth(3);
  contorno->setBorderColor(0x999999);

  // The step changes texts in the grid and the end of the repeat makes the request, so holding a
  // key for twenty steps costs one write. The grid is the one Griglia_KeyDown stored.
  ripetitore_.step = [this](int shift) {
    if (grigliaRipetuta_) passoGriglia(grigliaRipetuta_, shift);
  };
  ripetitore_.finished = [this](int) {
    if (grigliaRipetuta_) fineGriglia(grigliaRipetuta_);
  };

  ColoreSfondo(0xDDDDDD);
  CaricaLingua();
  RiempiCmbSwtch(ModMain::RigheConfigSc);
  // Painting means moving the current cell from one cell to the next; the flag stops EnterCell and
  // LeaveCell from colouring along the way.
  aggiornamentoInCorso_ = -1;
  for (const char* n : {"GrdRpm", "GrdBar", "GrdTitolo"}) {
    gui::FlexGrid* g = Griglia(n);
    for (int r = 0; r < g->Rows(); ++r)
      for (int c = 0; c < g->Cols(); ++c) {
        g->setRow(r);
        g->setCol(c);
        g->setCellBackColor(kColoreAsse);
        g->setCellForeColor(0);
      }
  }
  aggiornamentoInCorso_ = 0;
  DimensionaGriglieEmulazione();
}

gui::ComboBox* FRM_KVRLambda::Combo(const std::string& nome) const { return get<gui::ComboBox>(nome); }
gui::TextBox* FRM_KVRLambda::Livello(const std::string& nome) const { return get<gui::TextBox>(nome); }
gui::FlexGrid* FRM_KVRLambda::Griglia(const std::string& nome) const { return get<gui::FlexGrid>(nome); }

// The captions lie at fixed offsets from the section marker, so the order of the entries in the
// language file matters.
void FRM_KVRLambda::CaricaLingua() {
  mainwindow::PaginaMDI::CaricaLingua();
  const int base = Marcatore("[Frm_ConfLambda]", false);
  const std::pair<const char*, int> testi[] = {
      {"LblTipoSonda", 1}, {"LblAbilEmula", 2},    {"LblSonda1", 3},      {"LblSonda2", 4},
      {"LblRitardo", 5},   {"LblAnte", 6},         {"LblPost", 7},        {"LblEmulLevAlto", 8},
      {"LblEmulLevBasso", 9}, {"LblTabSoglie", 10}, {"LblAdatAttiva", 11}, {"LblFiltro", 14},
      {"LblLambdaOut1", 15}, {"LblLambdaOut2", 16}};
  for (const auto& [nome, off] : testi)
    if (gui::Control* c = control(nome)) c->setCaptionText(Voce(base + off));
  if (gui::FlexGrid* g = Griglia("GrdTitolo")) g->setTextMatrix(0, 0, Voce(base + 12));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// A section name is followed by one line of items. The lists that do not depend on the
// configuration are filled after the loop, even when neither section is present.
void FRM_KVRLambda::RiempiCmbSwtch(const std::vector<std::string>& righe) {
  for (size_t i = 0; i < righe.size(); ++i) {
    const bool ritardo = righe[i] == "[Ritardo attivazione Emulaz s]", filtro = righe[i] == "[Filtro lambda]";
    if (!ritardo && !filtro) continue;
    if (i + 1 >= righe.size()) {
      ErroreConfig("FRM_KVRLambdaError 003");
      continue;
    }
    // The filter list gets an extra first item, so the items of the configuration start at
    // position 1. That position is what is stored, in the upper half of value 70.
    if (ritardo) RiempiDaLista(Combo("CmbRitardo"), righe[i + 1], 0);
    else RiempiDaLista(Combo("CmbFiltro"), VoceByte(19) + "|" + righe[i + 1], 0);
  }
  RiempiSpentoAcceso(Combo("CmbAbilEmula"));
  for (const char* n : {"CmbSonda1", "CmbSonda2"}) {
    gui::ComboBox* c = Combo(n);
    c->Clear();
    // Three items, so positions 0, 1 and 2 are also the stored probe values.
    for (int e = 51; e <= 53; ++e) c->AddItem(Voce(e));
  }
  gui::ComboBox* s = Combo("CmbSondaSel");
  s->Clear();
  constexpr int32_t kModelliNominati = 6;
  // Items follow the order of the table, so a row found by TrovaIndiceSonda can be used directly
  // as a list position.
  for (size_t r = 0; r < ModBlck::TabellaSondeLambda.size(); ++r) {
    const ModelloSondaLambda& m = ModBlck::TabellaSondeLambda[r];
    s->AddItem(r == 0 ? Voce(19) : gui::fromAnsi(NomeModello("[LambdaModel]", kModelliNominati, m.Id, m.Nome)));
  }
}

// -1 when no model is selected. The checks on levels and cells take it as an argument.
int FRM_KVRLambda::posizioneModello() const { return Combo("CmbSondaSel")->ListIndex(); }

// Tells whether the cells are shown as offsets. The mode is kept in the grid's tag, and the
// methods that read or change cell texts have to ask for it, since the same text stands for a
// different number in each mode.
bool FRM_KVRLambda::Offset() const {
  const gui::FlexGrid* g = Griglia("GrdEmul");
  return g && g->Tag() == "1";
}

// Reads several blocks independently: whatever is absent leaves its controls as they are. The
// model's row and the emulation bit come first, because the enabled states and the cell format
// depend on them.
void FRM_KVRLambda::AggiornaSelezioni(bool) {
  aggiornamentoInCorso_ = -1;
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  const std::optional<int32_t> id = valoreLambda(3, 38);
  const int r = id ? ModBlck::TrovaIndiceSonda(static_cast<int16_t>(*id)) : -1;
  const std::optional<int32_t> b2 = valoreLambda(2, 2);
  const bool emula = b2 && (*b2 & 0x10);
  // A row beyond the list, or the -1 of an unknown id, ends as no selection.
  if (id) Combo("CmbSondaSel")->setListIndex(r < Combo("CmbSondaSel")->ListCount() ? r : -1);
  if (id && b2) {
    // The front levels have one more condition than the rear ones: they are also locked for the
    // model in row 5.
    for (const char* n : {"TxtEmulLevAltoAnte", "TxtEmulLevBassoAnte"}) Livello(n)->setEnabled(r != 5 && r != 0 && emula);
    for (const char* n : {"TxtEmulLevAltoPost", "TxtEmulLevBassoPost"}) Livello(n)->setEnabled(r != 0 && emula);
    for (const char* n : {"GrdBar", "GrdEmul", "GrdRpm"}) Griglia(n)->setEnabled(r != 0 && emula);
  }
  if (b2) Combo("CmbAbilEmula")->setListIndex((*b2 & 0x10) ? 1 : 0);
  if (auto v = valoreLambda(11, 69)) Combo("CmbSonda1")->setListIndex(*v >= 0 && *v <= 2 ? *v : -1);
  if (auto v = valoreLambda(11, 70)) {
    // Two settings share value 70. With 0x21 the low half gives item 1 of CmbSonda2 and the high
    // half, 0x20 / 16, gives item 2 of CmbFiltro.
    const int k = *v & 0x0F;
    Combo("CmbSonda2")->setListIndex(k <= 2 ? k : -1);
    gui::ComboBox* f = Combo("CmbFiltro");
    // Cleared first, so a position beyond the list leaves the filter without a selection instead
    // of the previous one.
    f->setListIndex(-1);
    const int pos = (*v & 0xF0) / 16;
    if (pos < f->ListCount()) f->setListIndex(pos);
  }
  if (auto v = valoreLambda(11, 64)) {
    gui::ComboBox* c = Combo("CmbRitardo");
    const double ms = *v;
    // The stored delay is in milliseconds and the items are in seconds. The first item not below
    // it is chosen: 2500 takes 2.5, or the next larger item if 2.5 is not listed.
    c->setListIndex(PrimaVoce(c, [ms](double n) { return n * 1000 >= ms; }));
  }
  for (const BoxLivello& b : kLivelli)
    if (auto v = valoreLambda(11, b.indice)) Livello(b.nome)->setText(TestoConteggio(*v, sep));
  // The table: its axes, then its cells in the model's display.
  for (int i = 0; i < 12; ++i)
    if (auto v = valoreLambda(11, i)) Griglia("GrdRpm")->setTextMatrix(0, i, QString::number(*v));
  // In block 11 the twelve rpm points occupy 0 to 11 and the four pressure points 12 to 15.
  for (int i = 0; i < 4; ++i)
    if (auto v = valoreLambda(11, 12 + i)) Griglia("GrdBar")->setTextMatrix(i, 0, QString::number(*v));
  if (id) {
    gui::FlexGrid* e = Griglia("GrdEmul");
    e->setTag(r == 5 ? "1" : "0");
    // The 48 cells follow the axes column by column: column 2, row 3 is value 16 + 8 + 3 = 27, and
    // the last cell is 63. Index 64 is already the delay.
    for (int c = 0; c < 12; ++c)
      for (int w = 0; w < 4; ++w)
        if (auto v = valoreLambda(11, 16 + 4 * c + w)) e->setTextMatrix(w, c, TestoCella(*v, r == 5, sep));
  }
  if (auto v = valoreLambda(12, 1)) {
    // Value 1 of block 12 decides whether the user may switch the emulation: 11 shows the list,
    // any other number shows the label in its place.
    MostraControllo("CmbAbilEmula", -1, *v == 11);
    MostraControllo("LblAdatAttiva", -1, *v != 11);
  }
  // Read after the list has been set above, so the locks match the model now shown.
  const int pos = posizioneModello();
  Combo("CmbSonda1")->setEnabled(pos != 0);
  Combo("CmbSonda2")->setEnabled(pos != 0);
  Combo("CmbRitardo")->setEnabled(pos != 0 && emula);
  Combo("CmbFiltro")->setEnabled(pos != 0);
  DaiFuocoA("LblTipoSonda");
  aggiornamentoInCorso_ = 0;
}

// Updates the two lambda readings, which need the emulation bit and a long enough live vector, and
// then the marker on the table, which needs neither of them.
void FRM_KVRLambda::AggiornaVisualizzazioniLambda() {
  const std::optional<int32_t> b2 = valoreLambda(2, 2);
  const std::vector<int32_t>& f = ModBlck::ValoriFiltrati();
  if (b2 && (*b2 & 0x10) && f.size() > 39) {
    for (auto [nome, i] : {std::pair{"TxtLambdaOut1", 38}, std::pair{"TxtLambdaOut2", 39}}) {
      int32_t decimali = 3;
      const std::string t = ModGlobFunct::FormattaMillesimi(f[static_cast<size_t>(i)], decimali);
      if (auto* l = get<gui::Label>(nome)) l->setCaption(gui::fromAnsi(t));
    }
  }
  // The live cell: the highest breakpoints not above the live values.
  gui::FlexGrid* rpm = Griglia("GrdRpm");
  gui::FlexGrid* bar = Griglia("GrdBar");
  gui::FlexGrid* emul = Griglia("GrdEmul");
  // An empty first rpm cell means that the axes have not been loaded, so there is nothing to place
  // the marker by.
  if (rpm->TextMatrix(0, 0).isEmpty()) return;
  std::vector<double> giri, pressioni;
  for (int i = 0; i < 12; ++i) giri.push_back(gui::parseListNumber(rpm->TextMatrix(0, i)).value_or(0));
  for (int i = 0; i < 4; ++i) pressioni.push_back(gui::parseListNumber(bar->TextMatrix(i, 0)).value_or(0));
  const int c = IndiceMarcatoreEmulazione(giri, ModBlck::ValoreBlocco(1, 32));
  const int r = IndiceMarcatoreEmulazione(pressioni, ModBlck::ValoreBlocco(1, 48));
  if (gui::Control* m = control("PctGrdLambda")) {
    // c and r count from 1, so column 3 lies two widths from the left edge. The size of column 0
    // and row 0 serves for the others because DimensionaGriglieEmulazione makes them equal; 15
    // twips keep the marker off the cell's edge.
    m->Move(emul->Left() + emul->ColWidth(0) * (c - 1) + 15, emul->Top() + emul->RowHeight(0) * (r - 1) + 15);
    if (QWidget* w = m->widget(); w && w->isHidden()) w->show();
  }
}

// Changing the model rewrites more than its id: operation 41 sends block 3 and block 11 together,
// and both lists have to be ready before the request.
void FRM_KVRLambda::CmbSondaSel_Click() {
  if (aggiornamentoInCorso_ != 0 || ModMain::OperazioneRichiesta != 0) return;
  const int p = posizioneModello();
  if (p < 0) return;
  ModBlck::ModificheBlocco3 = {ParametroScrittura{p, 38, 0}};
  const int32_t m = ModBlck::TrovaIndiceSonda(static_cast<int16_t>(p));
  Griglia("GrdEmul")->setTag(p == 0 || p == 5 ? "1" : "0");
  if (m < 0) {
    // No model of that id: the id alone, block 11 left as it is.
    ModBlck::ModificheBlocco11 = {ParametroScrittura{}};
  } else {
    const ModelloSondaLambda& s = ModBlck::TabellaSondeLambda[static_cast<size_t>(m)];
    std::vector<ParametroScrittura> l;
    // Entries 0 to 3 become values 65 to 68, in the order of kLivelli: front high, front low, rear
    // high, rear low.
    for (int k = 0; k < 4; ++k) l.push_back({ConteggioDaSoglia(s.Soglie[k]), 65 + k, 0});
    // Needs the first two entries already converted, so it has to follow the loop above. The same
    // number then goes into the 48 cells, which discards the table edited for the previous model.
    const int32_t cella = CellaDaModello(p, l[0].Valore, l[1].Valore);
    for (int c = 0; c < 12; ++c)
      for (int w = 0; w < 4; ++w) l.push_back({cella, 16 + 4 * c + w, 0});
    ModBlck::ModificheBlocco11 = std::move(l);
  }
  ModMain::RichiediOperazione(41, true);
}

// quale is 1 or 2 for the probes and 3 for the filter. Each choice sends a single value of block
// 11.
void FRM_KVRLambda::CmbSonda_Click(int quale) {
  if (aggiornamentoInCorso_ != 0 || ModMain::OperazioneRichiesta != 0) return;
  const int32_t v70 = valoreLambda(11, 70).value_or(0);
  if (quale == 1) {
    const int i = Combo("CmbSonda1")->ListIndex();
    if (i < 0) return;
    ModBlck::ModificheBlocco11 = {ParametroScrittura{i, 69, 0}};
  } else if (quale == 2) {
    const int i = Combo("CmbSonda2")->ListIndex();
    if (i < 0) return;
    // Value 70 is written whole, so the filter's half is carried over: 0x21 with item 2 chosen
    // becomes 0x20 | 2 = 0x22.
    ModBlck::ModificheBlocco11 = {ParametroScrittura{(v70 & 0xF0) | i, 70, 0}};
  } else {
    const int i = Combo("CmbFiltro")->ListIndex();
    // A position above 15 does not fit in four bits; times 16 it would spill out of the byte. With
    // 0x21 stored, position 3 gives 0x01 | 0x30 = 0x31.
    if (i < 0 || i > 15) return;
    ModBlck::ModificheBlocco11 = {ParametroScrittura{(v70 & 0x0F) | (i * 16), 70, 0}};
  }
  ModMain::RichiediOperazione(40, true);
}

void FRM_KVRLambda::CmbAbilEmula_Click() {
  if (aggiornamentoInCorso_ != 0) return;
  // Bit 0x04 of the same value that holds the emulation bit forbids the change; the user gets a
  // message and nothing is sent. A value that is not there counts as 0 and does not forbid it.
  if (valoreLambda(2, 2).value_or(0) & 0x04) {
    gui::MsgBox(VoceByte(36), gui::vbOKOnly);
    return;
  }
  if (ModMain::OperazioneRichiesta != 0) return;
  const int i = Combo("CmbAbilEmula")->ListIndex();
  if (i < 0) return;
  // Sent as 0 or 1 under mask 0x10, so the other bits of value 2 are not part of the request.
  ModBlck::ModificheBlocco2 = {ParametroScrittura{i == 0 ? 0 : 1, 2, 0x10}};
  ModMain::RichiediOperazione(27, true);
}

void FRM_KVRLambda::CmbRitardo_Click() {
  if (aggiornamentoInCorso_ != 0 || ModMain::OperazioneRichiesta != 0) return;
  gui::ComboBox* c = Combo("CmbRitardo");
  if (auto n = NumeroVoce(c, c->ListIndex())) {
    // From seconds to whole milliseconds, 2.5 becoming 2500. Rounding rather than cutting absorbs
    // the small binary error of the product.
    ModBlck::ModificheBlocco11 = {ParametroScrittura{static_cast<int32_t>(gui::roundHalfEven(*n * 1000)), 64, 0}};
    ModMain::RichiediOperazione(40, true);
  }
}

// Yellow means typed but not yet sent. Texts set by code under the flag do not colour the box.
void FRM_KVRLambda::SegnaLivelloModificato(gui::TextBox* box) {
  if (aggiornamentoInCorso_ != 0) return;
  box->setBackColor(0x00FFFF);
  box->setForeColor(0);
}

void FRM_KVRLambda::RipristinaColoriLivello(gui::TextBox* box) {
  box->setBackColor(kColoreLista);
  box->setForeColor(0);
}

void FRM_KVRLambda::Livello_LostFocus(gui::TextBox* box) {
  // Saved and put back instead of cleared, because the focus can also be lost inside
  // AggiornaSelezioni; setting 0 here would lower the flag in the middle of the refresh.
  const int16_t prima = aggiornamentoInCorso_;
  aggiornamentoInCorso_ = -1;
  box->setText(gui::numberToText(ValorePrecedente, QString::fromStdString(ModMain::SeparatoreDecimale)));
  aggiornamentoInCorso_ = prima;
  RipristinaColoriLivello(box);
}

// Corrects the decimal separator after each key, and on Enter checks, limits, converts and sends
// the level.
void FRM_KVRLambda::Livello_KeyUp(gui::TextBox* box, int KeyCode) {
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  const int cursore = box->SelStart();
  const QString normale = NormalizzaSeparatore(box->Text(), sep);
  // The text is replaced only when it differs, and the cursor is put back where the user was
  // typing.
  if (normale != box->Text()) {
    box->setText(normale);
    box->setSelStart(cursore);
  }
  if (KeyCode != 13) return;
  // The list of block 11 belongs to a pending operation: the level stays
  // marked and unsent until the user confirms it again.
  if (ModMain::OperazioneRichiesta != 0) return;
  // An empty result is a refused text: the box goes back to the last good value. Otherwise the
  // returned text may itself have been corrected and replaces what was typed.
  const std::optional<QString> t = VerificaLivello(box->Text(), posizioneModello(), sep);
  if (!t) {
    gui::MsgBox(VoceByte(2), gui::vbOKOnly);
    box->setText(gui::numberToText(ValorePrecedente, sep));
    box->setSelStart(std::max(0, cursore - 1));
    return;
  }
  if (*t != box->Text()) {
    box->setText(*t);
    box->setSelStart(std::max(0, cursore - 1));
  }
  RipristinaColoriLivello(box);
  for (const BoxLivello& b : kLivelli) {
    if (box != Livello(b.nome)) continue;
    gui::TextBox* partner = Livello(b.partner);
    const double n = gui::parseUserNumber(box->Text(), sep).value_or(0);
    const double np = gui::parseUserNumber(partner->Text(), sep).value_or(0);
    // A level that would cross its partner takes the partner's value: a high level of 0.3 over a
    // low one of 0.5 becomes 0.5.
    if ((b.alto && n < np) || (!b.alto && n > np)) box->setText(partner->Text());
    const int32_t conteggio = ConteggioDaVolt(gui::parseUserNumber(box->Text(), sep).value_or(0));
    ModBlck::ModificheBlocco11 = {ParametroScrittura{conteggio, b.indice, 0}};
    aggiornamentoInCorso_ = -1;
    // The box shows the text of the converted count, not the one typed, so the user sees the level
    // as it is stored.
    box->setText(TestoConteggio(conteggio, sep));
    box->setSelStart(cursore);
    aggiornamentoInCorso_ = 0;
    // From here on the confirmed level is the one to go back to; without this, leaving the box
    // would bring back the number from before the edit.
    ValorePrecedente = gui::parseUserNumber(box->Text(), sep).value_or(0);
    ModMain::RichiediOperazione(40, true);
    return;
  }
}

void FRM_KVRLambda::EvidenziaCella(gui::FlexGrid* g) {
  if (ridisegnoInCorso_) return;
  g->setCellBackColor(kGialloCella);
  g->setCellForeColor(0);
}

void FRM_KVRLambda::RipristinaColori(gui::FlexGrid* g) {
  if (ridisegnoInCorso_) return;
  // setRow and setCol below raise cell events whose handlers lead back here; the flag ends those
  // calls at once.
  ridisegnoInCorso_ = true;
  if (g == Griglia("GrdEmul")) {
    // Repainting moves the current cell through the whole table, so both corners of the selection
    // are saved. The whole table is done because a range may have been coloured; the axis grids
    // need their current cell alone.
    const int r = g->Row(), c = g->Col(), rs = g->RowSel(), cs = g->ColSel();
    for (int y = 0; y < g->Rows(); ++y)
      for (int x = 0; x < g->Cols(); ++x) {
        g->setRow(y);
        g->setCol(x);
        g->setCellBackColor(kColoreLista);
        g->setCellForeColor(0);
      }
    g->setRow(r);
    g->setCol(c);
    g->setRowSel(rs);
    g->setColSel(cs);
  } else {
    g->setCellBackColor(kColoreAsse);
    g->setCellForeColor(0);
  }
  ridisegnoInCorso_ = false;
}

void FRM_KVRLambda::Griglia_KeyDown(gui::FlexGrid* g, int KeyCode, int Shift) {
  // An active repeat also refuses the further KeyDown events that the keyboard produces while a
  // key is held, so the timing comes from ripetitore_ alone.
  if (ModMain::OperazioneRichiesta != 0 || KeyCode == 16 || ripetitore_.active() || !tastoPiuMeno(KeyCode)) return;
  su_ = KeyCode == 187 || KeyCode == 107;
  grigliaRipetuta_ = g;
  ripetitore_.watch(g);
  gui::RepeatSchedule r;
  // The table steps every 150 ms, the axes more slowly, every 250 ms.
  r.intervalMs = g == Griglia("GrdEmul") ? 150 : 250;
  ripetitore_.start(Shift, r);
}

void FRM_KVRLambda::Griglia_KeyUp(gui::FlexGrid* g, int KeyCode) {
  // Comes first and for any key or grid, so releasing a key ends the repeat even when nothing
  // below applies.
  if (ripetitore_.active()) ripetitore_.stop();
  if (g != Griglia("GrdEmul") || KeyCode != 13 || ModMain::OperazioneRichiesta != 0) return;
  // The dialog takes the focus from the grid; the flag keeps the LostFocus and GotFocus handlers
  // from repainting the cells meanwhile.
  aggiornamentoInCorso_ = -1;
  maps::OpzioniValore opz;
  opz.abilitaDopoAttesa = true;
  const maps::ValoreInserito v = maps::ChiediValore({255, -255, 100, -100, 127, -127}, opz);
  aggiornamentoInCorso_ = 0;
  // The pending operation is tested again because one may have been requested while the dialog was
  // open; the value entered is then dropped. Type 0 means that no value was given, and a tone is
  // played.
  if (v.tipo != 0 && ModMain::OperazioneRichiesta == 0) {
    const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
    // A selection can be drawn from any corner, so its ends are put in order: Row 3 with RowSel 1
    // covers rows 1 to 3.
    const int r1 = std::min(g->Row(), g->RowSel()), r2 = std::max(g->Row(), g->RowSel());
    const int c1 = std::min(g->Col(), g->ColSel()), c2 = std::max(g->Col(), g->ColSel());
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c)
        g->setTextMatrix(r, c, ApplicaValoreCella(g->TextMatrix(r, c), v.valore, v.tipo, Offset(), posizioneModello(), sep));
    // Read back from the grid after the loop, so the request holds the changed cells along with
    // the others.
    ModBlck::ModificheBlocco11 = tabellaIntera();
    ModMain::RichiediOperazione(40, true);
  } else if (v.tipo == 0) {
    platform::Suona(600, 100);
  }
  g->setFocus();
}

// One step of a held key. In the table it goes to the whole selection, each cell from its own
// text; on an axis it goes to the current point, with its two neighbours passed along as limits
// for PassoAsse.
void FRM_KVRLambda::passoGriglia(gui::FlexGrid* g, int shift) {
  // True for Shift alone; together with another modifier the step is the small one.
  const bool grande = shift == 1;
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  if (g == Griglia("GrdEmul")) {
    const int r1 = std::min(g->Row(), g->RowSel()), r2 = std::max(g->Row(), g->RowSel());
    const int c1 = std::min(g->Col(), g->ColSel()), c2 = std::max(g->Col(), g->ColSel());
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c)
        g->setTextMatrix(r, c, PassoCella(g->TextMatrix(r, c), su_, grande, Offset(), posizioneModello(), sep));
    return;
  }
  const bool pressione = g == Griglia("GrdBar");
  const int n = pressione ? g->Rows() : g->Cols();
  const int fine = pressione ? g->RowSel() : g->ColSel();
  auto punto = [&](int i) -> std::optional<int32_t> {
    // The first and last points have one neighbour. For rpm column 0 the left one would be -1, and
    // the empty result says that there is none.
    if (i < 0 || i >= n) return std::nullopt;
    const std::optional<double> v =
        gui::parseListNumber(pressione ? g->TextMatrix(i, 0) : g->TextMatrix(0, i));
    if (!v) return std::nullopt;
    return static_cast<int32_t>(gui::roundHalfEven(*v));
  };
  const int32_t a = static_cast<int32_t>(gui::parseListNumber(g->Text()).value_or(0));
  g->setText(QString::number(PassoAsse(a, su_, grande, pressione, punto(fine - 1), punto(fine + 1))));
}

// Builds the 48 entries in the order of block 11, columns first. A cell whose text cannot be read
// goes out as 127 in offset display and as 0 otherwise.
std::vector<ParametroScrittura> FRM_KVRLambda::tabellaIntera() const {
  const gui::FlexGrid* g = Griglia("GrdEmul");
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  std::vector<ParametroScrittura> l;
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r < 4; ++r)
      l.push_back({ValoreCella(g->TextMatrix(r, c), Offset(), sep).value_or(Offset() ? 127 : 0), 16 + 4 * c + r, 0});
  return l;
}

void FRM_KVRLambda::fineGriglia(gui::FlexGrid* g) {
  // A loop that ends while another operation is pending is dropped: the
  // grid shows the image again at the next refresh.
  if (ModMain::OperazioneRichiesta != 0) return;
  // The table or one whole axis is sent, never the changed points alone. Axis entries start at 0
  // for rpm and 12 for pressure, and an unreadable point counts as 0.
  if (g == Griglia("GrdEmul")) {
    ModBlck::ModificheBlocco11 = tabellaIntera();
  } else {
    const bool pressione = g == Griglia("GrdBar");
    std::vector<ParametroScrittura> l;
    const int n = pressione ? 4 : 12;
    for (int i = 0; i < n; ++i) {
      const QString t = pressione ? g->TextMatrix(i, 0) : g->TextMatrix(0, i);
      l.push_back({static_cast<int32_t>(gui::parseListNumber(t).value_or(0)), (pressione ? 12 : 0) + i, 0});
    }
    ModBlck::ModificheBlocco11 = std::move(l);
  }
  ModMain::RichiediOperazione(40, true);
}

// Derives the four grids from the size of LblTabSoglie, so the caption's rectangle governs the
// whole table. If one of these controls is missing, nothing is moved.
void FRM_KVRLambda::DimensionaGriglieEmulazione() {
  gui::Control* lbl = control("LblTabSoglie");
  gui::FlexGrid *titolo = Griglia("GrdTitolo"), *rpm = Griglia("GrdRpm"), *bar = Griglia("GrdBar"),
                *emul = Griglia("GrdEmul");
  if (!lbl || !titolo || !rpm || !bar || !emul) return;
  const double W = lbl->Width(), H = lbl->Height(), L = lbl->Left(), T = lbl->Top();
  // 11 percent of the width, cut down to a multiple of 15 twips, one pixel at 96 dpi: 10950 gives
  // 1204 and then 1200.
  const double wb = static_cast<double>((gui::intDiv(gui::roundHalfEven(W * 11), 100) / 15) * 15);
  // 88 percent shared among twelve columns, cut the same way: 10950 gives 9636, then 803 per
  // column, then 795.
  const double wc = static_cast<double>(((gui::intDiv(gui::roundHalfEven(W * 88), 100) / 12) / 15) * 15);
  // A sixth of the height per row, 385 for 2310; five rows are used and the rest is left to the
  // caption above them.
  const double h = gui::roundHalfEven(H / 6);
  bar->setColWidth(0, wb);
  for (int c = 0; c < 12; ++c) {
    rpm->setColWidth(c, wc);
    emul->setColWidth(c, wc);
  }
  rpm->setRowHeight(0, h);
  for (int r = 0; r < 4; ++r) {
    bar->setRowHeight(r, h);
    emul->setRowHeight(r, h);
  }
  // Each grid line and the grid's frame take pixels the twips do not
  // count; without them the last row and column would need scroll bars.
  const double px = gui::pixelsToTwips(1, gui::logicalDpi(this));
  const double barL = L + 30, barW = wb + 30 + 6 * px, rpmT = T + H / 9, rpmH = h + 30 + 6 * px;
  rpm->Move(barL + barW, rpmT, 12 * wc + 30 + 17 * px, rpmH);
  // Starts where the pressure grid ends on the left and the rpm grid ends above. Equal column
  // widths and row heights keep each cell in line with its axis points.
  emul->Move(barL + barW, rpmT + rpmH, 12 * wc + 30 + 17 * px, 4 * h + 30 + 9 * px);
  bar->Move(barL, rpmT + rpmH, barW, 4 * h + 30 + 9 * px);
  titolo->Move(barL, rpmT, barW, rpmH);
  titolo->setColWidth(0, wb);
  titolo->setRowHeight(0, h);
  // The whole table fits: no grid keeps a scrolled view.
  for (gui::FlexGrid* g : {titolo, rpm, bar, emul}) {
    g->setTopRow(0);
    g->setLeftCol(0);
  }
  for (const BoxLivello& b : kLivelli)
    if (gui::TextBox* t = Livello(b.nome))
      if (gui::Control* a = control("LblEmulLevAlto")) t->Move(t->Left(), t->Top(), t->Width(), a->Height());
}

}  // namespace config
