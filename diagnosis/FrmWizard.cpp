/*
 * Runs guided ECU tests as a state machine: Step picks the stage, and each tick refreshes the key,
 * engine and gas readings, redraws buttons and text, and acts on presses held as -1 in the Premuto
 * fields. A test typically goes from an instruction to 101 samples or a queued ECU test, then to a
 * result closed with Exit. Stages that write settings first wait until no operation is pending.
 * Two tests change block 15 while they run; they save the old values first and write them back
 * before the result is given. Step has to be set before the window is first shown.
 */
#include "diagnosis/FrmWizard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <map>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "diagnosis/FRM_KVRDiagnosi.h"
#include "diagnosis/ModDiagnosi.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModKvr.h"
#include "gui/Colors.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/ProgressBar.h"
#include "gui/Rounding.h"
#include "gui/WindowHelpers.h"
#include "maps/ModRetta.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"

namespace diagnosis {

namespace {

constexpr double kLarghezzaWizard = 8610, kAltezzaWizard = 4350;
const QString kA = QStringLiteral("\n");
const QString kAA = QStringLiteral("\n\n");

int32_t letto(int b, int i) { return ModBlck::ValoreBlocco(b, i); }
// Zero means no operation is queued or running, so a new one can be requested and the effect of
// the last one can be read.
bool codaLibera() { return ModMain::OperazioneRichiesta == 0; }

// Only replaces the shared list of changes; nothing is sent here. The caller then queues operation
// 54 or, when the program ends, calls the main window's write directly.
void scriviBlocco15(std::vector<ParametroScrittura> lista) {
  ModBlck::ModificheBlocco15 = std::move(lista);
}

}  // namespace

FrmWizard::FrmWizard(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmWizard", {kLarghezzaWizard, kAltezzaWizard}, owner, env) {
  setObjectName(QStringLiteral("FrmWizard"));
  setAttribute(Qt::WA_DeleteOnClose);
  gui::makeOwnedToolWindow(this, owner);
  gui::setAlwaysOnTop(this, true);
  // The marker has to be set before texts are looked up, since it names this window's section of
  // the language texts.
  setMarker("[Frm_Wizard]");
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0x00F0F0F0));
  setPalette(pal);
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::Label;
    c.name = "TXT_Istruzioni";
    c.box = {180, 150, 8250, 2880};
    c.font = {"Arial", 10, true};
    c.foreColor = 0x00000000;
    txtIstruzioni_ = add<gui::Label>(c);
    txtIstruzioni_->setWordWrap(true);
  }
  // The captions given here are placeholders until Form_Load puts in the translated ones.
  auto pulsante = [this](const char* nome, double left, const char* testo) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::KqButton;
    c.name = nome;
    c.box = {left, 3150, 2610, 495};
    c.font = {"Arial", 9, true};
    c.caption = gui::CaptionSource::fixed(testo);
    c.backColor = 0x00DDDDDD;
    return add<gui::KqButton>(c);
  };
  cmdEx_ = pulsante("CMD_Ex", 180, "Esci");
  cmdNo_ = pulsante("CMD_No", 3000, "No");
  cmdSi_ = pulsante("CMD_Si", 5820, "S\xEC");
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::ProgressBar;
    c.name = "Prog_Bar";
    c.box = {180, 3825, 8250, 300};
    progBar_ = add<gui::ProgressBar>(c);
    progBar_->setMin(0);
    progBar_->setMax(100);
  }
  connect(cmdSi_, &gui::KqButton::Click, this, [this] { CMD_Si_Click(); });
  connect(cmdNo_, &gui::KqButton::Click, this, [this] { CMD_No_Click(); });
  connect(cmdEx_, &gui::KqButton::Click, this, [this] { CMD_Ex_Click(); });
  setGeometryTwips(0, 0, kLarghezzaWizard, kAltezzaWizard);
  // Lets the end of the program put back block 15 even while a test is under way. The hook
  // captures this window, so the destructor must clear it.
  ModMain::RipristinoPrimaDellUscita = [this] { PreparaChiusuraProgramma(); };
}

FrmWizard::~FrmWizard() { ModMain::RipristinoPrimaDellUscita = nullptr; }

