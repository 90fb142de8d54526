// Files -> Save against the simulated ECU through the real bridge, with the
// program busy when the user types: the live-data read answers late, and
// the poll falls due while the click that opens the save panel serves
// events. The maker and model the user types into the panel then, key by
// key, stay in their fields, and the save names its file after them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "PagineSupporto.h"
#include "core/ModMain.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "gui/AnsiText.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "platform/TextFile.h"

namespace {

class SalvataggioDigitatoTest : public fwtest::RigPagine {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    ASSERT_TRUE(platform::writeFileBytes(ModMain::FileCostruttori, "Fiat\r\nOpel\r\n"));
    avviaEcuVecchia();
    if (HasFatalFailure()) return;
    collegaSullaPaginaFile();
  }
  std::string testo(const char* nome) {
    auto* p = file();
    if (auto* c = p->get<gui::ComboBox>(nome)) return gui::toAnsi(c->Text());
    return gui::toAnsi(p->get<gui::TextBox>(nome)->Text());
  }
};

TEST_F(SalvataggioDigitatoTest, AVehicleTypedWhileThePollIsOutStaysAndNamesTheFile) {
  dato("fault delay=150 cmd=0x0C always");
  auto* p = file();
  bool nelPoll = false, digitatoNelPoll = false;
  // The 50 ms tick falls due while the click serves events; the user types
  // while its read of the live data is out.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      digitatoNelPoll = nelPoll;
      digita("CmbCostruttori", "FIAT");
      digita("TxtModello", "Panda");
    });
    nelPoll = true;
    mdi->Timer1_Timer();
    nelPoll = false;
  });
  clic(p->get<gui::KqButton>("CmdSave"));
  QApplication::processEvents();
  ASSERT_TRUE(digitatoNelPoll) << "typed outside the poll";
  EXPECT_EQ(p->PannelloAperto(), 1);
  EXPECT_EQ(testo("CmbCostruttori"), "FIAT");
  EXPECT_EQ(testo("TxtModello"), "Panda");
  fotografa(mdi.get(), "files-save-typed");
  dato("fault clear");

  clic(p->get<gui::KqButton>("CmdOk"));
  EXPECT_TRUE(testi().empty()) << testi().front();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 8);
  const std::string salvato = ModMain::CartellaDati + "FIAT_Panda__.cqn";
  EXPECT_EQ(ModMain::FileConfigurazioneDaSalvare, salvato);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(platform::readFileBytes(salvato).has_value()) << salvato;
}

}  // namespace
