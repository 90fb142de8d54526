#pragma once
// The page forms of this subsystem join the main window through these
// functions, one per group of forms, so each group is added in its own file.
#include "mainwindow/MDIFrm.h"

namespace shell {

// Home menu, corner panel, section and parameter strips, port-search strip,
// the earlier edition's parameter-pages strip.
void RegistraFormNavigazione(mainwindow::OpzioniMDIFrm& o);
// Main live-data page.
void RegistraFormDatiLive(mainwindow::OpzioniMDIFrm& o);
// Dashboard strip.
void RegistraFormCruscotto(mainwindow::OpzioniMDIFrm& o);
// Settings page and the language and font panel.
void RegistraFormImpostazioni(mainwindow::OpzioniMDIFrm& o);

// Every form above.
inline void RegistraForm(mainwindow::OpzioniMDIFrm& o) {
  RegistraFormNavigazione(o);
  RegistraFormDatiLive(o);
  RegistraFormCruscotto(o);
  RegistraFormImpostazioni(o);
}

}  // namespace shell