void FrmWizard::showEvent(QShowEvent* e) {
  // A window hidden and shown again keeps its progress; only the first show, or one after chiudi,
  // loads it from the start.
  if (!caricato_) {
    caricato_ = true;
    Form_Load();
  }
  PaginaMDI::showEvent(e);
}

void FrmWizard::CaricaLingua() {
  PaginaMDI::CaricaLingua();
  // The wizard's texts are found in the current language itself.
  texts().locate(dictionary().IdLingua() < 0 ? 0 : dictionary().IdLingua());
}

void FrmWizard::Form_Load() {
  if (auto* m = parentWidget() ? parentWidget()->window() : nullptr) {
    setWindowIcon(m->windowIcon());
    setWindowTitle(m->windowTitle());
  }
  PremutoSi = PremutoNo = PremutoEsci = 0;
  contatore_ = 0;
  Somma = Somma2 = Somma3 = 0;
  RipetiRichiesta = 0;
  AbletoExit = 0;
  Res = 0;
  // Cleared at each start; termina sets it to -1 only when a test ended with a conclusion.
  ModMain::DiagnosiConclusa = 0;
  cambiati_ = ripristinoInCorso_ = ripristinoFallito_ = false;
  // The texts must be located before the first T() below.
  CaricaLingua();
  // First stage of each test and the number of its opening text. Stage 10, for example, adds text
  // 20 below the title already in TitleDia.
  static const std::map<int, int> primi = {{10, 20}, {20, 32}, {30, 36}, {40, 37}, {50, 38}, {60, 39}};
  if (auto it = primi.find(Step); it != primi.end()) {
    TitleDia = TitleDia + kAA + T(it->second);
    tag_ = TitleDia;
    // These two tests need changed block 15 settings, so -1 makes their first tick save the old
    // values and queue the write before any button works.
    if (Step == 40 || Step == 60) RipetiRichiesta = -1;
  } else if (Step == 150) {
    setWindowTitle(T(28));
    tag_ = T(2);
  }
  txtIstruzioni_->setCaption(tag_);
  cmdSi_->setCaption(Step == 40 ? T(41) : T(3));
  cmdNo_->setCaption(Step == 40 ? T(40) : T(6));
  cmdEx_->setCaption(T(4));
  progBar_->setValue(0);
  // Centred on the screen of the main window.
  QScreen* schermo = parentWidget() ? parentWidget()->window()->screen() : nullptr;
  if (!schermo) schermo = QGuiApplication::primaryScreen();
  if (schermo) {
    const QRect r = schermo->availableGeometry();
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
  }
}

QString FrmWizard::Istruzione() const { return txtIstruzioni_->Caption(); }

void FrmWizard::pulsanti(bool si, bool no, bool esci) {
  // Called on every tick, so a button is touched only when its state really changes.
  if (cmdSi_->isEnabled() != si) cmdSi_->setEnabled(si);
  if (cmdNo_->isEnabled() != no) cmdNo_->setEnabled(no);
  if (cmdEx_->isEnabled() != esci) cmdEx_->setEnabled(esci);
}

void FrmWizard::mostra(const QString& testo) {
  // A refused restore stays told until Exit tries again.
  const QString t = ripristinoFallito_ ? testo + kAA + T(17) : testo;
  if (txtIstruzioni_->Caption() != t) txtIstruzioni_->setCaption(t);
}

void FrmWizard::progresso(int32_t valore) {
  progBar_->setValue(std::clamp(valore, 0, 100));
}

void FrmWizard::avviso(const QString& motivo) {
  // Somma3 serves here as a mark that a warning was shown. The stages that sum into it set it back
  // to 0 before they start sampling.
  Somma3 = 1;
  tag_ = T(1) + kAA + motivo;
  if (SuonaAvviso) SuonaAvviso();
}

QString FrmWizard::due(double x) const {
  // Ties go to the even digit, so 0.125 is shown as 0.12, with the program's decimal separator.
  return gui::numberToText(gui::roundHalfEven(x, 2), QString::fromStdString(ModMain::SeparatoreDecimale));
}

QString FrmWizard::testoChiave() const { return chiave_ ? T(23) : T(22); }

QString FrmWizard::testoPressione() const {
  // The converted pressure is divided by 1000 for display: 1234 is shown as 1.23, followed by the
  // key state text.
  const float p = PressioneGas(letto(1, 34));
  return T(21) + QStringLiteral(" ") + due(p / 1000.0) + QStringLiteral(" ") + testoChiave();
}

