#pragma once
// The five compensation tables behind the compensation page's grids: what
// each block holds and how a cell shows it, the write frames built from the
// cells, the pressure table generated for a nominal pressure from the INI,
// the linear fills of the acceleration table, the steps and value entries
// of a cell with their ranges and neighbour rules, and the MultiAir
// thresholds. Plain functions on the values they are given.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace maps::compensa {

enum class Unita { Temperatura, Pressione, Tempo };

struct Tabella {
  int32_t selettore;     // TabellaCompensazioneScelta
  size_t blocco;
  const char* griglia;   // grid name
  const char* interruttore;
  const char* marcatore;
  uint8_t comando;       // write command
  Unita unita;
};
// Gas temperature, reducer temperature, pressure, acceleration, MultiAir.
const std::array<Tabella, 5>& Tabelle();
const Tabella* TabellaDaSelettore(int32_t selettore);
const Tabella* TabellaDaGriglia(const std::string& nome);

inline constexpr int kPunti = 15;

// A block value as its cell shows it (temperatures and corrections whole,
// pressures and times in thousandths shown with two decimals).
std::string TestoAsse(Unita u, int32_t valore);
std::string TestoCorrezione(int32_t valore);
// A cell's text back as a block value (nearest integer, times 1000 for
// pressures and times); 0 for a text that is no number.
int32_t ValoreAsse(Unita u, const std::string& testo);
int32_t ValoreCorrezione(const std::string& testo);

// The 32 values of a block as the page writes them: axis and corrections
// from the cells, the enable flag, the last value as the table keeps it
// (its copy of the flag, the return speed, or block 9's value carried over).
struct CelleTabella {
  std::array<std::string, kPunti> asse, correzione;
  bool abilitata = false;
  std::optional<int32_t> ritorno;  // acceleration table: the selected return speed
};
BloccoEcu CopiaDaCelle(const Tabella& t, const BloccoEcu& immagine, const CelleTabella& celle);
// The request frame of a block: 0x41, 0x02, length, command, coded values,
// XOR.
std::string TramaScrittura(const Tabella& t, const BloccoEcu& copia);

// ---- The pressure table ----
struct TabellaPressione {
  bool valida = false;
  std::string errore;  // the message when it is not
  std::array<std::string, kPunti> asse;
  std::array<int32_t, kPunti> correzione{};
};
// From the INI's "[Moltiplicatore Scala Pressioni]" factors and the
// "[Moltiplicatore Correzione]" pressures and gains, for a nominal pressure
// in mbar. Any section missing or unsound gives a message and no table.
TabellaPressione GeneraTabellaPressione(const std::vector<std::string>& righe, int32_t nominale);
// The nominal pressure in mbar that a list item stands for (item + 10 mbar),
// and the item a filled page selects for the table's column 12.
int32_t PressioneNominale(double voce);
int IndicePressione(const std::vector<double>& voci, const std::string& testoColonna12);

// ---- Fills of the acceleration table ----
// Columns 2..n-2 on the line from column 1 to column n-1 (n = 16).
std::array<int32_t, kPunti> RiempiPercentuali(double primo, double ultimo);
std::array<double, kPunti> RiempiTempi(double primo, double ultimo);

// ---- Cell edits ----
// Limits and steps of a grid's cells in computing units.
struct Regole {
  int32_t minAsse, maxAsse, passo, passoGrande, margine, scala;
  int decimali;  // decimals of an axis text after an edit
};
Regole RegoleDi(const Tabella& t);
// The neighbour rules of an axis cell of column c; `tasti` for the plus and
// minus keys, else Enter. `sinistra` and `destra` are the neighbours' values
// in computing units (absent at the ends).
int32_t ApplicaVicini(const Tabella& t, bool tasti, int colonna, int32_t v, std::optional<int32_t> sinistra,
                      std::optional<int32_t> destra);
// One step of a held plus or minus key on a cell; `v` in computing units.
int32_t PassoCella(const Tabella& t, int riga, int32_t v, bool piu, int shift);
// The text a cell gets for a value in computing units (keys: corrections
// always whole; Enter: the grid's decimals).
std::string TestoCella(const Tabella& t, int riga, double v, bool daTasti);
// An Enter edit: the dialog's operation on the cell's value, clamped.
double ValoreDaDialogo(const Tabella& t, int riga, double vecchio, int32_t tipo, float valore);

// ---- MultiAir thresholds ----
int32_t SogliaRpm(double voce);
int32_t SogliaPressione(double voceBar);

}  // namespace maps::compensa
