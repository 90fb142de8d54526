/*
 * Runs the OBD page: builds its controls, shows what the ECU blocks hold and sends the user's
 * changes. Most handlers only leave a mark in segni_; AggiornaVisualizzazione and
 * AggiornaVisualizzazioni turn marks into requests, one per pass, when
 * ModMain::OperazioneRichiesta is 0. Values to write go into the ModBlck change lists or the
 * copied configuration bytes before RichiediOperazione is called. The redraw compares block values
 * with those last shown and touches just the controls that differ. While it moves them, a flag at
 * -1 keeps handlers from taking the change for a user's.
 */
#include "obd/FrmObd.h"

#include <algorithm>
#include <cmath>

#include "core/ConfigIni.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModKvr.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/PictureBox.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/ModRetta.h"
#include "obd/FrmCalcoloVacuum.h"
#include "obd/ImmaginiObd.h"

namespace obd {

namespace {

using gui::ControlKind;
using gui::ControlSpec;

// Blue comes first in these numbers: 0xFAD5C7 is red C7, green D5, blue FA, a pale blue. Read as
// red-green-blue it would be a pale orange.
const gui::BgrColor kSfondo = 0xFAD5C7;
const gui::BgrColor kBianco = 0xFFFFFF;
const gui::BgrColor kGrigioChiaro = 0xE0E0E0;

// Band geometry of the stacks (inside each band's frame).
constexpr double kRigaTop = 40, kRigaPasso = 240, kRigaH = 225;
constexpr double kBandaW = 1180, kBarraSx = 40, kBarraW = 700, kMediaSx = 760, kMediaW = 360;
// The frames start at 8330, 9510 and 10690. Inside one, the bar zone runs from 40 to 740 and the
// mean from 760 to 1120, within a frame width of 1160. The last frame so ends at 11850, short of
// the panel outline at 11940; a wider band must keep that margin.
constexpr double kBandeSx = 8330, kBandeTop = 420;

int32_t v(int b, int i) { return ModBlck::ValoreBlocco(b, i); }

// Returns a copy, and an empty list for a block number the image does not have, so callers check
// the size before indexing.
std::vector<int32_t> valoriBlocco(size_t b) {
  return b < ModBlck::BlocchiEcu.size() ? ModBlck::BlocchiEcu[b].Valori : std::vector<int32_t>{};
}

mainwindow::MDIFrm* mdi() { return mainwindow::MDIFrm::Istanza(); }

void messaggio(const QString& testo, int stile, const std::string& titolo) {
  gui::MsgBox(testo.toLatin1().toStdString(), stile, titolo);
}

// The marked controls in the order of the page's load.
const char* const kSegniZero[] = {"CmbAbilObd",   "CmbClosedLoopDelay", "CmbGestObd",    "CmbMaxValCorr",
                                  "CmbMiDiff",    "CmbOreAdat",         "CmbPeriodAcq",  "CmbSogliaVac",
                                  "CmbSOH_RPM_ADAT", "CmbTarget",       "CmbTempAdat",   "CmbTipoObd",
                                  "CmdWizSIOBDMin", "CmdCancIsto",      "CmdRunObd",     "CmdStopObd",
                                  "ChkBankB2",    "ChkSpegnispia",      "ChkAdatStat"};
// These begin empty and not at "0", since segnato takes any non-empty text as a set mark for most
// of them: a "0" here would send a request at the first pass. CMD_StatusOBDInfo is no request at
// all; its mark stores the text its click shows.
const char* const kSegniVuoti[] = {"CmdMil", "CmbTypeEraseErr", "CHK_AggiungiErrore", "CHK_TogliErrore",
                                   "chkEraseKeyOff", "chkEraseKeyOn", "CMD_StatusOBDInfo"};

}  // namespace

QPixmap FrecciaDestra() { return ImmaginiObd().get("PIC_RIGHT"); }
QPixmap FrecciaSinistra() { return ImmaginiObd().get("PIC_LEFT"); }

FrmObd::FrmObd(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmObd", gui::kPageSize, parent, env) {
  setObjectName(QStringLiteral("FrmObd"));
  setKeyPreview(true);
  costruisci();
  connect(this, &gui::Page::Activate, this, [this] { Form_Activate(); });

  // Start-up.
  GestoSpia1 = GestoSpia2 = GestoSpia3 = 0;
  // The eight rpm columns cut in thirds: 8/3 = 2.67 rounds to 3, and twice that, 5.33, rounds to
  // 5. The two labels under the bar stacks show these limits.
  SogliaRpmL = static_cast<int32_t>(gui::roundHalfEven(8.0 / 3));
  SogliaRpmH = static_cast<int32_t>(gui::roundHalfEven(8.0 / 3 * 2));
  get<gui::Label>("LblRpmH")->setCaption(QString::fromStdString(EtichettaRpm(SogliaRpmH)));
  get<gui::Label>("LblRpmL")->setCaption(QString::fromStdString(EtichettaRpm(SogliaRpmL)));
  UltimoTipoCancellazione = -1;
  for (const char* n : kSegniZero) marca(n, "0");
  for (const char* n : kSegniVuoti) marca(n, "");
  // Must come before RiempiCmbSwtch, which puts voceOre0_ and other dictionary texts into the
  // lists. The protocol box is still empty here, so CaricaLingua skips it and the loop below names
  // the code-11 entry itself.
  CaricaLingua();
  AzzeraRiferimenti();
  // Needs the texts loaded above. It also fills carichi_, which the bar stacks take as their row
  // texts.
  RiempiCmbSwtch(ModMain::RigheConfigSc);
  InRidimensionamento = false;
  ProtocolliObd = LeggiProtocolli(ModMain::RigheConfigSc);
  auto* tipo = combo("CmbTipoObd");
  tipo->Clear();
  // List rows and ProtocolliObd entries are added in step, and CmbTipoObd_Click relies on it: the
  // row number is used directly as the index of the protocol.
  for (auto& p : ProtocolliObd) {
    if (p.Codice == 11) p.Descrizione = tMap(8).toLatin1().toStdString();
    tipo->AddItem(QString::fromLatin1(p.Descrizione.c_str()));
  }
  AggiornamentoSelezioniObd = 0;
  // Until now layoutHook ignored layout changes, because Form_Resize looks controls up by name and
  // uses them without a test. That is why it is called once by hand right after.
  costruito_ = true;
  Form_Resize();
}

// ---------------------------------------------------------------- controls

gui::ComboBox* FrmObd::combo(const char* nome) { return get<gui::ComboBox>(nome); }

void FrmObd::costruisci() {
  // Index -1 stands for a control with a name of its own. Shapes such as SHP and ShpBack share a
  // name and are told apart by index, so an index must not be used twice under one name.
  auto descrivi = [](ControlKind k, const char* nome, double l, double t, double w, double h, int indice = -1) {
    ControlSpec s;
    s.kind = k;
    s.name = nome;
    s.index = indice;
    s.box = {l, t, w, h};
    s.font = {"Tahoma", 8, false};
    return s;
  };
  auto etichetta = [&](const char* nome, double l, double t, double w, double h, bool grassetto = false) {
    ControlSpec s = descrivi(ControlKind::Label, nome, l, t, w, h);
    s.font.bold = grassetto;
    auto* x = add<gui::Label>(s);
    x->setBackStyle(0);
    return x;
  };
  auto valore = [&](const char* nome, double l, double t, double w, double h) {
    ControlSpec s = descrivi(ControlKind::Label, nome, l, t, w, h);
    s.backColor = kBianco;
    s.font.bold = true;
    auto* x = add<gui::Label>(s);
    x->setBorderStyle(1);
    x->setAlignment(2);
    x->setCaption(QStringLiteral(" - - "));
    return x;
  };
  auto casella = [&](const char* nome, double l, double t, double w, double h, const char* contenitore = "") {
    ControlSpec s = descrivi(ControlKind::ComboBox, nome, l, t, w, h);
    s.container = contenitore;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    return c;
  };
  auto tasto = [&](const char* nome, double l, double t, double w, double h, const char* contenitore = "") {
    ControlSpec s = descrivi(ControlKind::KqButton, nome, l, t, w, h);
    s.container = contenitore;
    s.font.bold = true;
    s.backColor = kSfondo;
    return add<gui::KqButton>(s);
  };
  auto spunta = [&](const char* nome, double l, double t, double w, double h, const char* contenitore = "") {
    ControlSpec s = descrivi(ControlKind::CheckBox, nome, l, t, w, h);
    s.container = contenitore;
    return add<gui::CheckBox>(s);
  };
  auto forma = [&](const char* nome, int i, double l, double t, double w, double h, const char* contenitore = "") {
    ControlSpec s = descrivi(ControlKind::Shape, nome, l, t, w, h, i);
    s.font = {};
    s.container = contenitore;
    return add<gui::Shape>(s);
  };

  // ---- OBD link (left column) ----
  auto* contorno = forma("SHP_Contorno", -1, 60, 60, 3900, 6880);
  contorno->setShape(gui::Shape::vbShapeRoundedRectangle);
  etichetta("LblAbilObd", 150, 180, 1500, 255);
  auto* abil = casella("CmbAbilObd", 1700, 140, 2150, 315);
  etichetta("LblTipoObd", 150, 560, 1500, 255);
  auto* tipo = casella("CmbTipoObd", 1700, 520, 2150, 315);
  etichetta("LblGestObd", 150, 940, 1500, 255);
  auto* gest = casella("CmbGestObd", 1700, 900, 2150, 315);
  auto* bank = spunta("ChkBankB2", 150, 1300, 1700, 300);
  auto* spia = spunta("ChkSpegnispia", 1900, 1300, 1950, 300);
  auto* run = tasto("CmdRunObd", 150, 1680, 1700, 450);
  // Same place as the Run button. AggiornaParametriObd shows Stop when bit 0x04 of block 2, value
  // 2 is set, and Run when both that bit and 0x10 are clear, so the two never show together.
  auto* stop = tasto("CmdStopObd", 150, 1680, 1700, 450);
  stop->setVisible(false);
  auto* scan = tasto("CmdScanTool", 1980, 1680, 1870, 450);
  auto* dida = etichetta("LblNumEcuObdDIDA", 150, 2230, 2500, 255, true);
  auto* num = etichetta("LblNumEcuObd", 150, 2480, 2500, 720);
  num->setBorderStyle(1);
  num->setBackStyle(1);
  num->setBackColor(kBianco);
  {
    ControlSpec s = descrivi(ControlKind::PictureBox, "PIC_OBD", 2780, 2480, 1070, 560);
    s.font = {};
    auto* pic = add<gui::PictureBox>(s);
    pic->setBorderStyle(0);
    // Hidden source picture: DisegnaImmagineObd copies it into PIC_OBD, stretched to the size that
    // box has at the time.
    ControlSpec r = descrivi(ControlKind::Image, "PIC_OBD_REP", 2780, 2480, 1070, 560);
    r.font = {};
    r.visible = false;
    add<gui::Image>(r)->setPicture(ImmaginiObd().get("IMG_OBD"));
  }
  auto* picLbl = etichetta("LBLPIC_OBD", 2780, 3040, 1070, 255);
  picLbl->setAlignment(2);
  etichetta("LabOBDStatusConnection", 150, 3330, 1800, 255, true);
  // The loop status ("Nessuno stato") takes room from the two trims.
  etichetta("LblShortTerm", 2085, 3330, 900, 255)->setAlignment(2);
  etichetta("LblLongTerm", 2985, 3330, 900, 255)->setAlignment(2);
  etichetta("lblStatusB", 640, 3330, 1300, 255)->setVisible(false);
  etichetta("LblStatusB1", 150, 3640, 480, 300, true);
  valore("LblPidVal03_B1", 640, 3620, 1500, 300);
  valore("LblPidVal06", 2170, 3620, 830, 300);
  valore("LblPidVal07", 3020, 3620, 830, 300);
  etichetta("LblStatusB2", 150, 4000, 480, 300, true);
  valore("LblPidVal03_B2", 640, 3980, 1500, 300);
  valore("LblPidVal08", 2170, 3980, 830, 300);
  valore("LblPidVal09", 3020, 3980, 830, 300);
  // Frames the second bank's row; AggiornaSelezioniObd shows and hides it together with that row's
  // controls.
  forma("SHP", 8, 120, 3950, 3760, 360)->setBorderColor(0x999999);

  // ---- Mean correction scale ----
  {
    ControlSpec s = descrivi(ControlKind::Frame, "FRM3", 120, 4420, 3760, 2460);
    s.backColor = kSfondo;
    add<gui::Frame>(s)->setBorderStyle(0);
  }
  auto inFrm3 = [&](ControlKind k, const char* nome, int i, double l, double t, double w, double h) {
    ControlSpec s = descrivi(k, nome, l, t, w, h, i);
    s.container = "FRM3";
    if (k == ControlKind::Shape) s.font = {};
    return s;
  };
  {
    ControlSpec s = inFrm3(ControlKind::Label, "lblTitoloMEdia", -1, 100, 40, 3560, 255);
    s.font.bold = true;
    add<gui::Label>(s)->setBackStyle(0);
    auto* scala = add<gui::Shape>(inFrm3(ControlKind::Shape, "ShpBack", 0, 1500, 360, 360, 1980));
    scala->setBackStyle(1);
    scala->setBackColor(kBianco);
    // Added after the scale so that it lies over it. Top and height are just starting values:
    // AggiornaFinestraTarget moves the window to the target and tolerance read from the ECU.
    auto* finestra = add<gui::Shape>(inFrm3(ControlKind::Shape, "ShpBack", 1, 1500, 1000, 360, 700));
    finestra->setBackStyle(1);
    finestra->setBackColor(0xC0FFC0);
    auto* punto = add<gui::Shape>(inFrm3(ControlKind::Shape, "ShpPuntoMediaObd", -1, 1380, 1290, 600, 120));
    punto->setBackStyle(1);
    punto->setBackColor(0x0000FF);
    punto->setBorderColor(0x000080);
    // Index 4 is the label at the top of the scale, 2 the middle and 0 the bottom.
    // AggiornaFinestraTarget fills them by these indices with the upper limit, the target and the
    // lower limit.
    for (int i : {4, 2, 0}) {
      const double t = i == 4 ? 300 : i == 2 ? 1230 : 2160;
      ControlSpec l = inFrm3(ControlKind::Label, "LblObdValMedio", i, 950, t, 500, 255);
      auto* x = add<gui::Label>(l);
      x->setBackStyle(0);
      x->setAlignment(1);
    }
    ControlSpec m = inFrm3(ControlKind::Label, "LblMediaObd", -1, 2200, 1100, 1300, 480);
    m.font = {"Tahoma", 16, true};
    m.backColor = kBianco;
    auto* media = add<gui::Label>(m);
    media->setBorderStyle(1);
    media->setAlignment(2);
    // AggiornaPuntoMediaObd compares the caption with exactly this text to tell that there is no
    // mean and hide the marker; changing the dashes in one place only would leave the marker
    // visible.
    media->setCaption(QStringLiteral(" - - "));
  }

  // ---- Adaptation settings (middle column) ----
  {
    ControlSpec s = descrivi(ControlKind::TextBox, "LAB_ADVPAR", 4080, 120, 3620, 285);
    s.font.bold = true;
    s.backColor = kSfondo;
    auto* t = add<gui::TextBox>(s);
    t->setLocked(true);
    t->setFocusSink(true);
  }
  struct Riga {
    const char* lbl;
    const char* cmb;
    const char* info;
  };
  const Riga righe[] = {{"LblPeriodAcq", "CmbPeriodAcq", nullptr},
                        {"LblMaxValCorr", "CmbMaxValCorr", nullptr},
                        {"LblMinDiff", "CmbMiDiff", "CmdInfoMinDiff"},
                        {"LblTarget", "CmbTarget", "CmdInfoTarget"},
                        {"LblSogliaVac", "CmbSogliaVac", "CmdInfoSogliaVac"},
                        {"LblSOH_RPM_ADAT", "CmbSOH_RPM_ADAT", "CmdInfoSogliaRpm"},
                        {"LblClosedLoopDelay", "CmbClosedLoopDelay", nullptr},
                        {"LblOreAdat", "CmbOreAdat", nullptr},
                        {"LblTempAdat", "CmbTempAdat", nullptr}};
  // Nine rows 370 apart carry y from 500 to 3830, and the controls below continue from there.
  // Adding a row shifts all of them, and the outline drawn at the end grows with y.
  double y = 500;
  for (const Riga& r : righe) {
    etichetta(r.lbl, 4080, y + 30, 2220, 255);
    auto* c = casella(r.cmb, 6320, y, 900, 315);
    const std::string n = r.cmb;
    // The name is captured by value, as r ends with the loop. A click just sets the mark; the
    // chosen item is read when serviAdattamento serves it.
    connect(c, &gui::ComboBox::Click, this, [this, n] { SegnaModifica(n); });
    if (r.info) {
      auto* i = tasto(r.info, 7260, y, 440, 315);
      i->setCaption(QStringLiteral("?"));
    }
    y += 370;
  }
  // Both stay hidden until dipendentiSoglie runs, that is until a redraw finds a threshold byte
  // different from the stored reference.
  get<gui::KqButton>("CmdInfoSogliaVac")->setVisible(false);
  get<gui::KqButton>("CmdInfoSogliaRpm")->setVisible(false);
  auto* stat = spunta("ChkAdatStat", 4080, y + 20, 3620, 300);
  y += 400;
  etichetta("LBL_ESCLUDI", 4080, y, 3620, 255, true);
  y += 280;
  auto* wizNo = tasto("CmdWizNOOBDMin", 4080, y, 1780, 420);
  auto* wizSi = tasto("CmdWizSIOBDMin", 5920, y, 1780, 420);
  y += 560;
  auto* canc = tasto("CmdCancIsto", 4080, y, 1160, 480);
  canc->setCaption(QStringLiteral("Reset"));
  auto* mil = tasto("CmdMil", 5300, y, 1160, 480);
  mil->setCaption(QStringLiteral("MIL"));
  auto* mappetta = tasto("CmdMappetta", 6520, y, 1180, 480);
  mappetta->setCaption(QStringLiteral("MAP"));
  y += 600;
  auto* adv = tasto("CMDAdvanced", 4080, y, 560, 420);
  adv->setPicture(FrecciaSinistra());
  adv->setPictureLayout(gui::KqButton::PictureAlone);
  // Here y is 5670, so the outline runs from 440 to 440 + 5170 = 5610: below the Reset row, which
  // ends at 5550, and above the Advanced button, which stays outside it.
  forma("SHP", 5, 4020, 440, 3740, y - 500)->setBorderColor(0x999999);

  costruisciBarre();
  costruisciAvanzate();

  connect(abil, &gui::ComboBox::Click, this, [this] { CmbAbilObd_Click(); });
  connect(tipo, &gui::ComboBox::Click, this, [this] { CmbTipoObd_Click(); });
  connect(gest, &gui::ComboBox::Click, this, [this] { CmbGestObd_Click(); });
  connect(bank, &gui::CheckBox::Click, this, [this] { ChkBankB2_Click(); });
  connect(spia, &gui::CheckBox::Click, this, [this] { ChkSpegnispia_Click(); });
  connect(stat, &gui::CheckBox::Click, this, [this] { SegnaModifica("ChkAdatStat"); });
  connect(run, &gui::KqButton::Click, this, [this] { CmdRunObd_Click(); });
  connect(stop, &gui::KqButton::Click, this, [this] { CmdStopObd_Click(); });
  connect(scan, &gui::KqButton::Click, this, [this] { CmdScanTool_Click(); });
  connect(mappetta, &gui::KqButton::Click, this, [this] { CmdMappetta_Click(); });
  connect(adv, &gui::KqButton::Click, this, [this] { CMDAdvanced_Click(); });
  connect(canc, &gui::KqButton::Click, this, [this] { CmdCancIsto_Click(); });
  connect(canc, &gui::KqButton::MouseOnButton, this, [this](bool) { CmdCancIsto_MouseOnButton(); });
  connect(mil, &gui::KqButton::Click, this, [this] { CmdMil_Click(); });
  connect(wizNo, &gui::KqButton::Click, this, [this] { CmdWizNOOBDMin_Click(); });
  connect(wizSi, &gui::KqButton::Click, this, [this] { CmdWizSIOBDMin_Click(); });
  connect(get<gui::KqButton>("CmdInfoMinDiff"), &gui::KqButton::Click, this, [this] { CmdInfoMinDiff_Click(); });
  connect(get<gui::KqButton>("CmdInfoTarget"), &gui::KqButton::Click, this, [this] { CmdInfoTarget_Click(); });
  connect(get<gui::KqButton>("CmdInfoSogliaVac"), &gui::KqButton::Click, this, [this] { CmdInfoSogliaVac_Click(); });
  connect(get<gui::KqButton>("CmdInfoSogliaRpm"), &gui::KqButton::Click, this, [this] { CmdInfoSogliaRpm_Click(); });
  connect(dida, &gui::Label::Click, this, [this] { LblNumEcuObdDIDA_Click(); });
  connect(picLbl, &gui::Label::Click, this, [this] { LBLPIC_OBD_Click(); });
}

void FrmObd::costruisciBarre() {
  auto descrivi = [](ControlKind k, const char* nome, int i, double l, double t, double w, double h) {
    ControlSpec s;
    s.kind = k;
    s.name = nome;
    s.index = i;
    s.box = {l, t, w, h};
    return s;
  };
  ControlSpec tit = descrivi(ControlKind::Label, "LBL_Corrections", -1, kBandeSx, 120, 3500, 255);
  tit.font = {"Tahoma", 9, true};
  add<gui::Label>(tit)->setBackStyle(0);
  auto* sfondo = add<gui::Shape>(descrivi(ControlKind::Shape, "SHP", 0, 7800, 60, 4140, 4560));
  sfondo->setShape(gui::Shape::vbShapeRoundedRectangle);
  sfondo->setBorderColor(0x999999);
  auto* ombra = add<gui::Shape>(descrivi(ControlKind::Shape, "SHP", 2, kBandeSx - 30, kBandeTop - 30, 3 * kBandaW + 60,
                                     15 * kRigaPasso + 140));
  ombra->setBackStyle(1);
  ombra->setBackColor(kGrigioChiaro);
  ombra->setBorderStyle(0);
  // After the shadow, so it is drawn over the shadow's edge; clear of the
  // panel's outline and wide enough for "Carico".
  ControlSpec car = descrivi(ControlKind::Label, "LBL_LOAD", -1, 7845, kBandeTop - 20, 485, 255);
  car.font = {"Tahoma", 7, true};
  add<gui::Label>(car)->setBackStyle(0);

  const char* const frame[] = {"FRM1", "FRM2", "FRM4"};
  const char* const barre[] = {"BARSHP", "BARSHP_c", "BARSHP_h"};
  const char* const medie[] = {"LBL_AVE", "LBL_AVE_c", "LBL_AVE_h"};
  // One stack's fine is the next one's primo, so the three ranges join without a gap and end at
  // column 8.
  const int confini[] = {0, SogliaRpmL, SogliaRpmH, 8};
  for (int b = 0; b < 3; ++b) {
    ControlSpec f = descrivi(ControlKind::Frame, frame[b], -1, kBandeSx + b * kBandaW, kBandeTop, kBandaW - 20,
                         15 * kRigaPasso + 80);
    f.backColor = kBianco;
    add<gui::Frame>(f)->setBorderStyle(0);
    PilaBarre& p = pile_[static_cast<size_t>(b)];
    p.primo = confini[b];
    p.fine = confini[b + 1];
    // The 31 shapes of a stack share one name and are addressed by position: 0 to 14 are the bars,
    // 15 a hidden reference over the whole bar zone, 16 to 30 the row outlines. Bars start with
    // zero width and take shape when the stack is drawn. The same position indexes p.barre, so
    // both numberings must change together.
    for (int r = 0; r < 15; ++r) {
      ControlSpec s = descrivi(ControlKind::Shape, barre[b], r, kBarraSx, kRigaTop + kRigaPasso * r, 0, kRigaH);
      s.container = frame[b];
      auto* x = add<gui::Shape>(s);
      x->setBackStyle(1);
      x->setBorderStyle(0);
      p.barre[static_cast<size_t>(r)] = x;
    }
    ControlSpec rif = descrivi(ControlKind::Shape, barre[b], 15, kBarraSx, kRigaTop, kBarraW, 15 * kRigaPasso);
    rif.container = frame[b];
    rif.visible = false;
    p.barre[15] = add<gui::Shape>(rif);
    for (int r = 0; r < 15; ++r) {
      ControlSpec s = descrivi(ControlKind::Shape, barre[b], 16 + r, 10, kRigaTop + kRigaPasso * r - 8, kBandaW - 40,
                           kRigaPasso + 1);
      s.container = frame[b];
      p.barre[static_cast<size_t>(16 + r)] = add<gui::Shape>(s);
      // Right-aligned inside the row's outline (which ends 30 twips short of
      // the frame), so the last digit is never drawn under its border.
      ControlSpec l = descrivi(ControlKind::Label, medie[b], r, kMediaSx, kRigaTop + kRigaPasso * r, kMediaW, kRigaH);
      l.container = frame[b];
      l.font = {"Tahoma", 6.75, true};
      l.backColor = 0x80FFFF;
      auto* m = add<gui::Label>(l);
      m->setBackStyle(0);
      m->setAlignment(1);
      p.medie[static_cast<size_t>(r)] = m;
    }
    // The zero line sits at 40 + 350 - 8 = 382 and is 15 wide, so its middle falls at about 390,
    // the centre of the bar zone. Added after the bars, it stays visible over them.
    ControlSpec zero = descrivi(ControlKind::Shape, "SHP_ZERO", b, kBarraSx + kBarraW / 2 - 8, kRigaTop, 15,
                            15 * kRigaPasso);
    zero.container = frame[b];
    auto* z = add<gui::Shape>(zero);
    z->setBackStyle(1);
    z->setBackColor(0x00C0C0);
    z->setBorderStyle(0);
  }
  ControlSpec cur = descrivi(ControlKind::Image, "IMG_Cursor", -1, kBandeSx - 300, kBandeTop + kRigaTop, 240, kRigaH);
  // One cursor and one load label serve all three stacks, since a row means the same load in each;
  // only the first stack holds their pointers.
  pile_[0].cursore = add<gui::Image>(cur);
  // Stretched into its box: set first, or the picture would size the box.
  pile_[0].cursore->setStretch(true);
  pile_[0].cursore->setPicture(CursoreCarico());
  // The cursor lies on the page, while row positions are measured inside the band frames. This
  // offset converts one to the other: row 0 is 40 in the frame and 460 on the page.
  pile_[0].scartoCursore = kBandeTop;
  ControlSpec cl = descrivi(ControlKind::Label, "LBL_CARRICO", -1, 7830, kBandeTop + kRigaTop + kRigaH, 480, 255);
  cl.font = {"Tahoma", 7, true};
  auto* carico = add<gui::Label>(cl);
  carico->setBackStyle(0);
  carico->setAlignment(1);
  pile_[0].carico = carico;
  for (const char* n : {"LblRpmL", "LblRpmH"}) {
    const bool alta = std::string(n) == "LblRpmH";
    // Centred on the border between two stacks: the first label starts at 8330 + 1180 - 600 = 8910
    // and is 1200 wide, so its middle is 9510, where the second frame begins. The other is centred
    // on 10690 in the same way.
    ControlSpec s = descrivi(ControlKind::Label, n, -1, kBandeSx + (alta ? 2 : 1) * kBandaW - 600,
                         kBandeTop + 15 * kRigaPasso + 120, 1200, 255);
    s.font = {"Tahoma", 7, true};
    auto* l = add<gui::Label>(s);
    l->setBackStyle(0);
    l->setAlignment(2);
  }
}

void FrmObd::costruisciAvanzate() {
  auto descrivi = [](ControlKind k, const char* nome, double l, double t, double w, double h,
                 const char* contenitore = "FRM_OBDADV_1") {
    ControlSpec s;
    s.kind = k;
    s.name = nome;
    s.box = {l, t, w, h};
    s.font = {"Tahoma", 8, false};
    s.container = contenitore;
    return s;
  };
  // The empty container puts this frame on the page itself; the controls that follow default to
  // being inside it. It covers the bar panel's area and starts hidden, the opposite state of the
  // bars, which CMDAdvanced_Click depends on.
  ControlSpec f = descrivi(ControlKind::Frame, "FRM_OBDADV_1", 7800, 40, 4140, 6880, "");
  f.backColor = kSfondo;
  f.visible = false;
  add<gui::Frame>(f)->setBorderStyle(0);
  ControlSpec contorno = descrivi(ControlKind::Shape, "SHP", 7800, 40, 4140, 6880, "");
  contorno.index = 10;
  contorno.font = {};
  contorno.visible = false;
  add<gui::Shape>(contorno)->setBorderColor(0x999999);

  add<gui::Label>(descrivi(ControlKind::Label, "LblTypeEraseErr", 120, 160, 1900, 255))->setBackStyle(0);
  auto* tipo = add<gui::ComboBox>(descrivi(ControlKind::ComboBox, "CmbTypeEraseErr", 2060, 120, 1960, 315));
  tipo->setStyle(2);
  auto* on = add<gui::CheckBox>(descrivi(ControlKind::CheckBox, "chkEraseKeyOn", 120, 560, 3900, 300));
  auto* off = add<gui::CheckBox>(descrivi(ControlKind::CheckBox, "chkEraseKeyOff", 120, 900, 3900, 300));
  ControlSpec info = descrivi(ControlKind::KqButton, "CMD_StatusOBDInfo", 120, 1320, 3300, 450);
  info.font.bold = true;
  auto* stato = add<gui::KqButton>(info);
  stato->setCaption(QStringLiteral("OBD info"));
  stato->setBackColor(kGrigio);
  auto* spia = add<gui::Shape>(descrivi(ControlKind::Shape, "SHP_StatusOBDKeyOn", 3540, 1360, 480, 370));
  spia->setShape(gui::Shape::vbShapeCircle);
  spia->setBackStyle(1);
  spia->setBackColor(kGrigio);
  auto* gestisci = add<gui::KqButton>(descrivi(ControlKind::KqButton, "cmbManagError", 120, 1900, 480, 420));
  gestisci->setPicture(FrecciaDestra());
  gestisci->setPictureLayout(gui::KqButton::PictureAlone);
  ControlSpec fc = descrivi(ControlKind::Frame, "FrmCodiceErrore", 120, 2420, 3900, 4300);
  fc.backColor = kSfondo;
  // Opened and closed by cmbManagError_Click, independently of the frame around it.
  fc.visible = false;
  add<gui::Frame>(fc);
  auto inCodice = [&](ControlKind k, const char* n, double l, double t, double w, double h) {
    return descrivi(k, n, l, t, w, h, "FrmCodiceErrore");
  };
  add<gui::Label>(inCodice(ControlKind::Label, "LAB_CodiceErrore", 120, 200, 1800, 255))->setBackStyle(0);
  ControlSpec te = inCodice(ControlKind::TextBox, "TXT_Errore", 2000, 160, 1000, 315);
  te.backColor = kBianco;
  add<gui::TextBox>(te)->setMaxLength(8);
  auto* agg = add<gui::CheckBox>(inCodice(ControlKind::CheckBox, "CHK_AggiungiErrore", 120, 620, 1800, 300));
  auto* tog = add<gui::CheckBox>(inCodice(ControlKind::CheckBox, "CHK_TogliErrore", 2000, 620, 1800, 300));
  add<gui::ListBox>(inCodice(ControlKind::ListBox, "LST_Selettivo", 120, 1040, 3660, 3100));

  connect(tipo, &gui::ComboBox::Click, this, [this] { SegnaModifica("CmbTypeEraseErr"); });
  connect(on, &gui::CheckBox::Click, this, [this] { SegnaModifica("chkEraseKeyOn"); });
  connect(off, &gui::CheckBox::Click, this, [this] { SegnaModifica("chkEraseKeyOff"); });
  connect(stato, &gui::KqButton::Click, this, [this] { CMD_StatusOBDInfo_Click(); });
  connect(gestisci, &gui::KqButton::Click, this, [this] { cmbManagError_Click(); });
  connect(agg, &gui::CheckBox::Click, this, [this] { CHK_AggiungiErrore_Click(); });
  connect(tog, &gui::CheckBox::Click, this, [this] { CHK_TogliErrore_Click(); });
}

// The picture box keeps what is drawn on it, so the connector is drawn
// again only when its size changes (a paint handler that draws would paint
// forever).
void FrmObd::DisegnaImmagineObd() {
  // Form_Resize must lower this flag before calling here, or the picture would keep its old size.
  if (InRidimensionamento) return;
  auto* pic = get<gui::PictureBox>("PIC_OBD");
  auto* rep = get<gui::Image>("PIC_OBD_REP");
  if (!pic || !rep) return;
  pic->Cls();
  pic->PaintPicture(rep->Picture(), 0, 0, pic->ScaleWidth(), pic->ScaleHeight());
}

void FrmObd::layoutHook() {
  // Layout changes also arrive while the constructor is still adding controls; Form_Resize would
  // then use ones that do not exist yet.
  if (costruito_) Form_Resize();
}

void FrmObd::hideEvent(QHideEvent* e) {
  // Leaving the page forgets that the protocol warning was given, so it can appear once more at
  // the next visit if the mismatch is still there.
  coerenzaAvvisata_ = false;
  mainwindow::PaginaMDI::hideEvent(e);
}

// ---------------------------------------------------------------- texts

QString FrmObd::tMap(int n) const { return gui::dictText(dictionary(), baseMap_ + n); }
QString FrmObd::tTun(int n) const { return gui::dictText(dictionary(), baseTun_ + n); }
std::string FrmObd::sep() const { return ModMain::SeparatoreDecimale; }

void FrmObd::CaricaLingua() {
  // Texts are addressed as section start plus offset, so both bases must be found before the first
  // tMap or tTun below.
  baseMap_ = gui::findMarker(dictionary(), "[Frm_MapObd]", 0);
  baseTun_ = gui::findMarker(dictionary(), "[Frm_Tuning]", 0);
  auto cap = [this](const char* nome, const QString& t) { DidascaliaControllo(nome, -1, t); };
  if (auto* tipo = combo("CmbTipoObd"); tipo->ListCount() > 0) {
    // The code-11 entry carries the dictionary's name, wherever it stands.
    for (size_t i = 0; i < ProtocolliObd.size() && i < static_cast<size_t>(tipo->ListCount()); ++i)
      if (ProtocolliObd[i].Codice == 11) {
        ProtocolliObd[i].Descrizione = tMap(8).toLatin1().toStdString();
        tipo->setList(static_cast<int>(i), tMap(8));
      }
  }
  // Kept as a tag, not shown directly: AggiornaParametriObd puts it before the dashes when there
  // are no link readings.
  get<gui::Label>("LblNumEcuObd")->setTag(tMap(13).toLatin1().toStdString());
  const std::pair<const char*, int> mappa[] = {
      {"LblShortTerm", 17}, {"LblLongTerm", 18},   {"ChkSpegnispia", 20},   {"CmdRunObd", 21},
      {"LblAbilObd", 24},   {"LblTipoObd", 25},    {"CmdStopObd", 26},      {"ChkBankB2", 29},
      {"LblStatusB1", 30},  {"LblStatusB2", 31},   {"LblGestObd", 37},      {"lblTitoloMEdia", 41},
      {"LAB_ADVPAR", 42},   {"LBLPIC_OBD", 43},    {"LblNumEcuObdDIDA", 44}, {"LabOBDStatusConnection", 45},
      {"lblStatusB", 46},   {"LBL_ESCLUDI", 47},   {"CmdWizNOOBDMin", 48},  {"CmdWizSIOBDMin", 49},
      {"CmdScanTool", 51}};
  for (const auto& [n, e] : mappa) cap(n, tMap(e));
  auto* abil = combo("CmbAbilObd");
  abil->Clear();
  // The row number is what counts later: scriviParametriObd passes it on as the mode, and
  // AggiornaSelezioniObd selects by it. Entry 35 is left out, so row 3 shows text 36. Clearing
  // drops the selection, which AggiornaSelezioniObd sets again.
  for (int e : {32, 33, 34, 36}) abil->AddItem(tMap(e));
  auto* gest = combo("CmbGestObd");
  gest->Clear();
  for (int e : {38, 39, 40}) gest->AddItem(tMap(e));
  rifiutoAvvio_ = tMap(50);
  const std::pair<const char*, int> tuning[] = {
      {"LBL_Corrections", 1},     {"LblPeriodAcq", 4},        {"LblMaxValCorr", 5},   {"LblMinDiff", 6},
      {"LblTarget", 7},           {"LblSogliaVac", 8},        {"ChkAdatStat", 9},     {"LblClosedLoopDelay", 19},
      {"LblOreAdat", 20},         {"LblTempAdat", 26},        {"LblSOH_RPM_ADAT", 28}, {"LBL_LOAD", 30},
      {"CHK_AggiungiErrore", 39}, {"CHK_TogliErrore", 40},    {"LAB_CodiceErrore", 41}, {"LblTypeEraseErr", 42},
      {"chkEraseKeyOff", 45},     {"chkEraseKeyOn", 46}};
  for (const auto& [n, e] : tuning) cap(n, tTun(e));
  get<gui::KqButton>("CmdCancIsto")->setToolTipText(tTun(10));
  voceOre0_ = tTun(21);
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FrmObd::RiempiCmbSwtch(const std::vector<std::string>& righe) {
  const char* const chiavi[] = {"CmbPeriodAcq", "CmbMaxValCorr", "CmbMiDiff",   "CmbSogliaVac",   "CmbTarget",
                                "CmbClosedLoopDelay", "CmbOreAdat", "CmbTempAdat", "CmbSOH_RPM_ADAT"};
  for (const char* n : chiavi) {
    auto lista = ListaChiave(righe, std::string("[") + n + "]");
    // A key missing from the configuration leaves that box as it was instead of emptying it.
    if (!lista) continue;
    auto* c = combo(n);
    const std::string nome = n;
    c->Clear();
    if (nome == "CmbOreAdat") {
      c->AddItem(voceOre0_);
      // 65535 is the value the ECU block holds for this first choice: serviAdattamento writes it
      // for row 0, and ridisegnaAdattamento turns it back into row 0.
      c->setItemData(0, 65535);
    }
    for (const std::string& voce : *lista) {
      // Entries that fail the checks below are left out, so a row need not match its place in the
      // configuration. That does no harm for the period and the target, which are found by their
      // number. The two threshold boxes send the row number itself, and for them no entry is
      // dropped.
      const auto num = NumeroVoce(voce);
      // The bytes of the period and the target hold whole numbers in range.
      if (nome == "CmbPeriodAcq" && !(num && *num == std::trunc(*num) && *num >= 0 && *num <= 255)) continue;
      if (nome == "CmbTarget" && !(num && *num == std::trunc(*num) && *num >= -128 && *num <= 127)) continue;
      // Numbers are rewritten in the program's own format, except the load thresholds, which keep
      // the text of the configuration.
      const QString testo = num && nome != "CmbSogliaVac" ? gui::numberToText(*num) : QString::fromLatin1(voce.c_str());
      c->AddItem(testo);
      // The number travels as item data, so later code need not parse the shown text. An entry
      // that is not a number gets NaN, which numeroVoce passes on and the write code treats as
      // nothing to send.
      if (num) c->setItemData(c->ListCount() - 1, *num);
      else c->setItemData(c->ListCount() - 1, std::nan(""));
    }
  }
  auto* tipo = combo("CmbTypeEraseErr");
  tipo->Clear();
  // Row order is the erase type: the row goes to ValoreTipoCancellazione when written, and
  // AggiornaStatoObd selects by the same number.
  tipo->AddItem(entry(19));
  tipo->AddItem(tTun(44));
  tipo->AddItem(tTun(43));
  caricoTestiDaLista();
}

void FrmObd::caricoTestiDaLista() {
  carichi_.clear();
  auto* c = combo("CmbSogliaVac");
  for (int i = 0; i < c->ListCount(); ++i) carichi_.push_back(c->List(i));
}

double FrmObd::numeroVoce(gui::ComboBox* c, int i) const {
  // NaN covers a missing box, no selection and a row out of range alike, so callers need a single
  // isnan test.
  if (!c || i < 0 || i >= c->ListCount()) return std::nan("");
  return c->ItemData(i);
}

std::vector<double> FrmObd::numeri(gui::ComboBox* c) const {
  std::vector<double> out;
  for (int i = 0; i < c->ListCount(); ++i) {
    const double x = c->ItemData(i);
    // One number per row, so a position found here is also a row of the box. Rows without a number
    // become -1e300, lower than any value searched for, and are not picked as the first one large
    // enough.
    out.push_back(std::isnan(x) ? -1e300 : x);
  }
  return out;
}

// ---------------------------------------------------------------- marks

std::string FrmObd::Segno(const std::string& nome) const {
  auto it = segni_.find(nome);
  // An unknown name reads as an empty mark, without adding one to the map.
  return it == segni_.end() ? std::string() : it->second.tag;
}

void FrmObd::marca(const std::string& nome, const std::string& valore) {
  // Only the tag changes; the entry's write list stays. Handlers that prepare a list therefore
  // store it first and mark after, and the serving code can clear the mark before it reads the
  // list.
  segni_[nome].tag = valore;
  if (gui::Control* c = control(nome)) c->setTag(valore);
}

// What counts as set depends on the name. For the first group any text does, so "0" is a set mark
// and only "" clears it; for the second it must be exactly "1"; for the others the text must be a
// number equal to 1. Whoever clears a mark has to use the value that fits its group.
bool FrmObd::segnato(const std::string& nome) const {
  const std::string t = Segno(nome);
  if (nome == "CmdMil" || nome == "CHK_AggiungiErrore" || nome == "CHK_TogliErrore" || nome == "chkEraseKeyOff" ||
      nome == "chkEraseKeyOn")
    return !t.empty();
  if (nome == "CmbSOH_RPM_ADAT" || nome == "CmbTempAdat" || nome == "CmbTypeEraseErr") return t == "1";
  const auto n = NumeroVoce(t);
  return n && *n == 1;
}

void FrmObd::SegnaModifica(const std::string& nome) {
  // The redraw is moving the control. Without this test, a value just read from the ECU would be
  // marked and written back to it.
  if (AggiornamentoVisualizzazioni == -1) return;
  marca(nome, "1");
}

// ---------------------------------------------------------------- main controls

void FrmObd::ChkSpegnispia_Click() {
  if (AggiornamentoSelezioniObd == -1) return;
  // With bit 0x80 clear and the value already 0 the choice is not available, and the refresh puts
  // the box back. If the value is not 0 the click goes through, so it can still be switched off.
  if (!(v(12, 84) & 0x80) && v(12, 25) == 0) {
    AggiornaSelezioniObd();
    return;
  }
  // The three numbers are the value, its position in the block and a bit mask; mask 0 is used
  // where the whole value is written. The box is read now, so what is sent later is the state at
  // the click.
  segni_["ChkSpegnispia"].lista = {ParametroScrittura{get<gui::CheckBox>("ChkSpegnispia")->Value() == 1 ? 1 : 0, 25, 0}};
  marca("ChkSpegnispia", "1");
}

void FrmObd::CmbAbilObd_Click() {
  if (AggiornamentoSelezioniObd == -1) return;
  marca("CmbAbilObd", "1");
}

void FrmObd::CmbGestObd_Click() {
  if (AggiornamentoSelezioniObd == -1) return;
  // Row 1 writes 1 to block 14 and 15 to block 3, value 49. Row 2 writes 2, and the remaining
  // cases 0; both then send value 49 back as last read, so there are two writes in every case.
  // With 20 in value 49, row 2 gives 2 and 20.
  const int i = combo("CmbGestObd")->ListIndex();
  // Block 14 first, block 3 after it: kept together in one mark.
  segni_["CmbGestObd"].lista = {ParametroScrittura{i == 1 ? 1 : i == 2 ? 2 : 0, 0, 0},
                                ParametroScrittura{i == 1 ? 15 : v(3, 49), 49, 0}};
  marca("CmbGestObd", "1");
}

void FrmObd::CmbTipoObd_Click() {
  if (AggiornamentoSelezioniObd == -1) return;
  const int i = combo("CmbTipoObd")->ListIndex();
  if (i < 0 || static_cast<size_t>(i) >= ProtocolliObd.size()) return;
  // What is written is the protocol's code, not its row; AggiornaSelezioniObd searches for the
  // same code to select the row again.
  segni_["CmbTipoObd"].lista = {ParametroScrittura{ProtocolliObd[static_cast<size_t>(i)].Codice, 1, 0}};
  marca("CmbTipoObd", "1");
}

void FrmObd::ChkBankB2_Click() {
  if (AggiornamentoSelezioniObd == -1) return;
  // The second bank needs bit 0x01 of value 84 besides the tick. Values 21 and 22 are written as a
  // pair, 8 and 9 or both 0, while the refresh judges the box by value 21 alone.
  const bool si = (v(12, 84) & 0x01) && get<gui::CheckBox>("ChkBankB2")->Value() == 1;
  segni_["ChkBankB2"].lista = {ParametroScrittura{si ? 8 : 0, 21, 0}, ParametroScrittura{si ? 9 : 0, 22, 0}};
  marca("ChkBankB2", "1");
}

void FrmObd::CmdRunObd_Click() {
  if (ModKvr::AdattamentoObdAttivo()) {
    messaggio(rifiutoAvvio_, gui::vbOKOnly, "");
    return;
  }
  marca("CmdRunObd", "1");
}

void FrmObd::CmdStopObd_Click() { marca("CmdStopObd", "1"); }

void FrmObd::CmdScanTool_Click() {
  if (auto* m = mdi())
    if (mainwindow::PaginaMDI* t = m->Finestra("FrmTester")) t->show();
}

void FrmObd::CmdMappetta_Click() {
  if (auto* m = mdi())
    if (mainwindow::PaginaMDI* t = m->Finestra("FrmMappetta")) t->show();
}

void FrmObd::CMDAdvanced_Click() {
  // Each control is flipped from its own present state, not set to a given one. The advanced panel
  // and the bar view must therefore start opposite, as the build leaves them; hiding one of these
  // controls elsewhere would put it out of step with the rest.
  auto inverti = [this](const char* n, int i) {
    if (gui::Control* c = control(n, i)) c->widget()->setVisible(!c->Visible());
  };
  inverti("FRM_OBDADV_1", -1);
  inverti("SHP", 10);
  for (const char* n : {"FRM1", "FRM2", "FRM4"}) inverti(n, -1);
  inverti("SHP", 0);
  inverti("SHP", 2);
  inverti("CmdCancIsto", -1);
  inverti("SHP", 5);
  for (const char* n : {"LBL_Corrections", "LBL_LOAD", "LblRpmH", "LblRpmL", "IMG_Cursor", "LBL_CARRICO"})
    inverti(n, -1);
  // Read after the flip, so it tells the view now showing: the arrow points right while the
  // advanced panel is open.
  const bool avanzata = control("FRM_OBDADV_1")->Visible();
  get<gui::KqButton>("CMDAdvanced")->setPicture(avanzata ? FrecciaDestra() : FrecciaSinistra());
}

void FrmObd::CMD_StatusOBDInfo_Click() {
  const std::string t = Segno("CMD_StatusOBDInfo");
  if (!t.empty()) gui::MsgBox(t, gui::vbOKOnly, entry(0).toLatin1().toStdString());
}

void FrmObd::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode == 27)
    if (auto* m = mdi()) m->SelezioneScheda(16);
}

