/*
 * Builds the sensor settings page and keeps its lists, sliders and live readings in step with the
 * image of the ECU's memory blocks. A refresh copies block values into the controls, while a
 * handler turns the user's choice into a list of parameters and requests the operation that writes
 * it. Two flags keep the directions apart: aggiornamentoInCorso_ silences the list handlers during
 * a refresh, livelloBloccato_ the level controls. Handlers also give way while another operation
 * is pending, because the change lists belong to it. Level thresholds depend on the sensor model's
 * row, found from the id in block 3, and on whether that model reads in reverse.
 */
#include "pages/config/FRM_KVRSensori.h"

#include <cmath>

#include "core/ConfigIni.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModMainEcu.h"
#include "gui/AnsiText.h"
#include "gui/Colors.h"
#include "gui/ComboBox.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/config/CalcoliSensori.h"

namespace config {

namespace {

using gui::ControlKind;
using gui::RGB;

// The same colour as the literal 0xFAD5C7 used below: 199, 213 and 250 are C7, D5 and FA, with red
// in the lowest byte.
const gui::BgrColor kColoreListaSensori = RGB(199, 213, 250);
const gui::BgrColor kVerdeLivello = RGB(0, 255, 0);

// A value the image may not hold yet.
std::optional<int32_t> valoreSensori(int blocco, int indice) {
  // The sign is tested before the cast, since a negative int cast to size_t would become a huge
  // index. A missing block or value gives nullopt, which callers treat as "leave the control as it
  // is" or replace with a default.
  if (blocco < 0 || static_cast<size_t>(blocco) >= ModBlck::BlocchiEcu.size()) return std::nullopt;
  const auto& v = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)].Valori;
  if (indice < 0 || static_cast<size_t>(indice) >= v.size()) return std::nullopt;
  return v[static_cast<size_t>(indice)];
}

}  // namespace

