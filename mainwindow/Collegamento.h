#pragma once
// What the link procedures of the main window share with its link state
// machine beyond the window's own members.
namespace mainwindow {

class MDIFrm;

// Tells the user that the settings saved before an interrupted auto-tuning
// were not written back to the ECU (the program went offline first).
void AvvisoRipristinoNonEseguito(const MDIFrm& finestra);

}  // namespace mainwindow
