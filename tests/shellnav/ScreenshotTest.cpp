// Pictures of the main window as the user sees it on the home page, on a
// page with each strip and during a port search, kept in the build folder
// to be looked at by eye.
#include <QDir>
#include <QImage>

#include "NavTestSupport.h"
#include "gui/ProgressBar.h"
#include "shell/FRM_KVRPortSearch.h"

using namespace navtest;

TEST_F(NavTest, SavesPicturesOfTheHomePageTheStripsAndThePortSearch) {
  mdi->resize(1280, 860);
  QDir().mkpath("shellnav");
  auto salva = [this](const QString& nome) {
    const QImage foto = mdi->grab().toImage();
    ASSERT_FALSE(foto.isNull());
    EXPECT_TRUE(foto.save(QStringLiteral("shellnav/%1.png").arg(nome)));
  };
  for (int pagina : {16, 0, 17}) {
    mdi->SelezioneScheda(pagina);
    salva(QStringLiteral("page%1").arg(pagina));
  }
  mdi->SelezioneScheda(16);
  ricerca()->show();
  ricerca()->raise();
  ricerca()->DidascaliaControllo("LAB_MSG", -1, ricerca()->entry(48) + ricerca()->entry(45) + QStringLiteral("3"));
  ricerca()->PRG()->setValue(20);
  salva(QStringLiteral("portsearch"));
}
