/*
 * Keeps three views of the two axes in step: the grid's texts, the byte axes in ModBlck and the
 * choosers' positions. An accepted chooser item goes into the grid first; AggiornaAssiDaGriglia
 * then rounds the grid into the byte axes and SpianaAssi derives the breakpoints between the keys.
 * Typed and autoscaled cells stay in the grid until such a reading. applica checks the grid,
 * resamples the map from the opening axes and requests the write. PreparaVettori keeps the image
 * as found, and concluso_ tells whether closing must still put it back.
 */
#include "maps/FrmChangeAxis.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/ConfigIni.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "gui/AnsiText.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"
#include "gui/Twips.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"

namespace maps {

namespace {

using gui::RGB;

constexpr gui::DesignSize kDialogoAssi{9150, 8490};
constexpr double kMargineAssi = 225;
const gui::BgrColor kSfondoAssi = RGB(199, 213, 250);
const gui::BgrColor kVerdeAssi = RGB(0, 255, 0);
constexpr int kRigaRiservaAssi = 24;  // (24, 0): below the injection-time axis
// The first is compared with KeyUp's key code, the other two with KeyPress's characters. They are
// not interchangeable: as a character 46 is the full stop, which KeyPress takes as a decimal
// separator.
constexpr int kCancAssi = 46, kIndietroAssi = 8, kInvioAssi = 13;

// Set by Mostra once the constructor has returned. QPointer clears itself when the dialog is
// destroyed, so Aperto then gives null, not a stale address.
QPointer<FrmChangeAxis> gEditorAssiAperto;

bool cellaRiservaAssi(int riga, int colonna) { return riga == kRigaRiservaAssi && colonna == kColonnaTInj; }

// Turns a value in rpm or ms into the nearest whole number of axis steps. Item 500 rpm gives 500 /
// 64 = 7.81, so 8 steps; item 0.5 ms gives 500 / 128 = 3.91, so 4 steps.
int32_t passiDaVoceAssi(double voce, bool rpm) {
  const double n = rpm ? voce / 64.0 : voce * 1000.0 / 128.0;
  return static_cast<int32_t>(gui::roundHalfEven(n));
}

// The reverse of passiDaVoceAssi, giving the exact value of the steps: 8 steps read 512 rpm and 4
// steps read 0.512 ms. This is why the grid shows 512 after the item 500 is picked.
QString testoAsseGriglia(int32_t passi, bool rpm) {
  return rpm ? gui::numberToText(passi * 64.0) : gui::numberToText(passi * 128 / 1000.0);
}

// The clamp comes before the cast because a number outside 0..255 does not fit the byte.
uint8_t byteAsseGriglia(double n) { return static_cast<uint8_t>(std::clamp(gui::roundHalfEven(n), 0.0, 255.0)); }

}  // namespace

FrmChangeAxis::FrmChangeAxis(QWidget* parent, const gui::FormsEnvironment& env) : gui::Page(env, kDialogoAssi, parent) {
  setObjectName(QStringLiteral("FrmChangeAxis"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  resizeRule().enabled = false;
  setMarker("[Frm_Assi]");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoAssi));
  setPalette(pal);

  // Every control in the dialog's bold type; the layout places them.
  auto riga = [](gui::ControlKind tipo, const char* nome, int indice = -1, const char* testo = nullptr) {
    gui::ControlSpec s;
    s.kind = tipo;
    s.name = nome;
    s.index = indice;
    s.font = {"Tahoma", 11.25, true};
    if (testo) s.caption = gui::CaptionSource::fixed(testo);
    return s;
  };
  auto tasto = [&](const char* nome, int indice, const char* testo) {
    return add<gui::KqButton>(riga(gui::ControlKind::KqButton, nome, indice, testo));
  };
  auto* ok = tasto("CmdOk", -1, "*** Ok");
  auto* def = tasto("CmdDefault", -1, "*** Default");
  auto* annulla = tasto("CmdAnnulla", -1, "*** Annulla");
  auto* esteso = tasto("CmdReducto", 0, "*** Asse TInj Esteso");
  auto* ridotto = tasto("CmdReducto", 1, "*** Asse TInj Ridotto");
  auto* scalaY = tasto("CmdAutoscaleY", -1, "*** Autoscala INJ");
  auto* scalaX = tasto("CmdAutoscaleX", -1, "*** Autoscala RPM");
  connect(ok, &gui::KqButton::Click, this, [this] { CmdOk_Click(); });
  connect(def, &gui::KqButton::Click, this, [this] { CmdDefault_Click(); });
  connect(annulla, &gui::KqButton::Click, this, [this] { CmdAnnulla_Click(); });
  connect(esteso, &gui::KqButton::Click, this, [this] { CmdReducto_Click(0); });
  connect(ridotto, &gui::KqButton::Click, this, [this] { CmdReducto_Click(1); });
  connect(scalaY, &gui::KqButton::Click, this, [this] { CmdAutoscaleY_Click(); });
  connect(scalaX, &gui::KqButton::Click, this, [this] { CmdAutoscaleX_Click(); });

  grid_ = add<gui::FlexGrid>(riga(gui::ControlKind::FlexGrid, "MSFGAssi"));
  connect(grid_, &gui::FlexGrid::EnterCell, this, [this] { MSFGAssi_EnterCell(); });
  connect(grid_, &gui::FlexGrid::LeaveCell, this, [this] { MSFGAssi_LeaveCell(); });
  // The key is passed by reference, so the handler can set it to 0 for the grid.
  connect(grid_, &gui::FlexGrid::KeyPress, this, [this](int& k) { MSFGAssi_KeyPress(k); });
  connect(grid_, &gui::FlexGrid::KeyUp, this, [this](int& k, int s) { MSFGAssi_KeyUp(k, s); });

  for (auto [nome, testo] : {std::pair{"Lblrpm", "***rpm"}, std::pair{"lbltnj", "***tinj"}}) {
    gui::ControlSpec l = riga(gui::ControlKind::Label, nome, -1, testo);
    l.backColor = kSfondoAssi;
    add<gui::Label>(l)->setAlignment(2);
  }
  for (int k = 0; k < 12; ++k) {
    for (bool rpm : {true, false}) {
      auto* cmb = add<gui::ComboBox>(riga(gui::ControlKind::ComboBox, rpm ? "CmbRPM" : "CmbTINJ", k));
      cmb->setStyle(2);
      (rpm ? cmbRpm_ : cmbTinj_)[static_cast<size_t>(k)] = cmb;
      // Both sets of choosers share sceltaChiave; rpm and k are captured by value, so each chooser
      // keeps its own axis and key number after the loop ends.
      connect(cmb, &gui::ComboBox::Click, this, [this, rpm, k] { rpm ? CmbRPM_Click(k) : CmbTINJ_Click(k); });
    }
  }

  // Loading, in its order.
  if (auto* m = mainwindow::MDIFrm::Istanza()) setWindowIcon(m->windowIcon());
  riempimento_ = false;
  // The order matters: the layout moves the grid and choosers created above, the choosers need
  // their items before CaricaComboAssi can select one, and PreparaVettori copies the image before
  // the user can change it.
  InizializzaGrafica();
  RiempiLeCombo();
  CaricaLingua();
  InizializzaDati();
  CaricaComboAssi();
  PredisponiAssiDef();
  PreparaVettori();
}

FrmChangeAxis::~FrmChangeAxis() {
  // However the dialog goes (close box, Cancel, its owner closing), the
  // image is left on the axes its map lies on.
  if (!concluso_) ripristinaApertura(false);
}

// A local event loop makes the call wait. Closing deletes the dialog through WA_DeleteOnClose, and
// its destroyed signal ends the loop.
void FrmChangeAxis::Mostra(QWidget* owner, const gui::FormsEnvironment& env) {
  QPointer<FrmChangeAxis> d = new FrmChangeAxis(owner, env);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowModality(Qt::ApplicationModal);
  gEditorAssiAperto = d;
  QEventLoop ciclo;
  QObject::connect(d, &QObject::destroyed, &ciclo, &QEventLoop::quit);
  d->show();
  // If the dialog is already gone after show, its destroyed signal has passed and a loop started
  // now would have nothing to end it.
  if (d) ciclo.exec();
}

FrmChangeAxis* FrmChangeAxis::Aperto() { return gEditorAssiAperto; }

// Heading of the message boxes: the main window's title, or the program's name when there is no
// main window.
std::string FrmChangeAxis::titolo() const {
  if (auto* m = mainwindow::MDIFrm::Istanza()) return gui::toAnsi(m->windowTitle());
  return ModMain::TitoloProgramma;
}

// Lays the dialog out in twips from the design size and one margin. With W = 9150 and a margin of
// 225, a button is (9150 - 675) / 5 = 1695 wide and 565 high, and the grid takes two such widths,
// 3390.
void FrmChangeAxis::InizializzaGrafica() {
  const double W = kDialogoAssi.Width, H = kDialogoAssi.Height;
  const double bw = (W - 3 * kMargineAssi) / 5, bh = bw / 3;
  auto metti = [this](const char* nome, int i, double x, double y, double w, double h) {
    if (gui::Control* c = control(nome, i)) c->Move(x, y, w, h);
  };
  metti("CmdOk", -1, kMargineAssi, kMargineAssi, bw, bh);
  metti("CmdDefault", -1, kMargineAssi, kMargineAssi + (bh + kMargineAssi), bw, bh);
  const double yAnnulla = kMargineAssi + 2 * (bh + kMargineAssi);
  metti("CmdAnnulla", -1, kMargineAssi, yAnnulla, bw, bh);
  const double hr = 2.5 * bh, yEsteso = yAnnulla + bh + 2 * kMargineAssi;
  metti("CmdReducto", 0, kMargineAssi, yEsteso, bw, hr);
  metti("CmdReducto", 1, kMargineAssi, yEsteso + hr + kMargineAssi, bw, hr);

  const double gx = kMargineAssi + bw + kMargineAssi, gw = 2 * (W - 3 * kMargineAssi) / 5, gh = H - 3 * kMargineAssi;
  grid_->Move(gx, kMargineAssi, gw, gh);
  const double ha = 1.5 * bh, fondoGriglia = kMargineAssi + gh;
  // Worked up from the grid's bottom, 225 + 7815 = 8040: two buttons of 847.5 and two margins put
  // the first at 5895, and the second ends at 7815, one margin above that bottom.
  const double yScalaY = fondoGriglia - 2 * kMargineAssi - 2 * ha;
  metti("CmdAutoscaleY", -1, kMargineAssi, yScalaY, bw, ha);
  metti("CmdAutoscaleX", -1, kMargineAssi, yScalaY + ha + kMargineAssi, bw, ha);

  grid_->setRows(25);
  grid_->setCols(2);
  grid_->setFixedRows(1);
  grid_->setFixedCols(0);
  // The grid's frame takes its share of the width here, so both columns
  // show without a scroll bar.
  for (int c = 0; c < 2; ++c) {
    grid_->setColWidth(c, (gw - 90) / 2);
    grid_->setColAlignment(c, gui::flexAlignCenterCenter);
  }
  const double hRiga = gui::roundHalfEven(gh / 26);
  for (int r = 0; r < kRigaRiservaAssi; ++r) grid_->setRowHeight(r, hRiga);
  // Colouring makes each cell current; the grid is off meanwhile, so the
  // move off the spare cell does not act.
  grid_->setEnabled(false);
  grid_->setFillStyle(0);
  // The green cells are the first and last breakpoint of each axis, the two ends AdattaScala reads
  // and leaves unchanged. The injection-time axis ends in row 23, the rpm axis in row 24.
  for (auto [r, c] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{23, 0}, std::pair{24, 1}}) {
    grid_->setRow(r);
    grid_->setCol(c);
    grid_->setCellBackColor(kVerdeAssi);
  }
  grid_->setRow(kRigaRiservaAssi);
  grid_->setCol(kColonnaTInj);
  grid_->setCellBackColor(gui::vbButtonFace);
  for (int c = 0; c < 2; ++c) {
    grid_->setRow(0);
    grid_->setCol(c);
    grid_->setCellAlignment(gui::flexAlignCenterCenter);
  }
  // The first breakpoint becomes the current cell while the grid is still off, so editing starts
  // there and not on the header.
  grid_->setRow(1);
  grid_->setCol(kColonnaTInj);
  grid_->setLeftCol(0);
  grid_->setTopRow(0);
  grid_->setEnabled(true);

