/*
 * Builds and tears down the state that each settings-page test runs in. SetUp resets the shared
 * globals, saves the ones it redirects, points the paths into the temporary folder and ends in
 * Crea, which builds the window from spies and then puts the real settings forms among them. Spies
 * and reload hooks write their names into one shared list, mwtest::Registro(), which ricaricamenti
 * filters. TearDown destroys the window before it puts the globals back.
 */
#include "SetTestSupport.h"

// The main window's own fixtures (the scripted main window, the shared
// state reset, the offscreen application) are reused as they are.
#include "mainwindow/MainWindowTestSupport.cpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QStyle>
#include <QStyleOptionButton>

#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "platform/TextFile.h"
#include "shell/FRM_KVRLanguage.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"

namespace settest {

QPoint puntoDiClic(const QAbstractButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  // Whatever is not a QCheckBox is measured as a radio button. The rectangle comes back in the
  // button's own coordinates, which is what QTest::mouseClick expects.
  const QStyle::SubElement indicatore =
      qobject_cast<const QCheckBox*>(b) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
  return b->style()->subElementRect(indicatore, &opt, b).center();
}

std::vector<platform::PortEntry> tabellaPorteProva() {
  // The port numbers leave gaps, so an index cannot stand in for a port number: index 1 holds port
  // 3.
  return {{1, "/dev/ttyUSB0", false, true},
          {3, "/dev/rfcomm0", true, true},
          {7, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KQ2Z7-if00-port0", false, true}};
}

void SetTest::SetUp() {
  mwtest::AzzeraStato();
  mwtest::Registro().clear();
  // Each message box is recorded and answered with its default button, so no test waits on a
  // dialog. The sink captures this, so TearDown has to remove it before the fixture goes away.
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
  ASSERT_TRUE(cartella.isValid());
  // The copy must be taken before the product's texts are loaded over the dictionary.
  salvato = ModMain::Dizionario;
  kvrtest::CaricaTestiProdotto(cartella.path().toStdString());
  ASSERT_EQ(ModMain::Dizionario.UboundLingue(), 1);
  salvatiPercorsi[0] = ModMain::FilePortaCom;
  salvatiPercorsi[1] = ModMain::CartellaPdf;
  salvatiPercorsi[2] = ModMain::FileFont;
  salvatiPercorsi[3] = ModMain::CartellaIcone;
  salvatiPercorsi[4] = ModLingue::NomeFont;
  ModMain::FilePortaCom = percorso("PortCom.ini");
  QDir(cartella.path()).mkdir("pdf");
  // The folder value carries its own trailing slash, which percorso does not add.
  ModMain::CartellaPdf = percorso("pdf") + "/";
  ModMain::FileFont = percorso("font.con");
  ModMain::CartellaIcone = mwtest::CartellaStage() + "/lng/ico/";
  ModLingue::NomeFont.clear();
  ModMain::ControlliNascostiVisibili = 0;
  ModMain::RisposteReplay.clear();
  ModMain::TempiReplay.clear();
  ModBlck::TramaScritturaBlocco5.clear();
  Crea();
}

void SetTest::Crea() {
  // The old window goes first, so two never exist together. Pointers obtained earlier from misc()
  // or pannello() are dead after this call.
  mdi.reset();
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione())
    o.pagine[nome] = [nome](QWidget* area) -> mainwindow::PaginaMDI* {
      return new SpiaLingua(nome, area, gui::FormsEnvironment{});
    };
  o.finestreLaterali["Frm_OBD_Mobile"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    auto* p = new SpiaLingua("Frm_OBD_Mobile", owner, gui::FormsEnvironment{});
    // Qt::Tool turns the page into a window of its own that still belongs to its owner, instead of
    // a child drawn inside it.
    p->setWindowFlag(Qt::Tool);
    return p;
  };
  o.finestreLaterali["FrmReplay"] = [](QWidget* owner) -> mainwindow::PaginaMDI* {
    auto* p = new SpiaLingua("FrmReplay", owner, gui::FormsEnvironment{});
    p->setWindowFlag(Qt::Tool);
    return p;
  };
  // This has to follow the loop above, which gave every page a spy: the real settings forms take
  // the place of theirs.
  shell::RegistraFormImpostazioni(o);
  mdi = std::make_unique<mwtest::MDIFrmProva>(o);
  // The list reloads of the pages that are still spies join by name.
  for (const char* passo : {"FrmError.RiempiCmbSwtch", "FRM_KVRCommutazione.RiempiCmbSwtch",
                            "FRM_KVRLambda.RiempiCmbSwtch", "FRM_KVRSensori.RiempiCmbSwtch",
                            "FrmObd.RiempiCmbSwtch", "FRM_KVRDiagnosi.PredisponiDiagnosi"}) {
    // The hook runs long after this loop, so it keeps its own copy of the name.
    const std::string p = passo;
    shell::RegistroLingua::Registra(p, mdi.get(), [p] { mwtest::Registro().push_back(p); });
  }
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  // The ports' devices come from the test's own table, never from the
  // machine's /dev or a port table on disk.
  if (auto* m = misc()) m->TabellaPorte = tabellaPorteProva;
  mdi->show();
  ModMain::RichiestaConnessione = 0;
  // Loading and showing the window may record steps too; clearing here leaves the tests only what
  // they cause themselves.
  mwtest::Registro().clear();
}

void SetTest::TearDown() {
  mdi.reset();
  ModMain::Dizionario = salvato;
  ModMain::FilePortaCom = salvatiPercorsi[0];
  ModMain::CartellaPdf = salvatiPercorsi[1];
  ModMain::FileFont = salvatiPercorsi[2];
  ModMain::CartellaIcone = salvatiPercorsi[3];
  ModLingue::NomeFont = salvatiPercorsi[4];
  ModMain::ControlliNascostiVisibili = 0;
  msgbox::setSink({});
}

shell::FrmMisc* SetTest::misc() const { return dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc")); }

shell::FRM_KVRLanguage* SetTest::pannello() const {
  return dynamic_cast<shell::FRM_KVRLanguage*>(mdi->Form("FRM_KVRLanguage"));
}

std::string SetTest::percorso(const std::string& nome) const {
  return cartella.filePath(QString::fromStdString(nome)).toStdString();
}

std::string SetTest::leggi(const std::string& nome) const {
  // The marker tells an absent file from an empty one, which reads as an empty string.
  return platform::readFileBytes(percorso(nome)).value_or("<missing>");
}

std::vector<std::string> SetTest::ricaricamenti() const {
  std::vector<std::string> v;
  for (const std::string& c : mwtest::Registro()) {
    // The name is compared without its form, so "FrmObd.RiempiCmbSwtch" matches as
    // "RiempiCmbSwtch", but the whole entry is returned, in the order recorded.
    const auto punto = c.find('.');
    const std::string metodo = punto == std::string::npos ? c : c.substr(punto + 1);
    if (metodo == "CaricaLingua" || metodo == "CaricaLingua_Gen" || metodo == "RiempiCmbSwtch" ||
        metodo == "PredisponiDiagnosi")
      v.push_back(c);
  }
  return v;
}

}  // namespace settest
