/*
 * Fills a seven-button strip and turns a click into a page switch in two steps: PaginaDelPulsante
 * gives the strip's own page number, and SchedaCondivisa maps it to the id the main window uses.
 * The two numberings overlap, as 17 is the lambda page in the first and the changeover page in the
 * second, so a number from the first step must not go straight to Seleziona. Both lookups give -1
 * for unknown input, and a click then selects no page.
 */
#include "shell/FRM_KVRMenuTop.h"

#include "ecu/ModBlck.h"
#include "gui/KqButton.h"

namespace shell {

FRM_KVRMenuTop::FRM_KVRMenuTop(QWidget* parent, const gui::FormsEnvironment& env)
    : BarraPulsanti("FRM_KVRMenuTop", 7, parent, env) {
  escAllaHome = false;
  resizeRule().forcedFamily = "Comic Sans MS";
  const Pulsante tabella[7] = {
      {180, 75, 1635, "*** Commutazione", {}},       {1850, 75, 1635, "*** Sensori", {}},
      {3520, 75, 1635, "*** Modifica carburazione", {}}, {5190, 75, 1635, "**** Gestione benzina", {}},
      {6860, 75, 1635, "*** Soanda Lamda", {}},      {8535, 60, 1635, "*** OBD", {}},
      {10200, 75, 1635, "*** Diagnosi", {}},
  };
  for (int i = 0; i < 7; ++i) aggiungiPulsante(i, tabella[i]);
  completaTabella();
  BUT_Menu(0)->setValue(true);
  CaricaLingua();
}

int32_t FRM_KVRMenuTop::PaginaDelPulsante(int Index) {
  switch (Index) {
    case 0: return 25;
    case 1: return 26;
    // Read at each call, so the target follows the configuration: 0x04 in the byte gives page 2,
    // 0x08 alone gives 27.
    case 2: return (ModBlck::ByteConfigurazione[15] & 0x04) ? 2 : 27;
    case 3: return 44;
    case 4: return 17;
    case 5: return 7;
    case 6: return 46;
    default: return -1;
  }
}

int32_t FRM_KVRMenuTop::SchedaCondivisa(int32_t pagina) {
  switch (pagina) {
    case 25: return 17;  // FRM_KVRCommutazione
    case 26: return 18;  // FRM_KVRSensori
    case 2: return 2;    // FrmRetta
    case 27: return 19;  // FRM_KVRCarburazione
    case 44: return 20;  // FRM_KVRGestione
    case 17: return 14;  // FRM_KVRLambda
    case 7: return 7;    // FrmObd
    case 46: return 22;  // FRM_KVRDiagnosi
    default: return -1;
  }
}

// Button 4, for example, goes from 17 to 14.
int32_t FRM_KVRMenuTop::PaginaDelClic(int Index) const { return SchedaCondivisa(PaginaDelPulsante(Index)); }

void FRM_KVRMenuTop::BUT_Menu_Click(int Index) {
  if (!ClicConsentito(Index)) return;
  latch(Index, true);
  const int32_t scheda = SchedaCondivisa(PaginaDelPulsante(Index));
  if (scheda >= 0) Seleziona(scheda);
}

void FRM_KVRMenuTop::CaricaLingua() {
  // The character set of the language is Qt's concern; the family stays.
  PosLingua_ = PosizioneSezione(dictionary(), "[Start_KVR_FRM_MTOP]");
}

}  // namespace shell