QString FrmWizard::erroreTest(uint8_t stato) const {
  // The status is passed on as a signed byte, so the 0xFF that callers use for an incomplete reply
  // arrives as -1.
  return QString::fromLatin1(ModKvr::TestoErroreWizard(static_cast<int8_t>(stato), -1, 0, -1).c_str());
}

// ---------------------------------------------------------------- ends

void FrmWizard::chiudi() {
  // Presses still held are dropped, so that none is acted on after the window has ended.
  PremutoSi = PremutoNo = PremutoEsci = 0;
  // Must come before close(), because QueryUnload refuses to close while this is 0.
  AbletoExit = -1;
  close();
  // Until its deletion comes round, a new start may still find this window:
  // it then loads afresh like a new one.
  caricato_ = false;
  ModMain::WizardAttivo = 0;
}

void FrmWizard::termina(int indice, int32_t stato, const QString& testo, bool conclusa) {
  // The result is stored before the diagnosis page is refreshed, so that AggiornaStato finds the
  // new state.
  ModMain::StatoDiagnosi[static_cast<size_t>(indice)] = stato;
  if (conclusa) ModMain::DiagnosiConclusa = -1;
  mainwindow::MDIFrm* m = qobject_cast<mainwindow::MDIFrm*>(parentWidget() ? parentWidget()->window() : nullptr);
  // Falls back to the single main window instance when the parent is not one. If the page is not
  // found, the result is still stored and the wizard still closes.
  if (!m) m = mainwindow::MDIFrm::Istanza();
  if (auto* p = m ? dynamic_cast<FRM_KVRDiagnosi*>(m->Form("FRM_KVRDiagnosi")) : nullptr) {
    p->ImpostaSuggerimento(testo);
    p->AggiornaStato();
  }
  chiudi();
}

// ---------------------------------------------------------------- block-15 test settings

std::vector<ParametroScrittura> FrmWizard::modificheRipristino() const {
  // The list depends on Step: stages 40 to 43 restore parameters 32 and 33, any other stage the
  // eight cylinder states at 15 to 22. Step must therefore stay within the same test until the
  // restore is confirmed.
  if (Step >= 40 && Step <= 43) return {{ValoreSalvato32, 32, 0}, {ValoreSalvato33, 33, 0}};
  std::vector<ParametroScrittura> l;
  for (int k = 0; k < 8; ++k) l.push_back({StatiCilindroSalvati[static_cast<size_t>(k)], 15 + k, 0});
  return l;
}

bool FrmWizard::ripristinoConfermato() const {
  // Gone offline since the restore was queued: only the image took it.
  if (ripristinoDaCollegato_ && ModMain::StatoConnessione == 4) return false;
  // The write counts as done only if every saved value is read back from block 15; a single
  // difference means failure.
  for (const ParametroScrittura& e : modificheRipristino())
    if (letto(15, e.Indice) != e.Valore) return false;
  return true;
}

void FrmWizard::ripristinaPoi(int indice, Fine fine) {
  // The press is used up first. If the request is refused below, the stage stays as it is and the
  // user has to press Exit again.
  PremutoEsci = 0;
  scriviBlocco15(modificheRipristino());
  if (!ModMain::RichiediOperazione(54, false)) return;
  ripristinoFallito_ = false;
  ripristinoInCorso_ = true;
  // Remembers whether the link was up when the restore was queued. If it was already offline, a
  // match in the block image is enough to confirm it.
  ripristinoDaCollegato_ = ModMain::StatoConnessione != 4;
  // The ending is only noted here; serviRipristino carries it out once the values have been read
  // back.
  fineIndice_ = indice;
  fine_ = fine;
}

// While a restore waits: no button, and the end once the ECU took it.
bool FrmWizard::serviRipristino(bool libera) {
  if (!ripristinoInCorso_) return false;
  pulsanti(false, false, false);
  mostra(tag_ + kAA + T(19));
  // Still queued or running: true tells the tick to skip the stage, which also keeps Step
  // unchanged.
  if (!libera) return true;
  ripristinoInCorso_ = false;
  if (!ripristinoConfermato()) {
    // The stage takes over again with the failure text added by mostra. cambiati_ stays set, so
    // Exit or the end of the program tries the restore again.
    ripristinoFallito_ = true;
    return false;
  }
  cambiati_ = false;
  // Only tests 3 and 5 change block 15, so index 3 takes text 56 and the other case, index 5,
  // takes 72.
  if (fine_ == Fine::Abbandono) abbandona(fineIndice_, fineIndice_ == 3 ? 56 : 72);
  else verdetto(fineIndice_, true);
  return true;
}

