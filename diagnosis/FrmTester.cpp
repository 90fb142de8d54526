/*
 * Builds the OBD tester window, keeps its grid in step with the ECU data blocks and turns clicks
 * into ECU operations. The definitions and the saved selection are loaded first; the current view
 * then decides what fills the grid. Clicks do not talk to the car: they leave a tag on a control,
 * and GestioneRichieste later queues one tagged request per pass. For the car requests the window
 * then stays disabled until it is given back or the link is lost. AggiornaRealTime separately
 * refreshes the monitored values and the button states from the blocks already read.
 */
#include "diagnosis/FrmTester.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

#include "core/ClsLingue.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "diagnosis/ModTester.h"
#include "diagnosis/ModTesterDefinizioni.h"
#include "diagnosis/ModTesterReport.h"
#include "diagnosis/ModTesterSelezione.h"
#include "diagnosis/ModTesterValori.h"
#include "ecu/ModBlck.h"
#include "gui/AnsiText.h"
#include "gui/FlexGrid.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/MessageBoxes.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"

namespace diagnosis {

namespace {

// Sizes and positions in this window are in twips; they become pixels only where the real window
// is resized.
constexpr double kLarghezza = 9555, kAltezza = 6135;
constexpr gui::BgrColor kSfondo = 0x00D8E9EC;
constexpr gui::BgrColor kVistaAttiva = 0x0080FFFF;
constexpr double kMargineGriglia = 60;

// Null when fewer than n + 1 blocks exist, so callers check the result or put an empty block in
// its place.
BloccoEcu* blocco(size_t n) { return ModBlck::BlocchiEcu.size() > n ? &ModBlck::BlocchiEcu[n] : nullptr; }
int32_t valore(int b, int v) { return ModBlck::ValoreBlocco(b, v); }

// The cell pictures, drawn at run time: a switch on or off (grey for the
// fixed PIDs the user cannot change), a group open or closed.
QPixmap interruttore(bool acceso, bool fisso) {
  QPixmap p(30, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor pista = acceso ? (fisso ? QColor(150, 150, 150) : QColor(40, 170, 60)) : QColor(205, 205, 205);
  g.setPen(QPen(fisso ? QColor(110, 110, 110) : QColor(90, 90, 90), 1));
  g.setBrush(pista);
  g.drawRoundedRect(QRectF(1.5, 2.5, 27, 11), 5.5, 5.5);
  g.setBrush(Qt::white);
  g.drawEllipse(QRectF(acceso ? 16.5 : 2.5, 1.5, 11, 13));
  if (fisso) {
    g.setPen(QPen(QColor(80, 80, 80), 1.4));
    // The bar goes on the half of the track the knob leaves free: knob right (on) puts it at x 8,
    // knob left (off) at x 21.
    const double x = acceso ? 8 : 21;
    g.drawLine(QPointF(x - 2.5, 8), QPointF(x + 2.5, 8));
  }
  return p;
}

QPixmap gruppo(bool aperto) {
  QPixmap p(13, 13);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QColor(100, 100, 100));
  g.setBrush(Qt::white);
  g.drawRect(1, 1, 10, 10);
  g.setPen(QPen(Qt::black, 1.4));
  g.drawLine(QPointF(3.5, 6.5), QPointF(8.5, 6.5));
  // The second stroke turns the minus of an open group into the plus of a closed one.
  if (!aperto) g.drawLine(QPointF(6, 4), QPointF(6, 9));
  return p;
}

// The report button's picture: a sheet with lines.
QPixmap iconaReport() {
  QPixmap p(22, 26);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath foglio;
  foglio.moveTo(3, 1);
  foglio.lineTo(14, 1);
  foglio.lineTo(20, 7);
  foglio.lineTo(20, 25);
  foglio.lineTo(3, 25);
  foglio.closeSubpath();
  g.setPen(QPen(QColor(60, 60, 60), 1.2));
  g.setBrush(Qt::white);
  g.drawPath(foglio);
  g.drawLine(QPointF(14, 1), QPointF(14, 7));
  g.drawLine(QPointF(14, 7), QPointF(20, 7));
  g.setPen(QPen(QColor(40, 90, 170), 1.4));
  for (int y = 11; y <= 21; y += 3) g.drawLine(QPointF(6, y), QPointF(17, y));
  return p;
}

// The range test relies on v having been set, so it comes after the conversion. The last test
// admits only digits and signs, whatever else the conversion would accept. "255" passes, "256" and
// "-1" do not.
bool numeroByte(const std::string& campo, int32_t& v) {
  return !campo.empty() && ModGlobFunct::InteroDecimale(campo, v) && v >= 0 && v <= 255 &&
         campo.find_first_not_of("+-0123456789") == std::string::npos;
}

// The whole numbers of a box, split at single blanks; false when fewer than
// `quanti` fields or any of the first `quanti` is no value a byte can hold.
bool campiBox(const gui::TextBox& box, size_t quanti, std::vector<int32_t>& valori) {
  // Two blanks in a row give an empty field, which numeroByte refuses: "1  2" fails even when two
  // values are wanted.
  const auto campi = ModGlobFunct::Dividi(gui::toAnsi(box.Text()), ' ');
  if (campi.size() < quanti) return false;
  // The output is cleared only once the field count is right, and a bad field later on leaves a
  // partial list in it. The caller must not use the list when the result is false.
  valori.clear();
  for (size_t i = 0; i < quanti; ++i) {
    int32_t v = 0;
    if (!numeroByte(campi[i], v)) return false;
    valori.push_back(v);
  }
  return true;
}

}  // namespace

FrmTester::FrmTester(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmTester", {kLarghezza, kAltezza}, owner, env) {
  setObjectName(QStringLiteral("FrmTester"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  // Closing destroys the window object, so nothing kept in its members survives to the next
  // opening; the selection does because it is in FileSelPar.
  setAttribute(Qt::WA_DeleteOnClose);
  // The grid and the message box follow the window; the buttons stay.
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondo));
  setPalette(pal);

  // The seven caption buttons share one size and row. Their left edges are 1260 twips apart for a
  // width of 1215, which leaves a gap of 45; Command1 follows at 8880, the next step after 7620.
  auto pulsante = [this](const char* nome, double left, gui::BgrColor back) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::KqButton;
    c.name = nome;
    c.box = {left, 60, 1215, 495};
    c.font = {"Arial", 9, true};
    c.backColor = back;
    return add<gui::KqButton>(c);
  };
  cmdSelPid_ = pulsante("CmdSelPid", 60, kVistaAttiva);
  cmdvalPid_ = pulsante("CmdvalPid", 1320, kSfondo);
  cmdFreeze_ = pulsante("CmdFreeze", 2580, kSfondo);
  cmdError_ = pulsante("CmdError", 3840, kSfondo);
  cmdHide_ = pulsante("CmdHide", 5100, kSfondo);
  cmdVin_ = pulsante("CmdVin", 6360, kSfondo);
  cmdClearMil_ = pulsante("CmdClearMil", 7620, kSfondo);
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::KqButton;
    c.name = "Command1";
    c.box = {8880, 60, 615, 495};
    c.backColor = 0x00C0C0C0;
    command1_ = add<gui::KqButton>(c);
    command1_->setPicture(iconaReport());
    command1_->setPictureLayout(gui::KqButton::PictureAlone);
  }
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::FlexGrid;
    c.name = "GrdPid";
    c.box = {60, 660, 9435, 5415};
    c.font = {"MS Sans Serif", 8.25, false};
    grdPid_ = add<gui::FlexGrid>(c);
    grdPid_->setFixedCols(0);
    grdPid_->setFixedRows(1);
    grdPid_->setLeftCol(0);
  }
  // These boxes start hidden. The two TxtMsg boxes share a name and are told apart by their index.
  auto casella = [this](const char* nome, int indice, gui::TwipsRect box, gui::BgrColor back, gui::BgrColor fore,
                        gui::FontSpec font) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::TextBox;
    c.name = nome;
    c.index = indice;
    c.box = box;
    c.backColor = back;
    c.foreColor = fore;
    c.font = font;
    c.visible = false;
    return add<gui::TextBox>(c);
  };
  // The frame first, so the message box stands over it.
  txtMsg1_ = casella("TxtMsg", 1, {2640, 2400, 3255, 795}, 0x00E4B257, 0x00E4B257, {"Arial", 12, true});
  txtMsg0_ = casella("TxtMsg", 0, {2640, 2520, 3255, 795}, 0x00404040, 0x00E0E0E0, {"Arial", 12, true});
  for (gui::TextBox* m : {txtMsg0_, txtMsg1_}) {
    m->setLocked(true);
    m->setFocusSink(true);
  }
  txtMsg0_->setAlignment(2);
  txtMsg0_->setMultiLine(true);
  // A progress message, not an editor: no frame, and a scroll bar only if
  // the text ever outgrew the box.
  if (auto* editor = txtMsg0_->findChild<QPlainTextEdit*>()) {
    editor->setFrameShape(QFrame::NoFrame);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  txtTarget_ = casella("TxtTarget", -1, {360, 5280, 3795, 285}, 0x00C0FFC0, gui::kNoColor, {"MS Sans Serif", 8.25, false});
  txtPrio_ = casella("TxtPrio", -1, {360, 5640, 3795, 285}, 0x00C0FFFF, gui::kNoColor, {"MS Sans Serif", 8.25, false});
  txtTarget_->setText(QStringLiteral("0"));
  txtPrio_->setText(QStringLiteral("0"));
  // The pictures must exist before ImpostaVista further down, because filling the grid hands them
  // to the cells.
  disegnaImmagini();

  connect(cmdSelPid_, &gui::KqButton::Click, this, &FrmTester::CmdSelPid_Click);
  connect(cmdvalPid_, &gui::KqButton::Click, this, &FrmTester::CmdvalPid_Click);
  connect(cmdFreeze_, &gui::KqButton::Click, this, &FrmTester::CmdFreeze_Click);
  connect(cmdError_, &gui::KqButton::Click, this, &FrmTester::CmdError_Click);
  connect(cmdHide_, &gui::KqButton::Click, this, &FrmTester::CmdHide_Click);
  connect(cmdVin_, &gui::KqButton::Click, this, &FrmTester::CmdVin_Click);
  connect(cmdClearMil_, &gui::KqButton::Click, this, &FrmTester::CmdClearMil_Click);
  connect(command1_, &gui::KqButton::Click, this, &FrmTester::Command1_Click);
  connect(grdPid_, &gui::FlexGrid::KeyUp, this, &FrmTester::GrdPid_KeyUp);
  connect(grdPid_, &gui::FlexGrid::DblClick, this, &FrmTester::GrdPid_DblClick);
  connect(grdPid_, &gui::FlexGrid::MouseDown, this, &FrmTester::GrdPid_MouseDown);
  connect(txtTarget_, &gui::TextBox::KeyUp, this, &FrmTester::TxtTarget_KeyUp);
  connect(txtPrio_, &gui::TextBox::KeyUp, this, &FrmTester::TxtPrio_KeyUp);

  // The port search may run inside the main window's display tick, which
  // then serves no tag pass until the link is back: the window looks at
  // the link itself as well.
  auto* vigilanza = new QTimer(this);
  connect(vigilanza, &QTimer::timeout, this, &FrmTester::ControllaCollegamento);
  vigilanza->start(100);

  // ---- The load ----
  if (owner) setWindowIcon(owner->window()->windowIcon());
  FileSelPar = ModMain::PercorsoBase + "/bin/SelPar.ini";
  aggiornamentoPendente_ = false;
  // The order matters: the language column and the definitions must be there before the selection
  // is marked on them, and ImpostaVista comes after all of these because it fills the grid from
  // them.
  CaricaLingua();
  LeggiColonnaLingua();
  CaricaDefinizioni();
  LeggiESegnaSelezione();
  ModTester::LeggiScriviSelPar(FileSelPar, DefinizioniPid, 1);
  const double dpi = gui::logicalDpi(this);
  resize(gui::twipsToPixels(kLarghezza, dpi), gui::twipsToPixels(kAltezza, dpi));
  ImpostaVista(kVistaSel);
  // Set again after the load so that the first free pass of GestioneRichieste fills the two
  // block-19 boxes, which until then show "0".
  aggiornamentoPendente_ = true;
  ModMain::TesterAperto = -1;
}

