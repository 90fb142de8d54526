#pragma once
// What the tests of the two gas map grids share (the map page and the
// configuration's small map): a made-up map to show, and the grid driven
// as the executor and a selection leave it.
#include <cstddef>
#include <cstdint>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"

namespace kvrtest {

// Cells rising by one a row and a column from 100, the rpm axis in steps
// of 5 and the injection-time axis in steps of `passoTInj`, no option
// byte set and nothing to undo.
inline void MappaDiProva(int passoTInj) {
  ModMain::UndoDisponibile = 0;
  ModBlck::ByteConfigurazione = {};
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) ModBlck::MappaIniezione[r][c] = static_cast<uint8_t>(100 + r + c);
  for (size_t i = 0; i < 24; ++i) ModBlck::AsseRpm[i] = static_cast<uint8_t>(i * 5);
  for (size_t i = 0; i < 23; ++i) ModBlck::AsseTInj[i] = static_cast<uint8_t>(i * static_cast<size_t>(passoTInj));
}

// The page `p` of a map grid `g`, as its fixture finds them.
template <class Pagina>
struct GrigliaMappa {
  // What the executor does after a map write offline.
  void scritturaEseguita() {
    ModMain::OperazioneRichiesta = 0;
    p->CaricaMatriceInGriglia();
    p->AbilitaTasti();
  }
  void seleziona(int r1, int c1, int r2, int c2) {
    g->setCol(c1);
    g->setRow(r1);
    g->setColSel(c2);
    g->setRowSel(r2);
  }
  gui::KqButton* tasto(const char* nome) const { return p->template get<gui::KqButton>(nome); }

  Pagina* p = nullptr;
  gui::FlexGrid* g = nullptr;
};

}  // namespace kvrtest