// The adaptation mode or the Stop: the lists of operation 36.
void FrmObd::scriviParametriObd(bool modificato, int indice) {
  // The current values 51 and 49 of block 3 go in as well, since the lists are worked out from
  // them. Both lists are stored before the request that uses them.
  const ModificheModo m = ModificheAdattamento(modificato, indice, v(3, 51), v(3, 49));
  ModBlck::ModificheBlocco3 = m.blocco3;
  ModBlck::ModificheBlocco2 = m.blocco2;
  ModMain::RichiediOperazione(36, true);
}

void FrmObd::scriviMappaStatica(bool spuntata) {
  // The tick decides bit 8 of value 2; bit 32 is cleared in either case.
  ModBlck::ModificheBlocco2 = {ParametroScrittura{spuntata ? 1 : 0, 2, 8}, ParametroScrittura{0, 2, 32}};
  ModMain::RichiediOperazione(27, true);
}

// Serves at most one mark and reports whether it did. The caller has checked that the slot is
// free. The order of the tests is the priority: a later mark simply keeps its value and waits for
// another pass.
bool FrmObd::serviPrincipali() {
  if (segnato("ChkSpegnispia")) {
    marca("ChkSpegnispia", "0");
    ModBlck::ModificheBlocco12 = segni_["ChkSpegnispia"].lista;
    ModMain::RichiediOperazione(21, true);
    return true;
  }
  if (segnato("CmdRunObd")) {
    ModMain::RichiediOperazione(20, false);
    marca("CmdRunObd", "0");
    return true;
  }
  if (segnato("CmdStopObd")) {
    // A mode choice still waiting is passed along with the Stop. Its own mark is left set, so the
    // next free pass writes the mode as well.
    scriviParametriObd(segnato("CmbAbilObd"), combo("CmbAbilObd")->ListIndex());
    marca("CmdStopObd", "0");
    return true;
  }
  if (segnato("CmbAbilObd")) {
    scriviParametriObd(true, combo("CmbAbilObd")->ListIndex());
    marca("CmbAbilObd", "0");
    return true;
  }
  if (segnato("CmbGestObd")) {
    marca("CmbGestObd", "0");
    const auto& l = segni_["CmbGestObd"].lista;
    // The pair was prepared at the click, block 14 first. Without both entries the two lists are
    // left alone.
    if (l.size() == 2) {
      ModBlck::ModificheBlocco14 = {l[0]};
      ModBlck::ModificheBlocco3 = {l[1]};
    }
    ModMain::RichiediOperazione(86, true);
    return true;
  }
  if (segnato("ChkBankB2")) {
    ModBlck::ModificheBlocco12 = segni_["ChkBankB2"].lista;
    ModMain::RichiediOperazione(21, true);
    marca("ChkBankB2", "0");
    return true;
  }
  if (segnato("CmbTipoObd")) {
    marca("CmbTipoObd", "0");
    ModBlck::ModificheBlocco12 = segni_["CmbTipoObd"].lista;
    ModMain::RichiediOperazione(21, true);
    return true;
  }
  return false;
}

