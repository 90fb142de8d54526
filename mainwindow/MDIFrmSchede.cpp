// Page switching: the one place that changes what the page area shows.
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModKvr.h"
#include "ecu/ModMainEcu.h"
#include "core/ModGlobFunct.h"
#include "core/ModPipe.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

namespace {

// Linear search through a short literal list; an id found nowhere, or an empty list, gives false,
// so a page that is not named hides the form it is tested for.
bool tra(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t i : ids)
    if (i == id) return true;
  return false;
}

}  // namespace

// Works by elimination: each form is tested against the requested id, then filled and shown on a
// match or hidden otherwise, so the previous page is never needed. A refused switch returns before
// any state changes. A new page needs its id in the strip lists as well as in its own form's test,
// or it appears without a strip.
void MDIFrm::SelezioneScheda(int32_t id) {
  using namespace ModMain;
  // The lookup can come back null, so each use below tests the pointer and a form that does not
  // exist is skipped without stopping the rest of the switch.
  auto f = [this](const char* nome) { return Form(nome); };
  // While a firmware update holds the link, the firmware page stays in
  // front whoever asks (the home button, the strips, the changeover panel):
  // the update's outcome is shown there and nowhere else.
  if (!ViaConsentita(ViaUscita::Pagina, id)) return;
  // A copy taken before the forms are touched: the pages that use it get the same text even if
  // block 0 is read again meanwhile. With no blocks loaded it is empty.
  const std::string identificazione =
      ModBlck::BlocchiEcu.empty() ? std::string() : ModBlck::BlocchiEcu[0].RispostaGrezza;

  // 1, 2: the archive record after an ECU write, only when nothing is pending.
  AbilitaTastiNautici();
  // When another operation is already requested, the flag stays at -1 and the next page switch
  // tries again, so the record is put off rather than lost.
  if (ModificaDaArchiviare == -1 && OperazioneRichiesta == 0) {
    // Cleared together with the request, so further page switches do not ask for the same record
    // twice.
    ModificaDaArchiviare = 0;
    RichiediOperazione(63, false);
  }
  // 3, 4: the id first, so the refresh reads it; the strip re-captioned.
  SchedaCorrente = id;
  if (PaginaMDI* top = f("FRM_KVRMenuTopEx")) {
    // The eight captions are consecutive dictionary entries starting at the strip's own position:
    // if that is 200, buttons 0 to 7 take entries 200 to 207. Inserting an entry among them would
    // shift the captions after it.
    const int pos = top->PosLingua();
    for (int i = 0; i <= 7; ++i) top->DidascaliaControllo("BUT_Menu", i, voce(pos + i));
  }
  // 5 to 8.
  ResizaFormPese();
  // Dropped on every accepted switch, even one to the page already in front.
  DomandaAdattamentoSospesa = 0;
  mostra("FRM_KVRConnected", true);
  // Page 16 is in neither strip list and in no form test below, so these two forms and
  // FRM_KVRConnected are what it leaves in the page area.
  mostra("FRM_KVRMenu", id == 16);
  mostra("FRM_KVRLanguage", id == 16);
  // 9.
  if (PaginaMDI* m = f("FRM_KVRMain")) {
    if (id == 0) {
      m->show();
      m->CaricaLingua_Gen();
      m->AggiornaScalaSonda();
    } else {
      m->hide();
    }
  }
  // 10, 11: the strips.
  mostra("FRM_KVRMenuTop2", tra(id, {0, 1, 5, 10, 11, 13, 21}));
  if (PaginaMDI* top = f("FRM_KVRMenuTopEx")) {
    // This list and the one for FRM_KVRMenuTop2 have no id in common, so the two strips are never
    // up together. Keep them disjoint when adding a page.
    if (tra(id, {2, 3, 6, 7, 8, 12, 14, 15, 17, 18, 19, 20, 22})) {
      top->show();
      top->VisualizzaIlGiusto();
    } else {
      top->hide();
    }
  }

  // 12: the page groups in their fixed order.
  if (PaginaMDI* p = f("FrmLogger")) {
    if (id == 1) {
      p->show();
      // State 4 is offline: both options are locked and option 1 is forced. Back online they are
      // only unlocked, and option 1 stays selected until something else changes it.
      const bool offline = StatoConnessione == 4;
      p->AbilitaControllo("OptRun", 0, !offline);
      p->AbilitaControllo("OptRun", 1, !offline);
      if (offline) p->SelezionaOpzione("OptRun", 1);
      p->MostraControllo("CmdEsporta", -1, true);
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FRM_KVRCommutazione")) {
    if (id == 17) {
      p->show();
      p->RiempiComboCommutazione();
      for (const char* c : {"CmdSwtchRitardo", "LblTempoAutoCalda", "CmbTempoAutoCalda", "LBLSwtchForce", "CmbSwtchForce"})
        p->MostraControllo(c, -1, true);
      // One flag drives both loops in opposite directions: with EcuVerNewMka at 0 the five combos
      // are disabled and their labels barred, with any other value the combos work and the labels
      // are plain. The two name lists must stay paired.
      const bool nuova = EcuVerNewMka != 0;
      for (const char* c : {"cmbStartStop", "cmbValvetronik", "cmbMultiAir", "cmbPartenzaCaldo", "cmbRiscaInj"})
        p->AbilitaControllo(c, -1, nuova);
      for (const char* c : {"lblStartStop", "lblValvetronik", "lblMultiAir", "lblPartenzaCaldo", "lblRiscaInj"})
        p->BarraControllo(c, -1, !nuova);
      p->AggiornaSelezioni();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FRM_KVRDiagnosi")) {
    // Page 3 needs this form too: it is the background over which FrmInjSetPopUp is centred and
    // raised further down.
    if (id == 22 || id == 3) {
      p->show();
      p->AggiornaStato();
      const bool nuova = EcuVerNewMka != 0;
      // Only entries 2 to 5 depend on the ECU version; the lower indexes are left as they are.
      for (int i = 2; i <= 5; ++i) {
        p->AbilitaControllo("cmd_diagexec", i, nuova);
        p->BarraControllo("lbl_diagtitle", i, !nuova);
      }
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FrmInjSetPopUp")) {
    if (id == 3) {
      p->AggiornaSelezioni(true);
      // Asked for only with a link. Offline the popup still opens, with the selections already
      // filled in by the line above.
      if (StatoConnessione != 4) RichiediOperazione(2, false);
      ModGlobFunct::CentraForm(p, area_);
      p->show();
      // Has to come after the diagnosis form has been shown for this same id, or the popup could
      // end up behind it.
      p->raise();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FRM_KVRSensori")) {
    if (id == 18) {
      p->CaricaSoglieLivello();
      p->show();
      p->MostraControllo("CMD_SENSORI", 1, true);
      p->MostraControllo("SHP", 4, true);
      p->MostraControllo("LblDeltaMinTempGas", -1, true);
      p->MostraControllo("CmbDeltaMinTempGas", -1, true);
      p->AbilitaControllo("CmbTipoSensMap", -1, true);
      p->MostraControllo("CmbTipoSensTempLOW", -1, false);
      p->MostraControllo("LBLTipoSensTempLOW", -1, false);
      p->MostraControllo("CmbTipoSensTemp", -1, true);
      p->MostraControllo("LBLTipoSensTemp", -1, true);
      p->AbilitaControllo("CmbTipoSensTempLOW", -1, true);
      // The level controls come in two variants sharing one name: hardware type 0 shows index 0,
      // types 1 and 2 show index 1. Any other type hides both, so a new type must be added to one
      // of these tests.
      p->MostraControllo("CmbTipoLev", 0, TipoHardware == 0);
      p->MostraControllo("CmdLevDef", 0, TipoHardware == 0);
      p->MostraControllo("CmbTipoLev", 1, TipoHardware == 1 || TipoHardware == 2);
      p->MostraControllo("CmdLevDef", 1, TipoHardware == 1 || TipoHardware == 2);
      p->AggiornaSelezioni();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FrmMisc")) {
    if (id == 10) {
      p->show();
      p->MostraControllo("CmdReplay", -1, true);
      p->SettaPortaDiComunicazione(ModPipe::PortaCorrente);
      p->VisualizzaDatiCentralina(identificazione, FirmwareAtteso);
      p->ElencaSelezionaLingue();
      for (const char* c : {"CmdSearchCom", "LST_PDF", "BUT_PDF"}) p->AbilitaControllo(c, -1, true);
    } else {
      p->hide();
    }
  }
  mostra("FRM_KVRLoadSave", id == 21);
  if (PaginaMDI* p = f("FrmError")) {
    if (id == 11) {
      p->AggiornaAbilitazioni();
      p->show();
      for (const char* c : {"CmdTGas", "CmdTPetrol", "CmbService", "LblService", "CmdToService"})
        p->MostraControllo(c, -1, true);
      // Read after the loop above has asked for CmbService to be shown, because CmbServiceLOW
      // takes the opposite of its actual state. If CmbService does not exist, CmbServiceLOW is
      // hidden as well.
      const gui::Control* servizio = p->control("CmbService");
      p->MostraControllo("CmbServiceLOW", -1, servizio ? !servizio->Visible() : false);
      p->MostraControllo("cmd_history", -1, EcuVerDatiIn != 0);
      p->AggiornaVisualizzazioni(true);
    } else {
      p->hide();
    }
  }
  // 12.9: the three map forms exclude one another; page 8 leaves them be.
  PaginaMDI* matrice = f("FrmMatrix");
  PaginaMDI* carburazione = f("FRM_KVRCarburazione");
  PaginaMDI* retta = f("FrmRetta");
  auto nascondi = [](PaginaMDI* p) { if (p) p->hide(); };
  if (id == 12) {
    if (matrice) {
      // Axes and grid type are set while the form may still be hidden, so it comes up with its
      // contents ready.
      matrice->CaricaAssiInMatrice();
      matrice->CambiaTipoGriglia(12);
      matrice->show();
    }
    nascondi(carburazione);
    nascondi(retta);
    if (matrice) {
      for (const char* c : {"CmdSwictMap", "CmdChgAxis", "Chk64"}) matrice->MostraControllo(c, -1, true);
      for (const char* c : {"GrdInj", "CmdDw", "CmdUp", "CmdUndo", "CmdTableComp"}) matrice->AbilitaControllo(c, -1, true);
      matrice->MostraControllo("TxtMsgMappa", -1, false);
      matrice->MostraControllo("ChkSIM", -1, true);
    }
  } else if (id == 19) {
    if (carburazione) {
      carburazione->MostraControllo("FrmEasy", -1, false);
      for (const char* c : {"GrdSmall", "Lblms", "Lblrpm", "ChkSpiana", "TxtMat", "CmdUp", "CmdDw", "CmdUndo",
                            "CmdResetMap", "CmdChgAxis"})
        carburazione->MostraControllo(c, -1, true);
      // The Easy buttons are disabled along with their hidden frame, while the ordinary up and
      // down buttons are shown.
      carburazione->AbilitaControllo("CmdUpEasy", -1, false);
      carburazione->AbilitaControllo("CmdDwEasy", -1, false);
      carburazione->CaricaAssiInMatrice();
      carburazione->CambiaTipoGriglia(19);
    }
    nascondi(matrice);
    if (carburazione) carburazione->show();
    nascondi(retta);
    if (carburazione) {
      carburazione->MostraControllo("CmdOBDMobile", -1, true);
      // The button is visible on each visit but works only while adaptation is active; the state
      // is sampled here, so a later change needs another refresh.
      carburazione->AbilitaControllo("CmdOBDMobile", -1, ModKvr::AdattamentoAttivo());
      carburazione->MostraControllo("CmdSwitch2Retta", -1, true);
    }
  } else if (id == 2) {
    nascondi(matrice);
    nascondi(carburazione);
    if (retta) {
      retta->show();
      retta->MostraControllo("CmdSwitch2Mappa", -1, true);
    }
  } else if (id != 8) {
    // Reached by every page other than 2, 8, 12 and 19. Going from 12 to 8 keeps the matrix open,
    // while going from 12 to 10 closes it here.
    nascondi(retta);
    nascondi(matrice);
    nascondi(carburazione);
  }
  if (PaginaMDI* p = f("FrmFirmware")) {
    if (id == 13) {
      // FrmMisc was hidden earlier in this same switch, yet it is refreshed too, so both forms
      // hold the same identification and expected firmware.
      if (PaginaMDI* m = f("FrmMisc")) m->VisualizzaDatiCentralina(identificazione, FirmwareAtteso);
      p->CaricaVersioneCentralina(identificazione, FirmwareAtteso);
      p->show();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FrmCompensa")) {
    // Opens as a popup over whichever map form was in front, which is why the chain above skips
    // this id. The tables are filled before the form is shown, and the drawing is redone once it
    // is up.
    if (id == 8) {
      p->CaricaLingua();
      p->AggiornaTabelledaVettori();
      ModGlobFunct::CentraForm(p, area_);
      p->show();
      p->raise();
      p->RidisegnaCompensazioni();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FrmAutoTuning")) {
    if (id == 5) {
      p->show();
      p->PresettaLaFinestra();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FRM_KVRLambda")) {
    if (id == 14) {
      p->MostraControllo("SHP", 1, false);
      for (int i : {0, 3, 2}) p->MostraControllo("SHP", i, true);
      for (const char* c : {"LblRitardo", "CmbRitardo", "LblFiltro", "CmbFiltro", "LblLambdaOut1", "LblLambdaOut2",
                            "TxtLambdaOut1", "TxtLambdaOut2", "LblAnte", "LblPost", "LblEmulLevAlto",
                            "LblEmulLevBasso", "TxtEmulLevAltoAnte", "TxtEmulLevAltoPost", "TxtEmulLevBassoAnte",
                            "TxtEmulLevBassoPost", "FrmEmulation", "LblAbilEmula", "CmbAbilEmula"})
        p->MostraControllo(c, -1, true);
      p->show();
      p->AggiornaSelezioni();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FrmObd")) {
    if (id == 7) {
      p->show();
      for (const char* c : {"LblTarget", "CmbTarget", "CmdInfoTarget", "LblMinDiff", "CmbMiDiff", "CmdInfoMinDiff",
                            "LblPeriodAcq", "CmbPeriodAcq", "LblOreAdat", "CmbOreAdat", "LblMaxValCorr",
                            "CmbMaxValCorr", "LblClosedLoopDelay", "CmbClosedLoopDelay", "LblTempAdat",
                            "CmbTempAdat", "ChkAdatStat", "CmdMappetta"})
        p->MostraControllo(c, -1, true);
      // The references are cleared before the two refreshes, so these do not start from what an
      // earlier visit left.
      p->AzzeraRiferimenti();
      p->AggiornaVisualizzazioni(true);
      p->AggiornaSelezioniObd();
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FRM_KVRGestione")) {
    // Page 15 shares this form with page 20 and uses it as the background for FrmSeqInj, in the
    // same way as pages 3 and 22 share the diagnosis form.
    if (id == 20 || id == 15) {
      p->show();
      p->AggiornaSelezioni();
      for (const char* c : {"cmbGiriA", "lblGiriA", "CmbNumIniettateRientro", "LblNumIniettateRientro", "LAB_ADVPAR",
                            "CMDAdvanced"})
        p->MostraControllo(c, -1, true);
      p->MostraControllo("SHP", 5, true);
      p->MostraControllo("lblIsteresi", -1, true);
      p->MostraControllo("CmbSwtchIsteresi", -1, true);
      // All three CmdTDeadB buttons and the two LblTDead labels are hidden; CmbTempoMortoBenz and
      // its label are shown in their place.
      for (int i = 0; i <= 2; ++i) p->MostraControllo("CmdTDeadB", i, false);
      p->MostraControllo("LblTDeadB", -1, false);
      p->MostraControllo("CmbTempoMortoBenz", -1, true);
      p->MostraControllo("LblTDeadBenz", -1, false);
      p->MostraControllo("LblTempoMortoBenz", -1, true);
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FrmSeqInj")) {
    if (id == 15) {
      p->show();
      // Raised above FRM_KVRGestione, shown just before for the same id. Unlike the other two
      // popups, this one is centred after it is shown.
      p->raise();
      p->AggiornaSelezioni(true);
      ModGlobFunct::CentraForm(p, area_);
    } else {
      p->hide();
    }
  }
  if (PaginaMDI* p = f("FRM_KVRMap")) {
    if (id == 6) {
      p->show();
      p->AggiornaSelezioniCicliche();
      p->AggiornaSelezioniUnaTantum();
      p->ImpostaAssiMappetta();
      for (const char* c : {"cmdcambiacolorazione", "imagelumaca", "imgpuntatoretstab", "imggradientestabilita",
                            "imglepre", "imgorologio", "lblmaptempostabilita", "cmdtempostabilitadown",
                            "cmdtempostabilitaup", "CMD_Experz"})
        p->MostraControllo(c, -1, true);
      p->MostraControllo("SHP", 4, true);
      // Each visit starts with the Experz view off and the target view on, whatever was selected
      // when the page was left.
      p->VisualizzaExperz(false);
      p->VisualizzaTarget(true);
    } else {
      p->hide();
    }
  }
  // 13.
  if (PaginaMDI* u = f("FrmUpdate")) {
    // This form ends hidden for every id, so code that wants it in view has to show it after the
    // page switch, not before.
    u->raise();
    u->hide();
  }
}

}  // namespace mainwindow
