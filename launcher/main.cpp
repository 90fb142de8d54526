// Lodestar: finds the cable with an ECU behind it on a serial port or on
// the USB interface and starts the chosen program on that port. Its own
// folder holds Launcher.ini, the files it names and the port table.
#include <QApplication>

#include "launcher/ModMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  launcher::OpzioniLanciatore opzioni;
  opzioni.porte.cartella = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
  launcher::Lanciatore lanciatore(opzioni);
  return lanciatore.Main();
}