DatiPila FrmObd::datiPila() const {
  DatiPila d;
  d.tabella = ModBlck::TabellaTRisult;
  d.limite = v(3, 49);
  d.riga = maps::ModRetta::RigaCorrente();
  d.colonna = ModMain::ColonnaObdCorrente();
  d.carichi = carichi_;
  d.separatore = sep();
  return d;
}

void FrmObd::AggiornaVisualizzazione() {
  // Only serving needs a free slot; the readings and bars below are redrawn even while an
  // operation is under way. Marks for the adaptation settings are not looked at here but in
  // AggiornaVisualizzazioni.
  if (ModMain::OperazioneRichiesta == 0) serviPrincipali();
  // No idle-cell start while the wizard runs a procedure; the thresholds'
  // rule again once it has ended.
  if (auto* b = get<gui::KqButton>("CmdWizNOOBDMin")) {
    const bool voluto = ModMain::WizardAttivo != -1 && vSoh_ == 0 && vSogliaVac_ == 0;
    if (b->isEnabled() != voluto) b->setEnabled(voluto);
  }
  AggiornaParametriObd();
  // Taken once per refresh, so the three stacks show the same table, row and column.
  const DatiPila d = datiPila();
  for (PilaBarre& p : pile_) DisegnaPila(p, d);
}

