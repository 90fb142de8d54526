// The two timers of the main window: the link state machine with the
// request service and the offline operations (Timer1), and the display
// refresh (Timer2).
#include <QApplication>
#include <QCursor>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/Collegamento.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "mainwindow/ProcedureTaratura.h"
#include "gui/WindowHelpers.h"

namespace mainwindow {

namespace {

using namespace passi;

void applicaOffline(size_t n, std::vector<ParametroScrittura>& lista, int32_t comando) {
  if (BloccoEcu* b = blocco(n)) ModBlck::ApplicaModificheOffline(*b, lista, comando);
}

void ricostruisci(size_t n, int32_t comando) {
  if (BloccoEcu* b = blocco(n)) b->RispostaGrezza = ModBlck::ComponiRispostaBlocco(*b, comando);
}

}  // namespace

void MDIFrm::Timer1_Timer() {
  gui::ReentryGuard guardia(Timer1InCorso);
  if (!guardia.entered()) return;
  using namespace ModMain;

  // Every request is a way off a firmware update: while the update holds
  // the link the requests wait, so its outcome stays on the page.
  auto servita = [this](uint8_t richiesta) {
    return richiesta == 1 && ViaConsentita(ViaUscita::Richiesta);
  };

  // Connect request. Its full read replaces the image, so edits made
  // offline and not saved are offered for saving first; a save that does
  // not happen keeps the program offline with them.
  if (servita(RichiestaConnessione) && !SostituzioneConsentita(Sostituzione::LetturaCompleta)) RichiestaConnessione = 0;
  if (servita(RichiestaConnessione)) {
    RichiestaConnessione = 0;
    aggiornamentoConcluso_ = false;
    // Going back online ends a replay, which runs only offline: its answers
    // would land in the image the connection reads, and the poll would
    // overwrite what it plays.
    if (PaginaMDI* replay = FinestraCaricata("FrmReplay")) replay->unloadFromCode();
    const bool daOffline = StatoConnessione == 4;
    StatoConnessione = 0;
    AggiornaTitolo();
    CercaPortaEConnetti();
    if (StatoConnessione == 2) {
      ModificheOfflineNonSalvate = false;
      // The full read replaced the file opened or saved offline with the
      // ECU's own values: the title names no file any more.
      if (daOffline && !SuffissoTitolo.empty()) {
        SuffissoTitolo.clear();
        AggiornaTitolo();
      }
    } else if (const BloccoEcu* b0 = blocco(0); b0 && !IdentitaBoot.empty() && b0->RispostaGrezza == IdentitaBoot &&
                                                !SuffissoTitolo.empty()) {
      // An ECU waiting for a firmware holds no configuration file.
      SuffissoTitolo.clear();
      AggiornaTitolo();
    }
    if (RichiestaOffline != 1) {
      const BloccoEcu* b0 = blocco(0);
      VerificaVersioneFirmware(FirmwareAtteso, b0 ? b0->RispostaGrezza : std::string());
    }
    // The settings saved before an interrupted auto-tuning go back once the
    // ECU is connected; the restore raises the marker again when it could
    // not finish, and a connection that did not reach the ECU keeps it.
    if (TaraturaInterrottaMarcatore == -1.0 && StatoConnessione == 2) {
      TaraturaInterrottaMarcatore = 0.0;
      RinviaRisultatiTuning();
    }
    AbilitaTastiNautici();
  }

  // Offline request.
  if (servita(RichiestaOffline)) {
    RichiestaOffline = 0;
    StatoConnessione = 4;
    if (RichiestaUscita != 1) ModPipe::InviaComando(4, std::string(1, '\x02'), ModBlck::AttesaPipeUsec);
    AggiornaTitolo();
    AzzeraDatiRealTime();
    if (PrimoAvvioOffline == 1) {
      PrimoAvvioOffline = 0;
      FileConfigurazioneDaCaricare = FileDefaultGpl;
      RichiediOperazione(18, true);
      SuffissoTitolo.clear();
    }
    if (const BloccoEcu* b3 = blocco(3)) RiferimentoBlocco3 = *b3;
    // Offline the saved settings cannot go back; the user must know that
    // the ECU may still hold the auto-tuning's own.
    if (TaraturaInterrottaMarcatore == -1.0) AvvisoRipristinoNonEseguito(*this);
    TaraturaInterrottaMarcatore = 0.0;
    AbilitaTastiNautici();
  }

  // Auto-tuning request, never while a display tick is suspended in a wait.
  if (Timer2InCorso == 0 && servita(RichiestaAutoTuning)) {
    RichiestaAutoTuning = 0;
    StatoConnessione = 7;
  }

  // Firmware update or its cancellation.
  if (RichiestaFirmware == 1) {
    RichiestaFirmware = 0;
    gui::BusyCursor clessidra;
    const BloccoEcu* b0 = blocco(0);
    // Before any identification both texts are empty: that is no ECU in
    // its boot loader, and the update must wait for the engine check.
    const bool boot = b0 && !IdentitaBoot.empty() && b0->RispostaGrezza == IdentitaBoot;
    const bool condizioni = VerificaCondizioniAggiornamento();
    if (boot || condizioni) {
      StatoConnessione = 6;
      aggiornamentoConcluso_ = false;
      uscitaConfermata_ = false;
      LasciaCaricamentoPerAggiornamento();
      if (PaginaMDI* f = Form("FrmFirmware")) {
        f->AbilitaControllo("CmdOldSW", -1, false);
        f->AbilitaControllo("CmdCancel", -1, true);
        f->AbilitaControllo("CmdOk", -1, true);
        f->AbilitaControllo("CmdUpdate", -1, false);
      }
      AbilitaTimer2(false);
      if (PaginaMDI* f = Form("FrmFirmware")) {
        const int base = gui::findMarker(*dizionario_, "[Frm_Firmware]", 0);
        f->DidascaliaControllo("LblMsg", -1, voce(base + 27) + QStringLiteral("\n\n") + voce(base + 28));
      }
    }
  } else if (RichiestaFirmware == 2) {
    RichiestaFirmware = 0;
    // The update lets go: the connection it asks for may leave state 6.
    aggiornamentoConcluso_ = true;
    RichiestaConnessione = 1;
    if (PaginaMDI* f = Form("FrmFirmware")) {
      f->AbilitaControllo("CmdCancel", -1, false);
      f->AbilitaControllo("CmdOk", -1, false);
      f->AbilitaControllo("CmdUpdate", -1, true);
    }
    AbilitaTimer2(true);
  }

  // Quit request: the window unloads from code, but never in the middle of
  // a firmware update (a failing flash write raises the request too); it
  // stays pending and is served once the update has ended. With the ECU
  // left without firmware the user is asked, and may stay.
  if (RichiestaUscita == 1) {
    if (ViaConsentita(ViaUscita::Uscita)) {
      StatoConnessione = 5;
      ScaricaDaCodice();
    } else if (StatoConnessione != 6 || aggiornamentoConcluso_) {
      RichiestaUscita = 0;
      AvviaVersionePrecedente = 0;
      if (timer2Fermato_) {
        timer2Fermato_ = false;
        Timer2InCorso = 0;
      }
    }
  }

  switch (StatoConnessione) {
    case 2:
      if (OperazioneRichiesta != 0) {
        StatoConnessione = 3;
        {
          gui::BusyCursor clessidra;
          EseguiOperazione();
        }
        StatoConnessione = 2;
      } else {
        LeggiDatiCiclici();
      }
      break;
    case 7:
      EseguiAutoTuning();
      break;
    case 4:
      if (OperazioneRichiesta != 0) azioneOffline(OperazioneRichiesta);
      if (ApriLoggerRichiesto == 1) {
        if (PaginaMDI* l = Form("FrmLogger")) l->ApriFileLogger();
        ApriLoggerRichiesto = 0;
      }
      break;
    default:
      break;
  }
}

void MDIFrm::ricostruisciDaTrama(int n, std::string& trama, size_t minimo, uint8_t L, uint8_t C) {
  // A prepared frame shorter than its header and checksum holds no values,
  // and one whose data is not the block's whole length would give an answer
  // whose length byte lies about its contents (refused when the image is
  // saved and loaded again): both leave the block as it was.
  if (trama.size() <= minimo || trama.size() != static_cast<size_t>(L) + 1) return;
  BloccoEcu* b = blocco(static_cast<size_t>(n));
  if (!b) return;
  std::string risposta;
  risposta += '\x42';
  risposta += '\x01';
  risposta += static_cast<char>(L);
  risposta += static_cast<char>(C);
  risposta += '\x00';
  risposta += trama.substr(4, trama.size() - 5);
  risposta += static_cast<char>(ModBlck::CalcolaXor(risposta));
  b->RispostaGrezza = risposta;
  trama.clear();
  ModBlck::DecodificaBlocco(risposta, *b);
}

void MDIFrm::azioneOffline(int32_t codice) {
  using namespace ModMain;
  using namespace ModBlck;
  auto pagina = [this](const char* nome) { return Form(nome); };

  // A whole file loaded is an image some file holds, and it replaces the
  // edits no file holds: they are offered for saving first, and a save
  // that does not happen keeps the image and the title as they were.
  const bool modificheDiPrima = ModificheOfflineNonSalvate;
  const bool fileIntero = codice == 18 && ModGlobFunct::EsisteFile(FileConfigurazioneDaCaricare);
  if (fileIntero && !SostituzioneConsentita(Sostituzione::ApriFile)) {
    SuffissoTitolo = suffissoMostrato_;
    OperazioneRichiesta = 0;
    AbilitaTastiNautici();
    return;
  }
  // Every other change of the configuration is an edit that only a save keeps.
  if (fileIntero)
    ModificheOfflineNonSalvate = false;
  else if (ModificaOffline(codice))
    ModificheOfflineNonSalvate = true;
  if (codice == 18 || codice == 53) {
    std::string file = FileConfigurazioneDaCaricare;
    int32_t c = codice;
    UltimoFileRifiutato = {};
    CaricaFileConfigurazione(c, file);
    // A file refused whole replaced nothing: the image's edits stay unsaved
    // and the title names what it named.
    if (UltimoFileRifiutato.stato != StatoFileConfigurazione::Integro) {
      ModificheOfflineNonSalvate = modificheDiPrima;
      SuffissoTitolo = suffissoMostrato_;
    }
    const BloccoEcu* b0 = blocco(0);
    if (PaginaMDI* p = pagina("FrmMisc")) p->VisualizzaDatiCentralina(b0 ? b0->RispostaGrezza : "", FirmwareAtteso);
    if (PaginaMDI* p = pagina("FrmRetta")) {
      p->CalcolaPuntiDaTabellaCorrezioni();
      p->Ridisponi_TabMod();
      p->DeselezionaPuntiMod();
    }
    if (PaginaMDI* p = pagina("FRM_KVRCommutazione")) p->AggiornaSelezioni();
    if (PaginaMDI* p = pagina("FRM_KVRSensori")) p->AggiornaSelezioni();
    // The title names the file the image now holds.
    if (fileIntero) AggiornaTitolo();
  }
  if (codice == 38)
    if (PaginaMDI* p = pagina("FrmObd")) p->AggiornaVisualizzazione();
  if (codice == 7 || codice == 16 || codice == 41) {
    applicaOffline(3, ModificheBlocco3, 0x0E);
    if (SchedaCorrente == 6)
      if (PaginaMDI* p = pagina("FRM_KVRMap")) p->AggiornaSelezioniUnaTantum();
  }
  if (const BloccoEcu* b3 = blocco(3)) RiferimentoBlocco3 = *b3;
  if (codice == 27 || codice == 25) applicaOffline(2, ModificheBlocco2, 0x0D);
  // Offline the same edits reach the image as online.
  if (codice == 25 || codice == 57) {
    applicaOffline(3, ModificheBlocco3, 0x0E);
    applicaOffline(15, ModificheBlocco15, 0x6E);
    if (const BloccoEcu* b3 = blocco(3)) RiferimentoBlocco3 = *b3;
  }
  if (codice == 39) {
    RipristinaByteConfigurazione();
    if (PaginaMDI* p = pagina("FrmInjSetPopUp")) p->AggiornaSelezioni(true);
  }
  if (BloccoEcu* b1 = blocco(1); b1 && b1->Valori.size() > 37) b1->Valori[37] &= ~1;
  if (codice == 40 || codice == 41) {
    // Its writers rebuild this list before every request, so it is kept.
    if (BloccoEcu* b = blocco(11)) {
      ApplicaModifiche(*b, ModificheBlocco11);
      b->RispostaGrezza = ComponiRispostaBlocco(*b, 0x41);
    }
  }
  if (codice == 14) ricostruisciDaTrama(6, TramaScritturaBlocco6, 6, 0x24, 0x3C);
  if (codice == 15) {
    const int32_t t = TabellaCompensazioneScelta;
    if (t == 0 || t == 1) ricostruisciDaTrama(8, TramaScritturaBlocco8, 5, 0x24, 0x37);
    if (t == 0 || t == 2) ricostruisciDaTrama(7, TramaScritturaBlocco7, 5, 0x24, 0x36);
    if (t == 0 || t == 3) ricostruisciDaTrama(9, TramaScritturaBlocco9, 5, 0x44, 0x38);
    if (t == 0 || t == 4) ricostruisciDaTrama(13, TramaScritturaBlocco13, 5, 0x44, 0x5D);
    if (t == 0 || t == 5) ricostruisciDaTrama(16, TramaScritturaBlocco16, 5, 0x44, 0x76);
  }
  if (codice == 13) {
    // An injector test queued before any cylinder-count change has no values
    // to copy: the count stays, the rest of the step still runs.
    BloccoEcu* b3 = blocco(3);
    if (b3 && ValoriBlocco3Cilindri.size() >= 2 && b3->Valori.size() > 1) {
      b3->Valori[1] = ValoriBlocco3Cilindri[1];
      b3->Valori[0] = ValoriBlocco3Cilindri[0];
    }
    // A cylinder-count change also sets the changeover period, the states
    // and the time corrections, as online.
    if (b3 && ComandoIniettori == 2 && ValoriBlocco3Cilindri.size() >= 25 && b3->Valori.size() >= 25) {
      for (size_t i = 3; i <= 24; ++i)
        if (i == 3 || i >= 9) b3->Valori[i] = ValoriBlocco3Cilindri[i];
      ComandoIniettori = 0;
    }
    AggiornaCilindriAbilitati();
    ricostruisci(3, 0x0E);
    if (PaginaMDI* p = pagina("FrmInjSetPopUp")) p->AggiornaSelezioni(true);
    if (PaginaMDI* p = pagina("FRM_KVRCommutazione")) p->AggiornaSelezioni();
    if (PaginaMDI* p = pagina("FRM_KVRSensori")) p->AggiornaSelezioni();
  }
  if (codice == 23) {
    ModAssi::PrimaDellaScrittura.valida = false;
    // Offline the resampled map is the image's own: shown with its axes.
    if (PaginaMDI* p = pagina("FrmMatrix")) {
      p->CaricaAssiInMatrice();
      p->CaricaMatriceInGriglia();
    }
    if (PaginaMDI* p = pagina("FRM_KVRCarburazione")) p->CaricaAssiInMatrice();
  }
  if (codice == 24 || codice == 51) {
    ByteConfigurazione[15] |= 0x04;
    if (ModRetta::CalcolaVettoreRetta) ModRetta::CalcolaVettoreRetta();
    // The offset edit goes into the image as operation 54 puts it there,
    // or the points would take the old offset back from block 15.
    applicaOffline(15, ModificheBlocco15, 0x6E);
    if (ModRetta::ScriviRettaInMatrice) ModRetta::ScriviRettaInMatrice();
    if (ModRetta::LeggiRettaDaMatrice) ModRetta::LeggiRettaDaMatrice();
    if (MappettaAperta == 1)
      if (PaginaMDI* p = FinestraCaricata("FrmMappetta")) p->DisponiRegioniCarico();
    if (PaginaMDI* p = pagina("FrmRetta")) {
      p->CalcolaPuntiDaTabellaCorrezioni();
      p->Ridisponi_TabMod();
    }
    if (codice == 51) SelezioneScheda(PaginaMappaDelModo());
  }
  if (codice == 28 || codice == 50) {
    if (codice == 50) applicaOffline(15, ModificheBlocco15, 0x6E);
    RipristinaByteConfigurazione();
    if (codice == 50) SelezioneScheda(PaginaMappaDelModo());
    const char* nome = nullptr;
    switch (SchedaCorrente) {
      case 17: nome = "FRM_KVRCommutazione"; break;
      case 18: nome = "FRM_KVRSensori"; break;
      case 20: nome = "FRM_KVRGestione"; break;
      default: break;
    }
    if (nome) {
      if (PaginaMDI* p = pagina(nome)) p->AggiornaSelezioni();
    } else if (SchedaCorrente == 6) {
      if (PaginaMDI* p = pagina("FRM_KVRMap")) p->AggiornaSelezioniUnaTantum();
    }
  }
  if (codice == 21) applicaOffline(12, ModificheBlocco12, 0x44);
  if (codice == 49) applicaOffline(14, ModificheBlocco14, 0x62);
  if (codice == 87) applicaOffline(19, ModificheBlocco19, 0x92);
  if (codice == 54) applicaOffline(15, ModificheBlocco15, 0x6E);
  if (codice == 71)
    if (PaginaMDI* p = pagina("FRM_KVRMap")) p->AggiornaSelezioniUnaTantum();

  AzzeraDatiRealTime();
  if (SchedaCorrente == 12 || SchedaCorrente == 19) {
    if (PaginaMDI* p = pagina("FrmMatrix")) p->AbilitaTasti();
    if (PaginaMDI* p = pagina("FRM_KVRCarburazione")) p->AbilitaTasti();
  }
  OperazioneRichiesta = 0;
  AbilitaTastiNautici();
}

void MDIFrm::AzzeraDatiRealTime() {
  if (BloccoEcu* b1 = blocco(1))
    for (size_t i = 0; i <= 32 && i < b1->Valori.size(); ++i) b1->Valori[i] = 0;
}

void MDIFrm::AggiornaCilindriAbilitati() {
  BloccoEcu* b3 = blocco(3);
  if (!b3 || b3->Valori.size() <= 16) return;
  const int32_t cilindri = b3->Valori[1];
  for (int i = 0; i <= 7; ++i) b3->Valori[static_cast<size_t>(16 - i)] = cilindri > i ? 1 : 0;
}

void MDIFrm::RipristinaByteConfigurazione() { ModBlck::ByteConfigurazione = ModBlck::ByteConfigurazioneScrittura; }

int32_t MDIFrm::PaginaMappaDelModo() {
  const uint8_t b = ModBlck::ByteConfigurazione[15];
  if (b & 0x04) return 2;
  if (b & 0x08) return 19;
  return 12;
}

// ---- The auto-tuning ----

void MDIFrm::EseguiAutoTuning() {
  if (EseguiTaratura) {
    EseguiTaratura(*this);
    return;
  }
  ModMain::StatoConnessione = 2;
}

// ---- Display refresh ----

void MDIFrm::Timer2_Timer() {
  gui::ReentryGuard guardia(Timer2InCorso);
  if (!guardia.entered()) return;
  using namespace ModMain;
  QCoreApplication::processEvents();
  if (RichiestaUscita == 1) {
    guardia.keep();
    timer2Fermato_ = true;
    return;
  }
  AggiornaIconaConnessione();

  if (PaginaMDI* obd = FinestraCaricata("Frm_OBD_Mobile");
      obd && obd->isVisible() && (InfoObdInAttesa != 0 || VistaObdMobile == -1)) {
    obd->AggiornaOBDMobile();
    if (ChiudiObdMobile == -1) {
      laterali_.erase("Frm_OBD_Mobile");
      obd->close();
      obd->deleteLater();
      if (PaginaMDI* p = Form("FrmObd")) {
        if (InfoObdInAttesa == 1) p->CmdInfoMinDiff_Click(); else p->CmdInfoTarget_Click();
      }
      InfoObdInAttesa = 0;
      ChiudiObdMobile = 0;
    }
  }
  if (FinestraEspertoAperta == -1)
    if (PaginaMDI* p = Finestra("FrmExpert")) p->AggiornaValori();
  if (PaginaMDI* p = Form("FRM_KVRDashBoard")) p->VisulizzaBarraVariabili();
  if (PaginaMDI* p = Form("FrmCommutatore")) p->VisualizzaStatoCommutatore();
  if (PaginaMDI* p = Form("FRM_KVRCarburazione")) p->AggiornaXY();
  if (MappettaAperta == 1)
    if (PaginaMDI* p = Finestra("FrmMappetta")) p->AggiornaVariabiliMappettaSatellite();
  if (WizardAttivo == -1)
    if (PaginaMDI* p = Finestra("FrmWizard")) p->TMR_Wizard_Proc();
  if (RispostaAbilAutoAdat == 2)
    if (PaginaMDI* p = Finestra("FrmAbilAutoAdat")) p->Lampeggio();

  auto f = [this](const char* nome) { return Form(nome); };
  switch (SchedaCorrente) {
    case 0:
      if (PaginaMDI* p = f("FRM_KVRMain")) {
        p->VisualizzazioneBarreTempoInj();
        p->AggiornaStatoEcu();
        p->AggiornaParametriObd();
        p->AggiornaCorrezioniVarie();
      }
      break;
    case 3:
    case 22:
      if (PaginaMDI* p = f("FRM_KVRDiagnosi")) {
        p->AggiornaRealTime();
        p->AggiornaIniettorame();
        p->RichiediAggiornamentoBlocco3();
      }
      if (SchedaCorrente == 3)
        if (PaginaMDI* p = f("FrmInjSetPopUp")) p->AggiornaTempiInj();
      break;
    case 5:
      if (PaginaMDI* p = f("FrmAutoTuning")) p->VisualizzaDatiTune();
      break;
    case 6:
      if (PaginaMDI* p = f("FRM_KVRMap")) p->GestioneMAP();
      break;
    case 7:
      if (PaginaMDI* p = f("FrmObd")) {
        p->AggiornaVisualizzazione();
        p->AggiornaVisualizzazioni(true);
      }
      break;
    case 8:
      if (PaginaMDI* p = f("FrmCompensa")) {
        p->VisualizzaPuntoTabella();
        p->RichiediAggiornamentoBlocco3();
      }
      break;
    case 11:
      if (PaginaMDI* p = f("FrmError")) {
        p->VisualizzaErrori();
        p->RichiediAggiornamentoErrori();
        p->AggiornaVisualizzazioni(false);
      }
      break;
    case 14:
      if (PaginaMDI* p = f("FRM_KVRLambda")) p->AggiornaVisualizzazioniLambda();
      break;
    case 16:
      if (PaginaMDI* p = f("FRM_KVRMenu")) p->AggiornaIcone();
      break;
    case 17:
      if (PaginaMDI* p = f("FRM_KVRCommutazione")) p->MonitorRiscInj();
      break;
    case 18:
      if (PaginaMDI* p = f("FRM_KVRSensori")) p->CaricaLivelliAttuale();
      break;
    case 20:
      if (PaginaMDI* p = f("FRM_KVRGestione")) p->AggiornaStatoEcu_FrmParam();
      break;
    default:
      break;
  }

  const int32_t s = SchedaCorrente;
  if (s == 2 || s == 8 || s == 12 || s == 19) {
    const int32_t sotto = s == 8 ? (f("FrmCompensa") ? f("FrmCompensa")->Parito : 0) : s;
    const int32_t x = ModBlck::ValoreBlocco(1, 51);
    const int32_t y = ModBlck::ValoreBlocco(1, 50);
    if (sotto == 12) {
      if (PaginaMDI* p = f("FrmMatrix")) {
        p->AggiornaCursMappa();
        p->VisualizzaPuntoMatrice(x, y);
      }
    } else if (sotto == 19) {
      if (PaginaMDI* p = f("FRM_KVRCarburazione")) {
        p->AggiornaCursMappaSmall();
        p->VisualizzaPuntoMatrice(x, y);
      }
    } else if (sotto == 2) {
      if (PaginaMDI* p = f("FrmRetta")) p->VisualizzaPuntoInjTimeMod();
    }
  }
  if (TesterAperto == -1)
    if (PaginaMDI* p = Finestra("FrmTester")) {
      p->AggiornaRealTime();
      p->GestioneRichieste();
    }
}

void MDIFrm::AggiornaIconaConnessione() {
  if (ContatoreIcona < 5) {
    ++ContatoreIcona;
    return;
  }
  ContatoreIcona = 0;
  int fotogramma = 6;
  switch (ModMain::StatoConnessione) {
    case 0:
      if (FotogrammaIcona > 4) FotogrammaIcona = 0;
      fotogramma = FotogrammaIcona;
      ++FotogrammaIcona;
      break;
    case 4:
      fotogramma = 5;
      break;
    default:
      break;
  }
  fotogrammaMostrato_ = fotogramma;
  if (PaginaMDI* c = Form("FRM_KVRConnected")) c->MostraFotogramma(fotogramma);
}

}  // namespace mainwindow
