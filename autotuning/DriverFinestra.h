#pragma once
// The run driver's place in the main window.
namespace mainwindow {
class MDIFrm;
}

namespace autotuning {

// Runs one auto-tuning on the main window (its pages and dictionary) and
// the page "FrmAutoTuning" when it implements the run's page interface.
void EseguiTaraturaDaFinestra(mainwindow::MDIFrm& finestra);
// Makes the main window's auto-tuning request run it.
void InstallaDriverTaratura();

}  // namespace autotuning
