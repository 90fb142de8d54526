#pragma once
// What the configuration pages' window tests share: the main window with
// the configuration pages registered, the program's own dictionary from the
// staged tree (its language kept in a file of the test's own), the message
// boxes and tones recorded, and the block image at its definition's size.
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "mainwindow/MDIFrm.h"

namespace configtest {

class PaginaTest {
 public:
  void Prepara();
  void Chiudi();
  // Sets a value of the image, growing the block when needed.
  static void Valore(int blocco, int indice, int32_t v);
  // The dictionary in language `lingua` and every text reloaded.
  void Lingua(int lingua);
  // Saves the page (or window) into <build>/screenshots/<nome>.png.
  static bool Fotografa(QWidget* w, const std::string& nome);

  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<msgbox::Request> scatole;
  std::vector<std::pair<int, int>> toni;
  msgbox::Answer risposta = msgbox::Yes;

 private:
  QTemporaryDir cartella_;
  std::string separatore_;
};

}  // namespace configtest