FrmTester::~FrmTester() { ModMain::TesterAperto = 0; }

// Leaves the close to go ahead. The open flag is cleared here as well as in the destructor,
// because with delete-on-close Qt destroys the object only after the close has been handled.
void FrmTester::QueryUnload(int& Cancel, int UnloadMode) {
  (void)UnloadMode;
  Cancel = 0;
  ModMain::TesterAperto = 0;
}

gui::KqButton* FrmTester::Pulsante(const std::string& nome) const { return get<gui::KqButton>(nome); }

ModTester::SuperficieTester FrmTester::Superficie() const { return {grdPid_, txtMsg0_, txtMsg1_, &dictionary()}; }

std::string FrmTester::testo(int n) const { return ModTester::TestoTester(&dictionary(), n); }

ModTester::IntestazioneGriglia FrmTester::intestazione() const {
  return {testo(7), testo(8), ColonnaLinguaPid, testo(29), testo(30)};
}

void FrmTester::disegnaImmagini() {
  immagini_.Off = interruttore(false, false);
  immagini_.On = interruttore(true, false);
  immagini_.FissoOff = interruttore(false, true);
  immagini_.FissoOn = interruttore(true, true);
  immagini_.GruppoAperto = gruppo(true);
  immagini_.GruppoChiuso = gruppo(false);
}

