#pragma once
// The scan tool's grid in its three layouts: the selection view (supported
// PIDs with an on/off picture), the values view (monitored PIDs, values
// filled on every refresh) and the results grid (every supported PID, the
// freeze frame fills the values). Column 3 is hidden and holds each row's
// definition index, by which the window finds the definition of a row.
#include <QPixmap>
#include <string>
#include <vector>

#include "diagnosis/ModTesterDefinizioni.h"

namespace gui {
class FlexGrid;
}

namespace diagnosis::ModTester {

struct ImmaginiTester {
  QPixmap Off, On, FissoOff, FissoOn;  // PctOff, PctOn, PctOff_r, PctOn_R
  QPixmap GruppoAperto, GruppoChiuso;  // PctTreeO, PctTreeC
};

// The two heading texts (the window's texts 7 and 8) and the name column;
// and what the selection and values views say in place of an empty list:
// the car gave no supported PID, or (values view) none is chosen.
struct IntestazioneGriglia {
  std::string Pid, Nome;
  int32_t Colonna = 4;
  std::string SenzaPid, SenzaScelta;
};

void CompilaGrigliaSelezione(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella,
                             const IntestazioneGriglia& t, const ImmaginiTester& immagini);
void CompilaGrigliaValori(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella, const IntestazioneGriglia& t,
                          const ImmaginiTester& immagini);
void CompilaGrigliaRisultati(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella,
                             const IntestazioneGriglia& t);

// The width the grid's columns share, in twips: inside its frame and less
// the room of a vertical scroll bar, which a long list brings, so that no
// column runs past the window's edge.
double LarghezzaColonne(const gui::FlexGrid& g);

// The definition index a row holds in column 3; -1 when it holds none that
// lies in the table.
int32_t IndiceRiga(const gui::FlexGrid& g, int riga, size_t dimensioneTabella);

}  // namespace diagnosis::ModTester
