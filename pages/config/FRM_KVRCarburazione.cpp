/*
 * Builds the page's controls in code and runs an edit cycle around the global injection map. An
 * edit first saves the undo copy, then changes cells through the grid adapter, reads the grid back
 * into the map and requests operation 11. Steps and undo also lock the controls until AbilitaTasti
 * releases them. Live data takes another path: AggiornaXY records how far the engine has got, and
 * VisualizzaPuntoMatrice recolours the cells, moves the marker and drives the bars. Button and
 * check box tags carry small pending flags between these calls.
 */
#include "pages/config/FRM_KVRCarburazione.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModKvr.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"
#include "gui/AnsiText.h"
#include "gui/CheckBox.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/ProgressBar.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"
#include "maps/UndoMappa.h"
#include "platform/Toni.h"

namespace config {

namespace {

using gui::ControlKind;
using gui::RGB;

// Key codes of C, V and Enter. The Shift mask is compared for equality, so Ctrl held together with
// Shift or Alt does not copy or paste.
constexpr int kTastoCopia = 67, kTastoIncolla = 86, kCtrlSolo = 2, kInvioCarb = 13;

// The small grid seen as cells; writes outside the 13 x 13 grid are
// dropped, so a paste stops at its last row and column.
class CelleSmall : public maps::CelleGriglia {
 public:
  // Keeps a plain pointer and does not own the grid, so the adapter must not be used after the
  // grid is gone.
  explicit CelleSmall(gui::FlexGrid* g) : g_(g) {}
  QString Testo(int r, int c) const override { return g_->TextMatrix(r, c); }
  void Imposta(int r, int c, const QString& t) override {
    // Row 0 and column 0 count as inside, which lets the axis loader write the headers through the
    // same adapter.
    if (r >= 0 && r < kLatoSmall && c >= 0 && c < kLatoSmall) g_->setTextMatrix(r, c, t);
  }