void FrmWizard::PreparaChiusuraProgramma() {
  // From here on the window no longer refuses to close, whether or not the restore below succeeds.
  AbletoExit = -1;
  ModMain::WizardAttivo = 0;
  // Nothing to put back when no test settings were written or they have already been restored.
  if (!cambiati_) return;
  bool fatto = false;
  if (auto* m = mainwindow::MDIFrm::Istanza(); m && ModPipe::BridgeAttivo()) {
    scriviBlocco15(modificheRipristino());
    // Writes at once instead of queueing, since the program is ending and no later tick could
    // confirm the result. Both the return value and the values read back must agree.
    fatto = m->ScriviBlocco15() == -1 && ripristinoConfermato();
  }
  if (fatto) {
    cambiati_ = false;
    return;
  }
  gui::MsgBox(T(18).toLatin1().toStdString(), gui::vbOKOnly + gui::vbExclamation, ModMain::TitoloProgramma);
}

void FrmWizard::QueryUnload(int& Cancel, int UnloadMode) {
  (void)UnloadMode;
  if (AbletoExit != 0) return;
  Cancel = 1;
  // A direct close is refused with a warning sound while a test runs; the window ends through
  // chiudi or with the program.
  if (SuonaAvviso) SuonaAvviso();
}

// ---------------------------------------------------------------- the tick

void FrmWizard::TMR_Wizard_Proc() {
  // The readings are taken once per tick, so every check a stage makes in that tick sees the same
  // state.
  chiave_ = (letto(1, 37) & 0x01) != 0;
  motore_ = letto(1, 32) > 0;
  gas_ = letto(2, 1) != 0;
  const bool libera = codaLibera();
  // No stage runs while a restore is waiting, so no press can start another operation in between.
  if (serviRipristino(libera)) return;
  switch (Step) {
    case 10: passo10(libera); break;
    case 11:
      pulsanti(false, false, true);
      mostra(tag_ + kAA + testoPressione());
      progresso(contatore_);
      // There is no known duration while waiting for the key, so the bar climbs in steps of 10 up
      // to 100 and starts over at 0.
      contatore_ += 10;
      if (contatore_ > 100) contatore_ = 0;
      if (PremutoEsci == -1) return abbandona(0, 24);
      if (chiave_) {
        tag_ = T(25);
        contatore_ = 0;
        Somma = Somma2 = 0;
        Step = 12;
      }
      break;
    case 12: case 21: case 42: case 51: passoMisura(Step); break;
    case 13: case 22: case 32:
      pulsanti(false, false, true);
      mostra(tag_);
      if (PremutoEsci == -1) {
        if (Step == 32) Res = -1;
        // Stages 13, 22 and 32 changed no settings, so the verdict is recorded directly, under
        // index 0, 1 or 2.
        verdetto(Step == 13 ? 0 : Step == 22 ? 1 : 2, false);
      }
      break;
    case 20: passo20(); break;
    case 30: passo30(); break;
    case 31: passo31(libera); break;
    case 40: passo40(libera); break;
    case 41: passo41(libera); break;
    case 43: case 62:
      pulsanti(false, false, true);
      mostra(tag_);
      // The test settings are still in force here, so the verdict comes only after the restore. A
      // press made while the queue is busy is held until it is free.
      if (PremutoEsci == -1 && libera) ripristinaPoi(Step == 43 ? 3 : 5, Fine::Verdetto);
      break;
    case 50: passo50(); break;
    case 52: passo52(libera); break;
    case 60: passo60(libera); break;
    case 61: passo61(libera); break;
    case 150: passo150(); break;
    case 151: passo151(); break;
    case 152: passo152(libera); break;
    case 200:
      pulsanti(false, false, true);
      mostra(tag_);
      if (PremutoEsci == -1) chiudi();
      break;
    default: break;
  }
}

