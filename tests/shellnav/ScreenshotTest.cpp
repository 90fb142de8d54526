// Pictures of the main window as the user sees it on the home page and on a
// page with each strip, kept in the build folder to be looked at by eye.
#include <QDir>
#include <QImage>

#include "NavTestSupport.h"

using namespace navtest;

TEST_F(NavTest, SavesPicturesOfTheHomePageAndTheStrips) {
  mdi->resize(1280, 860);
  QDir().mkpath("shellnav");
  for (int pagina : {16, 0, 17}) {
    mdi->SelezioneScheda(pagina);
    const QImage foto = mdi->grab().toImage();
    ASSERT_FALSE(foto.isNull());
    EXPECT_TRUE(foto.save(QStringLiteral("shellnav/page%1.png").arg(pagina)));
  }
}
