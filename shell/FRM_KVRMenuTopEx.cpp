/*
 * Fills the eight-button parameter strip and, when ClicConsentito lets a click through, latches
 * the button and selects its page. The click and PaginaDelClic share one static lookup, so they
 * agree on where a button leads. One target depends on a configuration byte read at the time of
 * the call, so a page number kept from earlier may be out of date.
 */
#include "shell/FRM_KVRMenuTopEx.h"

#include "core/ModLingue.h"
#include "ecu/ModBlck.h"
#include "gui/KqButton.h"

namespace shell {

FRM_KVRMenuTopEx::FRM_KVRMenuTopEx(QWidget* parent, const gui::FormsEnvironment& env)
    : BarraPulsanti("FRM_KVRMenuTopEx", 8, parent, env) {
  // Button 7 stands between buttons 5 and 6; 5 and 7 sit a little higher.
  const Pulsante tabella[8] = {
      {203, 75, 1455, "*** Commutazione", {}},       {1658, 75, 1455, "*** Sensori", {}},
      {3098, 75, 1455, "*** Modifica carburazione", {}}, {4553, 75, 1455, "**** Gestione benzina", {}},
      {5993, 75, 1455, "*** Soanda Lamda", {}},      {7448, 60, 1455, "*** OBD", {}},
      {10343, 75, 1455, "*** Diagnosi", {}},         {8903, 60, 1455, "*** OBD", {}},
  };
  for (int i = 0; i < 8; ++i) aggiungiPulsante(i, tabella[i]);
  completaTabella();
  // The parameter strip starts with its first page latched.
  BUT_Menu(0)->setValue(true);
  CaricaLingua();
}

int32_t FRM_KVRMenuTopEx::PaginaDelPulsante(int Index) {
  switch (Index) {
    case 0: return 17;
    case 1: return 18;
    case 2: {
      // Bit 0x04 is tested first and wins: 0x0C gives page 2, 0x08 gives 19 and 0x00 gives 12.
      const uint8_t modo = ModBlck::ByteConfigurazione[15];
      if (modo & 0x04) return 2;
      if (modo & 0x08) return 19;
      return 12;
    }
    case 3: return 20;
    case 4: return 14;
    case 5: return 7;
    case 6: return 22;
    case 7: return 6;
    default: return -1;
  }
}

int32_t FRM_KVRMenuTopEx::PaginaDelClic(int Index) const { return PaginaDelPulsante(Index); }

void FRM_KVRMenuTopEx::BUT_Menu_Click(int Index) {
  if (!ClicConsentito(Index)) return;
  latch(Index, true);
  const int32_t pagina = PaginaDelPulsante(Index);
  // With -1 the current page stays, although latch has already been called.
  if (pagina >= 0) Seleziona(pagina);
}

void FRM_KVRMenuTopEx::CaricaLingua() {
  PosLingua_ = PosizioneSezione(dictionary(), "[Start_KVR_FRM_MTOP]");
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FRM_KVRMenuTopEx::VisualizzaIlGiusto() {
  MostraControllo("BUT_Menu", 5, true);
  MostraControllo("BUT_Menu", 7, true);
}

}  // namespace shell
