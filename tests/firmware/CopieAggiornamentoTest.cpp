// End to end through the real main window, the real Linkhop and ecusim on a
// pseudo-terminal, clicked as a user clicks: the configuration an update
// saves is kept in the user's data folder, named by the ECU's serial number
// and the time of the save, listed by the files page as what it is and
// opened from there with the vehicle's own settings; the copies of one ECU
// never push out another ECU's last copy.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>

#include "PagineSupporto.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/CopieConfigurazione.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"

namespace {

namespace fs = std::filesystem;

class CopieAggiornamentoTest : public fwtest::RigAggiornamento {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    avviaRig({"--set", "serial=1111"});
  }
  std::string seriale() const { return firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza); }
  QString campo(const char* nome) const { return file()->get<gui::TextBox>(nome)->Text(); }
  // ecusim's working memory as a configuration file in the data folder.
  void copiaDellEcu(const std::string& nome) {
    const std::string f = (cartella_.p / "dump.cqn").string();
    dato("dump-ram " + f);
    fs::copy_file(f, ModMain::CartellaDati + nome, fs::copy_options::overwrite_existing);
  }
};

TEST_F(CopieAggiornamentoTest, TheUpdatesCopyIsInTheUsersFolderAndOpensWithTheVehiclesSettings) {
  // The vehicle's own settings, the OBD adaptation on (2:2 bit 0x04).
  dato("map 4,5=201");
  dato("cb 3=77");
  dato("set 2:2=5");
  connetti();
  if (HasFatalFailure()) return;
  // The restore cut half way: the page points at the copy.
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseC);
  const auto copie = firmware::CopieDellEcu(seriale());
  ASSERT_EQ(copie.size(), 1u);
  const fs::path copia = copie[0];
  EXPECT_EQ(copia.parent_path().string() + "/", ModMain::CartellaDati);
  EXPECT_TRUE(firmware()->Messaggio().contains(QString::fromStdString(copia.string())))
      << firmware()->Messaggio().toStdString();
  // Named by the ECU's serial and the time of the save, the time the
  // pending backup is told by.
  std::string numero, istante;
  ASSERT_TRUE(firmware::NomeDiCopia(copia.filename().string(), &numero, &istante)) << copia;
  EXPECT_EQ(numero, "1111");
  EXPECT_EQ(firmware::QuandoScritto(firmware::FileInSospeso(seriale())), firmware::IstanteInTesto(istante));
  ASSERT_NO_FATAL_FAILURE(riattacca());
  clic("CmdCancel");
  ASSERT_NO_FATAL_FAILURE(riconnetti());
  ASSERT_NE(dato("map 4,5"), "201");

  // The files page lists it; a click says what it is and fills no vehicle.
  const std::string nome = copia.filename().string();
  scegliNelPannello(nome);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(elencoFile().contains(QString::fromStdString(nome)));
  for (const char* c : {"TxtCostrut", "TxtModello", "TxtCil", "TxtId"}) EXPECT_EQ(campo(c), QString()) << c;
  EXPECT_EQ(campo("TXTNote"), ModLingue::TestoInterfaccia(firmware::DescrizioneCopia(nome)));
  EXPECT_TRUE(campo("TXTNote").contains(QStringLiteral("1111")));
  fotografa(file(), "files-update-copy");
  // In Italian, at once.
  lingua(1);
  EXPECT_TRUE(campo("TXTNote").startsWith(ModLingue::TestoInterfaccia(fwtest::TestoDopo("[FrmSalvaAprifile]", 25))))
      << campo("TXTNote").toStdString();
  fotografa(file(), "files-update-copy-it");
  lingua(0);

  // Opened: the vehicle's settings, the OBD adaptation as it had it.
  scatole.clear();
  clic(file()->get<gui::KqButton>("CmdOk"));
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
  // The load, then the full read it asks for.
  ASSERT_NO_FATAL_FAILURE(finoAlCollegamento());
  EXPECT_EQ(testi(), std::vector<std::string>{});
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(dato("cb 3"), "77");
  EXPECT_EQ(dato("get 2:2"), "5");
  EXPECT_TRUE(mdi->windowTitle().contains(QString::fromStdString(nome))) << mdi->windowTitle().toStdString();
}

TEST_F(CopieAggiornamentoTest, AnotherEcusUpdatesNeverTakeAnEcusLastCopy) {
  // The only copy of car 1111's configuration, a year old; five copies of
  // car 2222's, and a vehicle file.
  dato("map 4,5=201");
  copiaDellEcu("ECU 1111 2023-05-06 09.00.00.cqn");
  dato("set 5:0=2222");
  for (int giorno = 1; giorno <= 5; ++giorno) {
    dato("map 4,5=" + std::to_string(100 + giorno));
    copiaDellEcu("ECU 2222 2024-01-0" + std::to_string(giorno) + " 09.00.00.cqn");
  }
  copiaDellEcu("FIAT_PANDA__.cqn");
  dato("map 4,5=150");

  // Car 2222 updated: its new copy, its four newest old ones; car 1111's
  // copy and the vehicle file stay.
  connetti();
  if (HasFatalFailure()) return;
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  std::vector<std::string> nomi;
  for (const std::string& c : firmware::CopieDellEcu(seriale())) nomi.push_back(fs::path(c).filename().string());
  ASSERT_EQ(nomi.size(), 5u);
  EXPECT_EQ(nomi.front().rfind("ECU 2222 ", 0), 0u) << nomi.front();
  EXPECT_EQ(std::vector<std::string>(nomi.begin() + 1, nomi.end()),
            (std::vector<std::string>{"ECU 2222 2024-01-05 09.00.00.cqn", "ECU 2222 2024-01-04 09.00.00.cqn",
                                      "ECU 2222 2024-01-03 09.00.00.cqn", "ECU 2222 2024-01-02 09.00.00.cqn"}));
  for (const char* n : {"ECU 1111 2023-05-06 09.00.00.cqn", "FIAT_PANDA__.cqn"})
    EXPECT_TRUE(fs::exists(ModMain::CartellaDati + n)) << n;
  // The files page lists them all, among the vehicles' files.
  ASSERT_NO_FATAL_FAILURE(riconnetti());
  scegliNelPannello("ECU 1111 2023-05-06 09.00.00.cqn");
  const QStringList elenco = elencoFile();
  for (const std::string& n : nomi) EXPECT_TRUE(elenco.contains(QString::fromStdString(n))) << n;
  EXPECT_TRUE(elenco.contains(QStringLiteral("FIAT_PANDA__.cqn")));
  fotografa(file(), "files-update-copies");
  lingua(1);
  fotografa(file(), "files-update-copies-it");
  lingua(0);
}

}  // namespace