void FrmWizard::passo10(bool) {
  pulsanti(true, false, true);
  // The live pressure is added only after a refused Yes has set Somma3.
  mostra(Somma3 < 1 ? tag_ : tag_ + kAA + testoPressione());
  if (PremutoEsci == -1) return abbandona(0, 24);
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  // This test starts with the key off; the next stage waits for it to be turned on.
  if (chiave_) {
    Somma3 = 1;
    tag_ = T(1) + kAA + T(8);
    if (SuonaAvviso) SuonaAvviso();
    return;
  }
  tag_ = T(11);
  contatore_ = 0;
  Somma = Somma2 = 0;
  Step = 11;
}

// One sample per tick of procedures 1, 2, 4 and 5; the verdict after 101.
void FrmWizard::passoMisura(int passo) {
  // No button works while sampling, so a measurement runs to its end once begun.
  pulsanti(false, false, false);
  if (passo == 12) {
    const float p = PressioneGas(letto(1, 34));
    // Summed in hundreds: a pressure of 1234 adds 12. The mean handed to the check is therefore in
    // the same reduced unit.
    Somma += static_cast<int64_t>(gui::roundHalfEven(p / 100.0));
    mostra(tag_ + kAA + testoPressione());
  } else if (passo == 21) {
    const auto t1 = static_cast<float>(letto(1, 42)), t2 = static_cast<float>(letto(1, 43));
    Somma += static_cast<int64_t>(gui::roundHalfEven(t1));
    // The second temperature is summed in Somma3, which passo20 set to 0 together with the other
    // sums.
    Somma3 += static_cast<int64_t>(gui::roundHalfEven(t2));
    mostra(tag_ + kAA + T(34) + QStringLiteral(" ") + gui::numberToText(t1) + kA + T(35) + QStringLiteral(" ") +
           gui::numberToText(t2));
  } else {
    const auto x = static_cast<float>(letto(1, passo == 42 ? 33 : 48));
    // Summed in tens, while the text shows thousands: a reading of 1234 adds 123 and is shown as
    // 1.23.
    Somma += static_cast<int64_t>(gui::roundHalfEven(x / 10.0));
    mostra(tag_ + kAA + T(passo == 42 ? 62 : 66) + QStringLiteral(" ") + due(x / 1000.0));
  }
  progresso(contatore_);
  ++contatore_;
  // The counter starts at 0 and goes up after each sample, so the check is first passed at 101,
  // which is also the divisor of the mean.
  if (contatore_ <= 100) return;
  const DatiDiagnosi& d = Diagnosi;
  const int32_t media = Media(Somma, contatore_);
  switch (passo) {
    case 12: {
      // Each case moves Step on before it may open a message box, so a tick arriving meanwhile
      // would not add another sample.
      Step = 13;
      const bool buona = PressioneGasBuona(media, d);
      tag_ = T(buona ? 30 : 31);
      Res = buona ? -1 : 0;
      break;
    }
    case 21: {
      Step = 22;
      const bool buona = TemperaturaBuona(media, d);
      tag_ = T(buona ? 43 : 44);
      Res = buona ? -1 : 0;
      if (TemperaturaBuona(Media(Somma3, contatore_), d)) {
        tag_ += kA + T(45);
      } else if (gui::MsgBox(T(46).toLatin1().toStdString(), gui::vbYesNo, ModMain::TitoloProgramma) == gui::vbYes) {
        tag_ += kA + T(47);
        Res = 0;
      } else {
        tag_ += kA + T(48);
      }
      tag_ += kA + T(Res == -1 ? 49 : 50);
      break;
    }
    case 42: {
      Step = 43;
      // The pressure row is looked up by the identifier in the ECU's block 15 and, when that is
      // unknown, by the one in the default fuel file.
      int32_t riga = RigaPressionePerId(d, letto(15, 47));
      if (riga < 0) {
        int32_t id = 0;
        if (ModMain::LeggiSezioneInBlocco(15, ModMain::FileDefaultCarburante(), "[BLK_6]", 47, id))
          riga = RigaPressionePerId(d, id);
      }
      // No row for the system: nothing to compare with is no pass.
      const bool buona = riga >= 0 && PressioneTestBuona(media, d.TabellaPressione[static_cast<size_t>(riga)]);
      tag_ = T(buona ? 63 : 64);
      Res = buona ? -1 : 0;
      break;
    }
    default: {
      Step = 52;
      tag_.clear();
      // Starts as a change of parameter 5 with value 0. It is written only if Res becomes -1
      // below.
      modificaMap_ = {0, 5, 8};
      Res = 0;
      // Interval 0 passes and writes 0; interval 1 passes and writes 1 only if the user agrees.
      // Anything else fails and leaves the parameter alone.
      const int32_t intervallo = IntervalloMap(media, d);
      if (intervallo == 0) {
        Res = -1;
        tag_ = T(67) + kA + T(68);
        modificaMap_.Valore = 0;
      } else if (intervallo == 1 &&
                 gui::MsgBox(T(70).toLatin1().toStdString(), gui::vbYesNo, ModMain::TitoloProgramma) == gui::vbYes) {
        Res = -1;
        tag_ = T(67) + kA + T(69);
        modificaMap_.Valore = 1;
      }
      // Makes passo52 write the chosen value once, as soon as the queue is free.
      if (Res == -1) RipetiRichiesta = -1;
      else tag_ = T(71);
      break;
    }
  }
}

