/*
 * Builds a scripted main window for each navigation test and puts the shared state back
 * afterwards. SetUp resets the globals, keeps the dictionary and variant, loads the product texts
 * and then calls Crea, which a test may call again after changing the variant. TearDown destroys
 * the window before it restores them. The accessors look forms up by name in the current window,
 * so their pointers end with the next Crea.
 */
#include "NavTestSupport.h"

// The main window's own fixtures (the scripted main window, the shared
// state reset, the offscreen application) are reused as they are.
#include "mainwindow/MainWindowTestSupport.cpp"

#include "app/ModMainAvvio.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FRM_KVRMenuTop2.h"
#include "shell/FRM_KVRPortSearch.h"
#include "shell/RegistroForm.h"
#include "support/FinestraPagine.h"

namespace navtest {

void NavTest::SetUp() {
  mwtest::AzzeraStato();
  varianteSalvata = ModMain::VarianteCorrente;
  ModMain::AggiornamentoFirmwareSuggerito = 0;
  // Message boxes are recorded and given their default answer, so no test waits for a user.
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
  ASSERT_TRUE(cartella.isValid());
  salvato = ModMain::Dizionario;
  kvrtest::CaricaTestiProdotto(cartella.path().toStdString());
  ASSERT_EQ(ModMain::Dizionario.UboundLingue(), 1);
  ASSERT_EQ(ModMain::Dizionario.PathAttualeLingua(), cartella.filePath("dqn.con").toStdString());
  Crea();
}

void NavTest::Crea() {
  mdi.reset();
  std::vector<kvrtest::RegistraPagine> pagine{tutteLeForm ? shell::RegistraForm : shell::RegistraFormNavigazione};
  pagine.insert(pagine.end(), altrePagine.begin(), altrePagine.end());
  mdi = std::make_unique<mwtest::MDIFrmProva>(kvrtest::OpzioniPagine(pagine));
  kvrtest::CaricaFinestra(*mdi);
  // A request left pending would make the next Timer1_Timer start a search the test did not ask
  // for.
  ModMain::RichiestaConnessione = 0;
}

void NavTest::TearDown() {
  mdi.reset();
  ModMain::Dizionario = salvato;
  ModMain::VarianteCorrente = varianteSalvata;
  ModMain::AggiornamentoFirmwareSuggerito = 0;
  msgbox::setSink({});
}

shell::FRM_KVRMenu* NavTest::menu() const { return form<shell::FRM_KVRMenu>("FRM_KVRMenu"); }
shell::FRM_KVRMenuTop2* NavTest::top2() const { return form<shell::FRM_KVRMenuTop2>("FRM_KVRMenuTop2"); }
shell::BarraPulsanti* NavTest::topEx() const { return form<shell::BarraPulsanti>("FRM_KVRMenuTopEx"); }
shell::FRM_KVRConnected* NavTest::angolo() const { return form<shell::FRM_KVRConnected>("FRM_KVRConnected"); }
shell::FRM_KVRPortSearch* NavTest::ricerca() const { return form<shell::FRM_KVRPortSearch>("FRM_KVRPortSearch"); }

bool NavTest::visibile(const std::string& nome) const {
  const auto* f = mdi->Form(nome);
  // An unknown name counts as not shown. isHidden reads the form's own state, so a hidden parent
  // does not change the answer.
  return f && !f->isHidden();
}

std::vector<std::string> NavTest::formVisibili() const {
  std::vector<std::string> v;
  for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione())
    if (visibile(nome)) v.push_back(nome);
  return v;
}

void NavTest::lingua(int id) { ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(id)); }

}  // namespace navtest