 private:
  gui::FlexGrid* g_;
};

}  // namespace

FRM_KVRCarburazione::FRM_KVRCarburazione(QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaConfig("FRM_KVRCarburazione", parent, env) {
  setMarker("[Frm_Matrix]");
  const gui::PictureStore& img = ImmaginiConfig();

  auto sfondo = Spec(ControlKind::Shape, "SHP", 2040, 240, 9735, 6555, 1);
  auto* shp1 = add<gui::Shape>(sfondo);
  shp1->setShape(4);
  shp1->setBorderWidth(2);
  shp1->setBackStyle(1);
  shp1->setFillStyle(0);
  shp1->setFillColor(RGB(236, 236, 236));

  auto g = Spec(ControlKind::FlexGrid, "GrdSmall", 2280, 420, 9135, 6030);
  g.font = {"Comic Sans MS", 9.75, true};
  grid_ = add<gui::FlexGrid>(g);
  // The map functions work on this adapter instead of the widget, so it must exist before the
  // first load further down.
  celle_ = std::make_unique<CelleSmall>(grid_);

  for (auto [nome, l, t, w, h, off] : {std::tuple{"Lblrpm", 9600.0, 150.0, 1335.0, 270.0, 12},
                                       std::tuple{"Lblms", 2760.0, 6490.0, 2535.0, 315.0, 13}}) {
    auto s = Spec(ControlKind::Label, nome, l, t, w, h);
    s.font = {"MS Sans Serif", 8.25, false};
    s.caption = gui::CaptionSource::offset(off);
    auto* lb = add<gui::Label>(s);
    lb->setBackStyle(0);
    lb->setAlignment(2);
  }

  // The working-point marker. It is disabled because it only displays a value; Form_Resize sizes
  // it and VisualizzaPuntoMatrice places it over the grid.
  auto m = Spec(ControlKind::KqButton, "TxtMat", 6840, 2520, 2235, 1575);
  m.backColor = 0x80FF80;
  m.enabled = false;
  txtMat_ = add<gui::KqButton>(m);

  auto tasto = [&](const char* nome, double top) {
    auto s = Spec(ControlKind::KqButton, nome, 240, top, 750, 750);
    s.backColor = 0xFAD5C7;
    // Tag "0" means no focus is owed. A step or an undo sets "1" on its button, and AbilitaTasti
    // looks for that mark on the up, down and undo buttons.
    s.tag = "0";
    auto* b = add<gui::KqButton>(s);
    b->setPicture(img.get(nome));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    return b;
  };
  cmdUp_ = tasto("CmdUp", 180);
  cmdDw_ = tasto("CmdDw", 960);
  auto* reset = tasto("CmdResetMap", 1740);
  cmdUndo_ = tasto("CmdUndo", 2520);

  auto testo = [&](const char* nome, double top, gui::CaptionSource cap) {
    auto s = Spec(ControlKind::KqButton, nome, 120, top, 1875, 570);
    s.font = {"Comic Sans MS", 8.25, true};
    s.caption = cap;
    s.backColor = 0xFAD5C7;
    return add<gui::KqButton>(s);
  };
  auto* assi = testo("CmdChgAxis", 3360, gui::CaptionSource::offset(6));
  // No caption here, nor for CmdOBDMobile: their texts come from other language sections and
  // CaricaLingua fills them in.
  auto* comp = testo("CmdTableComp", 3960, {});
  auto* acc = testo("CmdAccelera", 4560, gui::CaptionSource::offset(11));
  auto* extra = testo("CmdExtraInj", 5160, gui::CaptionSource::offset(10));
  auto* retta = testo("CmdSwitch2Retta", 5760, gui::CaptionSource::offset(15));
  auto* obd = testo("CmdOBDMobile", 6360, {});

  auto chk = Spec(ControlKind::CheckBox, "ChkSpiana", 9540, 6480, 1035, 210);
  chk.font = {"Comic Sans MS", 8.25, false};
  chk.caption = gui::CaptionSource::offset(16);
  // Tag "0" means the box follows the configuration bit; "1" marks a user's click that has still
  // to be sent.
  chk.tag = "0";
  chkSpiana_ = add<gui::CheckBox>(chk);

  // The deviation bars in their frame, the label under them and the sound
  // cue's switch.
  auto cornice = Spec(ControlKind::Shape, "SHP", 1140, 120, 690, 3195, 0);
  auto* shp0 = add<gui::Shape>(cornice);
  shp0->setShape(4);
  shp0->setBackStyle(1);
  shp0->setFillStyle(0);
  shp0->setFillColor(0xCAA597);
  // Both bars run from 0 to 256 and rest at 128, so a deviation can show on either side of the
  // middle. The sixth letter of the name, B or G, decides which member receives the bar.
  for (auto [nome, l, colore] : {std::tuple{"PROG_BEN", 1245.0, gui::BgrColor(0xFF)},
                                 std::tuple{"PROG_GAS", 1485.0, gui::BgrColor(0xFF00)}}) {
    auto s = Spec(ControlKind::ProgressBar, nome, l, 300, 210, 2235);
    s.tag = "0";
    auto* b = add<gui::ProgressBar>(s);
    b->setOrientation(1);
    b->setMin(0);
    b->setMax(256);
    b->setValue(128);
    b->setBarColor(colore);
    b->setBackColor(0xCAA597);
    (nome[5] == 'B' ? progBen_ : progGas_) = b;
  }
  auto centro = Spec(ControlKind::Shape, "SHP", 1200, 1400, 570, 30, 2);
  add<gui::Shape>(centro)->setBorderColor(RGB(255, 255, 255));
  auto lab = Spec(ControlKind::Label, "LAB_PLUSMINUS", 1140, 2550, 690, 285);
  lab.caption = gui::CaptionSource::fixed("---");
  labPlusMinus_ = add<gui::Label>(lab);
  labPlusMinus_->setAlignment(2);
  labPlusMinus_->setBackStyle(0);
  auto im = Spec(ControlKind::Image, "Image1", 1395, 3075, 180, 180);
  auto* immagine = add<gui::Image>(im);
  // Stretched into its box: set first, or the picture would size the box.
  immagine->setStretch(true);
  immagine->setPicture(img.get("Image1"));
  auto au = Spec(ControlKind::CheckBox, "CHK_Audio", 1170, 2835, 810, 240);
  au.font = {"Comic Sans MS", 8.25, false};
  au.caption = gui::CaptionSource::fixed("Beep");
  chkAudio_ = add<gui::CheckBox>(au);

  // This frame starts hidden, yet its text box is still filled by CaricaMatriceInTextEasy along
  // with the grid.
  auto easy = Spec(ControlKind::Frame, "FrmEasy", 2460, 600, 9135, 5595);
  easy.visible = false;
  add<gui::Frame>(easy);
  auto tv = Spec(ControlKind::TextBox, "txtValEasy", 3000, 2000, 3000, 1000);
  tv.container = "FrmEasy";
  tv.font = {"Comic Sans MS", 36, true};
  txtValEasy_ = add<gui::TextBox>(tv);

  auto bordo = Spec(ControlKind::Shape, "SHP_Contorno", 0, 0, 12000, 7005);
  auto* contorno = add<gui::Shape>(bordo);
  contorno->setBackStyle(0);
  contorno->setBorderWidth(3);
  contorno->setBorderColor(0x999999);

  connect(cmdUp_, &gui::KqButton::Click, this, [this] { CmdUp_Click(); });
  connect(cmdDw_, &gui::KqButton::Click, this, [this] { CmdDw_Click(); });
  connect(cmdUndo_, &gui::KqButton::Click, this, [this] { CmdUndo_Click(); });
  connect(reset, &gui::KqButton::Click, this, [this] { CmdResetMap_Click(); });
  connect(assi, &gui::KqButton::Click, this, [this] { CmdChgAxis_Click(); });
  // The axis button opens the map's axis editor modally over the page.
  ApriEditorAssi = [this] { maps::FrmChangeAxis::Mostra(this, environment()); };
  connect(comp, &gui::KqButton::Click, this, [this] { CmdTableComp_Click(); });
  connect(acc, &gui::KqButton::Click, this, [this] { CmdAccelera_Click(); });
  connect(extra, &gui::KqButton::Click, this, [this] { CmdExtraInj_Click(); });
  connect(retta, &gui::KqButton::Click, this, [this] { CmdSwitch2Retta_Click(); });
  connect(obd, &gui::KqButton::Click, this, [this] { CmdOBDMobile_Click(); });
  connect(chkSpiana_, &gui::CheckBox::Click, this, [this] { ChkSpiana_Click(); });
  connect(grid_, &gui::FlexGrid::KeyUp, this, [this](int& k, int s) { GrdSmall_KeyUp(k, s); });
  connect(grid_, &gui::FlexGrid::Click, this, [this] { GrdSmall_Click(); });
  // While the button is held, the mouse handlers do the repainting and SelChange stays out of it,
  // so one drag step does not paint the selection twice.
  connect(grid_, &gui::FlexGrid::MouseDown, this, [this](int, int, double, double) {
    mouseSullaGriglia_ = true;
    DisegnaSelezione();
  });
  connect(grid_, &gui::FlexGrid::MouseMove, this, [this](int, int, double, double) {
    if (mouseSullaGriglia_) DisegnaSelezione();
  });
  connect(grid_, &gui::FlexGrid::MouseUp, this, [this](int, int, double, double) { mouseSullaGriglia_ = false; });
  // Covers selection changes made without the mouse, such as the arrow keys. The second flag
  // matters because painting moves the current cell itself: without it a repaint could set off
  // another one.
  connect(grid_, &gui::FlexGrid::SelChange, this, [this] {
    if (!mouseSullaGriglia_ && !disegnoSelezioneInCorso_) DisegnaSelezione();
  });

  // Loading.
  grid_->setCols(kLatoSmall);
  grid_->setRows(kLatoSmall);
  grid_->setFixedRows(1);
  grid_->setFixedCols(1);
  for (int c = 0; c < kLatoSmall; ++c) grid_->setColAlignment(c, gui::flexAlignCenterCenter);
  ModoGriglia = 0;
  CaricaMatriceInGriglia();
  CaricaMatriceInTextEasy();
  // Gives the undo copy a first content, so it matches the map as it stood when the page was
  // built.
  AggiornaUndo();
  CaricaLingua();
  ColoreSfondo(0xDDDDDD);
  RedrawFixed();
  DisegnaSelezione();
  tolleranze_ = PescaTolleranze(ModMain::RigheConfigSc);
  Form_Resize();
}

FRM_KVRCarburazione::~FRM_KVRCarburazione() = default;

QString FRM_KVRCarburazione::separatore() const { return QString::fromStdString(ModMain::SeparatoreDecimale); }

void FRM_KVRCarburazione::CaricaLingua() {
  // Captions after "[Frm_Matrix]" in the current language, and two buttons
  // from other sections.
  texts().locate(dictionary().IdLingua());
  mainwindow::PaginaMDI::CaricaLingua();
  const int retta = Marcatore("[Frm_Retta]", true);
  const int mtop = Marcatore("[Start_KVR_FRM_MTOP]", true);
  if (auto* b = get<gui::KqButton>("CmdTableComp")) b->setCaption(Voce(retta + 15));
  if (auto* b = get<gui::KqButton>("CmdOBDMobile")) b->setCaption(Voce(mtop + 6));
  if (auto* b = get<gui::KqButton>("CmdSwitch2Retta")) {
    b->setToolTipText(T(15).toHtmlEscaped());
    // The tag keeps the raw bytes of entry 14; CmdSwitch2Retta_Click later passes them on to
    // PassaMappaInRetta.
    b->setTag(texts().bytes(14));
  }
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FRM_KVRCarburazione::CaricaAssiInMatrice() {
  CaricaAssiInMatriceSmall(*celle_, ModBlck::AsseRpm, ModBlck::AsseTInj, separatore());
}

void FRM_KVRCarburazione::CaricaMatriceInGriglia() {
  CaricaMatriceInGrigliaSmall(*celle_, ModBlck::MappaIniezione, 1, separatore());
}

// Shows the map's first cell alone, whatever the selection in the grid.
void FRM_KVRCarburazione::CaricaMatriceInTextEasy() {
  txtValEasy_->setText(gui::numberToText(ModBlck::MappaIniezione[0][0], separatore()));
}

bool FRM_KVRCarburazione::CaricaGrigliaInMatrice() {
  // Bit 0 of configuration byte 15 is the flat-map switch, the same bit that ChkSpiana shows. It
  // is handed over because the way the grid is written back into the map depends on it.
  const bool piatta = (ModBlck::ByteConfigurazione[15] & 0x01) != 0;
  if (CaricaGrigliaInMatriceSmall(*celle_, ModBlck::MappaIniezione, 1, piatta, separatore())) return true;
  gui::MsgBox("Error on CaricaGrigliaInMatrice Procedure", gui::vbOKOnly);
  return false;
}

// Must run before an edit touches the map: called afterwards it would save the edited values and
// leave nothing to go back to.
void FRM_KVRCarburazione::AggiornaUndo() { maps::AggiornaUndo(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione); }

// Exchanges map and configuration bytes with the undo copy, then requests the same operation as an
// edit. The caller has to reload the grid, as CmdUndo_Click does, because the cells are not
// touched here.
void FRM_KVRCarburazione::ReplaceUndo() {
  disabilitaModifica();
  cmdUndo_->setTag("1");
  // Keeps the undo button available: AbilitaTasti enables it when this is 1 and TipoGriglia is at
  // most 2.
  ModMain::UndoDisponibile = 1;
  maps::ScambiaUndo(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione);
  ModMain::RichiediOperazione(11, true);
}

// Locks the editing controls while an operation is on its way. Nothing in this class sets a timer
// to unlock them; they stay disabled until AbilitaTasti runs.
void FRM_KVRCarburazione::disabilitaModifica() {
  cmdUndo_->setEnabled(false);
  cmdUp_->setEnabled(false);
  cmdDw_->setEnabled(false);
  grid_->setEnabled(false);
}

void FRM_KVRCarburazione::AbilitaTasti() {
  cmdUp_->setEnabled(true);
  cmdDw_->setEnabled(true);
  grid_->setEnabled(true);
  cmdUndo_->setEnabled(ModMain::UndoDisponibile == 1 && TipoGriglia <= 2);
  // Disabling a button takes the focus from it. The tag tells which one was pressed, and clearing
  // it keeps a later call from moving the focus again.
  for (gui::KqButton* b : {cmdUp_, cmdDw_, cmdUndo_})
    if (b->Tag() == "1") {
      b->setFocus();
      b->setTag("0");
    }
  // The grid is asked last, so when it is enabled and visible it ends up with the focus and
  // receives the next key.
  if (grid_->isEnabled() && grid_->isVisible()) grid_->setFocus();
}

// The requested type is ignored, as this page has a single layout. It sets TipoGriglia to 1, which
// satisfies the undo test in AbilitaTasti, and ends with the controls unlocked.
void FRM_KVRCarburazione::CambiaTipoGriglia(int32_t tipo) {
  (void)tipo;
  ModoGriglia = 0;
  grid_->setHighLight(1);
  grid_->setFixedCols(1);
  grid_->setFixedRows(1);
  // Mode 8 is among the modes in which Enter opens the value dialog. The constructor leaves mode
  // 0, so Enter does nothing until this call or a click on the grid.
  ModoGriglia = 8;
  TipoGriglia = 1;
  CaricaMatriceInGriglia();
  CaricaMatriceInTextEasy();
  AbilitaTasti();
}

// Shared by the up and down buttons. It does nothing while an operation is pending or
// VerificaAutoAdattamento returns true; otherwise it locks the controls and marks the pressed
// button before changing anything.
void FRM_KVRCarburazione::passo(gui::KqButton* tasto, bool su) {
  if (ModMain::OperazioneRichiesta != 0 || ModMain::VerificaAutoAdattamento()) return;
  disabilitaModifica();
  tasto->setTag("1");
  if (su) {
    CaricaMatriceInGriglia();
    CaricaMatriceInTextEasy();
  }
  AggiornaUndo();
  // The selection is passed as its starting cell and its end cell, with a change of plus or minus
  // one. The result is first written as text in the cells, and CaricaGrigliaInMatrice then carries
  // it into the map.
  maps::ModificaValoriGrigliaLibera(*celle_, {grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel()}, 1,
                                    su ? 1.0f : -1.0f, 1, separatore());
  CaricaGrigliaInMatrice();
  ModMain::RichiediOperazione(11, true);
}

void FRM_KVRCarburazione::CmdUp_Click() { passo(cmdUp_, true); }
void FRM_KVRCarburazione::CmdDw_Click() { passo(cmdDw_, false); }

void FRM_KVRCarburazione::CmdUndo_Click() {
  if (ModMain::OperazioneRichiesta != 0 || ModMain::VerificaAutoAdattamento()) return;
  // The exchange has to come before the two reloads, or the cells would show the values just
  // undone.
  ReplaceUndo();
  CaricaMatriceInGriglia();
  CaricaMatriceInTextEasy();
}

void FRM_KVRCarburazione::CmdResetMap_Click() {
  // A pending load would have its file replaced under it.
  if (ModMain::OperazioneRichiesta != 0) return;
  if (gui::MsgBox(VoceByte(63), gui::vbYesNo, ModMain::TitoloProgramma) != gui::vbYes) return;
  const std::string percorso = PercorsoMappaDefault(ModMain::FileConfigurazioneDefault());
  // A missing default file ends the command without a message, and no operation is requested.
  if (!ModGlobFunct::EsisteFile(percorso)) return;
  // The path is set before operation 17 is requested, so that the request finds the file it has to
  // load.
  ModMain::FileConfigurazioneDaCaricare = percorso;
  ModMain::RichiediOperazione(17, true);
}

void FRM_KVRCarburazione::CmdSwitch2Retta_Click() {
  const auto* b = get<gui::KqButton>("CmdSwitch2Retta");
  maps::PassaMappaInRetta(*this, b ? b->Tag() : std::string());
}

void FRM_KVRCarburazione::CmdChgAxis_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  // Calling an empty std::function throws, so the button does nothing if the hook has been
  // cleared.
  if (ApriEditorAssi) ApriEditorAssi();
}

// Opens page 8 on the view given by vista: 0, 2 or 3 from the three buttons below. If the
// compensation form is not found the page is still selected, but without a view set.
void FRM_KVRCarburazione::apriCompensa(int32_t vista) {
  auto* m = mainwindow::MDIFrm::Istanza();
  if (!m) return;
  if (mainwindow::PaginaMDI* comp = m->Form("FrmCompensa")) {
    // Read before SelezioneScheda below, while SchedaCorrente still names the page the user comes
    // from.
    comp->Parito = ModMain::SchedaCorrente;
    // The compensation page reads the frames to show from here.
    comp->setProperty("Visualizza", vista);
  }
  m->SelezioneScheda(8);
}

void FRM_KVRCarburazione::CmdTableComp_Click() { apriCompensa(0); }
void FRM_KVRCarburazione::CmdAccelera_Click() { apriCompensa(2); }
void FRM_KVRCarburazione::CmdExtraInj_Click() { apriCompensa(3); }

void FRM_KVRCarburazione::CmdOBDMobile_Click() {
  if (ModMain::InfoObdInAttesa != 0 || ModMain::VistaObdMobile != 0) return;
  auto* m = mainwindow::MDIFrm::Istanza();
  mainwindow::PaginaMDI* obd = m ? m->Finestra("Frm_OBD_Mobile") : nullptr;
  // The floating window joins with the OBD pages; until then nothing opens.
  if (!obd) return;
  // Set once the window has been found. From then on the guard at the top ignores further clicks
  // until the value returns to 0.
  ModMain::VistaObdMobile = -1;
  obd->show();
  obd->AggiornaOBDMobile();
}

void FRM_KVRCarburazione::ChkSpiana_Click() {
  // AggiornaCursMappaSmall sets the box itself and raises this counter meanwhile. Without the test
  // its own update would pass for a user's click and be sent to the ECU.
  if (aggiornamentoInCorso_ == 0) chkSpiana_->setTag("1");
}

void FRM_KVRCarburazione::GrdSmall_Click() {
  ModoGriglia = 8;
  grid_->setFocus();
}

void FRM_KVRCarburazione::GrdSmall_KeyUp(int& KeyCode, int Shift) {
  if (KeyCode == kTastoCopia && Shift == kCtrlSolo) {
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(gui::fromAnsi(ModGlobFunct::GrigliaInTesto(gui::selezioneGriglia(*grid_))));
    return;
  }
  if (KeyCode == kTastoIncolla && Shift == kCtrlSolo) {
    IncollaGriglia();
    return;
  }
  if (KeyCode != kInvioCarb) return;
  if (ModoGriglia != 1 && ModoGriglia != 2 && ModoGriglia != 3 && ModoGriglia != 4 && ModoGriglia != 8) return;
  // An edit the executor could not send would leave the page showing a map
  // the ECU lacks: nothing while an operation is pending.
  if (ModMain::OperazioneRichiesta != 0 || ModMain::VerificaAutoAdattamento()) return;
  AggiornaUndo();
  maps::OpzioniValore opz;
  // With the dialog's own beep off, the tone for a cancelled entry comes from the branch for tipo
  // 0 below.
  opz.bipSeAnnullato = false;
  const maps::ValoreInserito r = maps::ChiediValore({100, -100, 50, -50, 254, 0}, opz);
  // The map is read again after the dialog closes, so the change is applied to its present values
  // and not to older cell texts.
  CaricaMatriceInGriglia();
  CaricaMatriceInTextEasy();
  // The pending operation is tested a second time because one may have been requested while the
  // dialog was open.
  if (r.tipo != 0 && ModMain::OperazioneRichiesta == 0) {
    maps::ModificaValoriGrigliaLibera(*celle_, {grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel()}, r.tipo,
                                      r.valore, 1, separatore());
    CaricaGrigliaInMatrice();
    // Loading the map back makes the cells show what it really holds after the conversion, not the
    // text just computed.
    CaricaMatriceInGriglia();
    CaricaMatriceInTextEasy();
    ModMain::RichiediOperazione(11, true);
  } else if (r.tipo == 0) {
    platform::Suona(600, 100);
  }
  // The focus goes back to the grid only if this page is still the current one.
  if (ModMain::SchedaCorrente == 19) grid_->setFocus();
}

void FRM_KVRCarburazione::IncollaGriglia() {
  if (ModMain::OperazioneRichiesta != 0) return;
  AggiornaUndo();
  // The clipboard text is laid out from the current cell on; the end of the selection plays no
  // part.
  maps::IncollaTesto(*celle_, grid_->Row(), grid_->Col(), QApplication::clipboard()->text(), separatore());
  CaricaGrigliaInMatrice();
  CaricaMatriceInGriglia();
  ModMain::RichiediOperazione(11, true);
}

// The cell pictures drawn once at the cell's size: the grid then paints
// them as they are instead of stretching 144 pictures on every repaint.
QPixmap FRM_KVRCarburazione::immagineCella(const std::string& nome) {
  // Cell (1, 1) stands for all cells, since Form_Resize gives the columns one width and the rows
  // one height.
  const QSize lato = grid_->cellRect(1, 1).size();
  QPixmap& p = celleScalate_[nome];
  if (lato.isEmpty()) return ImmaginiConfig().get(nome);
  // A new cache entry is an empty pixmap, so its size differs and it gets scaled on first use.
  // After a resize the same test replaces the old picture.
  if (p.size() != lato) p = ImmaginiConfig().get(nome).scaled(lato, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return p;
}

// Puts the header picture on row 0 and column 0, leaving out the corner. Pictures go to the
// current cell, so the selection is saved, moved along the headers and put back.
void FRM_KVRCarburazione::RedrawFixed() {
  const int r = grid_->Row(), c = grid_->Col(), rs = grid_->RowSel(), cs = grid_->ColSel();
  grid_->setRedraw(false);
  const QPixmap p = immagineCella("PIC_RIFER");
  disegnoSelezioneInCorso_ = true;
  for (int k = 1; k < kLatoSmall; ++k) {
    for (auto [rr, cc] : {std::pair{0, k}, std::pair{k, 0}}) {
      grid_->setRow(rr);
      grid_->setCol(cc);
      grid_->setCellPictureAlignment(gui::flexAlignCenterCenter);
      grid_->setCellPicture(p);
    }
  }
  // The selection is restored no lower than row and column 1, so it never ends on a header.
  grid_->setRow(std::max(r, 1));
  grid_->setCol(std::max(c, 1));
  grid_->setRowSel(std::max(rs, 1));
  grid_->setColSel(std::max(cs, 1));
  disegnoSelezioneInCorso_ = false;
  grid_->setRedraw(true);
}

void FRM_KVRCarburazione::DisegnaSelezione() {
  disegnoSelezioneInCorso_ = true;
  const std::array<int, 4> ora{grid_->Row(), grid_->RowSel(), grid_->Col(), grid_->ColSel()};
  // Mouse moves within one cell arrive in numbers and change nothing, so they stop here. Outside a
  // drag the cells are repainted even for an unchanged selection.
  if (ora == SelezioneDisegnata && mouseSullaGriglia_) {
    disegnoSelezioneInCorso_ = false;
    return;
  }
  SelezioneDisegnata = ora;
  ++ridisegni_;
  // A selection dragged upwards or to the left has its end before its start: Row 7 with RowSel 3
  // gives rows 3 to 7.
  const int r1 = std::min(ora[0], ora[1]), r2 = std::max(ora[0], ora[1]);
  const int c1 = std::min(ora[2], ora[3]), c2 = std::max(ora[2], ora[3]);
  grid_->setRedraw(false);
  const QPixmap fuori = immagineCella("PIC_UNSEL"), dentro = immagineCella("PIC_SELEC");
  for (int c = 1; c < kLatoSmall; ++c)
    for (int r = 1; r < kLatoSmall; ++r) {
      grid_->setRow(r);
      grid_->setCol(c);
      grid_->setCellPictureAlignment(gui::flexAlignCenterCenter);
      const bool sel = r >= r1 && r <= r2 && c >= c1 && c <= c2;
      grid_->setCellPicture(sel ? dentro : fuori);
    }
  // The loop has moved the current cell across the whole grid, so the user's selection is put back
  // from the saved array, whose order is row, end row, column, end column.
  grid_->setRow(ora[0]);
  grid_->setCol(ora[2]);
  grid_->setRowSel(ora[1]);
  grid_->setColSel(ora[3]);
  grid_->setRedraw(true);
  disegnoSelezioneInCorso_ = false;
}

// Keeps the highest row and column seen so far. With a maximum of 5, a reading of 7 raises it and
// asks for a recolouring, and a later 6 changes nothing. The colouring itself waits for
// VisualizzaPuntoMatrice.
void FRM_KVRCarburazione::AggiornaXY() {
  const int32_t r = ModBlck::ValoreBlocco(1, 51), c = ModBlck::ValoreBlocco(1, 50);
  if (r > MaxRigaRaggiunta) {
    MaxRigaRaggiunta = r;
    ricoloraCelle_ = true;
  }
  if (c > MaxColonnaRaggiunta) {
    MaxColonnaRaggiunta = c;
    ricoloraCelle_ = true;
  }
}

void FRM_KVRCarburazione::ColoraIlFontDelleCelle(int32_t maxRiga, int32_t maxColonna) {
  const int r = grid_->Row(), c = grid_->Col(), rs = grid_->RowSel(), cs = grid_->ColSel();
  grid_->setRedraw(false);
  disegnoSelezioneInCorso_ = true;
  // The maxima are indices of the full map; LimiteRaggiunto turns them into the last reached
  // column and row of the small grid.
  const int limC = LimiteRaggiunto(IndiciColonneAssi, maxColonna);
  const int limR = LimiteRaggiunto(IndiciRigheAssi, maxRiga);
  for (int x = 1; x < grid_->Cols(); ++x)
    for (int y = 1; y < grid_->Rows(); ++y) {
      grid_->setRow(y);
      grid_->setCol(x);
      // Black for cells inside the reached area, red for the others. Colours are in BGR order, so
      // 255 is pure red.
      const gui::BgrColor voluto = x <= limC && y <= limR ? 0 : 255;
      // Writing a colour only where it differs spares the grid needless work, as most calls change
      // few cells.
      if (grid_->CellForeColor() != voluto) grid_->setCellForeColor(voluto);
    }
  grid_->setRow(r);
  grid_->setCol(c);
  grid_->setRowSel(rs);
  grid_->setColSel(cs);
  disegnoSelezioneInCorso_ = false;
  grid_->setRedraw(true);
}

void FRM_KVRCarburazione::AggiornaCursMappaSmall() {
  const bool bit = (ModBlck::ByteConfigurazione[15] & 0x01) != 0;
  // Without a pending click the box follows the ECU's bit. With one, the click is sent as soon as
  // no operation is pending; until then the tag stays "1" and the next call tries again.
  if (chkSpiana_->Tag() != "1") {
    aggiornamentoInCorso_ = -1;
    if (bit && chkSpiana_->Value() == 0) chkSpiana_->setValue(1);
    if (!bit && chkSpiana_->Value() != 0) chkSpiana_->setValue(0);
    aggiornamentoInCorso_ = 0;
  } else if (ModMain::OperazioneRichiesta == 0) {
    // The write buffer starts as a full copy of the current bytes, so bit 0 of byte 15 is the one
    // thing the request can change.
    ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
    if (chkSpiana_->Value() != 0)
      ModBlck::ByteConfigurazioneScrittura[15] |= 0x01;
    else
      ModBlck::ByteConfigurazioneScrittura[15] &= static_cast<uint8_t>(~0x01);
    ModMain::RichiediOperazione(28, true);
    chkSpiana_->setTag("0");
  }
  ModMain::AggiornaPassoIniezione();
}

void FRM_KVRCarburazione::VisualizzaPuntoMatrice(int32_t riga, int32_t colonna) {
  if (ricoloraCelle_) {
    ColoraIlFontDelleCelle(MaxRigaRaggiunta, MaxColonnaRaggiunta);
    ricoloraCelle_ = false;
  }
  const int32_t r = IndiceMarcatore(riga), c = IndiceMarcatore(colonna);
  const double w0 = grid_->ColWidth(0), h0 = grid_->RowHeight(0);
  // The grid shows every second map index, so one index moves the marker half a cell. With a
  // header width of 600 twips, column index 3 puts it at 600 + 900 - 30 = 1470 from the grid's
  // left edge.
  txtMat_->Move(grid_->Left() + w0 + c * gui::roundHalfEven(w0 / 2) - 30,
                grid_->Top() + h0 + r * gui::roundHalfEven(h0 / 2) - 30);
  txtMat_->setCaption(QString::number(ModBlck::MappaIniezione[static_cast<size_t>(r)][static_cast<size_t>(c)]));
  txtMat_->setBackColor(ModBlck::ValoreBlocco(2, 1) == 0 ? 255 : 65280);
  progBen_->setTag("0");
  progGas_->setTag("0");
  LetturePunto l;
  l.motoreAcceso = (ModBlck::ValoreBlocco(1, 37) & 0x01) != 0;
  l.pressione = ModBlck::ValoreBlocco(1, 48);
  l.giri = ModBlck::ValoreBlocco(1, 32);
  l.tempoBenzina = ModBlck::ValoreBlocco(1, 15);
  l.tempoGas = ModBlck::ValoreBlocco(1, 7);
  l.alimentazione = ModBlck::ValoreBlocco(2, 1);
  // AggiornaPunto works on punto_, which lives on between calls, and reports which bar applies to
  // this reading.
  const EsitoPunto e = AggiornaPunto(punto_, l);
  if (e.fermo) labPlusMinus_->setCaption(QStringLiteral("---"));
  if (e.barraBenzina) progBen_->setTag("1");
  if (e.barraGas) progGas_->setTag("1");
  // The tone needs the gas bar active, bit 3 of the block value clear, the Beep box ticked and the
  // point outside the configured tolerances.
  if (e.barraGas && (ModBlck::ValoreBlocco(15, 5) & 0x08) == 0 && chkAudio_->Value() != 0 &&
      FuoriFinestra(punto_, tolleranze_.pressione, tolleranze_.giri))
    platform::Suona(1000, 50);
  const int32_t v = ValoreBarra(e.deviazione);
  // A bar that does not apply goes back to the middle, so no old deviation stays on show.
  progBen_->setValue(e.barraBenzina ? v : 128);
  progGas_->setValue(e.barraGas ? v : 128);
  // With neither bar active, and the point not reported as fermo, the label keeps its last text.
  if (e.barraBenzina || e.barraGas) labPlusMinus_->setCaption(TestoDeviazione(v));
}

void FRM_KVRCarburazione::Form_Resize() {
  // Setting sizes can bring the layout hook back here, so a nested call returns at once.
  if (dimensionamentoCelleInCorso_) return;
  dimensionamentoCelleInCorso_ = true;
  grid_->setRedraw(false);
  // Each cell's grid line takes a pixel the twips do not count: without that
  // allowance the last row and column would need scroll bars.
  const double linee = 13 * gui::pixelsToTwips(1, gui::logicalDpi(this));
  const double w = gui::roundHalfEven(grid_->Width() - 180 - linee) / 13;
  // At 96 dpi a pixel is 15 twips and the 13 lines take 195. A grid 6030 twips high then gives
  // (6030 - 180 - 195) / 13 = 435 for each row.
  const double h = gui::roundHalfEven(grid_->Height() - 180 - linee) / 13;
  for (int c = 0; c < kLatoSmall; ++c) grid_->setColWidth(c, gui::roundHalfEven(w));
  for (int r = 0; r < kLatoSmall; ++r) grid_->setRowHeight(r, gui::roundHalfEven(h));
  grid_->setRedraw(true);
  RedrawFixed();
  // No real selection equals -1, so the repaint cannot be skipped even during a drag, and the
  // cells get pictures of the new size.
  SelezioneDisegnata = {-1, -1, -1, -1};
  DisegnaSelezione();
  // The marker is half a cell plus 150 twips each way. It waits in the corner until
  // VisualizzaPuntoMatrice next moves it.
  txtMat_->Move(0, 0, gui::roundHalfEven(grid_->ColWidth(0) / 2) + 150, gui::roundHalfEven(grid_->RowHeight(0) / 2) + 150);
  dimensionamentoCelleInCorso_ = false;
}

}  // namespace config
