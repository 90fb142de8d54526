#pragma once
// The start-path tests' windows: a plain splash with the product's title, a
// modal list of the dictionary's languages, and a plain main window with the
// product's title that serves the quit request and ends the bridge when it
// closes. Unlike the real main window it never searches the ports on its
// own, so a test decides what the link does.
#include "app/ModMainAvvio.h"

class QMainWindow;

namespace ModMain {

FinestreAvvio FinestreProvvisorie();
// The plain main window once loaded (null before, and after it closed).
QMainWindow* FinestraPrincipaleCaricata();

}  // namespace ModMain