// ---- Texts ----

void FrmTester::CaricaLingua() {
  const gui::TextSource& d = dictionary();
  BaseTestiTester = ModTester::TrovaVoceDizionario(d, d.IdLingua(), "[FrmTestOBD]");
  setWindowTitle(gui::fromAnsi(d.VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));
  // Each pair is a button and its text number. The numbers follow the buttons from 0 to 5, except
  // that CmdHide takes 26. Command1 is not listed because it shows only its picture.
  const std::pair<gui::KqButton*, int> didascalie[] = {{cmdSelPid_, 0}, {cmdvalPid_, 1}, {cmdFreeze_, 2}, {cmdError_, 3},
                                                        {cmdVin_, 4},    {cmdClearMil_, 5}, {cmdHide_, 26}};
  for (const auto& [b, n] : didascalie) b->setCaption(gui::fromAnsi(testo(n)));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FrmTester::LeggiColonnaLingua() {
  // Column 4 stays in force when the PID file cannot be read; otherwise the column found for the
  // language code replaces it.
  ColonnaLinguaPid = 4;
  const std::string file = ModMain::PercorsoBase + "/lng/PIDs$01$02.ini";
  const auto bytes = platform::readFileBytes(file);
  if (!bytes) return;
  // The short code of the current language, as the program's dictionary
  // holds it.
  const int lingua = dictionary().IdLingua();
  const std::string sigla = lingua >= 0 ? ModMain::Dizionario.Sigla(lingua) : std::string();
  ColonnaLinguaPid = ModTester::ColonnaLinguaDaTesto(*bytes, sigla);
}

// Takes the first comma-separated field of the first line of the current language file, trimmed.
// Gives an empty string when no language file is set, it cannot be read or has no lines, or the
// name found does not exist on disk.
std::string FrmTester::NomeFileDizionario() const {
  const std::string& file = ModMain::Dizionario.PathAttualeLingua();
  const auto bytes = file.empty() ? std::nullopt : platform::readFileBytes(file);
  if (!bytes) return "";
  const auto righe = platform::splitLines(*bytes);
  if (righe.empty()) return "";
  const std::string nome = ModGlobFunct::Trim(ModGlobFunct::Dividi(righe[0], ',')[0]);
  return ModGlobFunct::EsisteFile(nome) ? nome : "";
}

// The added backslash ensures that the wanted name is the last part but one. "C:\a\b.txt" splits
// into "C:", "a", "b.txt" and an empty part, giving "b.txt"; a bare "b.txt" gives itself. Only
// backslashes separate, and a path that already ends in one gives an empty name.
std::string FrmTester::EstraiNomeFile(const std::string& percorso) {
  const auto parti = ModGlobFunct::Dividi(percorso + "\\", '\\');
  return parti.size() >= 2 ? parti[parti.size() - 2] : percorso;
}

// ---- Definitions and selection ----

void FrmTester::CaricaDefinizioni() {
  std::string pid = ModMain::PercorsoBase + "/lng/PIDs$01$02.ini";
  ModTester::CaricaPid(DefinizioniPid, pid);
  std::string dtc;
  ModTester::CaricaDescrizioniDtc(DescrizioniDtc, dtc);
  std::string info;
  ModTester::CaricaInfoObd(DefinizioniInfoObd, info);
}

// Needs the definitions loaded, since it works on them in place. Without block 19 an empty block
// is used, so the marking still runs on every reload.
void FrmTester::LeggiESegnaSelezione() {
  ModTester::LeggiScriviSelPar(FileSelPar, DefinizioniPid, 0);
  const BloccoEcu vuoto;
  const BloccoEcu* b19 = blocco(19);
  ModTester::SegnaPidSupportati(b19 ? *b19 : vuoto, DefinizioniPid);
}

// ---- Views ----

void FrmTester::ImpostaVista(int32_t v) {
  VistaTester = v;
  // The array is in the order of the view numbers, so view v lights entry v - 1: view 1 is
  // CmdSelPid, view 6 CmdHide. Command1_Click repeats the same order for its caption; a change
  // here must be made there too.
  gui::KqButton* pulsanti[] = {cmdSelPid_, cmdvalPid_, cmdFreeze_, cmdError_, cmdVin_, cmdHide_};
  for (gui::KqButton* b : pulsanti) b->setBackColor(kSfondo);
  if (v >= 1 && v <= 6) pulsanti[v - 1]->setBackColor(kVistaAttiva);
  RicaricaLaGrigllia();
}

void FrmTester::RicaricaLaGrigllia() {
  const BloccoEcu vuoto;
  const BloccoEcu* b19 = blocco(19);
  switch (VistaTester) {
    case kVistaSel:
      LeggiESegnaSelezione();
      ModTester::CompilaGrigliaSelezione(*grdPid_, DefinizioniPid, intestazione(), immagini_);
      break;
    case kVistaPid:
      // The selection and value views go back to the selection file on each reload, so a change to
      // the selection has to be saved before the grid is filled again.
      LeggiESegnaSelezione();
      ModTester::CompilaGrigliaValori(*grdPid_, DefinizioniPid, intestazione(), immagini_);
      break;
    case kVistaFreeze:
      ModTester::SegnaPidSupportati(b19 ? *b19 : vuoto, DefinizioniPid);
      ModTester::CompilaGrigliaRisultati(*grdPid_, DefinizioniPid, intestazione());
      break;
    default:
      break;  // the grid keeps what the last request wrote
  }
}

void FrmTester::CmdSelPid_Click() { ImpostaVista(kVistaSel); }
void FrmTester::CmdvalPid_Click() { ImpostaVista(kVistaPid); }

void FrmTester::CmdFreeze_Click() {
  ImpostaVista(kVistaFreeze);
  // The tag is the whole request: it waits here until GestioneRichieste can queue it. Clicking
  // again before that sets the same tag, so it still leads to one operation. The view is switched
  // first, which lets a lost request be reported in the right view.
  cmdFreeze_->setTag("1");
}

void FrmTester::CmdError_Click() {
  ImpostaVista(kVistaErrori);
  cmdError_->setTag("1");
}

void FrmTester::CmdVin_Click() {
  ImpostaVista(kVistaVin);
  cmdVin_->setTag("1");
}

void FrmTester::CmdHide_Click() {
  ImpostaVista(kVistaHide);
  cmdHide_->setTag("1");
}

// Tag "2", set while value 0 of block 2 is not zero, leads to a write into block 2 (operation 27).
// Tag "1" sends operation 93 to the car.
void FrmTester::CmdClearMil_Click() { cmdClearMil_->setTag(valore(2, 0) != 0 ? "2" : "1"); }

void FrmTester::Command1_Click() {
  std::vector<ModTester::RigaReport> righe;
  for (int r = 0; r < grdPid_->Rows(); ++r) {
    ModTester::RigaReport riga;
    for (int c = 0; c < grdPid_->Cols(); ++c) riga.Celle.push_back(gui::toAnsi(grdPid_->TextMatrix(r, c)));
    // A row of height 0 is one the grid hides, and the report is told so rather than losing the
    // row. The header, row 0, is never marked hidden.
    riga.Nascosta = r > 0 && grdPid_->RowHeight(r) == 0;
    righe.push_back(std::move(riga));
  }
  gui::KqButton* pulsanti[] = {cmdSelPid_, cmdvalPid_, cmdFreeze_, cmdError_, cmdVin_, cmdHide_};
  const std::string didascalia =
      VistaTester >= 1 && VistaTester <= 6 ? gui::toAnsi(pulsanti[VistaTester - 1]->Caption()) : std::string();
  ModTester::CreaReportHtml(ModMain::PercorsoBase, VistaTester, didascalia, righe, {testo(21), testo(22)});
}

// ---- Tag pass ----

bool FrmTester::serviTag(gui::Control* c, const char* tag, int32_t codice, bool indicatore, bool disabilita) {
  // The result tells whether this control had a request waiting, not whether it was queued. When
  // the queue refuses, the tag stays for the next pass and the caller's chain still stops here, so
  // later requests do not overtake it.
  if (c->Tag() != tag) return false;
  if (ModMain::RichiediOperazione(codice, indicatore)) {
    c->setTag("");
    if (disabilita) {
      // The window stays disabled while the car is asked, and the code is remembered so that
      // rinunciaSenzaCollegamento can withdraw exactly this request if the link goes.
      setEnabled(false);
      richiestaInAttesa_ = codice;
    }
  }
  return true;
}

void FrmTester::rinunciaSenzaCollegamento() {
  std::vector<int32_t> perse;
  if (richiestaInAttesa_ != 0) {
    // Queued, but the link went before the executor could send it: it
    // would wait for a connection that may never come, the window disabled
    // and nothing said.
    if (ModMain::OperazioneRichiesta == richiestaInAttesa_) ModMain::OperazioneRichiesta = 0;
    // The request counts as lost in either case, but the shared slot is cleared only when it still
    // holds this code, so an operation queued by someone else is left alone.
    perse.push_back(richiestaInAttesa_);
    richiestaInAttesa_ = 0;
    setEnabled(true);
  }
  // Only requests to the car are dropped. The tags of the grid and the target box, and tag "2" on
  // CmdClearMil, stand for block writes and stay set.
  const std::pair<gui::Control*, int32_t> richieste[] = {
      {cmdFreeze_, 90}, {cmdError_, 91}, {cmdHide_, 95}, {cmdClearMil_, 93}, {cmdVin_, 92}};
  for (const auto& [c, codice] : richieste)
    if (c->Tag() == "1") {
      c->setTag("");
      perse.push_back(codice);
    }
  // Each view shows its own request's outcome: the one of the view the
  // user last asked for, and the clear's in the message box.
  const std::pair<int32_t, int32_t> viste[] = {{90, kVistaFreeze}, {91, kVistaErrori}, {95, kVistaHide}, {92, kVistaVin}};
  // If 90 and 91 are both lost while the error view is shown, only 91 is reported, because the
  // grid belongs to that view. A lost 93 is reported in any view.
  for (int32_t codice : perse) {
    bool mostra = codice == 93;
    for (const auto& [c, v] : viste) mostra |= c == codice && v == VistaTester;
    if (!mostra) continue;
    ModTester::RichiestaNonInviata(Superficie(), codice);
    if (codice == 93) {
      // Shown as long as a clear's outcome, unless a request took the box.
      const QString detto = txtMsg0_->Text();
      // The text is captured by value, so after five seconds the box is hidden only if it still
      // shows this message and no request has disabled the window. Giving the window as context
      // drops the timer if the window is destroyed first.
      QTimer::singleShot(5000, this, [this, detto] {
        if (txtMsg0_->Text() != detto || !isEnabled()) return;
        txtMsg0_->setVisible(false);
        txtMsg1_->setVisible(false);
      });
    }
  }
}

// Runs from the window's own timer and at the start of each GestioneRichieste. Repeated calls do
// no more work, since giving up a request also clears its tag or its code.
void FrmTester::ControllaCollegamento() {
  // The request the window waited for has run: the executor gave the
  // window back.
  if (richiestaInAttesa_ != 0 && isEnabled()) richiestaInAttesa_ = 0;
  // Searching the port, offline or closing: no request can go out now.
  const int32_t stato = ModMain::StatoConnessione;
  if (stato == 0 || stato == 4 || stato == 5) rinunciaSenzaCollegamento();
}

// Queues at most one operation per pass and none while another is pending. A due refresh takes a
// pass of its own, before any new request.
void FrmTester::GestioneRichieste() {
  ControllaCollegamento();
  if (ModMain::OperazioneRichiesta != 0) return;
  if (aggiornamentoPendente_) {
    aggiornamentoPendente_ = false;
    AggiornaVisualizzazione();
    return;
  }
  // The branches are empty because serviTag does the work; the order is the priority. Block-19
  // writes go first, then the car requests, with CmdVin last.
  if (serviTag(grdPid_, "1", 87, true, false)) {
  } else if (serviTag(txtTarget_, "1", 87, true, false)) {
  } else if (serviTag(cmdFreeze_, "1", 90, false, true)) {
  } else if (serviTag(cmdError_, "1", 91, false, true)) {
  } else if (serviTag(cmdHide_, "1", 95, false, true)) {
  } else if (cmdClearMil_->Tag() == "2") {
    // The engine runs on gas: the ECU switches the MIL off itself once the
    // request bit is set; no clear goes to the car.
    ModBlck::ModificheBlocco2 = {ParametroScrittura{0x40, 2, 0x40}};
    // The write list has to be filled before operation 27 is queued. If the queue refuses, tag "2"
    // stays and the next pass sets the same list again.
    serviTag(cmdClearMil_, "2", 27, true, false);
    setEnabled(true);
  } else if (serviTag(cmdClearMil_, "1", 93, false, true)) {
  } else {
    serviTag(cmdVin_, "1", 92, false, true);
  }
  const int32_t op = ModMain::OperazioneRichiesta;
  // Marks the boxes for a refresh, which happens only once the slot is 0 again, so they then show
  // the blocks as they stand after the operation. Codes 88 and 89 do not ask for one.
  if (op != 0 && op != 88 && op != 89) aggiornamentoPendente_ = true;
}

void FrmTester::AggiornaVisualizzazione() {
  std::string target, prio;
  // The order of the values must match TxtTarget_KeyUp, which writes each field back to the index
  // it came from: target field 1 is index 52 and field 8 is 59, while the fifth priority field is
  // index 60. Setting the texts replaces anything typed there.
  for (int v = 52; v <= 59; ++v) target += (v > 52 ? " " : "") + std::to_string(valore(19, v));
  for (int v : {16, 17, 18, 19, 60, 61}) prio += (prio.empty() ? "" : " ") + std::to_string(valore(19, v));
  txtTarget_->setText(gui::fromAnsi(target));
  txtPrio_->setText(gui::fromAnsi(prio));
}

// ---- Refresh ----

void FrmTester::AggiornaRealTime() {
  AggiornaValoriPidMonitorati();
  AbilitazioneTasti();
}

void FrmTester::AbilitazioneTasti() {
  // All four conditions must hold. AggiornaValoriPidMonitorati tests the same ones, but with value
  // 0 of block 19 in place of that of block 12.
  const bool possibile = (valore(2, 2) & 0x04) != 0 && valore(12, 1) != 11 && valore(12, 0) > 0 && (valore(1, 37) & 1) != 0;
  // CmdClearMil is left out of this group because it stays usable on gas, where its click takes
  // the route through the ECU instead of asking the car.
  gui::KqButton* richieste[] = {cmdError_, cmdHide_, cmdFreeze_, cmdVin_};
  if (!possibile) {
    // The state of CmdvalPid stands for the last outcome of the test, so the buttons are switched
    // only when it changes. CmdFreeze plays the same part for the gas state below.
    if (cmdvalPid_->isEnabled()) {
      for (gui::KqButton* b : richieste) b->setEnabled(false);
      cmdClearMil_->setEnabled(false);
      cmdvalPid_->setEnabled(false);
    }
    return;
  }
  if (!cmdvalPid_->isEnabled()) {
    cmdvalPid_->setEnabled(true);
    cmdClearMil_->setEnabled(true);
  }
  // On gas the ECU holds the OBD link: the car cannot be asked.
  if (valore(2, 0) != 0 && cmdFreeze_->isEnabled()) {
    for (gui::KqButton* b : richieste) b->setEnabled(false);
  } else if (valore(2, 0) == 0 && !cmdFreeze_->isEnabled()) {
    for (gui::KqButton* b : richieste) b->setEnabled(true);
  }
}

void FrmTester::AggiornaValoriPidMonitorati() {
  if (VistaTester != kVistaPid) return;
  if (!((valore(2, 2) & 0x04) != 0 && valore(12, 1) != 11 && valore(19, 0) > 0 && (valore(1, 37) & 1) != 0)) return;
  const BloccoEcu* b18 = blocco(18);
  for (int r = 1; r < grdPid_->Rows(); ++r) {
    const int32_t k = ModTester::IndiceRiga(*grdPid_, r, DefinizioniPid.size());
    const int32_t s = k >= 0 ? DefinizioniPid[static_cast<size_t>(k)].IndiceMonitor : -1;
    std::string t;
    // A slot the block does not hold shows no value rather than a stale one.
    if (s >= 0 && b18 && b18->Valori.size() > static_cast<size_t>(4 * s + 6)) {
      // Slot s takes four values starting at 4 * s + 3: slot 0 uses 3 to 6, slot 2 uses 11 to 14,
      // so the block must hold at least 15 values for slot 2. Each is cut to one byte before the
      // answer is put together.
      const auto v = [&](int i) { return ModBlck::ValoreOZero(*b18, static_cast<size_t>(4 * s + i)) & 0xFF; };
      const std::string risposta = ModTester::RispostaDaDati(v(3), v(4), v(5), v(6));
      t = ModTester::CalcolaValorePid(risposta, k, DefinizioniPid, ColonnaLinguaPid) + " " +
          ModTester::UnitaPid(k, DefinizioniPid);
    }
    const QString q = gui::fromAnsi(t);
    // The cell is written only when its text differs, which spares the grid needless redrawing at
    // each refresh.
    if (grdPid_->TextMatrix(r, 2) != q) grdPid_->setTextMatrix(r, 2, q);
  }
}

// ---- Selection, groups and the block-19 boxes ----

void FrmTester::GrdPid_KeyUp(int& KeyCode, int Shift) {
  if (KeyCode == gui::vbKeySpace && VistaTester == kVistaSel) {
    grdPid_->setRedraw(false);
    // The switch picture is put into the current cell, so the column is set first; the row is
    // already the selected one.
    grdPid_->setCol(2);
    const int32_t k = ModTester::IndiceRiga(*grdPid_, grdPid_->Row(), DefinizioniPid.size());
    BloccoEcu* b19 = blocco(19);
    if (k >= 0 && b19) {
      DefinizionePid& d = DefinizioniPid[static_cast<size_t>(k)];
      // Worked out before anything is changed. A fixed PID is refused first; switching off needs
      // no free place; switching on needs both a supported PID and room. An unsupported PID with
      // room left changes nothing and shows no message.
      const bool libero = ModTester::PidMonitorabile(*b19, d);
      const std::string titolo = ModMain::TitoloProgramma;
      if (ModTester::PidFisso(d)) {
        gui::MsgBox(testo(25), gui::vbOKOnly, titolo);
      } else if (d.Monitorato) {
        d.Monitorato = 0;
        grdPid_->setCellPicture(immagini_.Off);
      } else if (d.Supportato && libero) {
        d.Monitorato = -1;
        grdPid_->setCellPicture(immagini_.On);
      } else if (!libero) {
        gui::MsgBox(testo(6), gui::vbOKOnly, titolo);
      }
      ModTester::ComponiPidMonitorati(*b19, DefinizioniPid, ModBlck::ModificheBlocco19);
      // Saved at once, because reloading the selection or value view reads this file again and an
      // unsaved change would be lost.
      ModTester::LeggiScriviSelPar(FileSelPar, DefinizioniPid, 1);
      grdPid_->setCol(0);
      grdPid_->setColSel(grdPid_->Cols() - 1);
      grdPid_->setTag("1");
    }
    grdPid_->setRedraw(true);
  }
  // Keys are passed on in every view, so Esc and the key for the hidden boxes also work while the
  // grid has the focus.
  Form_KeyUp(KeyCode, Shift);
}

// A double click counts as the space bar on the current row, so the same checks apply, and outside
// the selection view it toggles nothing.
void FrmTester::GrdPid_DblClick() {
  int tasto = gui::vbKeySpace;
  GrdPid_KeyUp(tasto, 0);
}

void FrmTester::GrdPid_MouseDown(int Button, int Shift, double X, double Y) {
  (void)Button;
  (void)Shift;
  (void)Y;
  // The row pressed becomes the current one before the press is judged.
  if (grdPid_->MouseRow() >= grdPid_->FixedRows() && grdPid_->MouseRow() < grdPid_->Rows())
    grdPid_->setRow(grdPid_->MouseRow());
  grdPid_->setRedraw(false);
  // Column 2 if there is one, otherwise the last, as the grid may have fewer than three columns.
  grdPid_->setCol(std::min(2, grdPid_->Cols() - 1));
  const int32_t k = ModTester::IndiceRiga(*grdPid_, grdPid_->Row(), DefinizioniPid.size());
  // Only the left half of the first column opens or closes a group: with a width of 600, X from 0
  // up to but not including 300.
  if (X >= 0 && X < grdPid_->ColWidth(0) / 2 && k >= 0) {
    DefinizionePid& testa = DefinizioniPid[static_cast<size_t>(k)];
    if (testa.StatoGruppo == 1 || testa.StatoGruppo == 2) {
      testa.StatoGruppo = testa.StatoGruppo == 1 ? 2 : 1;
      // The members of a group share the Pid of its head. They hold state 3 while the head is 1
      // and state 4 while it is 2, so both must change together; entries in other states, the head
      // included, are passed over.
      for (auto& d : DefinizioniPid) {
        if (d.Pid != testa.Pid) continue;
        if (testa.StatoGruppo == 1 && d.StatoGruppo == 4) d.StatoGruppo = 3;
        else if (testa.StatoGruppo == 2 && d.StatoGruppo == 3) d.StatoGruppo = 4;
      }
      RicaricaLaGrigllia();
    }
  }
  // Every press marks the whole row: now, and again once the grid has
  // moved its current cell to the cell pressed.
  auto segnaRiga = [this] {
    grdPid_->setCol(0);
    grdPid_->setColSel(grdPid_->Cols() - 1);
  };
  segnaRiga();
  grdPid_->setRedraw(true);
  QTimer::singleShot(0, this, segnaRiga);
}

void FrmTester::Form_KeyUp(int& KeyCode, int Shift) {
  if (KeyCode == gui::vbKeyEscape) {
    // As the close box: the window goes, and the next opening loads it anew.
    KeyCode = 0;
    close();
    return;
  }
  if (KeyCode == 80 && Shift == 1) {
    // Shift with P shows or hides both boxes together, taking the state of TxtTarget for the two.
    const bool mostra = txtTarget_->isHidden();
    txtTarget_->setVisible(mostra);
    txtPrio_->setVisible(mostra);
    RicaricaLaGrigllia();
  }
}

void FrmTester::TxtTarget_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode != gui::vbKeyReturn) return;
  // The list is built whole before it replaces the pending one, so a bad
  // box never leaves a half list for a write already queued.
  std::vector<int32_t> target, prio;
  const std::string titolo = ModMain::TitoloProgramma;
  if (!campiBox(*txtTarget_, 8, target)) {
    gui::MsgBox("TxtTarget.Text: Error!, 8 number", gui::vbOKOnly, titolo);
    return;
  }
  if (!campiBox(*txtPrio_, 6, prio)) {
    gui::MsgBox("TxtPrio.Text: Error!, 4 number", gui::vbOKOnly, titolo);
    return;
  }
  std::vector<ParametroScrittura> lista;
  // Eight target fields go to indices 52 to 59, then six priority fields to 16 to 19, 60 and 61,
  // so one Return always writes 14 values.
  for (int i = 0; i < 8; ++i) lista.push_back({target[static_cast<size_t>(i)], 52 + i, 0});
  const int indici[6] = {16, 17, 18, 19, 60, 61};
  for (int i = 0; i < 6; ++i) lista.push_back({prio[static_cast<size_t>(i)], indici[i], 0});
  ModBlck::ModificheBlocco19 = std::move(lista);
  // Set only after the new list is in place, because the tag lets GestioneRichieste queue the
  // write of that list.
  txtTarget_->setTag("1");
}