  // The choosers in two columns right of the grid, each under its label,
  // spread over the grid's height.
  const double lw = bw - kMargineAssi, lh = 360;
  const double xRpm = gx + gw + kMargineAssi, xTinj = xRpm + lw + kMargineAssi;
  metti("Lblrpm", -1, xRpm, kMargineAssi, lw, lh);
  metti("lbltnj", -1, xTinj, kMargineAssi, lw, lh);
  const double primo = kMargineAssi + lh + 90;
  // Eleven gaps separate twelve choosers. The first stands at 675, the step is (8040 - 360 - 675)
  // / 11 = 636.8, and the last starts at 7680 and so ends level with the grid at 8040.
  const double passo = (fondoGriglia - lh - primo) / 11;
  for (int k = 0; k < 12; ++k) {
    cmbRpm_[static_cast<size_t>(k)]->Move(xRpm, primo + k * passo, lw, lh);
    cmbTinj_[static_cast<size_t>(k)]->Move(xTinj, primo + k * passo, lw, lh);
  }
  // The final width follows from the chooser columns, not from the design width: 7455 + 1470 + 450
  // = 9375 twips.
  const double larghezza = xTinj + lw + 2 * kMargineAssi;
  const double dpi = gui::logicalDpi(this);
  setFixedSize(gui::twipsToPixels(larghezza, dpi), gui::twipsToPixels(H, dpi));
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void FrmChangeAxis::RiempiLeCombo() {
  riempimento_ = true;
  const std::vector<double> rpm = VociChiaveRpm(), tinj = VociChiaveTInj();
  for (int k = 0; k < 12; ++k) {
    for (auto [cmb, voci] : {std::pair{cmbRpm_[static_cast<size_t>(k)], &rpm},
                             std::pair{cmbTinj_[static_cast<size_t>(k)], &tinj}}) {
      cmb->Clear();
      for (double v : *voci) {
        cmb->AddItem(gui::numberToText(v));
        // The number is stored beside its text, so sceltaChiave and CmdReducto_Click convert it to
        // steps without parsing a localized string.
        cmb->setItemData(cmb->ListCount() - 1, v);
      }
    }
  }
  riempimento_ = false;
}

void FrmChangeAxis::CaricaLingua() {
  gui::Page::CaricaLingua();
  // The two headers do more than label the grid: the autoscale question, the refusals and the
  // error list all read the axis names back from row 0.
  grid_->setTextMatrix(0, kColonnaTInj, T(1));
  grid_->setTextMatrix(0, kColonnaRpm, T(2));
  const std::pair<const char*, int> didascalie[] = {{"lbltnj", 1}, {"Lblrpm", 2},        {"CmdOk", 4},
                                                    {"CmdDefault", 5}, {"CmdAnnulla", 6}, {"CmdAutoscaleY", 8},
                                                    {"CmdAutoscaleX", 9}};
  for (auto [nome, n] : didascalie)
    if (gui::Control* c = control(nome)) c->setCaptionText(T(n));
  for (int i = 0; i < 2; ++i)
    if (gui::Control* c = control("CmdReducto", i)) c->setCaptionText(T(15 + i));
  setWindowTitle(T(3));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

QString FrmChangeAxis::numeroCella(int riga, int colonna) const { return grid_->TextMatrix(riga, colonna); }

// Writes the byte axes into the grid. Row 0 is the header, so breakpoint i stands in row i + 1:
// injection time fills rows 1 to 23 and rpm rows 1 to 24.
void FrmChangeAxis::InizializzaDati() {
  for (int i = 0; i < 23; ++i) grid_->setTextMatrix(i + 1, kColonnaTInj, testoAsseGriglia(ModBlck::AsseTInj[i], false));
  for (int i = 0; i < 24; ++i) grid_->setTextMatrix(i + 1, kColonnaRpm, testoAsseGriglia(ModBlck::AsseRpm[i], true));
}

// Reads the grid into the byte axes, rounding each number to whole steps: 3000 rpm gives 46.875,
// so 47, and 22.784 ms gives 178. Nothing is checked here; rising order is the business of
// TrovaErroriAssi.
void FrmChangeAxis::AggiornaAssiDaGriglia() {
  // Breakpoint 0 is 0 on both axes whatever its cell says, so the loops start at 1.
  ModBlck::AsseRpm[0] = 0;
  ModBlck::AsseTInj[0] = 0;
  for (int i = 1; i <= 23; ++i) ModBlck::AsseRpm[i] = byteAsseGriglia(NumeroCellaAsse(numeroCella(i + 1, kColonnaRpm)) / 64);
  for (int i = 1; i <= 22; ++i)
    ModBlck::AsseTInj[i] = byteAsseGriglia(NumeroCellaAsse(numeroCella(i + 1, kColonnaTInj)) * 1000 / 128);
}

// Derives the points between the keys from the byte axes, not from the grid, so the caller must
// run AggiornaAssiDaGriglia first. Both axes are derived on each call: a value typed between two
// keys is replaced even when the change was made on the other axis.
void FrmChangeAxis::SpianaAssi() {
  maps::SpianaAssi(ModBlck::AsseTInj, ModBlck::AsseRpm);
  // Only the derived breakpoints are written: a key's typed text stays.
  for (int i : {0, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 22})
    grid_->setTextMatrix(i + 1, kColonnaRpm, testoAsseGriglia(ModBlck::AsseRpm[static_cast<size_t>(i)], true));
  for (int i : {0, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21})
    grid_->setTextMatrix(i + 1, kColonnaTInj, testoAsseGriglia(ModBlck::AsseTInj[static_cast<size_t>(i)], false));
  // Reads the grid back so that the byte axes match the texts just written.
  AggiornaAssiDaGriglia();
}

// Spreads the rows between the first and ultimaRiga evenly, after a confirmation. Only the grid
// changes; the byte axes follow at the next AggiornaAssiDaGriglia.
void FrmChangeAxis::AdattaScala(int ultimaRiga, int colonna) {
  const std::string domanda = texts().bytes(10) + gui::toAnsi(grid_->TextMatrix(0, colonna)) + texts().bytes(11);
  if (gui::MsgBox(domanda, gui::vbYesNo, titolo()) != gui::vbYes) return;
  const double primo = NumeroCellaAsse(numeroCella(1, colonna));
  const double fine = NumeroCellaAsse(numeroCella(ultimaRiga, colonna));
  // From 0 to 8000 rpm over 24 rows the step is 8000 / 23 = 347.8. Row 2 then gets 5.43 steps,
  // rounded to 5, so 320 rpm, and row 3 gets 10.87, rounded to 11, so 704. If the whole span is
  // under 23 steps (1472 rpm), some neighbours end less than one step apart, which the check after
  // the scaling reports.
  const double passo = (fine - primo) / (ultimaRiga - 1);
  for (int r = 2; r < ultimaRiga; ++r)
    grid_->setTextMatrix(r, colonna,
                         gui::numberToText(ControllaValore(gui::numberToText(primo + (r - 1) * passo), colonna),
                                           gui::Precision::Single));
}

// Returns true when there are errors, after showing them; applica stops on that. It reads the
// grid's texts, so it also sees typed values that have not reached the byte axes.
bool FrmChangeAxis::TrovaErroriAssi() {
  QStringList tinj, rpm;
  for (int r = 1; r <= 23; ++r) tinj << numeroCella(r, kColonnaTInj);
  for (int r = 1; r <= 24; ++r) rpm << numeroCella(r, kColonnaRpm);
  const QString elenco = ElencoErroriAssi(tinj, rpm, grid_->TextMatrix(0, kColonnaTInj),
                                          grid_->TextMatrix(0, kColonnaRpm),
                                          QString::fromStdString(ModMain::SeparatoreDecimale));
  if (elenco.isEmpty()) return false;
  gui::MsgBox(texts().bytes(13) + "\r\n\r\n" + gui::toAnsi(elenco), gui::vbOKOnly, titolo());
  return true;
}

// Selects in each chooser the item for its key, read from the byte axes and not from the grid. The
// flag keeps sceltaChiave from taking these selections for the user's.
void FrmChangeAxis::CaricaComboAssi() {
  riempimento_ = true;
  const std::vector<double> rpm = VociChiaveRpm(), tinj = VociChiaveTInj();
  for (size_t k = 0; k < 12; ++k) {
    cmbRpm_[k]->setListIndex(TrovaValoreRPM(ModBlck::AsseRpm[PuntatoriRpm[k]], rpm));
    cmbTinj_[k]->setListIndex(TrovaValoreTNJ(ModBlck::AsseTInj[PuntatoriTInj[k]], tinj));
  }
  riempimento_ = false;
}

void FrmChangeAxis::PredisponiAssiDef() {
  // A set missing, short or out of the list cannot be applied: its button
  // answers with the check's message.
  maps::PredisponiAssiDef(ModMain::RigheConfigSc, "[TInjStandard]", indiciStandard_);
  maps::PredisponiAssiDef(ModMain::RigheConfigSc, "[TInjRestricted]", indiciRidotti_);
}

// Copies the image before any edit. The old axes are also the source axes for RicalcolaMappa, so
// they must stay those the map lies on for as long as the dialog is open.
void FrmChangeAxis::PreparaVettori() {
  vecchioTInj_ = ModBlck::AsseTInj;
  vecchioRpm_ = ModBlck::AsseRpm;
  vettoreRpmApertura_ = ModBlck::VettoreRpm;
  vettoreTInjApertura_ = ModBlck::VettoreTInj;
  mappaApertura_ = ModBlck::MappaIniezione;
}

// Puts the opening image back: the byte axes in each case, the map only when mappa is true.
// Setting concluso_ first keeps QueryUnload and the destructor from doing it a second time.
void FrmChangeAxis::ripristinaApertura(bool mappa) {
  concluso_ = true;
  ModBlck::AsseTInj = vecchioTInj_;
  ModBlck::AsseRpm = vecchioRpm_;
  // Only the default axes and an apply change the vectors, only an apply
  // the map; what else changed them meanwhile (a new connection) stands.
  if (vettoriCambiati_ || mappa) {
    ModBlck::VettoreRpm = vettoreRpmApertura_;
    ModBlck::VettoreTInj = vettoreTInjApertura_;
  }
  if (mappa) ModBlck::MappaIniezione = mappaApertura_;
}

// Handles a pick in a key's chooser: it converts the item to steps, compares it with the keys on
// either side, and then either refuses it with a message or writes it to the grid and derives the
// points around it.
void FrmChangeAxis::sceltaChiave(bool rpm, int Index) {
  if (riempimento_ || Index < 0 || Index > 11) return;
  const auto& cmb = rpm ? cmbRpm_ : cmbTinj_;
  const auto& puntatori = rpm ? PuntatoriRpm : PuntatoriTInj;
  const int colonna = rpm ? kColonnaRpm : kColonnaTInj;
  const size_t k = static_cast<size_t>(Index);
  const int pos = cmb[k]->ListIndex();
  auto rifiuta = [&](const QString& riga) {
    gui::MsgBox(riga.isEmpty() ? texts().bytes(13) : texts().bytes(13) + "\r\n\r\n" + gui::toAnsi(riga), gui::vbOKOnly,
                titolo());
    // The refused item is still selected in the chooser, so the choosers are set again from the
    // byte axes, which this pick has not touched.
    CaricaComboAssi();
  };
  if (pos < 0) {
    rifiuta(QString());
    return;
  }
  // The neighbouring keys are read as the grid holds them, not as their
  // choosers show them: a key whose value no item shows (an ECU's axis may
  // end at 8128 rpm) leaves its chooser empty, and must not bar the key
  // beside it. Each key keeps one step per breakpoint
  // between it and its neighbour, so the breakpoints derived between them
  // still rise and the choice passes the check.
  const int32_t passi = passiDaVoceAssi(cmb[k]->ItemData(pos), rpm);
  const QString scelta = cmb[k]->List(pos);
  // The refusal names the item picked and the point in its way as the user
  // sees them, the neighbour by its own list's item (the grid's value only
  // for the first breakpoint and a key no item shows): the grid's exact
  // value beside the item ("7000/6976") reads as two values nobody picked.
  auto vicino = [&](int chiave, int riga) {
    if (chiave >= 0 && chiave < 12 && cmb[static_cast<size_t>(chiave)]->ListIndex() >= 0)
      return cmb[static_cast<size_t>(chiave)]->List(cmb[static_cast<size_t>(chiave)]->ListIndex());
    return grid_->TextMatrix(riga, colonna);
  };
  auto motivo = [&](int testo, const QString& punto) {
    return texts()
        .text(testo)
        .replace(QStringLiteral("{0}"), grid_->TextMatrix(0, colonna))
        .replace(QStringLiteral("{1}"), scelta)
        .replace(QStringLiteral("{2}"), punto);
  };
  // The first key has no key below it; its lower neighbour is breakpoint 0, in row 1.
  const int indiceSotto = k == 0 ? 0 : puntatori[k - 1];
  const QString sotto = grid_->TextMatrix(indiceSotto + 1, colonna);
  // The gap in steps must be at least the gap in indices. Rpm key 2 is breakpoint 4 and the key
  // below is breakpoint 2, so two steps are needed: with 1024 rpm (16 steps) below, item 1000 also
  // gives 16 and is refused, while 1250 gives 20 and passes.
  if (passi - passiDaVoceAssi(NumeroCellaAsse(sotto), rpm) < puntatori[k] - indiceSotto) {
    rifiuta(motivo(17, vicino(Index - 1, indiceSotto + 1)));
    return;
  }
  if (k < 11) {
    const QString sopra = grid_->TextMatrix(puntatori[k + 1] + 1, colonna);
    // The same rule upwards. The last two rpm keys are breakpoints 20 and 23 and need three steps:
    // under 8000 rpm (125 steps), item 7750 gives 121 and passes.
    if (passiDaVoceAssi(NumeroCellaAsse(sopra), rpm) - passi < puntatori[k + 1] - puntatori[k]) {
      rifiuta(motivo(18, vicino(Index + 1, puntatori[k + 1] + 1)));
      return;
    }
  }
  grid_->setTextMatrix(puntatori[k] + 1, colonna, testoAsseGriglia(passi, rpm));
  // The new key must reach the byte axes before SpianaAssi, which would otherwise derive the
  // midpoints from the old key.
  AggiornaAssiDaGriglia();
  SpianaAssi();
}

void FrmChangeAxis::CmbRPM_Click(int Index) { sceltaChiave(true, Index); }
void FrmChangeAxis::CmbTINJ_Click(int Index) { sceltaChiave(false, Index); }

// Replaces a cell's text with the value it stands for, rounded and held in range: 1000 typed in
// the rpm column becomes 1024 (15.625 steps, rounded to 16), and an empty cell becomes 0. The
// header, the spare cell and positions outside the grid are left alone.
void FrmChangeAxis::confermaCella(int riga, int colonna) {
  if (riga <= 0 || riga >= grid_->Rows() || colonna < 0 || colonna > 1 || cellaRiservaAssi(riga, colonna)) return;
  const float v = ControllaValore(grid_->TextMatrix(riga, colonna), colonna);
  grid_->setTextMatrix(riga, colonna, gui::numberToText(v, gui::Precision::Single));
}

// Sends the cursor from the spare cell back to row 23, the last injection time.
void FrmChangeAxis::MSFGAssi_EnterCell() {
  if (cellaRiservaAssi(grid_->Row(), grid_->Col()) && grid_->isEnabled()) grid_->setRow(kRigaRiservaAssi - 1);
}

void FrmChangeAxis::MSFGAssi_LeaveCell() { confermaCella(grid_->Row(), grid_->Col()); }

// Edits the current cell's text directly, without a text box or caret: characters go on at the end
// and backspace takes the last one. Typing 5 on 1024 gives 10245, which confermaCella later holds
// to 8000; Delete empties the cell for a fresh number.
void FrmChangeAxis::MSFGAssi_KeyPress(int& KeyAscii) {
  const int riga = grid_->Row(), col = grid_->Col();
  const int tasto = KeyAscii;
  // The key is consumed whether or not it is used below, as this handler does the whole edit
  // itself.
  KeyAscii = 0;
  if (riga <= 0 || cellaRiservaAssi(riga, col)) return;
  QString t = grid_->TextMatrix(riga, col);
  const QString sep = QString::fromStdString(ModMain::SeparatoreDecimale);
  if (tasto >= '0' && tasto <= '9') {
    t += QChar(tasto);
  } else if (tasto == ',' || tasto == '.') {
    // The separator key of either locale types the user's separator, once,
    // and only where a value can have decimals.
    if (col != kColonnaTInj || t.contains(sep)) return;
    t += sep;
  } else if (tasto == kIndietroAssi) {
    // Removing the last remaining character leaves 0 and not an empty cell.
    t = t.size() < 2 ? QStringLiteral("0") : t.left(t.size() - 1);
  } else if (tasto == kInvioAssi) {
    confermaCella(riga, col);
    // From row 23 of the injection times this moves onto the spare cell, and MSFGAssi_EnterCell
    // brings the cursor back.
    if (riga < grid_->Rows() - 1) grid_->setRow(riga + 1);
    return;
  } else {
    return;
  }
  grid_->setTextMatrix(riga, col, t);
}

void FrmChangeAxis::MSFGAssi_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode != kCancAssi || grid_->Row() <= 0 || cellaRiservaAssi(grid_->Row(), grid_->Col())) return;
  // The cell stays empty until a digit is typed or it is confirmed; until then the check and the
  // axes read it as 0.
  grid_->setTextMatrix(grid_->Row(), grid_->Col(), QString());
}