// Creates the controls in code, then colours, translates and fills them. The last steps find
// controls by name and index, so a new control must be added before them.
FRM_KVRSensori::FRM_KVRSensori(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaConfig("FRM_KVRSensori", parent, env) {
  const gui::PictureStore& img = ImmaginiConfig();
  // Adds one drop-down list: 2415 wide inside a detail panel, 2055 in the left panel. An index of
  // -1 marks a control that is not part of an array.
  auto lista = [&](const char* nome, double l, double t, int indice = -1, const char* contenitore = nullptr) {
    auto s = Spec(ControlKind::ComboBox, nome, l, t, contenitore ? 2415 : 2055, 405, indice);
    // The labels' size: the longest sensor names fit the lists' width.
    s.font = {"Comic Sans MS", 8.25, true};
    s.backColor = 0xFAD5C7;
    if (contenitore) s.container = contenitore;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    return c;
  };
  auto etichetta = [&](const char* nome, double l, double t, double w, const char* contenitore = nullptr) {
    auto s = Spec(ControlKind::Label, nome, l, t, w, 405);
    s.font = {"Comic Sans MS", 8.25, true};
    if (contenitore) s.container = contenitore;
    auto* lb = add<gui::Label>(s);
    lb->setBackStyle(0);
    return lb;
  };

  // The left panel: four sensor rows, three with their detail button.
  auto riquadro = Spec(ControlKind::Shape, "SHP", 240, 240, 6000, 2655, 1);
  auto* shp1 = add<gui::Shape>(riquadro);
  shp1->setShape(4);
  shp1->setBorderWidth(2);
  auto lev = Spec(ControlKind::TextBox, "LblTipoLev", 360, 480, 3000, 405);
  lev.font = {"Comic Sans MS", 8.25, true};
  // This caption is a locked text box because it also serves as the page's resting place for the
  // focus: AggiornaSelezioni ends by sending the focus here.
  auto* lblLev = add<gui::TextBox>(lev);
  lblLev->setLocked(true);
  lblLev->setFocusSink(true);
  connect(lblLev, &gui::TextBox::GotFocus, this, [lblLev] { lblLev->setFocusSink(true); });
  // Both lists lie at the same position. List 0 shows TabellaSensoriLivello and list 1
  // TabellaSensoriLivelloMkb, and the index passed to the handler decides which table a row refers
  // to.
  for (int i = 0; i <= 1; ++i) {
    auto* c = lista("CmbTipoLev", 3420, 480, i);
    connect(c, &gui::ComboBox::Click, this, [this, i] { CmbTipoLev_Click(i); });
  }
  etichetta("LBLTipoSensTemp", 360, 1080, 3000);
  etichetta("LblTipoSensMap", 360, 1680, 3000);
  etichetta("LblTurbo", 360, 2280, 3000);
  connect(lista("CmbTipoSensTemp", 3420, 1080), &gui::ComboBox::Click, this, [this] { CmbTipoSensTemp_Click(); });
  connect(lista("CmbTipoSensMap", 3420, 1680), &gui::ComboBox::Click, this, [this] { CmbTipoSensMap_Click(); });
  connect(lista("CmbTurbo", 3420, 2280), &gui::ComboBox::Click, this, [this] { CmbTurbo_Click(); });
  // Buttons 0, 1 and 2 sit beside the level, temperature and pressure rows, at tops 450, 1050 and
  // 1650. The turbo row has no detail panel.
  for (int i = 0; i <= 2; ++i) {
    auto s = Spec(ControlKind::KqButton, "CMD_SENSORI", 5580, 450 + 600 * i, 495, 465, i);
    s.backColor = 0xFAD5C7;
    auto* b = add<gui::KqButton>(s);
    // Latching keeps the button's Value after the click, and CMD_SENSORI_Click reads it to tell
    // opening from closing.
    b->setButtonMode(gui::KqButton::Latching);
    b->setPicture(img.get("PIC_LEFT"));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    connect(b, &gui::KqButton::Click, this, [this, i] { CMD_SENSORI_Click(i); });
  }

  // The right side: the frame with its title and the three detail panels.
  auto fr = Spec(ControlKind::Shape, "SHP", 6480, 240, 5295, 6525, 0);
  fr.visible = false;
  auto* shp0 = add<gui::Shape>(fr);
  shp0->setShape(4);
  shp0->setBorderWidth(2);
  auto tit = Spec(ControlKind::Label, "lblTitolo", 6600, 360, 5055, 405);
  tit.visible = false;
  tit.font = {"Comic Sans MS", 12, true};
  // The title and the panels let the rounded outline beneath show through:
  // square fills would cover its corners.
  auto* titolo = add<gui::Label>(tit);
  titolo->setAlignment(2);
  titolo->setBackStyle(0);
  // The three panels overlap exactly and start hidden; CMD_SENSORI_Click shows at most one.
  for (const char* nome : {"FrmLevel", "FrmTemp", "FrmPress"}) {
    auto f = Spec(ControlKind::Frame, nome, 6660, 900, 4935, 5505);
    f.visible = false;
    auto* pannello = add<gui::Frame>(f);
    pannello->setBorderStyle(0);
    pannello->setAutoFillBackground(false);
  }

  // The level panel.
  static const char* const kBande[4] = {"3/4 - 4/4", "2/4 - 3/4", "1/4 - 2/4", "R - 1/4"};
  // Row k is a position on screen, not an index in block 3: IndiceSoglia translates it according
  // to the sensor's orientation. Rows start at 420, 1020, 1620 and 2220.
  for (int k = 0; k < 4; ++k) {
    const double t = 420 + 600 * k;
    auto b = Spec(ControlKind::Label, "LblLevel", 60, t, 1155, 375, k);
    b.container = "FrmLevel";
    b.caption = gui::CaptionSource::fixed(kBande[k]);
    add<gui::Label>(b)->setBackStyle(0);
    auto sc = Spec(ControlKind::ScrollBar, "HScrLevel", 1260, t, 2175, 300, k);
    sc.container = "FrmLevel";
    auto* s = add<gui::ScrollBar>(sc);
    s->setHorizontal(true);
    s->setMin(0);
    // The same 0 to 1023 range is checked before a block value is put on a slider. The Change
    // signal is connected after the limits are set, so setting them cannot reach the handler.
    s->setMax(1023);
    s->setSmallChange(8);
    s->setLargeChange(50);
    connect(s, &gui::ScrollBar::Change, this, [this, k] { HScrLevel_Change(k); });
    if (k == 3) {
      // The red plate reaches 75 units beyond the reserve row's value label on each side, so it
      // shows as a border around it. CaricaLivelliAttuale switches its fill on and off.
      auto r = Spec(ControlKind::Shape, "ShpRiserva", 3420, t - 75, 1455, 525);
      r.container = "FrmLevel";
      auto* shp = add<gui::Shape>(r);
      shp->setShape(4);
      shp->setFillStyle(0);
      shp->setFillColor(RGB(255, 0, 0));
      shp->setBorderStyle(0);
    }
    auto v = Spec(ControlKind::Label, "LblLevelVal", 3495, t, 1305, 375, k);
    v.container = "FrmLevel";
    v.backColor = kColoreListaSensori;
    auto* lv = add<gui::Label>(v);
    lv->setBorderStyle(1);
    lv->setAlignment(2);
  }
  auto tastoLivello = [&](const char* nome, double l, int indice) {
    auto s = Spec(ControlKind::KqButton, nome, l, 2940, 1515, 525, indice);
    s.container = "FrmLevel";
    s.backColor = 0xFAD5C7;
    s.font = {"Comic Sans MS", 8.25, true};
    return add<gui::KqButton>(s);
  };
  connect(tastoLivello("CmdMinimo", 60, -1), &gui::KqButton::Click, this, [this] { CmdMinimo_Click(); });
  // Like the model lists, the two default buttons share one position and pass on the index of
  // their table.
  for (int i = 0; i <= 1; ++i)
    connect(tastoLivello("CmdLevDef", 1680, i), &gui::KqButton::Click, this, [this, i] { CmdLevDef_Click(i); });
  connect(tastoLivello("CmdMassimo", 3300, -1), &gui::KqButton::Click, this, [this] { CmdMassimo_Click(); });
  for (auto [didascalia, valore, t] : {std::tuple{"LblValFisLevelNoFil", "LblSensValNoFiltrato", 3900.0},
                                       std::tuple{"LblValFisLevel", "LblSensValFiltrato", 4500.0}}) {
    auto d = Spec(ControlKind::Label, didascalia, 60, t, 3000, 375);
    d.container = "FrmLevel";
    add<gui::Label>(d)->setBackStyle(0);
    auto v = Spec(ControlKind::Label, valore, 3495, t, 1305, 375);
    v.container = "FrmLevel";
    v.backColor = RGB(255, 255, 255);
    auto* lv = add<gui::Label>(v);
    lv->setBorderStyle(1);
    lv->setAlignment(2);
  }

  // The temperature and pressure panels.
  // The temperature and pressure panels: each caption above its list.
  etichetta("LblMinTempGas", 60, 420, 4800, "FrmTemp");
  connect(lista("CmbMinTempGas", 60, 780, -1, "FrmTemp"), &gui::ComboBox::Click, this, [this] { CmbMinTempGas_Click(); });
  auto linea = Spec(ControlKind::Shape, "SHP", 60, 1380, 4815, 15, 4);
  linea.container = "FrmTemp";
  add<gui::Shape>(linea);
  etichetta("LblDeltaMinTempGas", 60, 1560, 4800, "FrmTemp");
  connect(lista("CmbDeltaMinTempGas", 60, 1920, -1, "FrmTemp"), &gui::ComboBox::Click, this,
          [this] { CmbDeltaMinTempGas_Click(); });
  etichetta("LblFineGas", 60, 420, 4800, "FrmPress");
  connect(lista("CmbFineGas", 60, 780, -1, "FrmPress"), &gui::ComboBox::Click, this, [this] { CmbFineGas_Click(); });
  etichetta("LblSwtchBar", 60, 1380, 4800, "FrmPress");
  connect(lista("CmbSwtchBar", 60, 1740, -1, "FrmPress"), &gui::ComboBox::Click, this, [this] { CmbSwtchBar_Click(); });
  etichetta("LblSwtchDelayPress", 60, 2340, 4800, "FrmPress");
  connect(lista("CmbSwtchDelayPress", 60, 2700, -1, "FrmPress"), &gui::ComboBox::Click, this,
          [this] { CmbSwtchDelayPress_Click(); });

  auto bordo = Spec(ControlKind::Shape, "SHP_Contorno", 0, 0, 12000, 7005);
  auto* contorno = add<gui::Shape>(bordo);
  contorno->setBackStyle(0);
  contorno->setBorderWidth(3);
  contorno->setBorderColor(RGB(153, 153, 153));

  ColoreSfondo(RGB(221, 221, 221));
  CaricaLingua();
  RiempiCmbSwtch(ModMain::RigheConfigSc);
}

gui::ComboBox* FRM_KVRSensori::Combo(const std::string& nome, int indice) const {
  return get<gui::ComboBox>(nome, indice);
}

// Reloads the page's words. Entries are addressed by their distance from a section marker, so
// inserting a line in a dictionary section shifts the entries after it.
void FRM_KVRSensori::CaricaLingua() {
  mainwindow::PaginaMDI::CaricaLingua();
  const int liv = Marcatore("[FrmLevel]", false), cfg = Marcatore("[Frm_Config]", false);
  auto dida = [this](const char* nome, int indice, const QString& t) {
    if (gui::Control* c = control(nome, indice)) c->setCaptionText(t);
  };
  dida("FrmLevel", -1, Voce(liv + 2));
  dida("LblValFisLevelNoFil", -1, Voce(liv + 3));
  dida("LblValFisLevel", -1, Voce(liv + 4));
  dida("CmdLevDef", 0, Voce(liv + 5));
  dida("CmdLevDef", 1, Voce(liv + 5));
  // The Tag keeps each button's own word, because CaricaSoglieLivello may show the two words
  // exchanged for a reversed sensor and needs the originals to do so.
  if (gui::Control* c = control("CmdMassimo")) c->setTag(VoceByte(liv + 6));
  if (gui::Control* c = control("CmdMinimo")) c->setTag(VoceByte(liv + 7));
  for (auto [nome, off] : {std::pair{"LblTurbo", 23}, std::pair{"LblFineGas", 25}, std::pair{"LblSwtchBar", 26},
                           std::pair{"LblSwtchDelayPress", 27}, std::pair{"LblTipoSensMap", 32},
                           std::pair{"LBLTipoSensTemp", 33}, std::pair{"LblTipoLev", 35},
                           std::pair{"LblMinTempGas", 52}, std::pair{"LblDeltaMinTempGas", 53}})
    dida(nome, -1, Voce(cfg + off));
  // The titles follow the order of the detail buttons: level, temperature, pressure.
  for (int i = 0; i < 3; ++i) titoli_[static_cast<size_t>(i)] = Voce(cfg + 54 + i);
  // This tag is not a caption: it is the message CmbTurbo_Click shows when the turbo setting
  // cannot be changed.
  if (gui::Control* c = control("LblTurbo")) c->setTag(VoceByte(cfg + 70));
  // The calibration captions follow the tags (and the model's orientation).
  for (const char* nome : {"CmdMinimo", "CmdMassimo"})
    if (auto* b = get<gui::KqButton>(nome)) b->setCaption(gui::fromAnsi(b->Tag()));
  // If a panel is open during a language change, its title is replaced at once.
  if (auto* t = get<gui::Label>("lblTitolo"))
    for (int i = 0; i < 3; ++i)
      if (auto* b = get<gui::KqButton>("CMD_SENSORI", i); b && b->Value()) t->setCaption(titoli_[static_cast<size_t>(i)]);
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// Scans the configuration lines for markers and fills the matching list from the line after each
// one. The lists that come from tables or fixed words are filled after the scan.
void FRM_KVRSensori::RiempiCmbSwtch(const std::vector<std::string>& righe) {
  // A marker without its value line gives the common box once per fill.
  auto riga = [&](size_t i) -> const std::string* { return i < righe.size() ? &righe[i] : nullptr; };
  // Text in prima goes in front of the configured entries. Lists filled with a divisor of 1000
  // have their numbers multiplied by 1000 again in the click handlers.
  auto riempi = [&](const char* nome, size_t i, int32_t div, const std::string& prima = {}) {
    const std::string* r = riga(i);
    if (!r) {
      ErroreConfig("Error 002");
      return;
    }
    RiempiDaLista(Combo(nome), prima + *r, div);
  };
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string& l = righe[i];
    if (l == "[Pressione di fine gas bar]") riempi("CmbSwtchBar", i + 1, 1000);
    else if (l == "[Tempo di fine gas ms]") riempi("CmbSwtchDelayPress", i + 1, 1000);
    else if (l == "[Tipo sensore pressione]") {
      // The pressure sensors need two lines after the marker, so both are checked before either is
      // used.
      if (!riga(i + 1) || !riga(i + 2)) ErroreConfig("Error 002");
      else ModBlck::RiempiElencoCombo(*riga(i + 1), *riga(i + 2));
    } else if (l == "[CmbMinTempGas]") {
      // The extra first entry stands for "no minimum": AggiornaSelezioni and CmbMinTempGas_Click
      // both treat index 0 as the state with the enabling bit clear.
      riempi("CmbMinTempGas", i + 1, 0, VoceByte(19) + "|");
    } else if (l == "[CmbDeltaMinTempGas]") {
      riempi("CmbDeltaMinTempGas", i + 1, 0);
    }
  }
  RiempiSpentoAcceso(Combo("CmbTurbo"));
  RiempiSpentoAcceso(Combo("CmbFineGas"));
  ModMain::RiempiComboDaNomi(Combo("CmbTipoLev", 0), NomiSensoriLivello(ModBlck::TabellaSensoriLivello));
  ModMain::RiempiComboDaNomi(Combo("CmbTipoLev", 1), NomiSensoriLivello(ModBlck::TabellaSensoriLivelloMkb));
  if (gui::ComboBox* t = Combo("CmbTipoSensTemp")) {
    // Cleared first, so a second fill does not double the entries. Rows keep the table's order
    // because the click handler uses the list index as the table index.
    t->Clear();
    for (const ModelloSensoreTemperatura& r : ModBlck::TabellaSensoriTemperatura)
      t->AddItem(gui::fromAnsi(r.Nome));
  }
  if (gui::ComboBox* m = Combo("CmbTipoSensMap")) {
    m->Clear();
    for (const VoceCombo& v : ModBlck::ElencoVociCombo) m->AddItem(gui::fromAnsi(v.Nome));
  }
}

// Returns one name per table row, in table order, so that a list position can be used as a table
// position.
std::vector<std::string> FRM_KVRSensori::NomiSensoriLivello(const std::vector<ModelloSensoreLivello>& tabella) const {
  // The level sensors' names are words of the page's language: the
  // dictionary names the product's models by id (id k at entry k + 1 after
  // "[GasLevel]"); a model it does not name keeps the configuration INI's.
  constexpr int32_t kModelliNominati = 4;
  const int base = Marcatore("[GasLevel]", false);
  std::vector<std::string> nomi;
  nomi.reserve(tabella.size());
  for (const ModelloSensoreLivello& r : tabella) {
    // Id 2, for example, reads entry base + 3. Ids outside 0 to 3 skip the dictionary, and a row
    // with an empty name stays empty even if the dictionary has a word for its id.
    const std::string voce = r.Id >= 0 && r.Id < kModelliNominati ? VoceByte(base + r.Id + 1) : std::string();
    nomi.push_back(r.Nome.empty() || voce.empty() ? r.Nome : voce);
  }
  return nomi;
}

// Hardware types 1 and 2 use the Mkb table, all other values the plain one. AggiornaSelezioni
// repeats this test to pick the list, so the two must change together.
const std::vector<ModelloSensoreLivello>& FRM_KVRSensori::tabellaGenerazione() const {
  return ModMain::TipoHardware == 1 || ModMain::TipoHardware == 2 ? ModBlck::TabellaSensoriLivelloMkb
                                                                   : ModBlck::TabellaSensoriLivello;
}

// Looks up the model id held in block 3 value 25 in the current hardware's table. Gives -1 if the
// image lacks the value; callers also take any negative result as an unknown model.
int FRM_KVRSensori::rigaCorrente() const {
  const std::optional<int32_t> id = valoreSensori(3, 25);
  if (!id) return -1;
  return ModBlck::TrovaIndiceTipo(tabellaGenerazione(), static_cast<int16_t>(*id));
}

// Shows the image's values in the lists. The flag is raised first, so that Click handlers
// triggered by setting a selection do not send the same values back as changes. The argument is
// ignored: the whole page is refreshed.
void FRM_KVRSensori::AggiornaSelezioni(bool) {
  aggiornamentoInCorso_ = -1;
  const int generazione = ModMain::TipoHardware == 1 || ModMain::TipoHardware == 2 ? 1 : 0;
  if (int r = rigaCorrente(); r >= 0)
    if (gui::ComboBox* c = Combo("CmbTipoLev", generazione)) c->setListIndex(r < c->ListCount() ? r : -1);
  if (auto v = valoreSensori(3, 33)) {
    // Value 33 packs several switches: bit 0x40 is the turbo and bit 0x80 the end-of-gas option.
    // Index 1 is the "on" entry in both lists.
    if (gui::ComboBox* c = Combo("CmbTurbo")) c->setListIndex((*v & 0x40) ? 1 : 0);
    if (gui::ComboBox* c = Combo("CmbFineGas")) c->setListIndex((*v & 0x80) ? 1 : 0);
  }
  if (auto v = valoreSensori(3, 39)) Combo("CmbSwtchBar")->setListIndex(PrimaAlmeno(Combo("CmbSwtchBar"), *v / 1000.0));
  if (auto v = valoreSensori(3, 40)) {
    gui::ComboBox* c = Combo("CmbSwtchDelayPress");
    const double ms = *v;
    // Compares in thousandths: for a stored 250, an entry of 0.2 gives 200 and does not match,
    // while 0.3 gives 300 and does.
    c->setListIndex(PrimaVoce(c, [ms](double n) { return n * 1000 >= ms; }));
  }
  if (auto v = valoreSensori(3, 46)) {
    gui::ComboBox* c = Combo("CmbTipoSensTemp");
    // The selection is emptied first, so a code missing from the table shows as blank rather than
    // as the previous sensor.
    c->setListIndex(-1);
    for (const ModelloSensoreTemperatura& r : ModBlck::TabellaSensoriTemperatura)
      if (!r.Nome.empty() && r.Codice == *v && r.Id < c->ListCount()) c->setListIndex(r.Id);
  }
  if (auto v = valoreSensori(3, 47)) {
    gui::ComboBox* c = Combo("CmbTipoSensMap");
    c->setListIndex(-1);
    for (size_t i = 0; i < ModBlck::ElencoVociCombo.size(); ++i)
      if (ModBlck::ElencoVociCombo[i].Valore == *v && static_cast<int>(i) < c->ListCount())
        c->setListIndex(static_cast<int>(i));
  }
  if (auto v5 = valoreSensori(15, 5)) {
    gui::ComboBox* c = Combo("CmbMinTempGas");
    // Bit 0x02 of value 5 enables the minimum temperature. When it is clear, value 3 is ignored
    // and entry 0 is selected.
    if ((*v5 & 0x02) == 0) {
      c->setListIndex(c->ListCount() > 0 ? 0 : -1);
    } else if (auto v3 = valoreSensori(15, 3)) {
      int scelta = -1;
      // The search starts at 1 because entry 0 is a word, not a temperature. The number must match
      // exactly; otherwise the list is left without a selection.
      for (int i = 1; i < c->ListCount() && scelta < 0; ++i)
        if (NumeroVoce(c, i) == static_cast<double>(*v3)) scelta = i;
      c->setListIndex(scelta);
    }
  }
  if (auto v = valoreSensori(15, 4)) Combo("CmbDeltaMinTempGas")->setListIndex(PrimaUguale(Combo("CmbDeltaMinTempGas"), *v));
  DaiFuocoA("LblTipoLev");
  aggiornamentoInCorso_ = 0;
}

// True while the page is being refreshed or an operation is pending. Handlers that need to act
// before dropping a click test the two conditions separately.
bool FRM_KVRSensori::rifiuta() const { return aggiornamentoInCorso_ != 0 || ModMain::OperazioneRichiesta != 0; }

// Hands over a new change list for block 3 and requests operation 7. The list is replaced, not
// extended, so callers must first make sure that no operation is pending. Each entry holds the
// value, its index in the block and a bit mask, with mask 0 for a whole value.
void FRM_KVRSensori::accoda3(std::vector<ParametroScrittura> lista) {
  ModBlck::ModificheBlocco3 = std::move(lista);
  ModMain::RichiediOperazione(7, true);
}

// The same for block 15, with its own list and operation 54.
void FRM_KVRSensori::accoda15(std::vector<ParametroScrittura> lista) {
  ModBlck::ModificheBlocco15 = std::move(lista);
  ModMain::RichiediOperazione(54, true);
}

// Opens the panel of the pressed button and closes the others. With the level panel open, clicking
// button 1 releases 0 and 2 and leaves aperto at 1; clicking an open panel's button again leaves
// it at -1, which hides the panels, frame and title.
void FRM_KVRSensori::CMD_SENSORI_Click(int Index) {
  const gui::PictureStore& img = ImmaginiConfig();
  int aperto = -1;
  for (int i = 0; i < 3; ++i) {
    auto* b = get<gui::KqButton>("CMD_SENSORI", i);
    if (!b) continue;
    if (i != Index) b->setValue(false);
    b->setPicture(img.get(b->Value() ? "PIC_RIGHT" : "PIC_LEFT"));
    if (b->Value()) aperto = i;
  }
  static const char* const kPannelli[3] = {"FrmLevel", "FrmTemp", "FrmPress"};
  for (int i = 0; i < 3; ++i) MostraControllo(kPannelli[i], -1, i == aperto);
  MostraControllo("SHP", 0, aperto >= 0);
  MostraControllo("lblTitolo", -1, aperto >= 0);
  if (aperto >= 0)
    if (auto* t = get<gui::Label>("lblTitolo")) t->setCaption(titoli_[static_cast<size_t>(aperto)]);
}

void FRM_KVRSensori::CmbTurbo_Click() {
  if (aggiornamentoInCorso_ != 0) return;
  // Bit 0x10 of value 50 blocks the turbo setting. The list already shows the user's choice, so
  // the image's selection is restored before the message appears. A missing value counts as not
  // blocked.
  if (valoreSensori(3, 50).value_or(0) & 0x10) {
    AggiornaSelezioni();
    const gui::Control* l = control("LblTurbo");
    gui::MsgBox(l ? l->Tag() : std::string(), gui::vbOKOnly, ModMain::TitoloProgramma);
    return;
  }
  if (ModMain::OperazioneRichiesta != 0) return;
  const int i = Combo("CmbTurbo")->ListIndex();
  // The map pressure scale changes with the choice itself, without waiting for the write to
  // finish.
  ModMain::ScalaPressioneMappa = i == 1 ? 128 : 64;
  accoda3({ParametroScrittura{i == 1 ? 1 : 0, 33, 0x40}});
}

void FRM_KVRSensori::CmbFineGas_Click() {
  if (rifiuta()) return;
  accoda3({ParametroScrittura{Combo("CmbFineGas")->ListIndex() == 1 ? 1 : 0, 33, 0x80}});
}

void FRM_KVRSensori::CmbSwtchBar_Click() {
  if (rifiuta()) return;
  gui::ComboBox* c = Combo("CmbSwtchBar");
  // An entry of 1.5 is written as 1500. Rounding rather than truncating keeps a product that falls
  // just below a whole number from losing one unit. An entry without a number writes nothing.
  if (auto n = NumeroVoce(c, c->ListIndex()))
    accoda3({ParametroScrittura{static_cast<int32_t>(gui::roundHalfEven(*n * 1000)), 39, 0}});
}

void FRM_KVRSensori::CmbSwtchDelayPress_Click() {
  if (rifiuta()) return;
  gui::ComboBox* c = Combo("CmbSwtchDelayPress");
  if (auto n = NumeroVoce(c, c->ListIndex()))
    accoda3({ParametroScrittura{static_cast<int32_t>(gui::roundHalfEven(*n * 1000)), 40, 0}});
}

void FRM_KVRSensori::CmbTipoSensTemp_Click() {
  if (rifiuta()) return;
  const int i = Combo("CmbTipoSensTemp")->ListIndex();
  if (i < 0 || static_cast<size_t>(i) >= ModBlck::TabellaSensoriTemperatura.size()) return;
  // The sensor's code is written, not its position in the list.
  accoda3({ParametroScrittura{ModBlck::TabellaSensoriTemperatura[static_cast<size_t>(i)].Codice, 46, 0}});
}

void FRM_KVRSensori::CmbTipoSensMap_Click() {
  if (aggiornamentoInCorso_ != 0) return;
  const int i = Combo("CmbTipoSensMap")->ListIndex();
  // An invalid selection is undone from the image, even while an operation is pending; a valid one
  // is dropped in that case.
  if (i < 0 || static_cast<size_t>(i) >= ModBlck::ElencoVociCombo.size()) {
    AggiornaSelezioni();
    return;
  }
  if (ModMain::OperazioneRichiesta != 0) return;
  accoda3({ParametroScrittura{ModBlck::ElencoVociCombo[static_cast<size_t>(i)].Valore, 47, 0}});
}

void FRM_KVRSensori::CmbMinTempGas_Click() {
  if (rifiuta()) return;
  gui::ComboBox* c = Combo("CmbMinTempGas");
  const int i = c->ListIndex();
  if (i == 0) {
    // The value and its enabling bit travel in one list, so a single operation carries both. Entry
    // 0 writes a zero and clears bit 0x02; a numeric entry writes its whole part and sets the bit.
    accoda15({ParametroScrittura{0, 3, 0}, ParametroScrittura{0, 5, 0x02}});
  } else if (auto n = NumeroVoce(c, i)) {
    accoda15({ParametroScrittura{static_cast<int32_t>(std::trunc(*n)), 3, 0}, ParametroScrittura{1, 5, 0x02}});
  }
}

void FRM_KVRSensori::CmbDeltaMinTempGas_Click() {
  if (rifiuta()) return;
  gui::ComboBox* c = Combo("CmbDeltaMinTempGas");
  if (auto n = NumeroVoce(c, c->ListIndex())) accoda15({ParametroScrittura{static_cast<int32_t>(std::trunc(*n)), 4, 0}});
}

// Choosing a model writes eight values: the id at 25, the model's own setting at 26 and its six
// thresholds at 27 to 32. Any calibrated thresholds are therefore replaced by the model's
// defaults.
void FRM_KVRSensori::CmbTipoLev_Click(int Index) {
  if (rifiuta()) return;
  const auto& tab = Index == 1 ? ModBlck::TabellaSensoriLivelloMkb : ModBlck::TabellaSensoriLivello;
  const int r = Combo("CmbTipoLev", Index)->ListIndex();
  if (r < 0 || static_cast<size_t>(r) >= tab.size()) return;
  const ModelloSensoreLivello& m = tab[static_cast<size_t>(r)];
  std::vector<ParametroScrittura> l{{m.Id, 25, 0}, {m.ValoreB3_26, 26, 0}};
  for (int k = 0; k < 6; ++k) l.push_back({m.Soglie[k], 27 + k, 0});
  accoda3(std::move(l));
}

// Restores the six default thresholds of the model stored in the image, leaving values 25 and 26
// alone. The row comes from the current hardware's table, so Index should name that same table.
void FRM_KVRSensori::CmdLevDef_Click(int Index) {
  if (livelloBloccato_ != 0 || ModMain::OperazioneRichiesta != 0) return;
  const auto& tab = Index == 1 ? ModBlck::TabellaSensoriLivelloMkb : ModBlck::TabellaSensoriLivello;
  const int r = rigaCorrente();
  if (r < 0 || static_cast<size_t>(r) >= tab.size()) return;
  std::vector<ParametroScrittura> l;
  for (int k = 0; k < 6; ++k) l.push_back({tab[static_cast<size_t>(r)].Soglie[k], 27 + k, 0});
  accoda3(std::move(l));
}

// Recomputes the thresholds from the current level reading, block 1 value 41, taken as the full or
// the empty end. If one of the six thresholds is missing nothing is written, so a partly loaded
// image cannot produce a false set.
void FRM_KVRSensori::calibra(bool massimo) {
  if (livelloBloccato_ != 0 || ModMain::OperazioneRichiesta != 0) return;
  SoglieLivello v{};
  for (int k = 0; k < 6; ++k) {
    const std::optional<int32_t> x = valoreSensori(3, 27 + k);
    if (!x) return;
    v[static_cast<size_t>(k)] = *x;
  }
  const SoglieLivello s = Calibra(v, ModBlck::ValoreBlocco(1, 41), massimo);
  std::vector<ParametroScrittura> l;
  for (int k = 0; k < 6; ++k) l.push_back({s[static_cast<size_t>(k)], 27 + k, 0});
  accoda3(std::move(l));
}

void FRM_KVRSensori::CmdMinimo_Click() { calibra(false); }
void FRM_KVRSensori::CmdMassimo_Click() { calibra(true); }

// Puts the stored thresholds on sliders and labels. The lock stays on meanwhile, because setting a
// slider would otherwise run HScrLevel_Change and write the value back.
void FRM_KVRSensori::CaricaSoglieLivello() {
  livelloBloccato_ = -1;
  const int r = rigaCorrente();
  if (r < 0) return;  // the level controls stay locked until the model is known
  // Bit 0x20 of the model's setting marks a sensor that reads in reverse. The two calibration
  // buttons then exchange their words, and the rows take their thresholds in the other order.
  const bool rovescio = (tabellaGenerazione()[static_cast<size_t>(r)].ValoreB3_26 & 0x20) != 0;
  auto* mx = get<gui::KqButton>("CmdMassimo");
  auto* mn = get<gui::KqButton>("CmdMinimo");
  if (mx && mn) {
    mx->setCaption(gui::fromAnsi(rovescio ? mn->Tag() : mx->Tag()));
    mn->setCaption(gui::fromAnsi(rovescio ? mx->Tag() : mn->Tag()));
  }
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  for (int k = 0; k < 4; ++k) {
    const int indice = IndiceSoglia(k, rovescio);
    const std::optional<int32_t> v = valoreSensori(3, indice);
    if (!v) continue;
    // A value outside the slider's range leaves the slider where it was, but the label still shows
    // it.
    if (*v >= 0 && *v <= 1023)
      if (auto* s = get<gui::ScrollBar>("HScrLevel", k)) s->setValue(*v);
    if (auto* l = get<gui::Label>("LblLevelVal", k)) l->setCaption(TestoSoglia(*v, sep));
  }
  livelloBloccato_ = 0;
}

// Handles a slider move. The lock is taken at once because the handler sets the slider itself and
// would otherwise call itself again; every way out after that must release it.
void FRM_KVRSensori::HScrLevel_Change(int Index) {
  if (livelloBloccato_ != 0) return;
  livelloBloccato_ = -1;
  auto* s = get<gui::ScrollBar>("HScrLevel", Index);
  const int r = rigaCorrente();
  if (!s || r < 0) {
    livelloBloccato_ = 0;
    return;
  }
  const bool rovescio = (tabellaGenerazione()[static_cast<size_t>(r)].ValoreB3_26 & 0x20) != 0;
  // The list of block 3 belongs to the pending operation: the move is
  // dropped and the slider goes back to the image's value.
  if (ModMain::OperazioneRichiesta != 0) {
    if (auto v = valoreSensori(3, IndiceSoglia(Index, rovescio)); v && *v >= 0 && *v <= 1023) s->setValue(*v);
    livelloBloccato_ = 0;
    return;
  }
  s->setEnabled(false);
  std::array<int32_t, 4> c{};
  for (int k = 0; k < 4; ++k)
    if (auto* sk = get<gui::ScrollBar>("HScrLevel", k)) c[static_cast<size_t>(k)] = sk->Value();
  // The move is worked out from all four positions, and the result may differ from where the user
  // left the slider, so slider and label are set from it. It also names the block 3 index to
  // write.
  const SpostamentoSoglia m = SpostaSoglia(c, Index, rovescio);
  s->setValue(m.valore);
  if (auto* l = get<gui::Label>("LblLevelVal", Index))
    l->setCaption(TestoSoglia(m.valore, QString::fromStdString(ModMain::SeparatoreDecimale)));
  // Enabled before the focus is given back, since a disabled widget cannot take it.
  s->setEnabled(true);
  s->setFocus();
  accoda3({ParametroScrittura{m.valore, m.indice, 0}});
  livelloBloccato_ = 0;
}

// Refreshes the live readings and the colours of the threshold labels. The filtered reading comes
// first, so it is updated even when the raw one is missing.
void FRM_KVRSensori::CaricaLivelliAttuale() {
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  const std::optional<int32_t> L = valoreSensori(1, 41);
  if (auto* f = get<gui::Label>("LblSensValFiltrato")) {
    if (auto v37 = valoreSensori(1, 37)) {
      // Bit 0 of block 1 value 37 tells whether the filtered reading in value 40 is valid; dashes
      // replace it when the bit is clear.
      if (*v37 & 1) {
        if (auto v40 = valoreSensori(1, 40)) f->setCaption(TestoLettura(*v40, sep));
      } else {
        f->setCaption(QStringLiteral("- - -"));
      }
    }
  }
  if (!L) return;
  if (auto* n = get<gui::Label>("LblSensValNoFiltrato")) n->setCaption(TestoLettura(*L, sep));
  std::array<int32_t, 4> soglie{};
  for (int k = 0; k < 4; ++k) {
    // Uses the four thresholds at 28 to 31. If one is missing, the colours stay as they were.
    const std::optional<int32_t> v = valoreSensori(3, 28 + k);
    if (!v) return;
    soglie[static_cast<size_t>(k)] = *v;
  }
  // The orientation is read from the image itself, not from the model table, so the colours work
  // for an unknown model too.
  const bool rovescio = (valoreSensori(3, 26).value_or(0) & 0x20) != 0;
  const SpieLivello s = CalcolaSpieLivello(soglie, *L, rovescio);
  for (int k = 0; k < 4; ++k)
    if (auto* l = get<gui::Label>("LblLevelVal", k)) {
      const gui::BgrColor c = s.verde[static_cast<size_t>(k)] ? kVerdeLivello : kColoreListaSensori;
      // The colour is set only when it differs, which spares needless repainting on repeated
      // refreshes.
      if (l->BackColor() != c) l->setBackColor(c);
    }
  // Fill style 0 is solid and shows the red plate; 1 is transparent and hides it.
  if (auto* r = get<gui::Shape>("ShpRiserva")) r->setFillStyle(s.riserva ? 0 : 1);
}

}  // namespace config