void FrmWizard::passo20() {
  pulsanti(true, false, true);
  mostra(tag_);
  if (PremutoEsci == -1) return abbandona(1, 42);
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  if (chiave_ && !gas_) {
    tag_ = T(33);
    contatore_ = 0;
    Somma = Somma2 = Somma3 = 0;
    Step = 21;
  } else {
    avviso(T(chiave_ ? 16 : 9));
  }
}

void FrmWizard::passo30() {
  pulsanti(true, false, true);
  mostra(tag_);
  if (PremutoEsci == -1) return abbandona(2, 51);
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  if (chiave_ && motore_ && !gas_) {
    tag_ = T(52);
    // An earlier reply must be gone before the test is queued, or passo31 would take it for the
    // new one.
    ModMain::RispostaTestDiagnosi.clear();
    ModMain::RichiediOperazione(59, false);
    contatore_ = 0;
    Somma = Somma2 = Somma3 = 0;
    Step = 31;
  } else {
    avviso(T(!chiave_ ? 9 : !motore_ ? 15 : 16));
  }
}

void FrmWizard::passo31(bool libera) {
  pulsanti(false, false, true);
  mostra(tag_);
  if (PremutoEsci == -1) return abbandona(2, 51);
  if (RipetiRichiesta == -1) {
    if (libera) ModMain::RichiediOperazione(59, false);
    RipetiRichiesta = 0;
  }
  if (ModMain::RispostaTestDiagnosi.empty()) return;
  const RispostaTest r = LeggiRispostaTest(ModMain::RispostaTestDiagnosi, 1);
  if (!r.Completa || r.Stato != 0) {
    // An incomplete reply has no status to rely on, so it is reported as 0xFF.
    tag_ = T(53) + kAA + erroreTest(r.Completa ? r.Stato : 0xFF);
  } else if (r.Dato(1) != 0) {
    tag_ = T(52) + kAA + T(54);
  } else {
    Res = -1;
    tag_ = T(55);
    Step = 32;
    return;
  }
  Res = 0;
  // After a failure the reply is cleared and the test asked for again, so the user can correct the
  // fault and watch for a pass, or leave with Exit.
  ModMain::RispostaTestDiagnosi.clear();
  RipetiRichiesta = -1;
}

