/*
 * Loads, clears and pokes the global ECU image that the dashboard tests draw from. The setters
 * write straight into the ModBlck globals, so a test first calls AzzeraImmagine, which loads the
 * block definitions and zeroes the values, and then sets single values by index.
 */
#include "ShellDashTestSupport.h"

#include "support/TestStage.h"

#include <QDir>
#include <cstdlib>

#include "core/ModMain.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "mainwindow/GlobaliFinestra.h"

namespace dashtest {

std::string CartellaStage() { return kvrtest::CartellaStage(); }

void AzzeraImmagine() {
  ModBlck::CaricaDefinizioniBlocchi(CartellaStage() + "/bin/SetObd.ini");
  for (BloccoEcu& b : ModBlck::BlocchiEcu) std::fill(b.Valori.begin(), b.Valori.end(), 0);
  // Without a block 1 the previous copy becomes an empty block instead of an out-of-range read.
  ModBlck::Blocco1Precedente = ModBlck::BlocchiEcu.size() > 1 ? ModBlck::BlocchiEcu[1] : BloccoEcu{};
  ModBlck::ByteConfigurazione = {};
  ModBlck::MappaIniezione = {};
  ModMain::SchedaCorrente = 16;
  ModMain::VarianteGemella = false;
  ModMain::SeparatoreDecimale = ".";
}

// ASSERT_LT returns from this helper only: a bad index is reported and nothing is written, but the
// calling test runs on.
void Imposta(size_t b, size_t v, int32_t valore) {
  ASSERT_LT(b, ModBlck::BlocchiEcu.size());
  ASSERT_LT(v, ModBlck::BlocchiEcu[b].Valori.size()) << "block " << b;
  ModBlck::BlocchiEcu[b].Valori[v] = valore;
}

void ImpostaFiltrato(size_t v, int32_t valore) {
  ASSERT_LT(v, ModBlck::ValoriFiltrati().size());
  ModBlck::ValoriFiltrati()[v] = valore;
}

std::string CartellaSchermate() {
  const QString dir = QDir::currentPath() + "/shelldash-screens";
  QDir().mkpath(dir);
  return dir.toStdString();
}

}  // namespace dashtest
