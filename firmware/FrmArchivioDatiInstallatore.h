#pragma once
// The installer archive dialog: the eight records of the archive the ECU
// keeps, newest first (row, PC code, date, time and kind of work), one erase
// button per row and one for the whole archive. The errors page opens it
// and disables the main window meanwhile; it has no parent widget, so it
// stays usable while the main window is disabled.
#include <QString>
#include <array>
#include <string>

#include "mainwindow/PaginaMDI.h"

namespace firmware {

class FrmArchivioDatiInstallatore : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmArchivioDatiInstallatore(const gui::FormsEnvironment& env = {});

  void AggiornaInfo() override;
  // The text with the first character of `fill` added on its left up to
  // `length` characters.
  static QString LeadingChar(const QString& text, int length, const QString& fill);
  void CaricaLingua() override;

  void cmd_erase_Click(int Index);
  void cmd_erase_all_Click();

  // The slot shown in each row by the last refresh.
  const std::array<int32_t, 8>& RigheSlot() const { return righe_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  // Nothing is erased while an operation is pending or without an archive.
  static bool cancellabile();
  void cancella(int32_t slot);

  std::array<int32_t, 8> righe_{0, 1, 2, 3, 4, 5, 6, 7};
  QString tipoTaratura_, tipoScrittura_, tipoVuoto_, tipoAltro_;
};

}  // namespace firmware
