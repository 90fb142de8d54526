// Page 11 against the simulated ECU through the real bridge: 30 s of the
// main window's polling as bench_link_poll measures it (home page shown),
// then 30 s with the fault codes page shown, which adds a block-4 read every
// 2 s. Prints the program + bridge CPU of both and their ratio (target 1.2
// or less), and how many of the block-4 answers drew the grid again: an
// unchanged answer draws nothing. Asserts nothing.
#include <QApplication>
#include <cstdio>
#include <set>
#include <string>

#include "bench/Breve.h"
#include "bench/BancoCollegamento.h"
#include "diagnosis/FrmError.h"
#include "ecu/GlobaliProcedure.h"

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  banco::ScatoleSuStderr();
  banco::Collegamento collegamento("kvr_bench_fault_page", 38400, 2);
  if (!collegamento.Pronto()) return 1;

  int esito = 0;
  {
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    diagnosis::RegistraFrmError(o);
    mainwindow::MDIFrm finestra(o);
    finestra.resize(1200, 800);
    finestra.MDIForm_Load();
    finestra.show();
    finestra.Timer1_Timer();
    auto* pagina = dynamic_cast<diagnosis::FrmError*>(finestra.Form("FrmError"));
    if (ModMain::StatoConnessione != 2 || !pagina) {
      std::fprintf(stderr, "no connection\n");
      esito = 1;
    } else {
      const banco::Consumo vivo = banco::Polla(finestra, collegamento.Ponte(), banco::Secondi(30));

      finestra.SelezioneScheda(11);
      int letture = 0;
      std::set<std::string> risposte;
      const int ridisegni0 = pagina->Ridisegni();
      const banco::Consumo errori = banco::Polla(finestra, collegamento.Ponte(), banco::Secondi(30), [&] {
        if (ModMain::OperazioneRichiesta == 22 && ModMain::StatoConnessione == 2) ++letture;
        if (ModBlck::BlocchiEcu.size() > 4) risposte.insert(ModBlck::BlocchiEcu[4].RispostaGrezza);
      });
      const int ridisegni = pagina->Ridisegni() - ridisegni0;
      std::printf("live poll (home page) %.1f s: program + bridge CPU %.2f %% of a core\n", vivo.muro,
                  100 * vivo.Quota());
      std::printf("fault page %.1f s (page %d): program CPU %.3f s, bridge CPU %.3f s, together %.2f %% of a core; "
                  "ratio to the live poll %.2f (target <= 1.20)\n",
                  errori.muro, static_cast<int>(ModMain::SchedaCorrente), errori.programma, errori.ponte,
                  100 * errori.Quota(), vivo.Quota() > 0 ? errori.Quota() / vivo.Quota() : 0.0);
      std::printf("block-4 reads %d, distinct answers seen %zu, grid redraws %d (unchanged answers redraw "
                  "nothing)\n",
                  letture, risposte.size(), ridisegni);
    }
    ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  }
  return esito;
}
