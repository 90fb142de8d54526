#include "mainwindow/MDIFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QProcess>
#include <filesystem>

#include "core/ClsLingue.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/MessageBoxSink.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/SequenzaScrittura.h"
#include "gui/FiltriFile.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliCollegamento.h"

namespace mainwindow {

namespace {

MDIFrm* istanza = nullptr;

// The order in which the load hides the forms (and so runs their own load).
const std::vector<std::string>& ordineNascondi() {
  static const std::vector<std::string> v = {
      "FRM_KVRMain", "FRM_KVRMap", "FRM_KVRMenu", "FRM_KVRMenuTopEx", "FRM_KVRMenuTop2",
      "FRM_KVRDashBoard", "FRM_KVRPortSearch", "FRM_KVRLanguage", "FRM_KVRConnected", "FRM_KVRCommutazione",
      "FRM_KVRCarburazione", "FRM_KVRDiagnosi", "FRM_KVRSensori", "FRM_KVRGestione", "FRM_KVRLoadSave",
      "FrmCommutatore", "FrmMisc", "FrmLogger", "FrmInjSetPopUp", "FrmRetta", "FrmError", "FrmFirmware",
      "FrmCompensa", "FrmAutoTuning", "FRM_KVRLambda", "FrmObd", "FrmMatrix", "FrmSeqInj"};
  return v;
}

// The order of the orderly shutdown (side windows among the pages).
const std::vector<std::string>& ordineScarica() {
  static const std::vector<std::string> v = {
      "FRM_KVRMain", "FRM_KVRMap", "FRM_KVRMenu", "FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FRM_KVRDashBoard",
      "FRM_KVRPortSearch", "FRM_KVRLanguage", "FRM_KVRConnected", "FRM_KVRCommutazione", "FRM_KVRCarburazione",
      "FRM_KVRDiagnosi", "FRM_KVRSensori", "FRM_KVRGestione", "FRM_KVRLoadSave", "FrmCommutatore", "FrmMisc",
      "FrmLogger", "FrmInjSetPopUp", "FrmSeqInj", "FrmUpdate", "FrmRetta", "FrmError", "FrmFirmware",
      "FrmCompensa", "FrmAutoTuning", "FrmReplay", "FrmExpert", "FRM_KVRLambda", "FrmObd", "FrmEnterValue",
      "FrmMatrix", "Frm_OBD_Mobile", "FrmArchivioDatiInstallatore", "FrmWizard"};
  return v;
}

const char* const kVersioneTitolo = " 5.71.04 - 03/03/2015";

// The question before the program ends with the ECU left without firmware.
const char* const kSezioneSenzaFirmware = "[MDIFrm_SenzaFirmware]";
constexpr int kSenzaFirmware = 1;
constexpr int kDomandaUscita = 2;

}  // namespace

const std::vector<std::string>& MDIFrm::OrdineCreazione() {
  static const std::vector<std::string> v = {
      "FRM_KVRMain", "FRM_KVRMap", "FRM_KVRMenu", "FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FRM_KVRDashBoard",
      "FRM_KVRPortSearch", "FRM_KVRLanguage", "FRM_KVRConnected", "FRM_KVRCommutazione", "FRM_KVRCarburazione",
      "FRM_KVRDiagnosi", "FRM_KVRSensori", "FRM_KVRGestione", "FRM_KVRLoadSave", "FrmCommutatore", "FrmMisc",
      "FrmLogger", "FrmInjSetPopUp", "FrmSeqInj", "FrmUpdate", "FrmRetta", "FrmError", "FrmFirmware",
      "FrmCompensa", "FrmAutoTuning", "FRM_KVRLambda", "FrmObd", "FrmMatrix"};
  return v;
}

MDIFrm::MDIFrm(OpzioniMDIFrm opzioni) : opzioni_(std::move(opzioni)) {
  setObjectName(QStringLiteral("MDIFrm"));
  // Every write from here on is remembered until a save to flash: a restart
  // takes it away, and the program must be able to say what it took.
  ModBlck::OsservaRichiesteEcu();
  ModBlck::DimenticaScrittureNonSalvate();
  if (opzioni_.dizionario) {
    dizionario_ = opzioni_.dizionario;
  } else {
    dizionarioProprio_ = std::make_unique<gui::DizionarioTexts>(ModMain::Dizionario);
    dizionario_ = dizionarioProprio_.get();
  }
  area_ = new QWidget(this);
  area_->setObjectName(QStringLiteral("AreaPagine"));
  area_->setAutoFillBackground(true);
  setCentralWidget(area_);
  timer1_.setInterval(50);
  timer2_.setInterval(100);
  connect(&timer1_, &QTimer::timeout, this, &MDIFrm::Timer1_Timer);
  connect(&timer2_, &QTimer::timeout, this, &MDIFrm::Timer2_Timer);
  ScegliFileModificheOffline = [](QWidget* owner) {
    // Nobody can answer a dialog on the offscreen or minimal platforms.
    const QString piattaforma = QGuiApplication::platformName();
    if (piattaforma == QLatin1String("offscreen") || piattaforma == QLatin1String("minimal")) return QString();
    const QString e = QString::fromStdString(ModMain::EstensioneFileConfigurazione);
    return QFileDialog::getSaveFileName(owner, QString(), QString::fromStdString(ModMain::CartellaDati),
                                        gui::FiltroDialogo({{gui::TipoFile::Configurazione, "*." + e},
                                                            {gui::TipoFile::Tutti, {}}}));
  };
}

MDIFrm::~MDIFrm() {
  if (istanza == this) istanza = nullptr;
  // The busy indicator's hook points into a page of this window.
  ModMain::AvviaIndicatoreOccupato = nullptr;
}

MDIFrm* MDIFrm::Istanza() { return istanza; }

PaginaMDI* MDIFrm::Form(const std::string& nome) const {
  auto it = forms_.find(nome);
  return it == forms_.end() ? nullptr : it->second;
}

PaginaMDI* MDIFrm::FinestraCaricata(const std::string& nome) const {
  auto it = laterali_.find(nome);
  return it == laterali_.end() ? nullptr : it->second.data();
}

PaginaMDI* MDIFrm::Finestra(const std::string& nome) {
  if (PaginaMDI* f = FinestraCaricata(nome)) return f;
  auto it = opzioni_.finestreLaterali.find(nome);
  if (it == opzioni_.finestreLaterali.end() || !it->second) return nullptr;
  PaginaMDI* f = it->second(this);
  if (f) laterali_[nome] = f;
  return f;
}

void MDIFrm::AbilitaTimer1(bool on) {
  timer1Abilitato_ = on;
  if (on && opzioni_.timerReali) timer1_.start(); else timer1_.stop();
}

void MDIFrm::AbilitaTimer2(bool on) {
  timer2Abilitato_ = on;
  if (on && opzioni_.timerReali) timer2_.start(); else timer2_.stop();
}

QString MDIFrm::voce(int entry) const { return gui::dictText(*dizionario_, entry); }

void MDIFrm::AggiornaTitolo() {
  QString titolo = voce(0) + QString::fromLatin1(kVersioneTitolo);
  if (ModMain::StatoConnessione == 4) titolo += QStringLiteral(" - [") + voce(47) + QStringLiteral("] ");
  suffissoMostrato_ = ModMain::SuffissoTitolo;
  setWindowTitle(titolo + QString::fromStdString(suffissoMostrato_));
}

bool MDIFrm::ViaConsentita(ViaUscita via, int32_t pagina) {
  using namespace ModMain;
  if (StatoConnessione == 6 && !aggiornamentoConcluso_) return via == ViaUscita::Pagina && pagina == 13;
  if (via != ViaUscita::Uscita || !EcuSenzaFirmware || uscitaConfermata_) return true;
  // The ECU may run no program now (waiting in programming mode, in its
  // boot loader, or not heard since its flash was touched): a user who ends
  // the program must know the car may be left so, and may stay to update
  // again.
  const std::string testo = gui::textAfterMarker(*dizionario_, kSezioneSenzaFirmware, kSenzaFirmware) + "\r\n\r\n" +
                            gui::textAfterMarker(*dizionario_, kSezioneSenzaFirmware, kDomandaUscita);
  msgbox::Request domanda{msgbox::Icon::Warning, TitoloProgramma, testo, msgbox::Buttons::YesNo};
  // A key press keeps the program: the ECU is not left so by accident.
  domanda.preselected = msgbox::No;
  if (msgbox::show(domanda) != msgbox::Yes) return false;
  uscitaConfermata_ = true;
  return true;
}

void MDIFrm::mostra(const std::string& nome, bool visibile) {
  if (PaginaMDI* f = Form(nome)) f->setVisible(visibile);
}

void MDIFrm::MDIForm_Load() {
  // 1. Icon from the splash of this build; the background of the page area.
  if (opzioni_.IconaProgramma) {
    const QPixmap icona = opzioni_.IconaProgramma();
    if (!icona.isNull()) setWindowIcon(QIcon(icona));
  }
  ContatoreIcona = 0;
  FotogrammaIcona = 0;
  QPalette pal = area_->palette();
  pal.setColor(QPalette::Window, gui::fromBgr(gui::RGB(119, 119, 119)));
  area_->setPalette(pal);
  QCoreApplication::processEvents();

  // 2. One instance of each page form, in order.
  for (const std::string& nome : OrdineCreazione()) {
    PaginaMDI* f = nullptr;
    auto it = opzioni_.pagine.find(nome);
    if (it != opzioni_.pagine.end() && it->second) f = it->second(area_);
    if (!f) f = new PaginaMDI(nome, gui::kPageSize, area_);
    // A pop-up made a tool window of the main window stays one.
    if (!f->isWindow() && f->parentWidget() != area_) f->setParent(area_);
    forms_[nome] = f;
  }
  istanza = this;

  // 3. Hidden in their own order; the busy indicator is not.
  for (const std::string& nome : ordineNascondi()) mostra(nome, false);

  // 4. Busy indicator, home menu and corner panel shown; the offline frame.
  mostra("FrmUpdate", true);
  mostra("FRM_KVRMenu", true);
  mostra("FRM_KVRConnected", true);
  if (PaginaMDI* c = Form("FRM_KVRConnected")) c->MostraFotogramma(5);
  fotogrammaMostrato_ = 5;

  // 5. Safe values for the image: block 3 values 0 and 1 are the divisors of
  // the rpm factor and value 42 of the rpm computation.
  auto& b = ModBlck::BlocchiEcu;
  auto imposta = [&](size_t blocco, size_t indice, int32_t valore) {
    if (blocco < b.size() && indice < b[blocco].Valori.size()) b[blocco].Valori[indice] = valore;
  };
  imposta(3, 1, 8);
  imposta(3, 0, 8);
  imposta(3, 42, 1);
  imposta(5, 6, 8);
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(8, 8);

  // 6.
  ModMain::RichiestaConnessione = 1;
  ModMain::SuffissoTitolo.clear();
  ModMain::ScalaPressioneMappa = 64;
  ModMain::MappettaAperta = 0;

  // 7, 8.
  SelezioneScheda(16);
  if (PaginaMDI* m = Form("FrmMisc")) m->ElencaSelezionaLingue();

  caricato_ = true;
  MDIForm_Resize();

  // 9. 10. 11.
  AbilitaTimer1(true);
  AbilitaTimer2(true);
  if (opzioni_.AvviaDissolvenzaSplash) opzioni_.AvviaDissolvenzaSplash();
  if (PaginaMDI* c = Form("FRM_KVRCommutazione")) c->RiempiComboCommutazione();
}

void MDIFrm::MDIForm_QueryUnload(int& Cancel, int UnloadMode) {
  // Never during a firmware update, whoever asks, and without a word.
  if (ModMain::StatoConnessione == 6 && !aggiornamentoConcluso_) {
    Cancel = 1;
    return;
  }
  if (UnloadMode == 0) {
    // The user's close becomes the quit request; Timer1 unloads from code.
    Cancel = 1;
    // Edits that only the program holds are not dropped without a word: a
    // page's edits not written to the ECU, the offline edits no file holds;
    // nor is an ECU left without firmware.
    if (ModMain::RichiestaUscita != 1) {
      for (const std::string& nome : OrdineCreazione())
        if (PaginaMDI* f = Form(nome); f && !f->UscitaConsentita()) return;
      if (!SostituzioneConsentita(Sostituzione::Uscita)) return;
    }
    if (!ViaConsentita(ViaUscita::Uscita)) return;
    ModMain::RichiestaUscita = 1;
    AbilitaTimer2(false);
    return;
  }
  if (!ViaConsentita(ViaUscita::Uscita)) {
    Cancel = 1;
    return;
  }
  AbilitaTimer1(false);
  AbilitaTimer2(false);
  if (ModMain::RipristinoPrimaDellUscita) ModMain::RipristinoPrimaDellUscita();
  if (ModPipe::BridgeAttivo()) ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  for (const std::string& nome : ordineScarica()) {
    if (PaginaMDI* f = Form(nome)) f->hide();
    if (PaginaMDI* f = FinestraCaricata(nome)) f->close();
  }
  if (ModMain::AvviaVersionePrecedente == -1) {
    // A missing previous version must not stop the shutdown.
    const std::string programma = ModMain::CartellaProgramma + "/QuillonOld";
    std::error_code ec;
    if (std::filesystem::exists(programma, ec)) QProcess::startDetached(QString::fromStdString(programma), {});
  }
  Cancel = 0;
}

void MDIFrm::ScaricaDaCodice() {
  int cancel = 0;
  MDIForm_QueryUnload(cancel, 1);
  if (cancel != 0) return;
  scaricato_ = true;
  if (istanza == this) istanza = nullptr;
  chiusuraDaCodice_ = true;
  close();
}

void MDIFrm::closeEvent(QCloseEvent* e) {
  if (chiusuraDaCodice_) {
    e->accept();
    return;
  }
  int cancel = 0;
  MDIForm_QueryUnload(cancel, 0);
  if (cancel != 0) {
    e->ignore();
    return;
  }
  scaricato_ = true;
  e->accept();
}

void MDIFrm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (caricato_) MDIForm_Resize();
}

