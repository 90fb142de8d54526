// The OBD page's idle-cell start and the diagnosis procedures never share
// the wizard: while one runs, the other's start is disabled and a click on
// it does nothing.
#include "BancoDiagnosi.h"

#include "obd/FrmObd.h"

void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o);

using namespace diagtest;

namespace {

class AvvioCellaObdTest : public BancoDiagnosi {
 protected:
  void registraAltre(mainwindow::OpzioniMDIFrm& o) override { RegistraPagine_obd(o); }
};

TEST_F(AvvioCellaObdTest, NoIdleCellStartWhileAProcedureRuns) {
  auto* obd = dynamic_cast<obd::FrmObd*>(mdi->Form("FrmObd"));
  ASSERT_NE(obd, nullptr);
  auto* avvio = obd->get<gui::KqButton>("CmdWizNOOBDMin");
  auto* w = avvia(1);
  ASSERT_NE(w, nullptr);
  ModMain::OperazioneRichiesta = 99;  // the page's own reads stay out of the way
  obd->AggiornaVisualizzazione();
  EXPECT_FALSE(avvio->isEnabled());
  obd->CmdWizNOOBDMin_Click();
  EXPECT_EQ(w->Step, 10) << "the running procedure keeps the wizard";
  ModMain::OperazioneRichiesta = 0;
  premi(w->CmdEx());
  tick();
  ASSERT_EQ(wizard(), nullptr);

  // The other way round: the idle cell runs, the six buttons wait.
  obd->CmdWizNOOBDMin_Click();
  ASSERT_NE(wizard(), nullptr);
  EXPECT_EQ(wizard()->Step, 150);
  pagina->AggiornaRealTime();
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(pagina->get<gui::KqButton>("cmd_diagexec", k)->isEnabled());
  premi(wizard()->CmdEx());
  tick();
  EXPECT_EQ(wizard(), nullptr);
  EXPECT_EQ(ModMain::StatoDiagnosi[0], 2);
}

}  // namespace