// ---------------------------------------------------------------- adaptation settings

void FrmObd::copiaByte() { ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione; }

// Serves at most one request per call, in the order of the tests. A mark whose box has no usable
// number is cleared and the search goes on. The two timed reads stand in the middle: marks tested
// before them go ahead of a due read, those after them wait until none is due.
bool FrmObd::serviAdattamento() {
  auto numero = [this](const char* n) {
    auto* c = combo(n);
    const double x = numeroVoce(c, c->ListIndex());
    return std::isnan(x) ? std::optional<double>() : std::optional<double>(x);
  };
  auto intero = [](double x) { return static_cast<int32_t>(gui::roundHalfEven(x)); };
  if (segnato("ChkAdatStat")) {
    scriviMappaStatica(get<gui::CheckBox>("ChkAdatStat")->Value() == 1);
    marca("ChkAdatStat", "0");
    return true;
  }
  if (segnato("CmdCancIsto")) {
    marca("CmdCancIsto", "0");
    ModMain::RichiediOperazione(32, true);
    return true;
  }
  if (segnato("CmbPeriodAcq")) {
    marca("CmbPeriodAcq", "0");
    if (auto n = numero("CmbPeriodAcq")) {
      // Operation 28 takes its bytes from the write copy. Starting from the bytes last read
      // changes just this one; without the copy the others would go out as some earlier write left
      // them.
      copiaByte();
      ModBlck::ByteConfigurazioneScrittura[12] = static_cast<uint8_t>(std::clamp(intero(*n), 0, 255));
      ModMain::RichiediOperazione(28, true);
      return true;
    }
  }
  if (segnato("CmbSogliaVac")) {
    marca("CmbSogliaVac", "0");
    // For this byte the ECU holds the row number and not the threshold shown in it, so the order
    // of the configuration list matters. No selection gives -1 and sends nothing.
    const int i = combo("CmbSogliaVac")->ListIndex();
    if (i >= 0 && i <= 255) {
      copiaByte();
      ModBlck::ByteConfigurazioneScrittura[11] = static_cast<uint8_t>(i);
      ModMain::RichiediOperazione(28, true);
      return true;
    }
  }
  if (segnato("CmdWizSIOBDMin")) {
    marca("CmdWizSIOBDMin", "0");
    copiaByte();
    // Row 0 in both threshold bytes, in a single request. Two requests would leave one threshold
    // active in between.
    ModBlck::ByteConfigurazioneScrittura[11] = 0;
    ModBlck::ByteConfigurazioneScrittura[5] = 0;
    ModMain::RichiediOperazione(28, true);
    // The click disabled it until served. When the two bytes are read back as 0, dipendentiSoglie
    // disables it again.
    get<gui::KqButton>("CmdWizSIOBDMin")->setEnabled(true);
    return true;
  }
  if (segnato("CmbTarget")) {
    marca("CmbTarget", "0");
    if (auto n = numero("CmbTarget")) {
      const int32_t t = std::clamp(intero(*n), -128, 127);
      copiaByte();
      // Negative targets are stored as a byte in two's complement: -5 becomes 251, and
      // ridisegnaAdattamento turns 251 back into -5.
      ModBlck::ByteConfigurazioneScrittura[13] = static_cast<uint8_t>(t < 0 ? t + 256 : t);
      ModMain::RichiediOperazione(28, true);
      return true;
    }
  }
  if (segnato("CmbMaxValCorr")) {
    if (auto n = numero("CmbMaxValCorr")) ModBlck::ModificheBlocco3 = {ParametroScrittura{intero(*n), 49, 0}};
    marca("CmbMaxValCorr", "0");
    if (numero("CmbMaxValCorr")) {
      ModMain::RichiediOperazione(7, true);
      return true;
    }
  }
  if (segnato("CmbMiDiff")) {
    marca("CmbMiDiff", "0");
    if (auto n = numero("CmbMiDiff")) {
      ModBlck::ModificheBlocco3 = {ParametroScrittura{intero(*n), 51, 0}};
      ModMain::RichiediOperazione(7, true);
      return true;
    }
  }
  const double ora = ModGlobFunct::TempoMicrosecondi();
  // The clock counts microseconds, so the tables are read again about every 3 seconds while
  // nothing before this keeps the slot. Zero means at once; Form_Activate sets it when the page
  // comes up.
  if (ora > ProssimaLetturaTabelle || ProssimaLetturaTabelle == 0) {
    ProssimaLetturaTabelle = ora + 3000000;
    ModMain::RichiediOperazione(33, false);
    return true;
  }
  // Every 2.1 seconds at most, and just for firmware with the selective erase function. When both
  // reads are due the tables go first, because the branch above returns.
  if (ModMain::FunzioneCancErrSel == -1 && ora > ProssimaLetturaInfoErrori) {
    ProssimaLetturaInfoErrori = ora + 2100000;
    ModMain::RichiediOperazione(103, false);
    return true;
  }
  if (segnato("CmbClosedLoopDelay")) {
    marca("CmbClosedLoopDelay", "0");
    if (auto n = numero("CmbClosedLoopDelay")) {
      // The list number is multiplied by 1000 and cut to a whole one: 1.5 is written as 1500. The
      // redraw applies the same cut to its list, so the value read back finds the row it came
      // from.
      ModBlck::ModificheBlocco14 = {ParametroScrittura{static_cast<int32_t>(std::trunc(*n * 1000)), 2, 0}};
      ModMain::RichiediOperazione(49, true);
      return true;
    }
  }
  if (segnato("CmbOreAdat")) {
    marca("CmbOreAdat", "0");
    auto* c = combo("CmbOreAdat");
    // Stays 65535 for the first row, for no selection and for a row without a number. Value 4 is
    // written as 65535 in all cases.
    int32_t h = 65535;
    if (c->ListIndex() > 0)
      if (auto n = numero("CmbOreAdat")) h = intero(*n);
    ModBlck::ModificheBlocco14 = {ParametroScrittura{h, 3, 0}, ParametroScrittura{65535, 4, 0}};
    ModMain::RichiediOperazione(49, true);
    return true;
  }
  if (segnato("CmdMil")) {
    // Cleared with an empty text: for this name "0" would still count as set and the request would
    // repeat at every pass.
    marca("CmdMil", "");
    ModBlck::ModificheBlocco2 = {ParametroScrittura{64, 2, 64}};
    ModMain::RichiediOperazione(27, true);
    return true;
  }
  if (segnato("CmbSOH_RPM_ADAT")) {
    marca("CmbSOH_RPM_ADAT", "0");
    const int i = combo("CmbSOH_RPM_ADAT")->ListIndex();
    if (i >= 0 && i <= 255) {
      copiaByte();
      ModBlck::ByteConfigurazioneScrittura[5] = static_cast<uint8_t>(i);
      ModMain::RichiediOperazione(28, true);
      return true;
    }
  }
  if (segnato("CmbTempAdat")) {
    marca("CmbTempAdat", "");
    if (auto n = numero("CmbTempAdat")) {
      // The value is put in place for block 9 and the table chosen before operation 15 is asked
      // for, since the request itself carries neither.
      ModMain::PreparaScritturaBlocco9(intero(*n));
      ModBlck::TabellaCompensazioneScelta = 3;
      ModMain::RichiediOperazione(15, true);
      return true;
    }
  }
  // The error settings come last, so they are reached only when nothing above was served and no
  // timed read was due.
  return serviErrori();
}