void FrmChangeAxis::applica() {
  // Step 1 is done by the caller that has a current cell to commit.
  if (TrovaErroriAssi()) return;
  // From here the image changes. The check comes first, so a faulty grid leaves the map alone and
  // the dialog open for correction.
  AggiornaAssiDaGriglia();
  // Resamples the map in place from the opening axes. This must happen once per opening:
  // afterwards the map lies on the new axes, and a second pass from the old ones would shift its
  // values. Both ways out below therefore close the dialog.
  RicalcolaMappa(vecchioTInj_, vecchioRpm_, ModBlck::AsseTInj, ModBlck::AsseRpm, ModBlck::MappaIniezione);
  const std::filesystem::path cartella =
      CartellaFileDebug.empty() ? std::filesystem::path(ModMain::CartellaProgramma) : CartellaFileDebug;
  // Nothing needs the dump: a folder that cannot take it is skipped.
  if (!cartella.empty()) CreaFileDebug(ModBlck::AsseTInj, ModBlck::AsseRpm, ModBlck::MappaIniezione, cartella / "dopo.txt");
  // With false the vectors are brought into line with the byte axes; CmdDefault_Click passes true
  // for the opposite direction.
  ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, false);
  // What the ECU holds, for the executor to go back to if the axis write fails.
  ModAssi::PrimaDellaScrittura = {true, vettoreRpmApertura_, vettoreTInjApertura_, mappaApertura_};
  if (!ModMain::RichiediOperazione(23, true)) {
    // Nothing will write these axes: the image stays on the ones the ECU has.
    ModAssi::PrimaDellaScrittura.valida = false;
    ripristinaApertura(true);
  }
  // Must be set before the dialog goes, or closing would put the opening axes back over those just
  // applied.
  concluso_ = true;
  unloadFromCode();
}

