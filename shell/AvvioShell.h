#pragma once
// Entry points of the start-up windows for the start routine: the splash,
// the first start's language choice and the main window with the real busy
// indicator in it.
#include "mainwindow/MDIFrm.h"

class QWidget;

namespace shell {

// Shows the splash without waiting and returns it.
QWidget* MostraSplash();

// The modal language choice; returns once a language is stored. A
// dictionary without languages offers nothing to choose: the first is taken.
void ScegliLingua();

// Adds the forms of the page libraries above the shell to the options.
using RegistraAltrePagine = void (*)(mainwindow::OpzioniMDIFrm&);

// The main window's options with the shell's own forms (the busy indicator),
// the pages that `altre` adds, and the splash's icon and fade.
mainwindow::OpzioniMDIFrm OpzioniFinestraPrincipale(QWidget* splash, RegistraAltrePagine altre = nullptr);

// Creates and loads the main window, then shows it maximised. It deletes
// itself when it closes.
mainwindow::MDIFrm* CaricaFinestraPrincipale(QWidget* splash, RegistraAltrePagine altre = nullptr);

}  // namespace shell
