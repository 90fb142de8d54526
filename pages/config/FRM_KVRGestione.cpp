/*
 * Lays out a configuration page in code, shows the ECU values held in ModBlck on it, and turns the
 * user's choices into write requests. The constructor creates the controls, connects them, then
 * loads captions, list items and presets. AggiornaSelezioni copies the values into the controls
 * with aggiornamentoInCorso_ raised, so that the handlers ignore the clicks this causes. A handler
 * that accepts a click fills one of the shared ModBlck write lists or images and calls
 * ModMain::RichiediOperazione with the matching number. That shared data belongs to a pending
 * request, so no handler replaces it until OperazioneRichiesta is back to 0.
 */
#include "pages/config/FRM_KVRGestione.h"

#include <cmath>

#include "core/ConfigIni.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "gui/AnsiText.h"
#include "gui/ComboBox.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"

namespace config {

namespace {

using gui::ControlKind;
using gui::RGB;

// Bounds-checked read of one value of a block. The empty result covers both an unknown block and a
// block holding fewer values than the index asked for; AggiornaSelezioni then skips the control
// concerned, which keeps what it showed before.
std::optional<int32_t> valoreGestione(int blocco, int indice) {
  if (blocco < 0 || static_cast<size_t>(blocco) >= ModBlck::BlocchiEcu.size()) return std::nullopt;
  const auto& v = ModBlck::BlocchiEcu[static_cast<size_t>(blocco)].Valori;
  if (indice < 0 || static_cast<size_t>(indice) >= v.size()) return std::nullopt;
  return v[static_cast<size_t>(indice)];
}

// The lists that write one switch byte: their byte and scale.
struct ListaByte {
  const char* nome;
  int byte;
  ScalaByte scala;
};
// One name may stand for two controls: cmbGiriDa, cmbGiriFine and cmbTempoInjBen exist as copies 0
// and 1 that write the same byte. AggiornaSelezioni reads these byte positions by literal number,
// so a change here has to be made there too.
constexpr ListaByte kListeByte[] = {
    {"cmbGiriDa", 8, ScalaByte::Giri100},         {"cmbGiriFine", 0, ScalaByte::Giri100},
    {"cmbTempoInjBen", 9, ScalaByte::TempoBenzina}, {"cmbValoreContr", 10, ScalaByte::Tempo32},
    {"CmbTempoMortoBenz", 1, ScalaByte::Tempo32},   {"cmbGiriMinimo", 6, ScalaByte::Giri50},
    {"cmbGiriA", 7, ScalaByte::Giri50},
};

// The advanced frame's general settings: block, value, mask (0: the
// item's number), operation.
struct Generale {
  const char* nome;
  int blocco, indice, maschera, operazione;
};
// The operation has to suit the block: 7 with block 3, 27 with block 2, 54 with block 15.
// CmbGenerale_Click knows just these three blocks, so an entry for another one would also need a
// branch there. A mask other than 0 marks a two-item list whose position, not its text, is the
// value.
constexpr Generale kGenerali[] = {
    {"CmbSwtchIsteresi", 3, 34, 0, 7},        {"CmbMonoFuel", 2, 2, 128, 27},
    {"cmb_maxduty_enter", 15, 5, 1, 54},      {"cmb_maxduty_time", 15, 1, 0, 54},
    {"cmb_maxduty_isteresi", 15, 2, 0, 54},   {"cmb_maxp_isteresi_rpm", 15, 74, 0, 54},
    {"cmb_maxp_isteresi_tinj", 15, 75, 0, 54},
};

}  // namespace

// Positions and sizes are in twips. Controls come before the connections, since connect needs the
// objects, and captions and items come last because CaricaLingua and RiempiCmbSwtch look the
// controls up by name.
FRM_KVRGestione::FRM_KVRGestione(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaConfig("FRM_KVRGestione", parent, env) {
  const gui::PictureStore& img = ImmaginiConfig();
  auto forma = [&](int i, double l, double t, double w, double h) {
    auto s = Spec(ControlKind::Shape, "SHP", l, t, w, h, i);
    auto* shp = add<gui::Shape>(s);
    shp->setShape(4);
    shp->setBorderWidth(2);
    return shp;
  };
  auto etichetta = [&](const char* nome, int indice, double l, double t, double w, const char* cont = nullptr,
                       double punti = 9.75) {
    auto s = Spec(ControlKind::Label, nome, l, t, w, 375, indice);
    s.font.points = punti;
    if (cont) s.container = cont;
    auto* lb = add<gui::Label>(s);
    lb->setBackStyle(0);
    return lb;
  };
  // An editable list (style 0) can display a value that is not among its items, which
  // AggiornaSelezioni relies on when it writes a text after a failed search. The lists created
  // with false get style 2 and are shown by item position alone.
  auto lista = [&](const char* nome, int indice, double l, double t, double w, bool modificabile,
                   const char* cont = nullptr) {
    auto s = Spec(ControlKind::ComboBox, nome, l, t, w, 405, indice);
    s.backColor = 0xFAD5C7;
    if (cont) s.container = cont;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(modificabile ? 0 : 2);
    return c;
  };

  forma(0, 300, 180, 7335, 855);
  auto ant = Spec(ControlKind::TextBox, "lblAnticipo", 420, 390, 2535, 405);
  auto* lblAnt = add<gui::TextBox>(ant);
  lblAnt->setLocked(true);
  // This locked box takes the focus at the end of AggiornaSelezioni, so that no list keeps it
  // after a refresh.
  lblAnt->setFocusSink(true);
  auto stato = Spec(ControlKind::Label, "LblStatoAnticipoVal", 3000, 390, 3255, 405);
  stato.backColor = RGB(255, 255, 255);
  auto* lblStato = add<gui::Label>(stato);
  lblStato->setBorderStyle(1);
  lblStato->setAlignment(2);
  auto seq = Spec(ControlKind::KqButton, "CmdSeqInj", 6360, 300, 1155, 615);
  seq.backColor = 0xFAD5C7;
  seq.caption = gui::CaptionSource::fixed("1-2-3-4");
  connect(add<gui::KqButton>(seq), &gui::KqButton::Click, this, [this] { CmdSeqInj_Click(); });
  forma(5, 7860, 180, 3915, 855);
  auto adv = Spec(ControlKind::KqButton, "CMDAdvanced", 7980, 300, 615, 615);
  adv.backColor = 0xFAD5C7;
  auto* cmdAdv = add<gui::KqButton>(adv);
  cmdAdv->setPicture(img.get("PIC_LEFT"));
  cmdAdv->setPictureLayout(gui::KqButton::PictureAlone);
  connect(cmdAdv, &gui::KqButton::Click, this, [this] { CMDAdvanced_Click(); });
  etichetta("LAB_ADVPAR", -1, 8700, 420, 2955);

  // The low-rpm band.
  forma(1, 240, 1200, 11535, 2055);
  etichetta("FrmBassiRPM", -1, 420, 1290, 5000)->setFontBold(true);
  for (int k = 0; k < 3; ++k) {
    // The 480-twip step puts the three buttons at 1740, 2220 and 2700, level with the three lists
    // on the right of the band. k is captured by value, so each button reports its own position.
    auto b = Spec(ControlKind::KqButton, "optionLow", 480, 1740 + 480 * k, 450, 405, k);
    b.backColor = 0xFAD5C7;
    auto* kb = add<gui::KqButton>(b);
    kb->setButtonMode(gui::KqButton::Latching);
    kb->setPictureLayout(gui::KqButton::PictureAlone);
    connect(kb, &gui::KqButton::Click, this, [this, k] { optionLow_Click(k); });
    etichetta("laboptionLow", k, 1020, 1755 + 480 * k, 3000);
  }
  auto linea4 = Spec(ControlKind::Shape, "SHP", 4200, 1680, 15, 1455, 4);
  add<gui::Shape>(linea4);
  etichetta("lblGiriMinimo", -1, 4440, 1755, 3255);
  etichetta("lblGiriA", -1, 4440, 2235, 3255);
  etichetta("LblNumIniettateRientro", -1, 4440, 2715, 3255);
  lista("cmbGiriMinimo", -1, 7800, 1740, 1875, false);
  lista("cmbGiriA", -1, 7800, 2220, 1875, false);
  lista("CmbNumIniettateRientro", -1, 7800, 2700, 1875, false);

  // The high-rpm band.
  forma(3, 240, 3420, 11535, 2655);
  etichetta("FrmAltiRPM", -1, 420, 3510, 5000)->setFontBold(true);
  for (int k = 0; k < 3; ++k) {
    auto b = Spec(ControlKind::KqButton, "optionHigh", 480, 3960 + 540 * k, 450, 405, k);
    b.backColor = 0xFAD5C7;
    auto* kb = add<gui::KqButton>(b);
    kb->setButtonMode(gui::KqButton::Latching);
    kb->setPictureLayout(gui::KqButton::PictureAlone);
    connect(kb, &gui::KqButton::Click, this, [this, k] { optionHigh_Click(k); });
    etichetta("laboptionHigh", k, 1020, 3975 + 540 * k, 3000);
  }
  auto linea2 = Spec(ControlKind::Shape, "SHP", 4200, 3900, 15, 2055, 2);
  add<gui::Shape>(linea2);
  etichetta("LBL_MAXPOWER_RANGE", -1, 4440, 3960, 4500);
  // Shares its place with LBL_MAXPOWER_RANGE. AggiornaSelezioni shows one of the two, according to
  // which copy of the lists is on top.
  etichetta("LBL_CONTRIB_RANGE", -1, 4440, 3960, 4500)->setVisible(false);
  etichetta("LBL_CONTRIB_DA", -1, 4440, 4455, 555);
  etichetta("LBL_CONTRIB_A", -1, 6600, 4455, 435);
  for (int i = 0; i <= 1; ++i) {
    // Copies 0 and 1 lie exactly on top of each other. They are filled from different lines of the
    // configuration, and the strategy in force decides which copy is raised and which is enabled.
    lista("cmbGiriDa", i, 5040, 4440, 1455, true);
    lista("cmbGiriFine", i, 7080, 4440, 1455, true);
    lista("cmbTempoInjBen", i, 7080, 4980, 1455, true);
  }
  etichetta("lblTempoInjBen", -1, 4440, 4995, 2535);
  etichetta("lblValoreContr", -1, 4440, 5535, 2535);
  lista("cmbValoreContr", -1, 7080, 5520, 1455, true);
  // Out to the band's border: the Italian caption nearly fills the design
  // width, and a font rounded up by the resize would wrap its "(ms)".
  etichetta("LblTempoMortoBenz", -1, 8580, 4995, 3195);
  lista("CmbTempoMortoBenz", -1, 9960, 5520, 1455, true);

  // The status lamps.
  for (int k = 0; k < 4; ++k) {
    auto s = Spec(ControlKind::Shape, "ImgMaxMinCon", 480 + 2880 * k, 6255, 300, 300, k);
    // Lamps and captions stay hidden until AggiornaStatoEcu_FrmParam finds that the current
    // strategy calls for them.
    s.visible = false;
    auto* shp = add<gui::Shape>(s);
    shp->setShape(3);
    shp->setFillStyle(0);
    shp->setFillColor(RGB(192, 192, 192));
    etichetta("LblMaxMinCon", k, 855 + 2880 * k, 6210, 2400)->setVisible(false);
  }

  // The advanced frame over the high-rpm band.
  auto f = Spec(ControlKind::Frame, "FRM_ADV", 480, 3510, 11055, 2475);
  // The frame covers the high-rpm controls, so it starts hidden and is opened by
  // CMDAdvanced_Click.
  f.visible = false;
  f.backColor = RGB(255, 255, 255);
  auto* frm = add<gui::Frame>(f);
  frm->setBorderStyle(0);
  const char* sinistra[3][2] = {{"LblTempoMortoGas", "CmbTempoMortoGas"},
                                {"LblMonoFuel", "CmbMonoFuel"},
                                {"lblIsteresi", "CmbSwtchIsteresi"}};
  for (int r = 0; r < 3; ++r) {
    etichetta(sinistra[r][0], -1, 120, 255 + 600 * r, 3135, "FRM_ADV", 8.25)->setAlignment(1);
    // Row 0, the gas dead time, is the one editable list of this column, because its stored value
    // may match no item and is then shown as text.
    lista(sinistra[r][1], -1, 3360, 240 + 600 * r, 1875, r == 0, "FRM_ADV");
  }
  auto linea6 = Spec(ControlKind::Shape, "SHP", 5460, 120, 15, 2235, 6);
  linea6.container = "FRM_ADV";
  add<gui::Shape>(linea6);
  const char* destra[5][2] = {{"lbl_maxduty_enter", "cmb_maxduty_enter"},
                              {"lbl_maxduty_time", "cmb_maxduty_time"},
                              {"lbl_maxduty_isteresi", "cmb_maxduty_isteresi"},
                              {"lbl_maxp_isteresi_rpm", "cmb_maxp_isteresi_rpm"},
                              {"lbl_maxp_isteresi_tinj", "cmb_maxp_isteresi_tinj"}};
  for (int r = 0; r < 5; ++r) {
    etichetta(destra[r][0], -1, 5640, 135 + 465 * r, 3135, "FRM_ADV", 8.25)->setAlignment(1);
    lista(destra[r][1], -1, 8940, 120 + 465 * r, 1875, false, "FRM_ADV");
  }

  auto ok = Spec(ControlKind::Image, "IMG_OK", 11000, 6500, 300, 300);
  ok.visible = false;
  add<gui::Image>(ok)->setPicture(img.get("IMG_OK"));
  auto bordo = Spec(ControlKind::Shape, "SHP_Contorno", 0, 0, 12000, 7005);
  auto* contorno = add<gui::Shape>(bordo);
  contorno->setBackStyle(0);
  contorno->setBorderWidth(3);
  contorno->setBorderColor(0x999999);

  // Trying indices -1, 0 and 1 finds both the single lists, created with -1, and the paired ones,
  // created with 0 and 1. Combo returns null for a combination that does not exist, and it is
  // skipped.
  for (const ListaByte& l : kListeByte)
    for (int i = -1; i <= 1; ++i)
      if (gui::ComboBox* c = Combo(l.nome, i)) {
        const std::string nome = l.nome;
        connect(c, &gui::ComboBox::Click, this, [this, nome, i] { CmbByte_Click(nome, i); });
      }
  for (const Generale& g : kGenerali) {
    const std::string nome = g.nome;
    connect(Combo(nome), &gui::ComboBox::Click, this, [this, nome] { CmbGenerale_Click(nome); });
  }
  connect(Combo("CmbNumIniettateRientro"), &gui::ComboBox::Click, this, [this] { CmbNumIniettateRientro_Click(); });
  connect(Combo("CmbTempoMortoGas"), &gui::ComboBox::Click, this, [this] { CmbTempoMortoGas_Click(); });

  ColoreSfondo(0xDDDDDD);
  CaricaLingua();
  RiempiCmbSwtch(ModMain::RigheConfigSc);
  SettaDeffoInit();
}

gui::ComboBox* FRM_KVRGestione::Combo(const std::string& nome, int indice) const {
  return get<gui::ComboBox>(nome, indice);
}

// Each section's marker gives a base index and the captions lie at fixed offsets from it, so an
// entry inserted in the middle of a language section would shift the captions after it. A control
// that is not found is passed over.
void FRM_KVRGestione::CaricaLingua() {
  mainwindow::PaginaMDI::CaricaLingua();
  const int seq = Marcatore("[FrmSeqInj]", false);
  // Kept in members because AggiornaSelezioni composes the timing status from them on later
  // refreshes.
  QualificaAnticipoA = Voce(seq + 20);
  QualificaAnticipoB = Voce(seq + 21);
  auto dida = [this](const char* nome, int indice, const QString& t) {
    if (gui::Control* c = control(nome, indice)) c->setCaptionText(t);
  };
  const int cfg = Marcatore("[Frm_Config]", false);
  dida("lblIsteresi", -1, Voce(cfg + 13));
  dida("lblAnticipo", -1, Voce(cfg + 47));
  dida("LblMonoFuel", -1, Voce(cfg + 48));
  // The parameter section is sought in the current language.
  const gui::TextSource& d = dictionary();
  const int param = gui::findMarker(d, "[Frm_Param]", d.IdLingua());
  // Remembered for CmbTempoMortoGas_Click, whose question is read at offsets 26 and 27. An index
  // beyond the dictionary's last entry leaves the earlier one in place.
  if (param <= d.UboundVoci()) IndiceFrmParam = param;
  const int base = param;
  const std::pair<const char*, int> testi[] = {
      {"FrmAltiRPM", 1},         {"FrmBassiRPM", 2},       {"LBL_CONTRIB_RANGE", 6},      {"lblTempoInjBen", 7},
      {"lblValoreContr", 8},     {"lblGiriMinimo", 9},     {"lblGiriA", 10},              {"LBL_MAXPOWER_RANGE", 11},
      {"LblTempoMortoGas", 13},  {"LblTempoMortoBenz", 14}, {"LblNumIniettateRientro", 15}, {"lbl_maxduty_enter", 17},
      {"lbl_maxduty_time", 18},  {"lbl_maxduty_isteresi", 19}, {"lbl_maxp_isteresi_rpm", 20},
      {"lbl_maxp_isteresi_tinj", 21}, {"LBL_CONTRIB_DA", 28}, {"LBL_CONTRIB_A", 29}};
  for (const auto& [nome, off] : testi) dida(nome, -1, Voce(base + off));
  // The first two choices of both bands share the texts at +3 and +4. The third differs: +5 for
  // the high band, +12 for the low one.
  for (int k = 0; k < 2; ++k) {
    dida("laboptionHigh", k, Voce(base + 3 + k));
    dida("laboptionLow", k, Voce(base + 3 + k));
  }
  dida("laboptionHigh", 2, Voce(base + 5));
  dida("laboptionLow", 2, Voce(base + 12));
  for (int k = 0; k < 4; ++k) dida("LblMaxMinCon", k, Voce(base + 22 + k));
  dida("LAB_ADVPAR", -1, Voce(Marcatore("[Frm_MapObd]", false) + 42));
  // These lists do not come from the configuration lines. The two-item lists hold words, so they
  // have to be filled again when the language changes.
  RiempiSpentoAcceso(Combo("CmbMonoFuel"));
  RiempiSpentoAcceso(Combo("cmb_maxduty_enter"));
  RiempiDaLista(Combo("cmb_maxduty_time"), ListaPassi(96, 75));
  RiempiDaLista(Combo("cmb_maxduty_isteresi"), ListaPassi(96, 50));
  RiempiDaLista(Combo("cmb_maxp_isteresi_tinj"), ListaPassi(96, 50));
  RiempiDaLista(Combo("cmb_maxp_isteresi_rpm"), ListaPassi(50, 15));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// A line equal to a known section name is followed by its item line, and by a second one where a
// list has two copies. Sections may come in any order, and unknown lines are passed over.
void FRM_KVRGestione::RiempiCmbSwtch(const std::vector<std::string>& righe) {
  auto riempi = [&](const char* nome, int indice, size_t i, int32_t div) {
    // A section name too near the end has no item line. With [RPMperMaxPower] on the last line but
    // one, copies 0 are filled, while copies 1 would need the line after the end: each of those
    // two lists reports an error and is left as it was.
    if (i >= righe.size()) {
      ErroreConfig("RiempiCmbSwtch_Err");
      return;
    }
    RiempiDaLista(Combo(nome, indice), righe[i], div);
  };
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string& l = righe[i];
    if (l == "[RPMperMaxPower]") {
      riempi("cmbGiriDa", 0, i + 1, 0);
      riempi("cmbGiriFine", 0, i + 1, 0);
      riempi("cmbGiriDa", 1, i + 2, 0);
      riempi("cmbGiriFine", 1, i + 2, 0);
    } else if (l == "[Isteresi rpm decelerazione]") {
      riempi("CmbSwtchIsteresi", -1, i + 1, 0);
    } else if (l == "[RPMperMinPowerUPTH]") {
      riempi("cmbGiriA", -1, i + 1, 0);
    } else if (l == "[RPMperMinPower]") {
      riempi("cmbGiriMinimo", -1, i + 1, 0);
    } else if (l == "[cmbTempoInjBen]") {
      riempi("cmbTempoInjBen", 0, i + 1, 1000);
      riempi("cmbTempoInjBen", 1, i + 2, 1000);
    } else if (l == "[CmbNumIniettateRientro]") {
      riempi("CmbNumIniettateRientro", -1, i + 1, 0);
    } else if (l == "[CONTRIBUTO]") {
      riempi("cmbValoreContr", -1, i + 1, 1000);
    } else if (l == "[TMORTOINJ]") {
      // One item line serves both dead-time lists. The divisor of 1000 fits the way the gas list
      // is used elsewhere: its items are compared with the stored value over 1000 and multiplied
      // by 1000 before writing.
      riempi("CmbTempoMortoBenz", -1, i + 1, 1000);
      riempi("CmbTempoMortoGas", -1, i + 1, 1000);
    }
  }
}

// The presets come from the same configuration lines as the lists. optionHigh_Click hands them to
// ScegliStrategiaAlta, so they have to be loaded before the first choice.
void FRM_KVRGestione::SettaDeffoInit() { preset_ = config::SettaDeffoInit(ModMain::RigheConfigSc); }

// Puts the tick on button spunta and an empty picture on the others, so one call moves the tick. A
// number outside 0..2 clears all three.
void FRM_KVRGestione::metteSpunta(const std::string& nome, int spunta) {
  const QPixmap ok = ImmaginiConfig().get("IMG_OK");
  for (int k = 0; k < 3; ++k)
    if (auto* b = get<gui::KqButton>(nome, k)) b->setPicture(k == spunta ? ok : QPixmap());
}

// Selects the first item that VoceCorrisponde accepts for the byte. If there is none, the index
// becomes -1 and the byte is written out as text, so a value outside the list can still be seen. A
// null list is ignored.
void FRM_KVRGestione::mostraValoreByte(gui::ComboBox* c, ScalaByte s, uint8_t valore, bool troncata) {
  if (!c) return;
  const int i = PrimaVoce(c, [&](double n) { return VoceCorrisponde(s, n, valore, troncata); });
  c->setListIndex(i);
  if (i < 0) c->setText(TestoByte(s, valore, QString::fromStdString(ModMain::SeparatoreDecimale)));
}

void FRM_KVRGestione::AggiornaSelezioni(bool) {
  // Has to be raised before the first control changes and lowered after the last: a selection set
  // from here would otherwise pass for a user's choice and be written back to the ECU.
  aggiornamentoInCorso_ = true;
  const ModBlck::Configurazione16& cb = ModBlck::ByteConfigurazione;
  // 1: the deceleration hysteresis.
  if (auto v = valoreGestione(3, 34)) Combo("CmbSwtchIsteresi")->setListIndex(PrimaAlmeno(Combo("CmbSwtchIsteresi"), *v));
  // Bit 1 of value 33 locks the hysteresis list: 2 or 3 disables it, 0 or 1 leaves it enabled.
  if (auto v = valoreGestione(3, 33)) Combo("CmbSwtchIsteresi")->setEnabled((*v & 2) == 0);
  // 2: the high-rpm strategy.
  const VistaStrategiaAlta a = StrategiaAlta(cb[15]);
  // Both strategies are packed in switch byte 15: StrategiaAlta reads it here and StrategiaBassa
  // reads it again for the low band.
  for (int k = 0; k < 3; ++k) get<gui::KqButton>("optionHigh", k)->setValue(a.premuto[static_cast<size_t>(k)]);
  metteSpunta("optionHigh", a.spunta);
  for (const char* n : {"cmbGiriDa", "cmbGiriFine", "cmbTempoInjBen"}) {
    Combo(n, 0)->setEnabled(a.combo0);
    Combo(n, 1)->setEnabled(a.combo1);
    // Raising a copy also puts it above the advanced frame, which lies over the same band. That is
    // why an open FRM_ADV is raised again near the end of this method.
    Combo(n, a.copia1Sopra ? 1 : 0)->ZOrder(0);
  }
  Combo("cmbValoreContr")->setEnabled(a.contributo);
  // An empty tempoMorto means the strategy has no say on this list, whose enabled state then stays
  // as it is.
  if (a.tempoMorto) Combo("CmbTempoMortoBenz")->setEnabled(*a.tempoMorto);
  MostraControllo("LBL_MAXPOWER_RANGE", -1, !a.copia1Sopra);
  MostraControllo("LBL_CONTRIB_RANGE", -1, a.copia1Sopra);
  // The two copies of cmbGiriFine are hidden and shown as well as reordered.
  MostraControllo("cmbGiriFine", 0, !a.copia1Sopra);
  MostraControllo("cmbGiriFine", 1, a.copia1Sopra);
  MostraControllo("LBL_CONTRIB_DA", -1, true);
  MostraControllo("LBL_CONTRIB_A", -1, true);
  // 3: the gas dead time.
  if (auto v = valoreGestione(15, 0)) {
    gui::ComboBox* c = Combo("CmbTempoMortoGas");
    // The stored value is in thousandths of the list's unit: 1500 looks for the item 1.5. When no
    // item equals it, the same number is shown as text with the configured decimal separator.
    const int i = PrimaUguale(c, *v / 1000.0);
    c->setListIndex(i);
    if (i < 0) c->setText(gui::numberToText(*v / 1000.0, QString::fromStdString(ModMain::SeparatoreDecimale)));
  }
  // 4: mono-fuel.
  if (auto v = valoreGestione(2, 2)) Combo("CmbMonoFuel")->setListIndex((*v & 128) ? 1 : 0);
  // 5: the high-rpm values.
  for (int i = 0; i <= 1; ++i) mostraValoreByte(Combo("cmbGiriDa", i), ScalaByte::Giri100, cb[8], false);
  // Both copies receive the byte, so the right value is there whichever copy is on top.
  for (int i = 0; i <= 1; ++i) mostraValoreByte(Combo("cmbGiriFine", i), ScalaByte::Giri100, cb[0], true);
  for (int i = 0; i <= 1; ++i) mostraValoreByte(Combo("cmbTempoInjBen", i), ScalaByte::TempoBenzina, cb[9], true);
  mostraValoreByte(Combo("cmbValoreContr"), ScalaByte::Tempo32, cb[10], true);
  mostraValoreByte(Combo("CmbTempoMortoBenz"), ScalaByte::Tempo32, cb[1], true);
  // 6: the low-rpm strategy.
  const VistaStrategiaBassa b = StrategiaBassa(cb[15]);
  for (int k = 0; k < 3; ++k) get<gui::KqButton>("optionLow", k)->setValue(b.premuto[static_cast<size_t>(k)]);
  metteSpunta("optionLow", b.spunta);
  Combo("cmbGiriMinimo")->setEnabled(b.giriMinimo);
  Combo("cmbGiriA")->setEnabled(b.giriA);
  Combo("CmbNumIniettateRientro")->setEnabled(b.numeroIniettate);
  // Byte 6 counts steps of 50 rpm: 20 looks for the item 1000.
  Combo("cmbGiriMinimo")->setListIndex(PrimaUguale(Combo("cmbGiriMinimo"), cb[6] * 50.0));
  // Here the item is divided instead and its fraction dropped, so an item that is no multiple of
  // 50 still matches: 1020 / 50 = 20.4 fits byte 20.
  Combo("cmbGiriA")->setListIndex(
      PrimaVoce(Combo("cmbGiriA"), [&](double n) { return std::trunc(n / 50) == cb[7]; }));
  if (auto v = valoreGestione(15, 76))
    Combo("CmbNumIniettateRientro")->setListIndex(PrimaUguale(Combo("CmbNumIniettateRientro"), *v));
  // 7: the injection-timing status.
  if (auto modo = valoreGestione(15, 77)) {
    std::vector<int32_t> sequenza;
    // Collects the values of block 15 from index 6 to its end; the empty result past the last
    // value stops the loop.
    for (int i = 6; auto v = valoreGestione(15, i); ++i) sequenza.push_back(*v);
    const StatoAnticipo s = CalcolaStatoAnticipo(valoreGestione(3, 1).value_or(0), sequenza, *modo);
    const int seq = Marcatore("[FrmSeqInj]", false);
    if (auto* l = get<gui::Label>("LblStatoAnticipoVal"))
      l->setCaption(Voce(seq + s.offsetModo) + " (" + (s.anticipato ? QualificaAnticipoA : QualificaAnticipoB) + ")");
  }
  // 8 and 9: maximum duty and maximum-power hysteresis.
  if (auto v = valoreGestione(15, 5)) Combo("cmb_maxduty_enter")->setListIndex((*v & 1) ? 1 : 0);
  // Items are compared without their decimals, since the stored values are whole numbers. With no
  // match the list shows no selection.
  for (auto [nome, indice] : {std::pair{"cmb_maxduty_time", 1}, std::pair{"cmb_maxduty_isteresi", 2},
                              std::pair{"cmb_maxp_isteresi_rpm", 74}, std::pair{"cmb_maxp_isteresi_tinj", 75}})
    if (auto v = valoreGestione(15, indice))
      Combo(nome)->setListIndex(PrimaVoce(Combo(nome), [&](double n) { return std::trunc(n) == *v; }));
  // 10 and 11.
  if (gui::Control* f = control("FRM_ADV"); f && f->Visible()) f->ZOrder(0);
  // Done while the flag is still up, so events caused by the focus change are ignored as well.
  DaiFuocoA("lblAnticipo");
  aggiornamentoInCorso_ = false;
}

// Meant for repeated calls: visibility and colour are compared with their present state first, and
// a lamp that has not changed is not touched.
void FRM_KVRGestione::AggiornaStatoEcu_FrmParam() {
  const auto spie = SpieStrategia(ModBlck::ByteConfigurazione[15], ModBlck::ValoreBlocco(1, 37),
                                  ModBlck::ValoreBlocco(1, 44), ModBlck::ValoreBlocco(15, 5));
  for (int k = 0; k < 4; ++k) {
    const Spia& s = spie[static_cast<size_t>(k)];
    auto* f = get<gui::Shape>("ImgMaxMinCon", k);
    gui::Control* l = control("LblMaxMinCon", k);
    if (!f || !l) continue;
    if (f->Visible() != s.mostrata) MostraControllo("ImgMaxMinCon", k, s.mostrata);
    if (l->Visible() != s.mostrata) MostraControllo("LblMaxMinCon", k, s.mostrata);
    const gui::BgrColor colore = s.accesa ? RGB(128, 255, 128) : RGB(192, 192, 192);
    // The remembered colours start at 0, which is neither green nor grey, so a lamp is painted the
    // first time it is shown. A hidden lamp is not painted and its remembered colour stays; the
    // comparison catches up when it reappears.
    if (s.mostrata && coloriSpie_[static_cast<size_t>(k)] != colore) {
      f->setFillColor(colore);
      coloriSpie_[static_cast<size_t>(k)] = colore;
    }
  }
}

// Common test of the handlers that write: true during a refresh, or while an earlier request still
// needs the shared write data.
bool FRM_KVRGestione::rifiuta() const { return aggiornamentoInCorso_ || ModMain::OperazioneRichiesta != 0; }

void FRM_KVRGestione::scriviByte(const std::function<void(ModBlck::Configurazione16&)>& modifica) {
  // The switch bytes are sent as a whole image. Starting from the bytes last read keeps the other
  // fifteen at their current values and drops changes left over from an earlier request.
  // ByteConfigurazione itself is not altered.
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  modifica(ModBlck::ByteConfigurazioneScrittura);
  ModMain::RichiediOperazione(28, true);
}

// The tick moves at once as feedback; the next AggiornaSelezioni sets it again from the byte read.
void FRM_KVRGestione::optionHigh_Click(int Index) {
  if (rifiuta()) return;
  scriviByte([&](ModBlck::Configurazione16& w) { ScegliStrategiaAlta(w, Index, preset_); });
  metteSpunta("optionHigh", Index);
}

void FRM_KVRGestione::optionLow_Click(int Index) {
  if (rifiuta()) return;
  scriviByte([&](ModBlck::Configurazione16& w) { ScegliStrategiaBassa(w, Index); });
  metteSpunta("optionLow", Index);
}

void FRM_KVRGestione::CmbByte_Click(const std::string& nome, int indice) {
  if (rifiuta()) return;
  gui::ComboBox* c = Combo(nome, indice);
  // A missing list counts as no selection, and a selection without a readable number ends the
  // handler with nothing written.
  const std::optional<double> n = NumeroVoce(c, c ? c->ListIndex() : -1);
  if (!n) return;
  for (const ListaByte& l : kListeByte) {
    if (nome != l.nome) continue;
    // An item whose byte would leave 0..255 is not written.
    const std::optional<uint8_t> b = ByteDaVoce(l.scala, *n);
    if (!b) return;
    scriviByte([&](ModBlck::Configurazione16& w) {
      // Bytes 6 and 7 both count 50 rpm, so 200 rpm is 4 steps: a minimum of 30 (1500 rpm) sets
      // the upper threshold to 34 (1700 rpm). From 252 upward the sum would not fit in a byte and
      // is held at 255.
      w[static_cast<size_t>(l.byte)] = *b;
      // The upper threshold follows 200 rpm above a new minimum.
      if (l.byte == 6) w[7] = static_cast<uint8_t>(std::min(255, *b + 4));
    });
    return;
  }
}

void FRM_KVRGestione::CmbNumIniettateRientro_Click() {
  if (rifiuta()) return;
  gui::ComboBox* c = Combo("CmbNumIniettateRientro");
  if (auto n = NumeroVoce(c, c->ListIndex())) {
    // The three fields are value, index and mask. The assignment replaces the whole list, so this
    // request carries one change.
    ModBlck::ModificheBlocco15 = {ParametroScrittura{static_cast<int32_t>(std::trunc(*n)), 76, 0}};
    ModMain::RichiediOperazione(54, true);
  }
}

// Asks for confirmation before writing. Any answer but yes runs AggiornaSelezioni, which puts the
// stored value back in the list.
void FRM_KVRGestione::CmbTempoMortoGas_Click() {
  if (aggiornamentoInCorso_) return;
  const std::string testo = VoceByte(IndiceFrmParam + 26) + "\r\n\r\n" + VoceByte(IndiceFrmParam + 27);
  if (gui::MsgBox(testo, gui::vbYesNo, ModMain::TitoloProgramma) != gui::vbYes) {
    AggiornaSelezioni();
    return;
  }
  // Tested after the question rather than before, because another request may have been made while
  // the message box was open.
  if (ModMain::OperazioneRichiesta != 0) return;
  gui::ComboBox* c = Combo("CmbTempoMortoGas");
  if (auto n = NumeroVoce(c, c->ListIndex())) {
    // The small addition guards the truncation against binary rounding: 1.005 * 1000 comes out
    // just under 1005 and would be cut to 1004.
    ModBlck::ModificheBlocco15 = {ParametroScrittura{static_cast<int32_t>(std::trunc(*n * 1000 + 1e-9)), 0, 0}};
    ModMain::RichiediOperazione(54, true);
  }
}

void FRM_KVRGestione::CmbGenerale_Click(const std::string& nome) {
  if (rifiuta()) return;
  for (const Generale& g : kGenerali) {
    if (nome != g.nome) continue;
    gui::ComboBox* c = Combo(nome);
    if (c->ListIndex() < 0) return;
    int32_t valore = 0;
    if (g.maschera != 0) {
      // A masked parameter is sent as 0 or 1 and the mask names the bit: the second item of
      // CmbMonoFuel gives value 1, index 2, mask 128, not the value 128.
      valore = c->ListIndex() == 0 ? 0 : 1;
    } else {
      const std::optional<double> n = NumeroVoce(c, c->ListIndex());
      if (!n) return;
      valore = static_cast<int32_t>(std::trunc(*n));
    }
    const std::vector<ParametroScrittura> lista{ParametroScrittura{valore, g.indice, g.maschera}};
    // Each block has its own list, and the operation requested below has to be the one for the
    // list filled here.
    if (g.blocco == 3) ModBlck::ModificheBlocco3 = lista;
    if (g.blocco == 2) ModBlck::ModificheBlocco2 = lista;
    if (g.blocco == 15) ModBlck::ModificheBlocco15 = lista;
    ModMain::RichiediOperazione(g.operazione, true);
    return;
  }
}

void FRM_KVRGestione::CMDAdvanced_Click() {
  gui::Control* f = control("FRM_ADV");
  if (!f) return;
  // The new state is the opposite of the present one, read before anything changes; picture and
  // stacking order follow from it.
  const bool aperto = !f->Visible();
  MostraControllo("FRM_ADV", -1, aperto);
  if (auto* b = get<gui::KqButton>("CMDAdvanced")) b->setPicture(ImmaginiConfig().get(aperto ? "PIC_RIGHT" : "PIC_LEFT"));
  if (aperto) f->ZOrder(0);
}

// Writes nothing: it switches the main window to tab 15, or does nothing when there is no main
// window.
void FRM_KVRGestione::CmdSeqInj_Click() {
  if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(15);
}

}  // namespace config