double MDIFrm::larghezzaTwips() const {
  return gui::pixelsToTwips(frameGeometry().width(), gui::logicalDpi(this));
}

double MDIFrm::altezzaTwips() const {
  return gui::pixelsToTwips(frameGeometry().height(), gui::logicalDpi(this));
}

void MDIFrm::MDIForm_Resize() {
  const double W = larghezzaTwips();
  const double H = altezzaTwips();
  if (W < 11700 || H < 6000) return;
  ModMain::ClasseDimensione = W > 19000 ? 12 : W > 17625 ? 11 : W > 15765 ? 10 : 9;

  auto sposta = [this](const char* nome, double l, double t, double w, double h) {
    if (PaginaMDI* f = Form(nome)) f->setGeometryTwips(l, t, w, h);
  };
  const double larghezzaPagina = W - 240 - 105;
  const double altezzaPagina = H - 720 - 750 - 1650 - 105;
  sposta("FRM_KVRConnected", 120, 120, 1350, 750);
  sposta("FRM_KVRMenuTopEx", 1470, 120, W - 1350 - 240 - 105, 750);
  sposta("FRM_KVRMenuTop2", 1470, 120, W - 1350 - 240 - 105, 750);
  sposta("FRM_KVRMain", 120, 990, larghezzaPagina, altezzaPagina);
  // The bottom strip lies under the live-data page as it was just placed.
  const double T = 990;
  double Hm = altezzaPagina;
  if (PaginaMDI* m = Form("FRM_KVRMain")) Hm = m->ScaleHeight();
  sposta("FRM_KVRMap", 120, 990, larghezzaPagina, altezzaPagina);
  sposta("FRM_KVRLambda", 120, 990, larghezzaPagina, altezzaPagina);
  sposta("FrmMisc", 120, 990, larghezzaPagina, altezzaPagina);
  sposta("FRM_KVRDashBoard", 1590, T + Hm + 120, W - 360 - 105 - 1350, 1650);
  sposta("FRM_KVRPortSearch", 120, T + Hm + 120, W - 240 - 105, 1650);
  sposta("FRM_KVRLanguage", 1470, 120, W - 1350 - 240 - 105, 750);
  sposta("FrmCommutatore", 120, T + Hm + 120, 1350, 1650);
  sposta("FrmUpdate", (W - 3000) / 2, (H - 375) / 2, 3000, 375);
  sposta("FrmMatrix", 120, 990, larghezzaPagina, altezzaPagina);
  sposta("FrmFirmware", 120, 990, larghezzaPagina, altezzaPagina);

  ResizaFormPese();
  for (const char* nome : {"FrmInjSetPopUp", "FrmSeqInj", "FrmCompensa"})
    if (PaginaMDI* f = Form(nome)) ModGlobFunct::CentraForm(f, area_);
  ModMain::ApplicaFont(this, ModLingue::CharsetFont, ModLingue::NomeFont);
}

