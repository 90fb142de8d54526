// Files -> Save cut by a pull of the cable, through the real Linkhop and
// ecusim: the save panel filled and clicked as a user does, the link lost
// while the program reads the ECU for the file. The user is told that the
// file was not saved, which file, and that the file already there (if any)
// keeps what it held; no other file appears in the data folder, the ECU
// holds what it held, and once the link is back the same save writes the
// ECU's whole configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "PagineSupporto.h"
#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "platform/Folder.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"
#include "support/FotoScatola.h"

namespace {

namespace fs = std::filesystem;

struct TaglioSalvataggio {
  const char* nome;
  // The fault that cuts the link during the save's reads.
  const char* guasto;
  // A file of that name was saved before.
  bool fileVecchio;
  int lingua;
  // The picture of what the user is told.
  const char* foto;
};

class SalvataggioInterrottoTest : public fwtest::RigPagine, public ::testing::WithParamInterface<TaglioSalvataggio> {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    ASSERT_TRUE(platform::writeFileBytes(ModMain::FileCostruttori, "Fiat\r\nOpel\r\n"));
    avviaEcuVecchia({}, {"[NumResend]", "2"});
    if (HasFatalFailure()) return;
    collegaSullaPaginaFile();
  }
  // Save panel, vehicle typed, Save clicked (an existing file replaced).
  void salvaDalPannello() {
    auto* p = file();
    clic(p->get<gui::KqButton>("CmdSave"));
    ASSERT_EQ(p->PannelloAperto(), 1);
    digita("CmbCostruttori", "FIAT");
    digita("TxtModello", "Panda");
    risposta = msgbox::Ok;
    clic(p->get<gui::KqButton>("CmdOk"));
    risposta = -1;
    ASSERT_EQ(ModMain::OperazioneRichiesta, 8);
  }
  // The ECU's configuration as ecusim holds it, without the live data and
  // the header line.
  std::map<std::string, std::string> configurazioneEcu(const char* nome) {
    auto s = sezioniEcu(nome);
    s.erase("[BLK_1]");
    s.erase("[INFO]");
    return s;
  }
  // The box as the program shows it.
  void fotografaScatola(const msgbox::Request& r, const char* nome) {
    EXPECT_TRUE(kvrtest::FotografaScatola(mdi.get(), r, nome));
  }
  std::vector<std::string> cartellaDati() const {
    auto v = platform::listFiles(ModMain::CartellaDati);
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_P(SalvataggioInterrottoTest, TheUserIsToldTheFileWasNotSavedAndTheOldFileStays) {
  const TaglioSalvataggio& t = GetParam();
  lingua(t.lingua);
  const std::string salvato = ModMain::CartellaDati + "FIAT_Panda__.cqn";
  const std::string vecchio = "[INFO]\r\nan earlier save\r\n[NOTE]\r\nkept\r\n";
  if (t.fileVecchio) {
    ASSERT_TRUE(platform::writeFileBytes(salvato, vecchio));
  }
  dato("map 4,5=201");
  dato("cb 3=77");
  const auto ecuPrima = configurazioneEcu("prima.cqn");
  const auto cartellaPrima = cartellaDati();

  salvaDalPannello();
  // The file is not made yet: the title does not name it.
  EXPECT_FALSE(mdi->windowTitle().contains(QStringLiteral("FIAT_Panda"))) << mdi->windowTitle().toStdString();
  dato(std::string("fault ") + t.guasto);
  scatole.clear();
  // The title while the user reads the box.
  QStringList titoli;
  msgbox::setSink([&](const msgbox::Request& r) {
    scatole.push_back(r);
    titoli << mdi->windowTitle();
    return risposta >= 0 ? static_cast<msgbox::Answer>(risposta) : msgbox::defaultAnswer(r.buttons);
  });
  mdi->Timer1_Timer();
  ASSERT_FALSE(titoli.isEmpty());
  for (const QString& titolo : titoli) EXPECT_FALSE(titolo.contains(QStringLiteral("FIAT_Panda"))) << titolo.toStdString();

  // What the user read: the cause, the file, what the file of that name
  // holds now, and what to do; never the bare "failed" alone.
  ASSERT_FALSE(testi().empty());
  const std::string detto = testi().back();
  auto voce = [](int n) { return fwtest::TestoDopo("[MDIFrm_SalvataggioFile]", n); };
  EXPECT_EQ(detto,
            voce(1) + "\r\n\r\n" + voce(2) + " " + salvato + "\r\n" + voce(t.fileVecchio ? 3 : 4) + "\r\n" + voce(5));
  EXPECT_EQ(scatole.back().icon, msgbox::Icon::Warning);
  const std::string fallito = ModMain::Dizionario.VoceDizionario(ModMain::Dizionario.IdLingua(), 29);
  for (const std::string& s : testi()) EXPECT_NE(s, fallito);
  if (t.lingua == 0) {
    EXPECT_EQ(voce(1).rfind("The configuration was not saved", 0), 0u);
  } else {
    EXPECT_EQ(voce(1).rfind("La configurazione non", 0), 0u);
  }
  fotografaScatola(scatole.back(), t.foto);
  // The title names no file the save never wrote.
  EXPECT_EQ(ModMain::SuffissoTitolo.find("FIAT_Panda"), std::string::npos);
  EXPECT_FALSE(mdi->windowTitle().contains(QStringLiteral("FIAT_Panda")));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(ModMain::FileConfigurazioneDaSalvare.empty());

  // On disk: the folder as it was, the old file whole.
  EXPECT_EQ(cartellaDati(), cartellaPrima);
  if (t.fileVecchio) {
    EXPECT_EQ(platform::readFileBytes(salvato).value_or(""), vecchio);
  }

  // The link back: the ECU holds what it held, and the same save now
  // writes its whole configuration.
  ASSERT_NO_FATAL_FAILURE(riattacca());
  ASSERT_NO_FATAL_FAILURE(riconnetti());
  ModMain::OperazioneRichiesta = 0;
  EXPECT_EQ(configurazioneEcu("dopo.cqn"), ecuPrima);
  mdi->SelezioneScheda(21);
  salvaDalPannello();
  scatole.clear();
  mdi->Timer1_Timer();
  EXPECT_TRUE(testi().empty()) << testi().front();
  auto scritto = ModMain::LeggiSezioni(platform::readLines(salvato).value_or(std::vector<std::string>{}));
  scritto.erase("[BLK_1]");
  scritto.erase("[INFO]");
  auto ecu = ecuPrima;
  // The cylinder enables go to the file as on or off; an ECU without the
  // selective OBD error list gets the default file's.
  for (auto* m : {&scritto, &ecu})
    for (const char* s : {"[BLK_3]", "[OBD_INFO_ERR]"}) m->erase(s);
  EXPECT_EQ(scritto, ecu);
  EXPECT_TRUE(mdi->windowTitle().contains(QStringLiteral("FIAT_Panda__.cqn")));
}

// The ECU read whole, the file not writable: the cause is the file, not the
// link, and nothing is created.
using SalvataggioNonScrittoTest = SalvataggioInterrottoTest;

TEST_F(SalvataggioNonScrittoTest, AFileThatCannotBeWrittenIsSaidAsSuch) {
  ModMain::CartellaDati = percorso("missing") + "/";
  salvaDalPannello();
  scatole.clear();
  mdi->Timer1_Timer();
  ASSERT_EQ(testi().size(), 1u);
  auto voce = [](int n) { return fwtest::TestoDopo("[MDIFrm_SalvataggioFile]", n); };
  EXPECT_EQ(testi()[0],
            voce(6) + "\r\n\r\n" + voce(2) + " " + ModMain::CartellaDati + "FIAT_Panda__.cqn\r\n" + voce(4));
  EXPECT_FALSE(fs::exists(percorso("missing")));
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_FALSE(mdi->windowTitle().contains(QStringLiteral("FIAT_Panda")));
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, SalvataggioInterrottoTest,
    ::testing::Values(TaglioSalvataggio{"MapReadsOverAnOldFile", "drop-after=2 cmd=0x12 mode=silent", true, 0, "files-save-cut"},
                      TaglioSalvataggio{"AxisReadsNoFileBefore", "drop-after=1 cmd=0x4E mode=hangup", false, 1,
                             "files-save-cut-it"}),
    [](const ::testing::TestParamInfo<TaglioSalvataggio>& i) { return std::string(i.param.nome); });

}  // namespace
