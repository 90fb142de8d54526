#pragma once
// The start of the main program: ModMain::Main runs every start-up step in
// its fixed order (names, shared state, splash, leftover bridges, paths,
// configuration, data folder, bridge, dictionary and language, block
// definitions, introduction to the bridge, lists, main window), and the small
// start-up and shutdown helpers around it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ModMain.h"
#include "ecu/ModMainModelli.h"
#include "firmware/ModArchivioDatiInstallatore.h"
#include "mainwindow/GlobaliFinestra.h"

class QWidget;

namespace ModMain {

// Lists the configuration templates anew (NomiConfigurazioniSistema and
// IdConfigurazioniSistema, kept with the ECU image), in the order the folder
// gives them.
void ElencaFileConfigurazione();

// ---- The windows the start-up shows ----
// Each is a hook, so that a test can start the program with windows of its
// own (one that does not search the ports by itself, say).
struct FinestreAvvio {
  // Shows the splash window without waiting; returns it (may be null).
  std::function<QWidget*()> MostraSplash;
  // The modal language list of the first start: returns only after a
  // language was chosen and stored in Dizionario.
  std::function<void()> ScegliLingua;
  // Loads the main window (the last step). The splash is handed over so the
  // main window can end it.
  std::function<void(QWidget* splash)> CaricaFinestraPrincipale;
};
// The real splash, language list and main window of the installed programs.
FinestreAvvio FinestreReali();
inline FinestreAvvio Finestre = FinestreReali();

// How the start routine is run.
struct OpzioniAvvio {
  Variante variante = Variante::Principale;
  // The program's own folder (where the bridge lies); its parent is the base.
  std::string cartellaProgramma;
  // Tests that share the machine with other runs may leave other bridges be.
  bool chiudiBridgeAttivi = true;
};

// The title of each program (window and message boxes).
std::string TitoloVariante(Variante variante);

// Runs the start-up steps in order; returns after the main window is loaded,
// or at once after the box of block definitions it cannot use (then
// AvvioInterrotto is true, no main window is loaded and the bridge is ended).
void Main(const OpzioniAvvio& opzioni);
inline bool AvvioInterrotto = false;
// The boxes of a dictionary (in fixed English), of block definitions and of
// a configuration INI (in the dictionary's words) that cannot be read whole,
// each naming its file and folder.
void AvvisaDizionarioIlleggibile();
void AvvisaDefinizioniIlleggibili();
void AvvisaConfigurazioneIlleggibile();

// Ends every leftover bridge of this installation (a process whose
// executable is this program's bridge file), each by its pid.
void ChiudiBridgeAttivi();
// True when this program's bridge runs.
bool BridgeInEsecuzione();
// Sends instruction 14 with the program's own file name & ".exe" when the
// program finds itself in the process list, else with an empty payload.
void ComunicaNomeProgramma();
// Puts the window above other windows (true) or back among them (false),
// without moving or resizing it.
void ImpostaInCima(QWidget* finestra, bool inCima);
// The same, only on the NT family (always, here).
void ImpostaInCimaSeNT(QWidget* finestra, bool inCima);
// The user's Documents folder; false, and `cartella` unchanged, when there is
// none.
bool CartellaDocumenti(std::string& cartella);
// Chooses and creates CartellaDati, then copies in the files of the previous
// product's data folder without overwriting any.
void PreparaCartellaDati();

// The thin mains: creates the application, runs Main for the program's
// variant from the executable's folder and then the event loop. With
// KVR_PICTURE set to a file, the screen is saved there as PNG every 2 s.
int AvviaProgramma(int argc, char** argv, Variante variante);

}  // namespace ModMain

// This PC's code lives with the installer archive.
namespace ModArchivioDatiInstallatore {
using firmware::ModArchivioDatiInstallatore::LeggiCodicePc;
}  // namespace ModArchivioDatiInstallatore
