#pragma once
// The language and font panel: a thin strip of language flags above the
// home menu. A click on a flag makes that language the program's and
// reloads the texts of every form; the font button at its right end lets
// the user choose the interface font (kept in font.con), which the same
// reload applies to every form.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class KqButton;
}

namespace shell {

// A face and its character set as the font dialog returns them.
struct FontScelto {
  std::string nome;     // 8-bit face name
  int32_t charset = 0;  // 0..255
};

class FRM_KVRLanguage : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRLanguage(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FRM_KVRLanguage() override;

  // Fills the flags and latches the current language's one.
  void CaricaLingua() override;

  void BUT_Lang_Click(int Index);
  void BUT_Font_Click();
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // -1 while CaricaLingua latches the current language's flag.
  int16_t CaricamentoInCorso = 0;

  // The font dialog: the chosen face, or nothing when cancelled. The
  // program's is the desktop's font dialog; tests set their own.
  std::function<std::optional<FontScelto>(QWidget*)> DialogoFont;

 private:
  gui::KqButton* BUT_Font = nullptr;
};

}  // namespace shell
