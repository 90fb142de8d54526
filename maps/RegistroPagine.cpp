// The map library's entry: its forms join the main window's registry, and
// the line-of-ratios procedures take the places the main window calls them
// through.
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/ModRetta.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o) {
  (void)o;
  ::ModRetta::CalcolaVettoreRetta = [] {
    maps::ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
  };
  ::ModRetta::ScriviRettaInMatrice = [] {
    maps::ModRetta::ScriviRettaInMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  };
  ::ModRetta::LeggiRettaDaMatrice = [] {
    maps::ModRetta::LeggiRettaDaMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  };
}
