// The OBD page's cost: the main window connected to the simulated ECU
// through the real bridge, the CPU share of this process and of the bridge
// over 15 s on the home page and then 15 s on page 7 with the OBD link on
// (its table reads included); then the time of the six bar stacks' redraw
// (the page's three and the floating window's three) over many calls.
// Prints figures; asserts nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <string>

#include "bench/Breve.h"
#include "BancoCollegamento.h"
#include "app/RegistroModuli.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "obd/FrmObd.h"
#include "obd/Frm_OBD_Mobile.h"
#include "obd/PilaBarre.h"
#include "shell/RegistroForm.h"

namespace {

constexpr long kBaud = 38400;
constexpr double kAnswerDelayMs = 2;

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  banco::ScatoleSuStderr();
  banco::Collegamento collegamento("kvr_bench_obd", kBaud, kAnswerDelayMs);
  if (!collegamento.Pronto()) return 1;
  const pid_t ponte = collegamento.Ponte();

  int esito = 0;
  {
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    shell::RegistraForm(o);
    ModMain::RegistraModuliPagine(o);
    mainwindow::MDIFrm finestra(o);
    finestra.resize(1200, 800);
    finestra.MDIForm_Load();
    finestra.show();
    finestra.Timer1_Timer();
    if (ModMain::StatoConnessione != 2) {
      std::fprintf(stderr, "no connection\n");
      esito = 1;
    } else {
      // The OBD link on in the ECU, so block 12 is polled and shown.
      ModBlck::ModificheBlocco2 = {ParametroScrittura{1, 2, 0x04}};
      ModMain::RichiediOperazione(27, false);
      finestra.Timer1_Timer();
      auto quota = [&](int32_t pagina, double& programma, double& ponteCpu) {
        finestra.SelezioneScheda(pagina);
        banco::Polla(finestra, ponte, banco::Secondi(2));
        const banco::Consumo c = banco::Polla(finestra, ponte, banco::Secondi(15));
        programma = 100 * c.programma / c.muro;
        ponteCpu = 100 * c.ponte / c.muro;
      };
      double casa = 0, casaPonte = 0, obd = 0, obdPonte = 0;
      quota(16, casa, casaPonte);
      quota(7, obd, obdPonte);
      std::printf("home page: program %.2f %% of a core, bridge %.2f %%\n", casa, casaPonte);
      std::printf("OBD page connected: program %.2f %%, bridge %.2f %%; added %.2f %% of a core (goal under 1 %%)\n",
                  obd, obdPonte, (obd + obdPonte) - (casa + casaPonte));

      // The six stacks' redraw from a full table.
      auto* pagina = dynamic_cast<obd::FrmObd*>(finestra.Form("FrmObd"));
      ModMain::VistaObdMobile = -1;
      auto* mobile = dynamic_cast<obd::Frm_OBD_Mobile*>(finestra.Finestra("Frm_OBD_Mobile"));
      if (pagina && mobile) {
        mobile->show();
        obd::DatiPila d;
        d.tabella = std::string(127, '\0');
        for (size_t k = 0; k < 120; ++k) d.tabella[6 + k] = static_cast<char>(static_cast<int>(k * 37 % 41) - 20);
        d.limite = 20;
        d.carichi = pagina->TestiCarico();
        const int kVolte = banco::Volte(2000);
        QElapsedTimer orologio;
        orologio.start();
        for (int i = 0; i < kVolte; ++i) {
          d.riga = i % 15;
          d.colonna = i % 8;
          for (int b = 0; b < 3; ++b) {
            obd::DisegnaPila(pagina->Pila(b), d);
            obd::DisegnaPila(mobile->Pila(b), d);
          }
          if (i % 20 == 0) QCoreApplication::processEvents();
        }
        const double ms = orologio.nsecsElapsed() / 1e6 / kVolte;
        std::printf("six bar stacks redrawn in %.3f ms a call (goal under 2 ms)\n", ms);
        mobile->close();
      }
    }
    ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
  }
  return esito;
}