// Return in either box checks and writes both. The tag goes on TxtTarget in both cases, the one
// GestioneRichieste looks at.
void FrmTester::TxtPrio_KeyUp(int& KeyCode, int Shift) { TxtTarget_KeyUp(KeyCode, Shift); }

// ---- Resize ----

void FrmTester::keyReleaseEvent(QKeyEvent* event) {
  // Esc from wherever the focus is: the grid hands its keys on itself, the
  // buttons and the boxes leave theirs to the window.
  if (!event->isAutoRepeat() && gui::vbKeyCode(event) == gui::vbKeyEscape) {
    int tasto = gui::vbKeyEscape;
    Form_KeyUp(tasto, 0);
    return;
  }
  mainwindow::PaginaMDI::keyReleaseEvent(event);
}

void FrmTester::resizeEvent(QResizeEvent* event) {
  mainwindow::PaginaMDI::resizeEvent(event);
  Form_Resize();
}

void FrmTester::Form_Resize() {
  // Ignores a resize that arrives before the grid is built, and one caused by the moves made here.
  if (inResize_ || !grdPid_) return;
  inResize_ = true;
  // The texts are kept because refilling the grid for the new width would wipe out values and
  // results that came from earlier requests.
  std::vector<std::vector<QString>> testi(static_cast<size_t>(grdPid_->Rows()));
  for (int r = 0; r < grdPid_->Rows(); ++r)
    for (int c = 0; c < grdPid_->Cols(); ++c) testi[static_cast<size_t>(r)].push_back(grdPid_->TextMatrix(r, c));
  const double dpi = gui::logicalDpi(this);
  const double larghezza = gui::pixelsToTwips(width(), dpi), altezza = gui::pixelsToTwips(height(), dpi);
  const double sinistra = grdPid_->Left(), alto = grdPid_->Top();
  // The right margin equals the left one, with a minimum of 300 twips each way. At the design size
  // this gives 9555 - 120 = 9435 by 6135 - 660 - 60 = 5415, the grid's starting box.
  grdPid_->Move(sinistra, alto, std::max(300.0, larghezza - 2 * sinistra), std::max(300.0, altezza - alto - kMargineGriglia));
  RicaricaLaGrigllia();
  const double lm = grdPid_->Width() / 2;
  const double hm = txtMsg0_->Height();
  txtMsg0_->Move(sinistra + (grdPid_->Width() - lm) / 2, alto + (grdPid_->Height() - hm) / 2, lm, hm);
  // Moving the frame 15 twips up and left and making it 30 larger leaves an even rim of 15 around
  // the message box.
  txtMsg1_->Move(txtMsg0_->Left() - 15, txtMsg0_->Top() - 15, lm + 30, hm + 30);
  grdPid_->setRedraw(false);
  // Both bounds are checked because the refilled grid may have other rows or columns than the
  // saved one; only cells present in both get their text back.
  for (int r = 0; r < grdPid_->Rows() && static_cast<size_t>(r) < testi.size(); ++r)
    for (int c = 0; c < grdPid_->Cols() && static_cast<size_t>(c) < testi[static_cast<size_t>(r)].size(); ++c)
      grdPid_->setTextMatrix(r, c, testi[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  grdPid_->setRedraw(true);
  inResize_ = false;
}

}  // namespace diagnosis