bool FrmObd::serviErrori() {
  const std::string titolo = entry(0).toLatin1().toStdString();
  auto avviso = [&](int voce) { messaggio(tTun(voce), gui::vbOKOnly, titolo); };
  const std::vector<int32_t> b20 = valoriBlocco(20);
  if (segnato("CmbTypeEraseErr")) {
    marca("CmbTypeEraseErr", "");
    const int t = combo("CmbTypeEraseErr")->ListIndex();
    bool con12 = false;
    // Type 0 also writes 0 to block 12, value 25. Another type writes 1 there, but only if bit
    // 0x80 of value 84 is set and the value is not 1 yet. Operation 102 covers both blocks and 99
    // just block 20: type 1 with value 25 at 0 uses 102, and with value 25 already 1 it uses 99.
    if (t == 0 || ((v(12, 84) & 0x80) && v(12, 25) != 1)) {
      ModBlck::ModificheBlocco12 = {ParametroScrittura{t != 0 ? 1 : 0, 25, 0}};
      con12 = true;
    }
    ModBlck::ModificheBlocco20 = {ParametroScrittura{ValoreTipoCancellazione(t), 0, 0}};
    ModMain::RichiediOperazione(con12 ? 102 : 99, true);
    return true;
  }
  auto riabilita = [this](const char* n) {
    auto* c = get<gui::CheckBox>(n);
    // The guard keeps the automatic untick from being taken as a new click. The box is enabled
    // again here because its click handler disabled it while the mark was waiting.
    AggiornamentoVisualizzazioni = -1;
    c->setValue(0);
    AggiornamentoVisualizzazioni = 0;
    c->setEnabled(ModMain::FunzioneCancErrSel == -1);
  };
  if (segnato("CHK_AggiungiErrore")) {
    marca("CHK_AggiungiErrore", "");
    int32_t codice = 0;
    const std::string testo = get<gui::TextBox>("TXT_Errore")->Text().trimmed().toLatin1().toStdString();
    // The converter may not be set; the text then counts as invalid, and AggiungiCodice is told
    // so. It returns either a slot to write or the number of the message to show.
    const bool valido = CodiceDaTesto && CodiceDaTesto(testo, codice);
    const EsitoSlot e = AggiungiCodice(b20, valido, codice);
    riabilita("CHK_AggiungiErrore");
    if (e.slot >= 0) {
      ModBlck::ModificheBlocco20 = {ParametroScrittura{codice, e.slot, 0}};
      ModMain::RichiediOperazione(99, true);
    } else {
      avviso(e.voceMessaggio);
    }
    return true;
  }
  if (segnato("CHK_TogliErrore")) {
    marca("CHK_TogliErrore", "");
    auto* l = get<gui::ListBox>("LST_Selettivo");
    int32_t codice = 0;
    const bool sel = l->ListIndex() >= 0;
    // The code is obtained again from the text of the selected row, so that text must be in a form
    // CodiceDaTesto can read. Without a selection nothing is converted.
    const bool valido = sel && CodiceDaTesto && CodiceDaTesto(l->Text().trimmed().toLatin1().toStdString(), codice);
    const EsitoSlot e = TogliCodice(b20, sel, valido, codice);
    riabilita("CHK_TogliErrore");
    if (e.slot >= 0) {
      // Removing a code means writing 0 into its slot; the other slots keep their places.
      ModBlck::ModificheBlocco20 = {ParametroScrittura{0, e.slot, 0}};
      ModMain::RichiediOperazione(99, true);
    } else {
      avviso(e.voceMessaggio);
    }
    return true;
  }
  if (segnato("chkEraseKeyOff")) {
    marca("chkEraseKeyOff", "");
    auto* c = get<gui::CheckBox>("chkEraseKeyOff");
    // With bit 0x01 of block 3, value 33 set, switching this on is refused with a message.
    // Switching it off is let through.
    if ((v(3, 33) & 0x01) && c->Value() == 1) {
      // Refused: the box shows what the ECU holds again.
      AggiornamentoVisualizzazioni = -1;
      c->setValue((v(20, 0) & 0x02) ? 1 : 0);
      AggiornamentoVisualizzazioni = 0;
      avviso(38);
      return true;
    }
    // The mask limits the write to bit 2 of value 0. The erase type and the key-on choice, bit 16,
    // are in the same value and are written separately.
    ModBlck::ModificheBlocco20 = {ParametroScrittura{c->Value() == 1 ? 1 : 0, 0, 2}};
    ModMain::RichiediOperazione(99, true);
    return true;
  }
  if (segnato("chkEraseKeyOn")) {
    marca("chkEraseKeyOn", "");
    ModBlck::ModificheBlocco20 = {
        ParametroScrittura{get<gui::CheckBox>("chkEraseKeyOn")->Value() == 1 ? 1 : 0, 0, 16}};
    ModMain::RichiediOperazione(99, true);
    return true;
  }
  return false;
}

