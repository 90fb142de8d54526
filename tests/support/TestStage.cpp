/*
 * Resolves the stage folder from the environment, derives the screenshot folder beside it, and
 * renders widgets into PNG files there.
 */
#include "TestStage.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace kvrtest {

std::string CartellaStage() {
  const char* s = std::getenv("KVR_STAGE");
  return s ? s : "stage";
}

QString CartellaFoto() {
  const QString dove = QDir(QString::fromStdString(CartellaStage())).filePath("../screenshots");
  // QImage::save creates no folders, so this must come before any save.
  QDir().mkpath(dove);
  return dove;
}

bool Fotografa(QWidget* w, const QString& nome) {
  // A failed write shows only in the returned false.
  return w->grab().toImage().save(CartellaFoto() + "/" + nome + ".png");
}

}  // namespace kvrtest
