#pragma once
// A message box the program asked for, pictured as the user sees it.
#include <QApplication>
#include <QMessageBox>
#include <string>

#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "support/TestStage.h"

namespace kvrtest {

inline bool FotografaScatola(QWidget* padre, const msgbox::Request& r, const std::string& nome) {
  QMessageBox b(padre);
  b.setTextFormat(Qt::PlainText);
  b.setWindowTitle(ModLingue::TestoInterfaccia(r.title));
  b.setText(ModLingue::TestoInterfaccia(r.text));
  b.setIcon(QMessageBox::Warning);
  b.setStandardButtons(QMessageBox::Ok);
  b.show();
  QApplication::processEvents();
  return Fotografa(&b, QString::fromStdString(nome));
}

}  // namespace kvrtest