void FrmObd::selezionaAlmeno(gui::ComboBox* c, double valore, int da, bool svuota) {
  if (svuota) c->setListIndex(-1);
  // Picks the first row not below the value, from row da on: with 5, 10 and 15 in the list, a
  // value of 7 selects 10. If no row is large enough, the box ends empty with svuota, or keeps its
  // former selection without it.
  const int i = PrimaVoceAlmeno(numeri(c), valore, da);
  if (i >= 0) c->setListIndex(i);
}

void FrmObd::AggiornaVisualizzazioni(bool) {
  // Nothing is served or redrawn while an operation is pending, so the settings are not refreshed
  // from blocks that may be half way through a change.
  if (ModMain::OperazioneRichiesta != 0) return;
  serviAdattamento();
  ridisegnaAdattamento();
}

void FrmObd::ridisegnaAdattamento() {
  const auto& bc = ModBlck::ByteConfigurazione;
  // From here the handlers ignore changes. Each setting is compared with the value last shown, not
  // with the box itself: a choice just made by the user stays visible until the ECU's value really
  // changes, instead of jumping back at every pass.
  AggiornamentoVisualizzazioni = -1;
  const int32_t stat = (v(2, 2) & 0x08) ? 1 : 0;
  if (stat != vAdatStat_) {
    vAdatStat_ = stat;
    get<gui::CheckBox>("ChkAdatStat")->setValue(stat);
  }
  bool soglie = false;
  if (bc[12] != vPeriodo_) {
    vPeriodo_ = bc[12];
    selezionaAlmeno(combo("CmbPeriodAcq"), bc[12]);
  }
  // For bytes that hold a row number. One beyond the list shows no selection.
  auto perIndice = [](gui::ComboBox* c, int b) { c->setListIndex(b >= 0 && b < c->ListCount() ? b : -1); };
  if (bc[11] != vSogliaVac_) {
    vSogliaVac_ = bc[11];
    perIndice(combo("CmbSogliaVac"), bc[11]);
    soglie = true;
  }
  if (bc[5] != vSoh_) {
    vSoh_ = bc[5];
    perIndice(combo("CmbSOH_RPM_ADAT"), bc[5]);
    soglie = true;
  }
  if (soglie) dipendentiSoglie();
  // The byte is signed: 251 is shown as -5, while 5 stays 5.
  const int32_t target = bc[13] >= 128 ? bc[13] - 256 : bc[13];
  if (target != vTarget_) {
    vTarget_ = target;
    selezionaAlmeno(combo("CmbTarget"), target);
  }
  if (v(3, 49) != vMaxCorr_) {
    vMaxCorr_ = v(3, 49);
    selezionaAlmeno(combo("CmbMaxValCorr"), vMaxCorr_);
  }
  if (v(3, 51) != vMiDiff_) {
    vMiDiff_ = v(3, 51);
    selezionaAlmeno(combo("CmbMiDiff"), vMiDiff_);
  }
  if (v(14, 3) != vOre_) {
    vOre_ = v(14, 3);
    auto* c = combo("CmbOreAdat");
    // The search starts at row 1, because row 0 carries 65535 and would otherwise be the first
    // match for any number of hours.
    if (vOre_ == 65535) c->setListIndex(0);
    else selezionaAlmeno(c, vOre_, 1, false);
  }
  const std::vector<int32_t> b9 = valoriBlocco(9);
  // The temperature is the last value of block 9, whatever the block's length; an empty block
  // counts as 0.
  const int32_t temp = b9.empty() ? 0 : b9.back();
  if (temp != vTemp_) {
    vTemp_ = temp;
    auto* c = combo("CmbTempAdat");
    int trovato = -1;
    // An exact match is wanted here, unlike the other lists: a temperature that is not in the list
    // shows no selection rather than the next higher one.
    for (int i = 0; i < c->ListCount(); ++i)
      if (c->ItemData(i) == temp) {
        trovato = i;
        break;
      }
    c->setListIndex(trovato);
  }
  if (v(14, 2) != vLoopDelay_) {
    vLoopDelay_ = v(14, 2);
    auto* c = combo("CmbClosedLoopDelay");
    std::vector<double> ms;
    for (double x : numeri(c)) ms.push_back(std::trunc(x * 1000));
    c->setListIndex(PrimaVoceAlmeno(ms, vLoopDelay_));
  }
  // A changed sample table makes both suggestion buttons available again, in the page's background
  // colour: 16438727 is kSfondo written in decimal. Form_Resize empties the stored table to bring
  // this about.
  if (ModBlck::TabellaTBenz != UltimaTabellaTBenz) {
    UltimaTabellaTBenz = ModBlck::TabellaTBenz;
    for (const char* n : {"CmdInfoMinDiff", "CmdInfoTarget"}) {
      auto* b = get<gui::KqButton>(n);
      b->setEnabled(true);
      b->setBackColor(16438727);
    }
  }
  const int32_t on = (v(20, 0) & 0x10) ? 1 : 0, off = (v(20, 0) & 0x02) ? 1 : 0;
  if (on != vKeyOn_) {
    vKeyOn_ = on;
    get<gui::CheckBox>("chkEraseKeyOn")->setValue(on);
  }
  if (off != vKeyOff_) {
    vKeyOff_ = off;
    get<gui::CheckBox>("chkEraseKeyOff")->setValue(off);
  }
  // Lowered before the calls below, as AggiornaStatoObd raises the same flag for itself and leaves
  // it at 0.
  AggiornamentoVisualizzazioni = 0;
  aggiornaCmdMil();
  AggiornaStatoObd();
  AggiornaStatoMil();
}