void MDIFrm::ResizaFormPese() {
  const double W = larghezzaTwips();
  const double H = altezzaTwips();
  const char* nome = nullptr;
  switch (ModMain::SchedaCorrente) {
    case 17: nome = "FRM_KVRCommutazione"; break;
    case 3: case 22: nome = "FRM_KVRDiagnosi"; break;
    case 8: case 19: nome = "FRM_KVRCarburazione"; break;
    case 2: nome = "FrmRetta"; break;
    case 15: case 20: nome = "FRM_KVRGestione"; break;
    case 18: nome = "FRM_KVRSensori"; break;
    case 21: nome = "FRM_KVRLoadSave"; break;
    case 7: nome = "FrmObd"; break;
    case 16: nome = "FRM_KVRMenu"; break;
    case 11: nome = "FrmError"; break;
    case 1: nome = "FrmLogger"; break;
    case 5: nome = "FrmAutoTuning"; break;
    default: return;
  }
  if (PaginaMDI* f = Form(nome)) f->setGeometryTwips(120, 990, W - 240 - 105, H - 720 - 750 - 1650 - 105);
}

void MDIFrm::AbilitaDisabilitaForm(int16_t Stato) {
  if (ModMain::RichiestaUscita == 1) return;
  for (const char* nome : {"FRM_KVRMain", "FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FRM_KVRCommutazione",
                           "FrmCommutatore", "FrmMatrix", "FRM_KVRCarburazione", "FRM_KVRGestione",
                           "FRM_KVRDiagnosi"})
    if (PaginaMDI* f = Form(nome)) f->setEnabled(Stato != 0);
}

void MDIFrm::RestituisciPagine() {
  for (const auto& [nome, f] : forms_)
    if (f && f->TrattienePagine()) return;
  AbilitaDisabilitaForm(-1);
}

void MDIFrm::AbilitaTastiNautici() {
  if (PaginaMDI* m = Form("FRM_KVRMenu")) {
    for (int i = 0; i <= 2; ++i) {
      m->MostraControllo("BUT_Round", i, true);
      m->MostraControllo("LAB_Title", i, true);
    }
  }
  if (PaginaMDI* t = Form("FRM_KVRMenuTop2"))
    for (int i : {0, 1, 2, 7}) t->MostraControllo("BUT_Menu", i, true);
}

}  // namespace mainwindow
