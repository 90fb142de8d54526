#include "shell/FRM_KVRMenuTop2.h"

#include "gui/KqButton.h"

namespace shell {

FRM_KVRMenuTop2::FRM_KVRMenuTop2(QWidget* parent, const gui::FormsEnvironment& env)
    : BarraPulsanti("FRM_KVRMenuTop2", 8, parent, env) {
  // The captions are the home menu's section: its first seven titles, then
  // "Logger" after the exit title.
  setMarker("[Start_KVR_FRM_MENU]");
  const Pulsante tabella[8] = {
      {68, 68, 1455, "Parametri", gui::CaptionSource::offset(1)},
      {1555, 68, 1455, "Monitor", gui::CaptionSource::offset(2)},
      {3042, 68, 1455, "Auto Tuning", gui::CaptionSource::offset(3)},
      {4529, 68, 1455, "Diagnosi", gui::CaptionSource::offset(4)},
      {6016, 68, 1455, "Avanzate", gui::CaptionSource::offset(5)},
      {7503, 68, 1455, "Configurazioni", gui::CaptionSource::offset(6)},
      {8990, 68, 1455, "ECU", gui::CaptionSource::offset(7), "SketchFlow Print"},
      {10478, 68, 1455, "Logger", gui::CaptionSource::offset(9)},
  };
  for (int i = 0; i < 8; ++i) aggiungiPulsante(i, tabella[i]);
  completaTabella();
  CaricaLingua();
}

int32_t FRM_KVRMenuTop2::PaginaDelPulsante(int Index) {
  static const int32_t pagine[8] = {17, 0, 5, 11, 10, 21, 13, 1};
  return Index >= 0 && Index < 8 ? pagine[Index] : -1;
}

int32_t FRM_KVRMenuTop2::PaginaDelClic(int Index) const { return PaginaDelPulsante(Index); }

void FRM_KVRMenuTop2::BUT_Menu_Click(int Index) {
  if (!ClicConsentito(Index)) return;
  latch(Index, false);
  if (Index < 0 || Index > 7) return;
  if (Index == 0) {
    // Parametri goes through the parameter strip, so its first button is
    // latched too; without that strip the changeover page is still shown.
    if (BarraPulsanti* menu = MenuParametri()) menu->BUT_Menu_Click(0);
    else Seleziona(17);
    return;
  }
  Seleziona(PaginaDelPulsante(Index));
}

}  // namespace shell