void FrmObd::dipendentiSoglie() {
  get<gui::KqButton>("CmdInfoSogliaVac")->setVisible(true);
  get<gui::KqButton>("CmdInfoSogliaRpm")->setVisible(true);
  // One threshold off row 0 is enough to count as an exclusion. The two wizard buttons are then
  // opposite: one is available without an exclusion, the other with it. AggiornaVisualizzazione
  // applies the same rule again and adds the running wizard to it.
  const bool esclusa = vSoh_ != 0 || vSogliaVac_ != 0;
  get<gui::KqButton>("CmdWizNOOBDMin")->setEnabled(!esclusa);
  get<gui::KqButton>("CmdWizSIOBDMin")->setEnabled(esclusa);
  for (const char* n : {"LblSogliaVac", "LblSOH_RPM_ADAT", "CmbSogliaVac", "CmbSOH_RPM_ADAT"})
    MostraControllo(n, -1, true);
}

void FrmObd::aggiornaCmdMil() {
  auto* b = get<gui::KqButton>("CmdMil");
  // Bit 0x04 of block 2, value 2 enables the button, and bit 0x40 picks between its two active
  // colours. The colour is set only on a change, which spares a repaint at every pass.
  const bool abil = (v(2, 2) & 0x04) != 0;
  b->setEnabled(abil);
  const gui::BgrColor c = !abil ? 11908533 : (v(2, 2) & 0x40) ? 7385343 : 8454143;
  if (b->BackColor() != c) b->setBackColor(c);
}

void FrmObd::AggiornaStatoObd() {
  const TipoCancellazione t =
      StatoCancellazione(ModMain::FunzioneCancErrSel == -1, v(12, 25), v(12, 84), v(20, 0));
  auto* c = combo("CmbTypeEraseErr");
  // Compared with the last result, so a type the user has just chosen is not replaced at each
  // refresh while its mark waits.
  if (t.indice != UltimoTipoCancellazione) {
    AggiornamentoVisualizzazioni = -1;
    UltimoTipoCancellazione = t.indice;
    c->setListIndex(t.indice);
    AggiornamentoVisualizzazioni = 0;
  }
  if (c->Enabled() != t.abilitato) c->setEnabled(t.abilitato);
}

void FrmObd::AggiornaStatoMil() {
  ImmagineMil m;
  // The inputs are gathered into one structure, so CalcolaStatoMil and ColoreSpiaChiave judge the
  // same reading.
  m.cancErrSel = ModMain::FunzioneCancErrSel == -1;
  m.b2v1 = v(2, 1);
  m.b2v2 = v(2, 2);
  m.b12v0 = v(12, 0);
  m.b20v0 = v(20, 0);
  m.blocco21 = valoriBlocco(21);
  const StatoMil s = CalcolaStatoMil(m);
  std::string testo;
  if (s.voce != 0) {
    testo = tTun(s.voce).toLatin1().toStdString();
    if (s.conCodici) {
      testo += ":\r\n";
      for (uint16_t c : s.codici)
        testo += (TestoCodice ? TestoCodice(static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c & 0xFF))
                              : std::string("------")) +
                 "\r\n";
    }
  }
  auto* b = get<gui::KqButton>("CMD_StatusOBDInfo");
  if (b->BackColor() != s.colore) b->setBackColor(s.colore);
  // The text is kept as this button's mark, from where CMD_StatusOBDInfo_Click shows it.
  if (Segno("CMD_StatusOBDInfo") != testo) marca("CMD_StatusOBDInfo", testo);
  // Grey is the state without anything to show, and the button follows it; a new state that should
  // be clickable needs another colour.
  const bool grigio = s.colore == kGrigio;
  if (grigio && b->isEnabled()) b->setEnabled(false);
  if (!grigio && !b->isEnabled()) b->setEnabled(true);
  auto* spia = get<gui::Shape>("SHP_StatusOBDKeyOn");
  const gui::BgrColor k = ColoreSpiaChiave(m);
  if (spia->BackColor() != k) spia->setBackColor(k);
}

// ---------------------------------------------------------------- link data

void FrmObd::AggiornaParametriObd() {
  const std::vector<int32_t> b12 = valoriBlocco(12);
  // A position beyond the block reads as 0, so a short block cannot be indexed past its end.
  auto b = [&](size_t i) { return i < b12.size() ? b12[i] : 0; };
  std::string testo = TestoCollegamento(b12);
  const QString trattini = QStringLiteral(" - - ");
  // Captions are written only when they change, since this runs at each refresh. A null tip leaves
  // the tooltip alone, while a pointer to an empty text clears it.
  auto imposta = [this](const char* n, const QString& t, const QString* tip) {
    auto* l = get<gui::Label>(n);
    if (l->Caption() != t) l->setCaption(t);
    if (tip && l->toolTip() != *tip) l->setToolTipText(*tip);
  };
  const QString vuoto;
  // An image without the readings (a short block 12) shows none.
  if ((v(2, 2) & 0x04) && b(0) >= 1 && b12.size() > 42) {
    for (auto [n, idx] : {std::pair<const char*, size_t>{"LblPidVal03_B1", 26}, {"LblPidVal03_B2", 27}}) {
      // Value 18 decides for both banks: below 0 both show dashes. Otherwise 26 and 27 give the
      // loop states, whose text is also set as tooltip.
      if (b(18) < 0) {
        imposta(n, trattini, &vuoto);
      } else {
        const QString t = tMap(StatoPid03(b(idx)) + 1);
        imposta(n, t, &t);
      }
    }
    // Each row pairs a label with the position of its validity value and that of its reading. A
    // validity below 1 shows dashes. Only the first reading is cut to its low byte, so 0x180 would
    // count as 0x80.
    const struct {
      const char* n;
      size_t valido, grezzo;
      bool maschera;
    } pid[] = {{"LblPidVal06", 19, 30, true}, {"LblPidVal07", 20, 34, false}, {"LblPidVal08", 21, 38, false},
               {"LblPidVal09", 22, 42, false}};
    for (const auto& p : pid) {
      if (b(p.valido) < 1) imposta(p.n, trattini, &vuoto);
      else {
        const int32_t g = p.maschera ? (b(p.grezzo) & 0xFF) : b(p.grezzo);
        imposta(p.n, QString::fromStdString(TestoTrim(g, sep())), nullptr);
      }
    }
    imposta("LblMediaObd", gui::numberToText(MediaObd(b(32)), gui::Precision::Single), nullptr);
  } else {
    for (const char* n : {"LblPidVal06", "LblPidVal07", "LblPidVal08", "LblPidVal09", "LblPidVal03_B1",
                          "LblPidVal03_B2", "LblMediaObd"})
      imposta(n, trattini, nullptr);
    testo = get<gui::Label>("LblNumEcuObd")->Tag() + " - - ";
  }
  // After the mean's caption is set, because the marker's position is worked out from that text.
  AggiornaPuntoMediaObd();
  auto* num = get<gui::Label>("LblNumEcuObd");
  const QString t = QString::fromLatin1(testo.c_str());
  if (num->Caption() != t) num->setCaption(t);
  auto* run = get<gui::KqButton>("CmdRunObd");
  auto* stop = get<gui::KqButton>("CmdStopObd");
  auto* scan = get<gui::KqButton>("CmdScanTool");
  const bool obd = (v(2, 2) & 0x04) != 0;
  // With bit 0x04 clear but 0x10 set neither Run nor Stop is shown.
  const bool runVisibile = !obd && !(v(2, 2) & 0x10);
  if (run->Visible() != runVisibile) run->setVisible(runVisibile);
  if (stop->Visible() != obd) stop->setVisible(obd);
  if (scan->isEnabled() != obd) scan->setEnabled(obd);
  AggiornaFinestraTarget();
}

void FrmObd::AggiornaPuntoMediaObd() {
  auto* scala = get<gui::Shape>("ShpBack", 0);
  auto* punto = get<gui::Shape>("ShpPuntoMediaObd");
  auto* media = get<gui::Label>("LblMediaObd");
  // The caption serves as the data: dashes mean no mean value, and the marker is hidden.
  const bool nessuno = media->Caption() == QStringLiteral(" - - ");
  if (punto->Visible() == nessuno) punto->setVisible(!nessuno);
  const auto n = gui::parseUserNumber(media->Caption());
  // Rounded to a whole number, halves to the even side: 2.5 gives 2 and 3.5 gives 4. Text that is
  // no number counts as 0. The correction limit, block 3 value 49, sets the range of the scale.
  const int m = n ? static_cast<int>(gui::roundHalfEven(*n)) : 0;
  const int32_t y = TopPuntoMedia(scala->Top(), scala->Height(), punto->Height(), v(3, 49), m);
  if (punto->Top() != y) punto->setTop(y);
}

void FrmObd::AggiornaFinestraTarget() {
  auto* scala = get<gui::Shape>("ShpBack", 0);
  // The window depends on the target byte, the correction limit and the minimum difference, and is
  // worked out in the scale's own units. A change of any of the three moves it at the next
  // refresh.
  const FinestraTarget f =
      CalcolaFinestraTarget(scala->Top(), scala->Height(), ModBlck::ByteConfigurazione[13], v(3, 49), v(3, 51));
  auto* fin = get<gui::Shape>("ShpBack", 1);
  if (fin->Top() != f.top || fin->Height() != f.height) fin->Move(fin->Left(), f.top, fin->Width(), f.height);
  const std::pair<int, int> eti[] = {{4, f.alto}, {0, f.basso}, {2, f.target}};
  for (auto [i, x] : eti) {
    auto* l = get<gui::Label>("LblObdValMedio", i);
    const QString t = QString::number(x);
    if (l->Caption() != t) l->setCaption(t);
  }
}

// ---------------------------------------------------------------- refresh from the image

void FrmObd::AzzeraRiferimenti() {
  // Forgets the values last shown, so that the next redraw sets the controls again even if the
  // ECU's values are the same as before.
  GestoSpia1 = GestoSpia2 = GestoSpia3 = 0;
  vPeriodo_ = vMaxCorr_ = vMiDiff_ = vSogliaVac_ = vSoh_ = vAdatStat_ = 255;
  // Any signed byte, 125 included, differs from this.
  vTarget_ = -1000;
  // Above any 16-bit value, so that 65535 hours, a real setting, also counts as a change.
  vLoopDelay_ = vOre_ = vTemp_ = 0xFFFFF;
}