void FrmChangeAxis::CmdOk_Click() {
  confermaCella(grid_->Row(), grid_->Col());
  applica();
}

void FrmChangeAxis::CmdDefault_Click() {
  if (gui::MsgBox(texts().bytes(12), gui::vbYesNo, titolo()) != gui::vbYes) return;
  // This bit selects which of the two default files supplies the axes.
  const bool metano = (ModBlck::ValoreBlocco(3, 33) & 0x20) != 0;
  // Set before the load, so that if the check in applica stops the change, closing the dialog also
  // puts the vectors back.
  vettoriCambiati_ = true;
  ModMain::CaricaAssiDefault(ModBlck::VettoreRpm, ModBlck::VettoreTInj,
                             metano ? ModMain::FileDefaultMetano : ModMain::FileDefaultGpl);
  ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true);
  // applica checks and reads the grid, so the default axes have to be written there first.
  InizializzaDati();
  applica();
}

// Nothing is restored here: QueryUnload or the destructor does it, as concluso_ is still false.
void FrmChangeAxis::CmdAnnulla_Click() { unloadFromCode(); }

// Replaces all twelve injection-time keys with a predefined set, 0 for the standard and 1 for the
// restricted one, and applies it at once. The rpm keys keep their values.
void FrmChangeAxis::CmdReducto_Click(int Index) {
  if (gui::MsgBox(texts().bytes(14), gui::vbYesNo, titolo()) != gui::vbYes) return;
  const std::vector<int32_t>& indici = Index == 0 ? indiciStandard_ : indiciRidotti_;
  if (indici.size() < 12) {
    gui::MsgBox(texts().bytes(13), gui::vbOKOnly, titolo());
    return;
  }
  // The flag bypasses the neighbour rule of sceltaChiave while the keys are replaced one by one,
  // since a new key could clash with an old neighbour about to change. The check in applica judges
  // the complete axis.
  riempimento_ = true;
  for (size_t k = 0; k < 12; ++k) {
    gui::ComboBox* cmb = cmbTinj_[k];
    // The set's positions 0..44 match the 45 items from 0.5 to 22.5 ms. Position 3 is 2 ms, that
    // is 15.625 steps, rounded to 16, and the grid shows 2.048.
    cmb->setListIndex(indici[k]);
    grid_->setTextMatrix(PuntatoriTInj[k] + 1, kColonnaTInj,
                         testoAsseGriglia(passiDaVoceAssi(cmb->ItemData(indici[k]), false), false));
  }
  riempimento_ = false;
  AggiornaAssiDaGriglia();
  SpianaAssi();
  applica();
}

// The check only informs here; the scaled values stay in the grid for the user to correct.
void FrmChangeAxis::CmdAutoscaleX_Click() {
  AdattaScala(24, kColonnaRpm);
  TrovaErroriAssi();
}

void FrmChangeAxis::CmdAutoscaleY_Click() {
  AdattaScala(23, kColonnaTInj);
  TrovaErroriAssi();
}

// The close is never refused. Unless the axes were applied or already put back, the opening ones
// return now, without waiting for the destructor.
void FrmChangeAxis::QueryUnload(int& Cancel, int UnloadMode) {
  (void)UnloadMode;
  Cancel = 0;
  if (!concluso_) ripristinaApertura(false);
}

}  // namespace maps