void FrmWizard::passo40(bool libera) {
  if (RipetiRichiesta == -1) {
    pulsanti(false, false, false);
    if (!libera) return;
    RipetiRichiesta = 0;
    // Saved before the write below; read any later, these would be the test's own values and the
    // restore would keep them.
    ValoreSalvato32 = letto(15, 32);
    ValoreSalvato33 = letto(15, 33);
    scriviBlocco15({{1, 32, 0}, {1, 33, 0}});
    ModMain::RichiediOperazione(54, false);
    cambiati_ = true;
    return;
  }
  pulsanti(true, true, true);
  mostra(tag_);
  // Presses are held until the settings write has finished, so the test cannot start on the old
  // settings.
  if (!libera) return;
  if (PremutoEsci == -1) return ripristinaPoi(3, Fine::Abbandono);
  if (PremutoNo == -1) {
    PremutoNo = 0;
    if (chiave_ && motore_ && !gas_) {
      // Clears the two lowest bits of parameter 33, so the 1 written at the start becomes 0. The
      // held Yes then starts the test on a later tick, once this write is done.
      scriviBlocco15({{letto(15, 33) & ~0x03, 33, 0}});
      ModMain::RichiediOperazione(54, false);
      PremutoSi = -1;
      return;
    }
    Somma3 = 1;
    tag_ = T(1) + kAA + (!chiave_ ? T(9) : motore_ ? T(14) : gas_ ? T(16) : QString());
    if (SuonaAvviso) SuonaAvviso();
    return;
  }
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  if (chiave_ && motore_ && !gas_) {
    ModMain::RispostaTestDiagnosi.clear();
    ModMain::RichiediOperazione(61, false);
    contatore_ = 0;
    Somma = Somma2 = Somma3 = 0;
    Step = 41;
  } else {
    avviso(T(!chiave_ ? 9 : !motore_ ? 15 : 16));
  }
}

void FrmWizard::passo41(bool libera) {
  pulsanti(false, false, true);
  mostra(tag_);
  if (!ModMain::RispostaTestDiagnosi.empty()) {
    const RispostaTest r = LeggiRispostaTest(ModMain::RispostaTestDiagnosi, 2);
    if (r.Completa && r.Stato == 0 && r.Dato(1) == 0 && r.Dato(2) == 0) {
      // A pass of the ECU test is not yet the result: the pressure is sampled next, and that
      // decides the final Res.
      tag_ = T(61);
      contatore_ = 0;
      Somma = Somma2 = Somma3 = 0;
      Res = -1;
      Step = 42;
    } else {
      if (!r.Completa || r.Stato != 0) {
        tag_ = T(57) + kA + erroreTest(r.Completa ? r.Stato : 0xFF);
      } else {
        tag_ = T(57);
        if (r.Dato(1) != 0) tag_ += kA + T(58);
        if (r.Dato(2) != 0) tag_ += kA + T(59);
        tag_ += kAA + T(60);
      }
      ModMain::RispostaTestDiagnosi.clear();
      Res = 0;
      // A failed test skips the measurement and goes straight to the result stage, where Exit
      // restores the settings.
      Step = 43;
    }
  }
  // Checked after the reply, so an Exit in the tick that brings it still abandons the test when
  // the queue is free. Step is then 41, 42 or 43, and the same two parameters are restored.
  if (PremutoEsci == -1 && libera) ripristinaPoi(3, Fine::Abbandono);
}

void FrmWizard::passo50() {
  pulsanti(true, false, true);
  mostra(tag_);
  if (PremutoEsci == -1) return abbandona(4, 65);
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  if (chiave_ && motore_ && !gas_) {
    tag_ = T(33);
    contatore_ = 0;
    Somma = Somma2 = Somma3 = 0;
    Step = 51;
  } else {
    avviso(T(!chiave_ ? 9 : motore_ ? 16 : 15));
  }
}

void FrmWizard::passo52(bool libera) {
  // The buttons stay disabled, as the measurement left them, until the write could be queued.
  if (RipetiRichiesta == -1) {
    if (!libera) return;
    RipetiRichiesta = 0;
    scriviBlocco15({modificaMap_});
    ModMain::RichiediOperazione(54, false);
    return;
  }
  pulsanti(false, false, true);
  mostra(tag_);
  if (PremutoEsci == -1) verdetto(4, true);
}

void FrmWizard::passo60(bool libera) {
  if (RipetiRichiesta == -1) {
    pulsanti(false, false, false);
    if (!libera) return;
    RipetiRichiesta = 0;
    // Last cylinder in use, counted from 0: with 4 in block 3, Indice is 3, so parameters 15 to 18
    // get 1 and 19 to 22 get 0.
    Indice = letto(3, 1) - 1;
    std::vector<ParametroScrittura> l;
    for (int k = 0; k < 8; ++k) {
      // All eight states are saved, including those of unused cylinders, because the restore
      // writes all eight back.
      StatiCilindroSalvati[static_cast<size_t>(k)] = letto(15, 15 + k);
      l.push_back({k <= Indice ? 1 : 0, 15 + k, 0});
    }
    scriviBlocco15(std::move(l));
    ModMain::RichiediOperazione(54, false);
    cambiati_ = true;
    return;
  }
  pulsanti(true, false, true);
  mostra(tag_);
  if (PremutoEsci == -1) {
    if (libera) ripristinaPoi(5, Fine::Abbandono);
    return;
  }
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  if (chiave_ && motore_ && !gas_) {
    ModMain::RispostaTestDiagnosi.clear();
    ModMain::RichiediOperazione(60, false);
    Step = 61;
  } else {
    avviso(T(!chiave_ ? 9 : !motore_ ? 15 : 16));
  }
}