void FrmObd::AggiornaSelezioniObd() {
  // While this is -1 the handlers of the link selectors return at once, so showing the ECU's state
  // does not mark it for writing.
  AggiornamentoSelezioniObd = -1;
  combo("CmbAbilObd")->setListIndex(-1);
  combo("CmbAbilObd")->setListIndex(IndiceModoAdattamento(v(2, 2), v(3, 50)));
  auto* spia = get<gui::CheckBox>("ChkSpegnispia");
  spia->setValue(v(12, 25) == 0 ? 0 : 1);
  const bool gate = (v(12, 84) & 0x80) != 0;
  if (spia->isEnabled() != gate) spia->setEnabled(gate);
  const bool banco2 = (v(12, 84) & 0x01) != 0;
  get<gui::CheckBox>("ChkBankB2")->setValue(banco2 && v(12, 21) != 0 ? 1 : 0);
  for (const char* n : {"ChkBankB2", "LblPidVal03_B2", "LblStatusB2", "LblPidVal08", "LblPidVal09"})
    MostraControllo(n, -1, banco2);
  MostraControllo("SHP", 8, banco2);
  int m = -1;
  // A code that is not in the configured list leaves the box without a selection.
  for (size_t i = 0; i < ProtocolliObd.size(); ++i)
    if (ProtocolliObd[i].Codice == v(12, 1)) {
      m = static_cast<int>(i);
      break;
    }
  combo("CmbTipoObd")->setListIndex(m);
  const int32_t g = v(14, 0);
  combo("CmbGestObd")->setListIndex(g >= 0 && g <= 2 ? g : -1);
  // It marks the protocol directly and not through the box's handler, so the flag raised above
  // does not hold its correction back.
  VerificaCoerenzaObd();
  // Moves the keyboard focus to the locked text box, so a key pressed next does not change one of
  // the selectors. A hidden page does not take the focus.
  if (auto* t = get<gui::TextBox>("LAB_ADVPAR"); t && isVisible()) t->setFocus();
  AggiornamentoSelezioniObd = 0;
}

void FrmObd::VerificaCoerenzaObd() {
  // The mismatch is bit 0x10 of block 2, value 2 together with 8 in block 5, value 6, while the
  // protocol is not code 11. As soon as one of these no longer holds, the warning is armed again.
  const bool incoerente = (v(2, 2) & 0x10) && v(5, 6) == 8 && v(12, 1) != 11;
  if (!incoerente) {
    coerenzaAvvisata_ = false;
    return;
  }
  // An ECU that refuses the generic protocol would be warned and written
  // again at every refresh: once per state while the page shows.
  if (coerenzaAvvisata_) return;
  coerenzaAvvisata_ = true;
  ++avvisiCoerenza_;
  messaggio(tMap(9), gui::vbOKOnly, "");
  // The correction goes the way of a user's choice: it waits as a mark, and serviPrincipali writes
  // code 11 when the slot is free.
  segni_["CmbTipoObd"].lista = {ParametroScrittura{11, 1, 0}};
  marca("CmbTipoObd", "1");
}

// ---------------------------------------------------------------- selective error list

void FrmObd::AggiornaElencoErroriSelettiviOBD() {
  auto* l = get<gui::ListBox>("LST_Selettivo");
  l->Clear();
  // Rebuilt from block 20 as last read, so a code just added appears only after the block has been
  // read again and the list refilled.
  for (uint16_t c : CodiciElencati(valoriBlocco(20)))
    l->AddItem(QString::fromStdString(TestoCodice ? TestoCodice(static_cast<uint8_t>(c >> 8),
                                                                static_cast<uint8_t>(c & 0xFF))
                                                  : std::string("------")));
}

void FrmObd::cmbManagError_Click() {
  auto* f = control("FrmCodiceErrore");
  auto* b = get<gui::KqButton>("cmbManagError");
  if (f->Visible()) {
    f->widget()->setVisible(false);
    b->setPicture(FrecciaDestra());
  } else {
    f->widget()->setVisible(true);
    b->setPicture(FrecciaSinistra());
  }
  AggiornaElencoErroriSelettiviOBD();
}

void FrmObd::CHK_AggiungiErrore_Click() {
  auto* c = get<gui::CheckBox>("CHK_AggiungiErrore");
  if (!c->isEnabled() || AggiornamentoVisualizzazioni == -1) return;
  // Disabled before marking, so a second click cannot queue the same request. serviErrori enables
  // the box again once it has dealt with the mark.
  c->setEnabled(false);
  marca("CHK_AggiungiErrore", "1");
}

void FrmObd::CHK_TogliErrore_Click() {
  auto* c = get<gui::CheckBox>("CHK_TogliErrore");
  if (!c->isEnabled() || AggiornamentoVisualizzazioni == -1) return;
  c->setEnabled(false);
  marca("CHK_TogliErrore", "1");
}

// ---------------------------------------------------------------- small handlers

void FrmObd::CmdCancIsto_Click() {
  if (gui::MsgBox(tTun(14).toLatin1().toStdString(), gui::vbYesNo,
                  mdi() ? mdi()->windowTitle().toLatin1().toStdString() : std::string()) == gui::vbYes)
    marca("CmdCancIsto", "1");
}

void FrmObd::CmdMil_Click() {
  // For this name any text is a set mark, so "0" does ask for the write. It needs block 2, value 0
  // other than 0 and bit 0x01 of block 1, value 37; otherwise a message explains the refusal.
  if (v(2, 0) != 0 && (v(1, 37) & 0x01)) marca("CmdMil", "0");
  else messaggio(tTun(27), gui::vbOKOnly + gui::vbExclamation, "");
}

// Zero makes serviAdattamento read the tables at its next chance instead of waiting out the 3
// seconds.
void FrmObd::Form_Activate() { ProssimaLetturaTabelle = 0; }

void FrmObd::CmdWizNOOBDMin_Click() {
  auto* m = mdi();
  // -1 means the wizard is already running, and a second click is ignored.
  if (!m || ModMain::WizardAttivo == -1) return;
  if (mainwindow::PaginaMDI* w = m->Finestra("FrmWizard")) {
    w->ImpostaStep(150);
    w->show();
  }
  ModMain::WizardAttivo = -1;
}

void FrmObd::CmdWizSIOBDMin_Click() {
  if (AggiornamentoSelezioniObd == -1) return;
  marca("CmdWizSIOBDMin", "1");
  // Disabled until serviAdattamento has sent the request, so the same click is not queued twice.
  get<gui::KqButton>("CmdWizSIOBDMin")->setEnabled(false);
}

void FrmObd::LblNumEcuObdDIDA_Click() { GestoSpia1 = -1; }
void FrmObd::CmdCancIsto_MouseOnButton() { GestoSpia3 = -1; }
void FrmObd::LBLPIC_OBD_Click() {
  GestoSpia2 = -1;
  CommutaSpegniSpia();
}

void FrmObd::CommutaSpegniSpia() {
  // Three separate actions each raise one flag, and only the click on the picture's caption comes
  // here, so it has to be the last of them. The flags are lowered again, and the next switch needs
  // all three once more.
  if (!(GestoSpia1 == -1 && GestoSpia2 == -1 && GestoSpia3 == -1)) return;
  GestoSpia1 = GestoSpia2 = GestoSpia3 = 0;
  auto* c = get<gui::CheckBox>("ChkSpegnispia");
  c->setValue(c->Value() == 0 ? 1 : 0);
}

// ---------------------------------------------------------------- suggestions

void FrmObd::suggerimento(bool differenza) {
  const StatisticheCampioni s = Statistiche(ModBlck::TabellaTBenz);
  const QString titolo = get<gui::Label>(differenza ? "LblMinDiff" : "LblTarget")->Caption();
  // Too few samples give no suggestion: the user is told how many are needed and, unless the
  // mobile view is already in use, that window opens. InfoObdInAttesa records which suggestion was
  // asked for, 1 the difference and 2 the target.
  if (s.conteggio < kCampioniMinimi) {
    QString t = tTun(31);
    t.replace(QStringLiteral("{0}"), QStringLiteral("10"));
    messaggio(t, gui::vbOKOnly + gui::vbInformation, "");
    if (ModMain::VistaObdMobile == 0) {
      ModMain::InfoObdInAttesa = differenza ? 1 : 2;
      if (auto* m = mdi())
        if (mainwindow::PaginaMDI* f = m->Finestra("Frm_OBD_Mobile")) {
          f->DidascaliaControllo("LBL_Corrections", -1, titolo);
          f->show();
        }
    }
    return;
  }
  const int32_t x = differenza ? SuggerimentoDifferenza(s) : SuggerimentoTarget(s);
  const QString m = titolo + QStringLiteral("\r\n\r\n") + tTun(22) + QString::number(x);
  // The empty last text puts the dialog in its Stop mode, where the first argument has no effect.
  if (auto* d = FrmCalcoloVacuum::Apri()) d->CaricaMessaggio(0, m, QString());
}

void FrmObd::CmdInfoMinDiff_Click() { suggerimento(true); }
void FrmObd::CmdInfoTarget_Click() { suggerimento(false); }

void FrmObd::CmdInfoSogliaVac_Click() {
  // Step 0 makes the dialog follow the load threshold of the current row; CmdInfoSogliaRpm_Click
  // passes 1 for the rpm column.
  if (auto* d = FrmCalcoloVacuum::Apri()) d->CaricaMessaggio(0, tTun(24), tTun(25));
}

void FrmObd::CmdInfoSogliaRpm_Click() {
  if (auto* d = FrmCalcoloVacuum::Apri()) d->CaricaMessaggio(1, tTun(24), tTun(29));
}

// ---------------------------------------------------------------- resize and gate

void FrmObd::Form_Resize() {
  InRidimensionamento = true;
  // Forgetting the stored samples makes the next redraw see the table as new and enable the
  // suggestion buttons again, provided it is not empty.
  UltimaTabellaTBenz.clear();
  InRidimensionamento = false;
  DisegnaImmagineObd();
  const BloccoEcu* b0 = ModBlck::BlocchiEcu.empty() ? nullptr : &ModBlck::BlocchiEcu[0];
  // Without block 0 the identification is an empty text, and the version checks below are made on
  // that.
  const std::string id = b0 ? b0->RispostaGrezza : std::string();
  // Kept as -1 or 0, and compared with -1 wherever the page asks for it. As it is set here, the
  // timed error read and the erase controls follow the ECU known at the last resize.
  ModMain::FunzioneCancErrSel = ModMain::VersioneFirmwareMinima(id, "[CANC_ERR_SEL]") ? -1 : 0;
  MostraControllo("CmdScanTool", -1, ModMain::VersioneFirmwareMinima(id, "[TESTER]"));
  const bool sel = ModMain::FunzioneCancErrSel == -1;
  for (const char* n : {"cmbManagError", "CMD_StatusOBDInfo", "CmbTypeEraseErr", "LblTypeEraseErr", "chkEraseKeyOff",
                        "chkEraseKeyOn", "SHP_StatusOBDKeyOn"})
    MostraControllo(n, -1, sel);
  // A code typed but not yet added is lost whenever the page is laid out again.
  get<gui::TextBox>("TXT_Errore")->setText(QString());
}

}  // namespace obd
