/*
 * Common ground for the tests of the changeover pages. CommutazioneTest puts the program's globals
 * into a known state, catches the message boxes, loads the texts and opens a window with the
 * wanted pages; TearDown undoes this in turn. The free functions fill the block image with a plain
 * four-cylinder car and show whether a list of pending writes was touched.
 */
#include "CommutazioneSupport.h"

#include <fstream>

#include "app/RegistroModuli.h"
#include "core/ConfigIni.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainModelli.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/changeover/FRM_KVRCommutazione.h"
#include "pages/changeover/FrmCommutatore.h"
#include "pages/changeover/FrmInjSetPopUp.h"
#include "pages/changeover/FrmSeqInj.h"
#include "platform/TextFile.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "support/FinestraPagine.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"

void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);

namespace cotest {

// Read in binary with the carriage return taken off by hand, so files with either kind of line end
// give the same lines on any platform. A file that cannot be opened gives an empty list.
std::vector<std::string> RigheFile(const std::string& percorso) {
  std::ifstream f(percorso, std::ios::binary);
  std::vector<std::string> r;
  std::string l;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

void Valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

void ImmagineBase() {
  // All blocks are zeroed first, so values set by an earlier test do not survive and whatever is
  // not named below is 0.
  for (auto& b : ModBlck::BlocchiEcu) std::fill(b.Valori.begin(), b.Valori.end(), 0);
  Valore(3, 0, 4);
  Valore(3, 1, 4);
  Valore(3, 2, 35);
  Valore(3, 3, 7507);
  Valore(3, 33, 0x04);
  Valore(3, 36, 1000);
  Valore(3, 37, 1638375);
  Valore(3, 42, 1);
  Valore(3, 44, 20);
  Valore(3, 45, 40);
  // Counts down from 16, so 3:16 to 3:13 get 3 and the four places below them stay 0.
  for (int k = 0; k < 4; ++k) Valore(3, 16 - k, 3);
  Valore(5, 6, 8);
  Valore(15, 71, 127);
  Valore(15, 72, 20);
  for (int k = 0; k < 8; ++k) {
    Valore(6, 2 * k, -10 + 15 * k);
    Valore(6, 2 * k + 1, 5000);
    Valore(15, 6 + k, k);
  }
  Valore(15, 77, 1);
}

namespace {
// A marker entry that no real write would hold.
const ParametroScrittura kMarca{-7777, -1, 0};
}

// Call this before the action under test and ListeIntatte after it: a list that was cleared,
// refilled or added to no longer holds just the marker.
void ListeMarcate() {
  ModBlck::ModificheBlocco2 = {kMarca};
  ModBlck::ModificheBlocco3 = {kMarca};
  ModBlck::ModificheBlocco15 = {kMarca};
}

bool ListeIntatte() {
  for (const auto* l : {&ModBlck::ModificheBlocco2, &ModBlck::ModificheBlocco3, &ModBlck::ModificheBlocco15})
    if (l->size() != 1 || (*l)[0].Valore != kMarca.Valore) return false;
  return true;
}

// Makes lists easy to compare and to read in a failure: an entry with value 3, index 6 and mask 0
// gives "(3,6,0)", and an empty list gives an empty text.
std::string Descrivi(const std::vector<ParametroScrittura>& l) {
  std::string s;
  for (const auto& p : l)
    s += "(" + std::to_string(p.Valore) + "," + std::to_string(p.Indice) + "," + std::to_string(p.Maschera) + ")";
  return s;
}

void CommutazioneTest::SetUp() {
  using namespace ModMain;
  ASSERT_TRUE(cartella.isValid());
  StatoConnessione = 0;
  OperazioneRichiesta = 0;
  SchedaCorrente = 16;
  EcuVerNewMka = -1;
  TipoHardware = 2;
  ControlliNascostiVisibili = 0;
  SeparatoreDecimale = ".";
  TitoloProgramma = "KVR test";
  FileConfigurazioneDaCaricare.clear();
  // Set before the window opens, so that a box raised while loading does not wait for a user.
  // Answers are used up in order, and once the queue is empty each box gets its default. The sink
  // holds this fixture's address, so TearDown has to remove it.
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    if (!risposte.empty()) {
      const msgbox::Answer a = risposte.front();
      risposte.pop_front();
      return a;
    }
    return msgbox::defaultAnswer(r.buttons);
  });
  // Kept before the product texts are loaded over it; TearDown puts it back.
  salvato = ModMain::Dizionario;
  kvrtest::CaricaTestiProdotto(cartella.path().toStdString());
  kvrtest::CaricaIniProdotto();
  ImmagineBase();
  ModBlck::ByteConfigurazione = {};
  ModBlck::ByteConfigurazioneScrittura = {};
  NomiConfigurazioniSistema = {"LPG template", "CNG template"};
  IdConfigurazioniSistema = {11, 22};
  Crea();
}

void CommutazioneTest::Crea() {
  // The old window is destroyed before the new one is built, so a test can change tuttoIlProgramma
  // or altrePagine and call Crea again.
  mdi.reset();
  std::vector<kvrtest::RegistraPagine> pagine;
  if (tuttoIlProgramma)
    pagine = {shell::RegistraForm, ModMain::RegistraModuliPagine};
  else
    pagine = {RegistraPagine_pages_changeover};
  pagine.insert(pagine.end(), altrePagine.begin(), altrePagine.end());
  mdi = kvrtest::ApriFinestra(pagine, [this](const mainwindow::OpzioniMDIFrm& o) { return nuovaFinestra(o); });
  ModMain::RichiestaConnessione = 0;
  // The load clears the live data: the image is set afterwards.
  ImmagineBase();
  scatole.clear();
}

void CommutazioneTest::Lingua(int id) { ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(id)); }

void CommutazioneTest::TearDown() {
  // The window goes while the sink and the texts are still in place, since its closing may use
  // them.
  mdi.reset();
  msgbox::setSink({});
  ModMain::Dizionario = salvato;
  ModMain::OperazioneRichiesta = 0;
  ModMain::ControlliNascostiVisibili = 0;
  ModMain::StatoConnessione = 0;
}

// Gives null when the form is not of this type. Ask again after Crea, which builds a new window
// with new forms.
changeover::FRM_KVRCommutazione* CommutazioneTest::pagina() const {
  return dynamic_cast<changeover::FRM_KVRCommutazione*>(mdi->Form("FRM_KVRCommutazione"));
}
changeover::FrmInjSetPopUp* CommutazioneTest::injSet() const {
  return dynamic_cast<changeover::FrmInjSetPopUp*>(mdi->Form("FrmInjSetPopUp"));
}
changeover::FrmSeqInj* CommutazioneTest::seqInj() const {
  return dynamic_cast<changeover::FrmSeqInj*>(mdi->Form("FrmSeqInj"));
}
changeover::FrmCommutatore* CommutazioneTest::commutatore() const {
  return dynamic_cast<changeover::FrmCommutatore*>(mdi->Form("FrmCommutatore"));
}

}  // namespace cotest