void FrmWizard::passo61(bool libera) {
  pulsanti(false, false, true);
  mostra(tag_);
  if (!ModMain::RispostaTestDiagnosi.empty()) {
    const RispostaTest r = LeggiRispostaTest(ModMain::RispostaTestDiagnosi, 8);
    if (r.Completa && r.Stato == 0 && r.Dato(1) == 0 && r.Dato(2) == 0 && r.Dato(3) == 0 && r.Dato(4) == 0) {
      tag_ = T(82);
      Res = -1;
    } else {
      if (!r.Completa || r.Stato != 0) {
        tag_ = T(73) + kA + erroreTest(r.Completa ? r.Stato : 0xFF);
      } else {
        tag_ = T(73);
        for (size_t n = 1; n <= 8; ++n)
          if (r.Dato(n) != 0) tag_ += kA + T(73 + static_cast<int>(n));
      }
      ModMain::RispostaTestDiagnosi.clear();
      Res = 0;
    }
    Step = 62;
  }
  if (PremutoEsci == -1 && libera) ripristinaPoi(5, Fine::Abbandono);
}

void FrmWizard::passo150() {
  pulsanti(true, false, true);
  mostra(tag_);
  // Nothing was measured or changed yet, so the window closes without recording a result.
  if (PremutoEsci == -1) return chiudi();
  if (PremutoSi != -1) return;
  PremutoSi = 0;
  if (motore_ && !gas_ && chiave_) {
    contatore_ = 0;
    Somma = Somma2 = 0;
    Step = 151;
  } else {
    tag_ = T(7) + kAA + T(2);
  }
}

void FrmWizard::passo151() {
  pulsanti(false, false, false);
  mostra(T(13));
  progresso(contatore_);
  // Sums the current map row and column, each raised by 1: a row index that stays at 3 adds 404
  // over the 101 ticks.
  Somma += maps::ModRetta::RigaCorrente() + 1;
  Somma2 += ModMain::ColonnaObdCorrente() + 1;
  ++contatore_;
  if (contatore_ <= 100) return;
  // From here Somma and Somma2 hold the means, and passo152 writes them as they are.
  Somma = Media(Somma, contatore_);
  Somma2 = Media(Somma2, contatore_);
  const auto R = static_cast<int32_t>(Somma), C = static_cast<int32_t>(Somma2);
  if (CellaMinimoValida(R, C)) {
    tag_ = T(12) + kAA + T(26) + QStringLiteral(": ") + due((R + 1.0) * ModMain::ScalaPressioneMappa / 1000.0) + kA +
           T(27) + QStringLiteral(": ") + QString::number((C + 1) * 512) + kAA + T(10);
    cmdSi_->setCaption(T(5));
    Step = 152;
  } else {
    tag_ = T(29);
    // With no valid idle cell there is nothing to store; stage 200 only shows the text until Exit.
    Step = 200;
  }
}

void FrmWizard::passo152(bool libera) {
  pulsanti(true, true, false);
  mostra(tag_);
  // The answer is held until the queue is free, so the configuration copy below is not changed
  // under a pending operation.
  if ((PremutoSi != -1 && PremutoNo != -1) || !libera) return;
  const bool si = PremutoSi == -1;
  // Starts from a copy of the whole current configuration, so only bytes 11 and 5 differ when it
  // is written.
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  // Yes stores the mean row and column, No stores 0 in both bytes.
  ModBlck::ByteConfigurazioneScrittura[11] = static_cast<uint8_t>(si ? Somma : 0);
  ModBlck::ByteConfigurazioneScrittura[5] = static_cast<uint8_t>(si ? Somma2 : 0);
  PremutoSi = PremutoNo = 0;
  ModMain::RichiediOperazione(28, true);
  chiudi();
}

}  // namespace diagnosis
