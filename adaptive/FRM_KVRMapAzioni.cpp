// The adaptive map page's single road to the ECU: the handlers only mark
// their control; GestioneMAP refreshes the page and then serves the first
// mark in a fixed order with exactly one operation, or reads the next table.
// Also the edit mode of the result map.
#include "adaptive/FRM_KVRMap.h"

#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModKvr.h"
#include "gui/AnsiText.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/MessageBoxes.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"

namespace adaptive {

namespace {

int32_t valoreImmagine(int b, int i) { return ModBlck::ValoreBlocco(b, i); }

}  // namespace

// The clock can be replaced through the public member, so tests can move time by hand. An empty
// function falls back to the system clock.
double FRM_KVRMap::ora() const { return Orologio ? Orologio() : ModGlobFunct::TempoMicrosecondi(); }
gui::KqButton* FRM_KVRMap::tasto(const char* n) const { return get<gui::KqButton>(n); }
gui::ComboBox* FRM_KVRMap::lista(const char* n) const { return get<gui::ComboBox>(n); }
gui::CheckBox* FRM_KVRMap::spunta(const char* n) const { return get<gui::CheckBox>(n); }

// A name without a control counts as not marked, so the dispatch list may be walked without
// checking that each control exists.
bool FRM_KVRMap::segnato(const std::string& nome) const {
  const gui::Control* c = control(nome);
  return c && c->Tag() == "1";
}

void FRM_KVRMap::segna(const std::string& nome, const char* valore) {
  if (gui::Control* c = control(nome)) c->setTag(valore);
}

// Connects the controls once, right after they are built. The lambdas copy n, a pointer to a
// string literal, which stays valid for the whole run; capturing it by reference would leave them
// with a dead loop variable.
void FRM_KVRMap::collega() {
  // Controls that only mark themselves.
  for (const char* n : {"cmdazzeraresult", "cmdbloccapetrolio", "cmdliberapetrolio", "cmdadattaviasw",
                        "cmdcambiacolorazione", "cmdmapup", "cmdmapdw", "cmdreload", "cmdresetcampbenz",
                        "cmdresetcampgas", "cmdscrivivalori", "cmdtempostabilitaup", "cmdtempostabilitadown",
                        "cmtargetup", "cmtargetdown", "cmddownloadscala", "cmdresetistogram"})
    connect(tasto(n), &gui::KqButton::Click, this, [this, n] { segna(n, "1"); });
  for (const char* n : {"cmdbloccarisult", "cmdliberarisult"})
    connect(tasto(n), &gui::KqButton::Click, this, [this, n] {
      // The click records the request and closes the pop-up. The cells to lock are read later, in
      // marcaBloccate, so they are the ones selected when the mark is served.
      segna(n, "1");
      get<gui::Frame>("frmmenumobile")->setVisible(false);
    });
  connect(tasto("cmdescirisult"), &gui::KqButton::Click, this,
          [this] { get<gui::Frame>("frmmenumobile")->setVisible(false); });
  // Lists and boxes raise Click when the refresh sets them too: the guard.
  for (const char* n : {"chkabiladatmap", "chkmapmon", "chkmaptmode"})
    connect(spunta(n), &gui::CheckBox::Click, this, [this, n] {
      // A value of -1 says the page is writing the controls itself. Without the test, showing a
      // value read from the ECU would mark the control and send the same value back.
      if (AggiornamentoInCorso != -1) segna(n, "1");
    });
  for (const char* n : {"cmbadaptivemode", "cmbagentecorrettivotiming", "cmbmapopenloopdelay", "cmbmaporeadat",
                        "cmbmaptemperatura", "cmbmaptolleranza", "cmbmapvalmax"})
    connect(lista(n), &gui::ComboBox::Click, this, [this, n] {
      if (AggiornamentoInCorso != -1) segna(n, "1");
    });
  connect(tasto("cmdattivaadattativita"), &gui::KqButton::Click, this, [this] { cmdattivaadattativita_Click(); });
  connect(tasto("cmdabilmodificazione"), &gui::KqButton::Click, this, [this] { cmdabilmodificazione_Click(); });
  connect(tasto("CHK_Audio"), &gui::KqButton::Click, this, [this] { CHK_Audio_Click(); });
  connect(tasto("CMD_Experz"), &gui::KqButton::Click, this, [this] { VisualizzaExperz(true); });
  connect(tasto("CMD_Close"), &gui::KqButton::Click, this, [this] { VisualizzaExperz(false); });
  for (int i = 0; i < 15; ++i)
    connect(get<gui::TextBox>("txtjumper", i), &gui::TextBox::Change, this, [this, i] { txtjumper_Change(i); });
  connect(grid_, &gui::FlexGrid::MouseDown, this,
          [this](int b, int s, double x, double y) { GrdMapAdat_MouseDown(b, s, x, y); });
}

void FRM_KVRMap::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // Escape leaves the page for tab 16, provided a main window exists.
  if (KeyCode == 27)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

void FRM_KVRMap::cmdattivaadattativita_Click() {
  if (AggiornamentoInCorso == -1) return;
  auto* b = tasto("cmdattivaadattativita");
  // The latching button has already changed state when this runs. Switching off is accepted at
  // once; switching on is refused during edit mode or while an adaptation is active, and the
  // button is then released again by hand.
  if (!b->Value()) {
    segna("cmdattivaadattativita", "1");
    return;
  }
  if (tasto("cmdabilmodificazione")->Value()) {
    mostraMessaggio(48);
    b->setValue(false);
  } else if (ModKvr::AdattamentoAttivo()) {
    mostraMessaggio(50);
    b->setValue(false);
  } else {
    segna("cmdattivaadattativita", "1");
  }
}

void FRM_KVRMap::CHK_Audio_Click() {
  // Only samples taken after the switch-on sound.
  if (tasto("CHK_Audio")->Value())
    suono_.UltimiCampioniAudio = ModMappette::CampioniAudio(valoreImmagine(2, 1), ModBlck::TabellaTBenzExt,
                                                            ModBlck::TabellaTGasExt);
}

void FRM_KVRMap::mostraMessaggio(int voce) {
  // The text is an entry of this page's section, while the title is entry 0 of the whole
  // dictionary.
  gui::MsgBox(gui::toAnsi(tMap(voce)), gui::vbOKOnly, gui::toAnsi(entry(0)));
}

void FRM_KVRMap::testoSeDiverso(gui::KqButton* b, const QString& caption, const QString& tip) {
  // A null caption means that the caption stays as it is, which the picture buttons use. The
  // comparisons matter because this runs at each refresh, and rewriting equal texts would cause
  // needless repaints and disturb an open tooltip.
  if (!caption.isNull() && b->Caption() != caption) b->setCaption(caption);
  if (b->toolTip() != gui::plainToolTip(tip)) b->setToolTipText(tip);
}

// The refresh part runs even while an operation is pending, so the display stays alive; the part
// that talks to the ECU waits. The order counts: the view change empties the copies before the
// tables are compared, and the colouring comes after the cells have their new values.
void FRM_KVRMap::GestioneMAP() {
  auto* adat = tasto("cmdattivaadattativita");
  const QString& t = adat->Value() ? TestoAdattativitaAccesa : TestoAdattativitaSpenta;
  testoSeDiverso(adat, t, t);
  testoSeDiverso(tasto("cmdcambiacolorazione"), QString(),
                 tasto("cmdcambiacolorazione")->Value() ? TestoColoreCampioni : TestoColoreGradiente);
  testoSeDiverso(tasto("CHK_Audio"), QString(), tasto("CHK_Audio")->Value() ? TestoAudioAcceso : TestoAudioSpento);
  testoSeDiverso(tasto("cmdabilmodificazione"), QString(),
                 tasto("cmdabilmodificazione")->Value() ? TestoModificaAccesa : TestoModificaSpenta);
  AggiornaSelezioniCicliche();
  AggiornaCursoreRettaSmall();
  AggiornaCursoreMappaSmall();
  AggiornaCursoreMappaAdattativa();
  {
    auto* l = get<gui::Label>("lblriempimento");
    const auto r = ModMappette::CalcolaRiempimento(ModBlck::TabellaTBenzExt, 4, 7,
                                                   control("shpriempito")->Width(), 30, 60);
    // The tag remembers the last count shown, so label and bar are rewritten on a change alone.
    if (l->Tag() != std::to_string(r.Campionate)) {
      l->setTag(std::to_string(r.Campionate));
      l->setCaption(r.Didascalia);
      auto* b = get<gui::Shape>("shpriempimento");
      b->setWidth(r.Larghezza);
      b->setFillColor(r.Colore);
    }
  }
  AggiornaFlag();
  Suona();
  auto* vis = lista("cmbvisselect");
  if (vis->ListIndex() != VistaMappa_) {
    VistaMappa_ = vis->ListIndex();
    // An empty copy differs from a filled table, so the new view is written to the grid in this
    // same call, even if its table has not changed since it was last shown.
    MemoTBenzExt.clear();
    MemoTGasExt.clear();
    MemoTRisultExt.clear();
    MemoTIstoExt.clear();
  }
  bool aggiornati = false;
  if (tasto("cmdcambiacolorazione")->Value()) {
    // Holds references, so assigning memo below updates the shared copy itself.
    struct Coppia {
      const std::string& tabella;
      std::string& memo;
    };
    const Coppia coppie[] = {{ModBlck::TabellaTBenzExt, MemoTBenzExt},
                             {ModBlck::TabellaTGasExt, MemoTGasExt},
                             {ModBlck::TabellaTRisultExt, MemoTRisultExt}};
    for (int i = 0; i < 3; ++i)
      if (coppie[i].tabella != coppie[i].memo) {
        aggiornati = true;
        // The colours depend on three tables though one is shown. For a hidden table the copy is
        // brought up to date here: with view 2 and new gas samples, i = 1 stores the gas copy and
        // asks for new colours. The shown table keeps its old copy, because
        // AggiornaValoriMappettaMAP still needs the difference to rewrite the cells. Further
        // differences wait for the next call.
        if (VistaMappa_ != i) coppie[i].memo = coppie[i].tabella;
        break;
      }
  }
  auto* modifica = tasto("cmdabilmodificazione");
  auto abilitaModifica = [modifica](bool on) {
    if (modifica->Enabled() != on) modifica->setEnabled(on);
  };
  switch (VistaMappa_) {
    case 0:
      AggiornaValoriMappettaMAP(MemoTBenzExt, ModBlck::TabellaTBenzExt, false, aggiornati);
      abilitaModifica(false);
      break;
    case 1:
      AggiornaValoriMappettaMAP(MemoTGasExt, ModBlck::TabellaTGasExt, false, aggiornati);
      abilitaModifica(false);
      break;
    case 2:
      // During editing the cells hold values that exist nowhere else, so a table arriving from the
      // ECU must not overwrite them.
      if (!modifica->Value()) AggiornaValoriMappettaMAP(MemoTRisultExt, ModBlck::TabellaTRisultExt, true, aggiornati);
      abilitaModifica(true);
      break;
    case 3:
      AggiornaValoriMappettaMAP(MemoTIstoExt, ModBlck::TabellaTIstoExt, true, aggiornati);
      abilitaModifica(false);
      break;
    default:
      break;
  }
  if (segnato("cmdcambiacolorazione") || aggiornati) ColorazioneMappa();
  // One operation at a time: the marks stay on their controls and are served by a later call.
  if (ModMain::OperazioneRichiesta != 0) return;
  // A served mark uses up the call even when it needed no ECU operation, so user requests come
  // before the periodic reading.
  if (!dispatch()) letturaPeriodica();
}

// Reads one table per turn. TurnoLettura_ starts at 3, so the codes go 66, 64, 65, 67 and then
// round again. The pause of 500000 microseconds is counted from the request, so a full round takes
// at least two seconds.
void FRM_KVRMap::letturaPeriodica() {
  if (ora() <= ProssimaLettura) return;
  static const int32_t codici[] = {64, 65, 67, 66};
  ModMain::RichiediOperazione(codici[TurnoLettura_ & 3], false);
  TurnoLettura_ = (TurnoLettura_ + 1) % 4;
  ProssimaLettura = ora() + 500000;
}

void FRM_KVRMap::scritturaNonValida() {
  // Absolute entry 2: "Invalid value".
  gui::MsgBox(gui::toAnsi(entry(2)), gui::vbOKOnly, gui::toAnsi(entry(0)));
}

// The chosen item as the whole number to write, within what the ECU value
// holds; nothing is written for an item that is no number or out of range.
bool FRM_KVRMap::scriviValore(const char* combo, int blocco, int indice, double fattore, int32_t minimo,
                              int32_t massimo, int32_t& valore) {
  (void)blocco;
  (void)indice;
  auto* c = lista(combo);
  // An empty selection is treated like an unusable text: the user gets the message and the caller
  // writes nothing.
  const auto v = c->ListIndex() < 0 ? std::nullopt
                                    : ModMappette::ValoreDaScrivere(gui::toAnsi(c->List(c->ListIndex())), fattore,
                                                                    minimo, massimo);
  if (!v) {
    scritturaNonValida();
    return false;
  }
  // Assigned on success alone; after a refusal the caller's variable keeps its initial value.
  valore = *v;
  return true;
}

// Serves at most one mark. The result says whether a mark was found, not whether something was
// written: a refused value also returns true.
bool FRM_KVRMap::dispatch() {
  std::string primo;
  for (const auto& n : OrdineDispatch())
    if (segnato(n)) {
      primo = n;
      break;
    }
  if (primo.empty()) return false;
  // Cleared before the work, so a refused value is not tried again at each call with the same
  // message, and a click made meanwhile can set a new mark.
  segna(primo, "0");
  // The change list must be in place before the request, because the operation works from it.
  auto modifiche2 = [](std::vector<ParametroScrittura> l) {
    ModBlck::ModificheBlocco2 = std::move(l);
    ModMain::RichiediOperazione(27, true);
  };
  // The structure takes the value first: bit(5, 0x08, 1) becomes {1, 5, 0x08}, which is value,
  // index and mask.
  auto bit = [](int indice, int maschera, int v) { return ParametroScrittura{v, indice, maschera}; };
  auto nuovoByte = [](int32_t indice, int32_t v) {
    ModMappette::ImpostaByteConfigurazione(indice, v);
    ModMain::RichiediOperazione(28, true);
  };
  const std::string& n = primo;
  if (n == "cmdattivaadattativita") {
    // The list is filled directly here because this button needs operation 1, together with the
    // OBD changes prepared below, and not the operation 27 that modifiche2 requests.
    ModBlck::ModificheBlocco2 = {bit(2, 0x20, tasto("cmdattivaadattativita")->Value() ? 1 : 0), bit(5, 0x04, 4),
                                 bit(5, 0x10, 0)};
    ModKvr::PreparaModificheObd(ModMain::DefaultAdattamentoMappa);
    ModMain::RichiediOperazione(1, true);
  } else if (n == "cmbadaptivemode") {
    const auto m = ModMappette::BitDaVoce(lista("cmbadaptivemode")->ListIndex());
    // The three bits travel in one request, so the ECU does not pass through a mixed mode between
    // separate writes.
    modifiche2({bit(2, 0x20, m.T), bit(5, 0x04, m.A), bit(5, 0x10, m.M)});
  } else if (n == "cmdliberapetrolio") {
    modifiche2({bit(5, 0x08, 0)});
  } else if (n == "cmdbloccapetrolio") {
    modifiche2({bit(5, 0x08, 1)});
  } else if (n == "cmdtempostabilitaup" || n == "cmdtempostabilitadown") {
    // The up button passes a step of -1 and the down button +1, the reverse of the target buttons
    // below, because moving towards the fast end of the gauge means a shorter time.
    nuovoByte(12, ModMappette::PassoTempoStabilita(ModBlck::ByteConfigurazione[12],
                                                   n == "cmdtempostabilitaup" ? -1 : 1, TempoStabilitaMin_,
                                                   TempoStabilitaMax_));
  } else if (n == "cmdazzeraresult") {
    MemoTRisultExt.clear();
    ModMain::RichiediOperazione(73, true);
  } else if (n == "cmtargetup" || n == "cmtargetdown") {
    nuovoByte(13, ModMappette::PassoTarget(ModBlck::ByteConfigurazione[13], n == "cmtargetup" ? 1 : -1, TargetMin_,
                                           TargetMax_));
  } else if (n == "cmdresetcampbenz") {
    ModMain::RichiediOperazione(68, true);
  } else if (n == "cmdresetcampgas") {
    ModMain::RichiediOperazione(69, true);
  } else if (n == "cmdresetistogram") {
    ModMain::RichiediOperazione(70, true);
  } else if (n == "cmdreload") {
    // Throws the edits away without asking. The empty copy forces a rewrite from the table in
    // memory, and the direct call is needed because GestioneMAP leaves the grid alone during
    // editing. No ECU operation is involved.
    MemoTRisultExt.clear();
    ModificheNonSalvate_ = 0;
    bool aggiornati = false;
    AggiornaValoriMappettaMAP(MemoTRisultExt, ModBlck::TabellaTRisultExt, true, aggiornati);
  } else if (n == "cmdmapup" || n == "cmdmapdw") {
    modificaSelezione(n == "cmdmapup" ? 1 : -1);
  } else if (n == "cmdadattaviasw") {
    ricalcola();
  } else if (n == "cmdscrivivalori") {
    // The flag is cleared before the edit mode closes, otherwise cmdabilmodificazione_Click would
    // ask about unsaved edits that are being written at this moment. The table is also taken from
    // the grid before closing, while the edited values are still there.
    ModificheNonSalvate_ = 0;
    MemoTRisultExt.clear();
    ModBlck::TabellaTRisultExt =
        ModMappette::CopiaMappaInStringa([this](int r, int c) { return grid_->TextMatrix(r, c); });
    ModMain::RichiediOperazione(72, true);
    tasto("cmdabilmodificazione")->setValue(false);
    cmdabilmodificazione_Click();
  } else if (n == "chkabiladatmap" || n == "chkmapmon" || n == "chkmaptmode") {
    // Any state other than unticked counts as 1.
    const int v = spunta(n.c_str())->Value() == 0 ? 0 : 1;
    if (n == "chkabiladatmap") modifiche2({bit(5, 0x04, v)});
    if (n == "chkmapmon") modifiche2({bit(5, 0x10, v)});
    if (n == "chkmaptmode") modifiche2({bit(2, 0x20, v)});
  } else if (n == "cmbmapvalmax" || n == "cmbmaptolleranza") {
    // Both positions hold one byte, hence the limits 0 and 255. Position 51 is the value that
    // ricalcola reads back from the block image.
    const int indice = n == "cmbmapvalmax" ? 49 : 51;
    int32_t v = 0;
    if (scriviValore(n.c_str(), 3, indice, 1, 0, 255, v)) {
      ModBlck::ModificheBlocco3 = {ParametroScrittura{v, indice, 0}};
      ModMain::RichiediOperazione(7, true);
    }
  } else if (n == "cmbmapopenloopdelay") {
    int32_t v = 0;
    if (scriviValore("cmbmapopenloopdelay", 14, 2, 1000, 0, 65535, v)) {
      ModBlck::ModificheBlocco14 = {ParametroScrittura{v, 2, 0}};
      ModMain::RichiediOperazione(49, true);
    }
  } else if (n == "cmbmaporeadat") {
    int32_t h = 65535;
    // With the first item or no selection, h keeps 65535 and the text is not parsed; the order of
    // the two tests ensures that. Other items must be numbers. Position 4 receives 65535 in both
    // cases.
    if (lista("cmbmaporeadat")->ListIndex() <= 0 || scriviValore("cmbmaporeadat", 14, 3, 1, 0, 65535, h)) {
      ModBlck::ModificheBlocco14 = {ParametroScrittura{h, 3, 0}, ParametroScrittura{65535, 4, 0}};
      ModMain::RichiediOperazione(49, true);
    }
  } else if (n == "cmbmaptemperatura") {
    int32_t v = 0;
    if (scriviValore("cmbmaptemperatura", 9, -1, 1, -128, 255, v)) {
      // The value and the chosen table are prepared first, since the request carries neither of
      // them.
      ModMain::PreparaScritturaBlocco9(v);
      ModBlck::TabellaCompensazioneScelta = 3;
      ModMain::RichiediOperazione(15, true);
    }
  } else if (n == "cmdbloccarisult" || n == "cmdliberarisult") {
    marcaBloccate(n == "cmdbloccarisult" ? -1 : 0);
  } else if (n == "cmddownloadscala") {
    // The fifteen boxes are collected in a local list and handed over only when each has passed.
    // One bad box therefore stops the whole scale, and ModificheBlocco14 keeps its earlier
    // content. Box 0 goes to position 30 and box 14 to position 44.
    std::vector<ParametroScrittura> l;
    for (int i = 0; i < 15; ++i) {
      const auto v = ModMappette::ValoreDaScrivere(gui::toAnsi(get<gui::TextBox>("txtjumper", i)->Text()), 1, 0, 255);
      if (!v) {
        // The boxes stay yellow: nothing is written.
        scritturaNonValida();
        return true;
      }
      l.push_back(ParametroScrittura{*v, 30 + i, 0});
    }
    ModBlck::ModificheBlocco14 = std::move(l);
    ModMain::RichiediOperazione(49, true);
  } else if (n == "cmbagentecorrettivotiming") {
    int32_t v = 0;
    if (scriviValore("cmbagentecorrettivotiming", 14, 1, 1, 0, 10, v)) {
      ModBlck::ModificheBlocco14 = {ParametroScrittura{v, 1, 0}};
      ModMain::RichiediOperazione(49, true);
    }
  }
  return true;
}

// ---- Edit mode ----

void FRM_KVRMap::statoModifica(bool acceso) {
  grid_->setEnabled(acceso);
  if (acceso) grid_->setFocusRect(0);
  for (const char* n : {"cmdreload", "cmdmapup", "cmdmapdw", "cmdadattaviasw", "cmdscrivivalori"})
    tasto(n)->setEnabled(acceso);
  lista("cmbvisselect")->setEnabled(!acceso);
  for (const char* n : {"cmdresetcampbenz", "cmdresetcampgas", "cmdazzeraresult"}) tasto(n)->setEnabled(!acceso);
  // Colours are in blue, green, red order: the header turns light red during editing and light
  // blue otherwise.
  grid_->setBackColorFixed(acceso ? 0xC0C0FF : 0xFAD5C7);
}

// Called by the click and also directly, after the button's value has been set, so it acts on that
// state and does not toggle it.
void FRM_KVRMap::cmdabilmodificazione_Click() {
  auto* b = tasto("cmdabilmodificazione");
  if (b->Value()) {
    // With both bits set the ECU is adapting the map by itself, so editing is refused and the
    // button released.
    if ((valoreImmagine(2, 2) & 0x20) && (valoreImmagine(2, 5) & 0x04)) {
      mostraMessaggio(48);
      b->setValue(false);
      return;
    }
    statoModifica(true);
    // A negative member means there is no complete selection to bring back.
    if (ModMappette::SelezioneSalvata.PrimaRiga >= 0 && ModMappette::SelezioneSalvata.UltimaRiga >= 0 &&
        ModMappette::SelezioneSalvata.PrimaColonna >= 0 && ModMappette::SelezioneSalvata.UltimaColonna >= 0) {
      const auto p = ModMappette::RipristinoSelezione(ModMappette::SelezioneSalvata, grid_->FocusRect());
      // Row and column come before the selection ends, because setting the current cell of a
      // FlexGrid collapses the selection onto it.
      grid_->setRow(p.Row);
      grid_->setCol(p.Col);
      grid_->setRowSel(p.RowSel);
      grid_->setColSel(p.ColSel);
    }
    return;
  }
  if (ModificheNonSalvate_ == -1) {
    if (gui::MsgBox(gui::toAnsi(tMap(46)), gui::vbYesNo, gui::toAnsi(entry(0))) != gui::vbYes) {
      // Any answer but yes latches the button again, and editing goes on with the cells as they
      // were.
      b->setValue(true);
      return;
    }
    ModificheNonSalvate_ = 0;
  }
  // Taken before the selection is collapsed below, so that the next edit session can start from
  // the same cells.
  ModMappette::SelezioneSalvata =
      ModMappette::LeggiSelezione(grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel());
  grid_->setFocusRect(1);
  // Saved first, because setRow also resets the selected column.
  const int colSel = grid_->ColSel();
  grid_->setRow(grid_->RowSel());
  grid_->setCol(colSel);
  statoModifica(false);
  // The next refresh writes the grid again from the table in memory, which removes edits the user
  // chose to drop.
  MemoTRisultExt.clear();
}

bool FRM_KVRMap::UscitaConsentita() {
  // The edits live only in the grid until they are written: closing the
  // program drops them, so the user says so first.
  if (ModificheNonSalvate_ != -1) return true;
  return gui::MsgBox(gui::toAnsi(tMap(51)), gui::vbYesNo + gui::vbQuestion, gui::toAnsi(entry(0))) == gui::vbYes;
}

// The value -1 in ModificheNonSalvate_ means unsaved edits. The selection may reach the fixed row
// or column, whose headings must not change, so indices below 1 are skipped. The limits are those
// of a signed byte, and a cell for which PassoCella gives no result keeps its text.
void FRM_KVRMap::modificaSelezione(int32_t passo) {
  ModificheNonSalvate_ = -1;
  const auto r = ModMappette::LeggiSelezione(grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel());
  for (int i = r.PrimaRiga; i <= r.UltimaRiga; ++i)
    for (int j = r.PrimaColonna; j <= r.UltimaColonna; ++j)
      if (i >= 1 && j >= 1)
        if (const auto t = ModMappette::PassoCella(grid_->TextMatrix(i, j), passo, -128, 127))
          grid_->setTextMatrix(i, j, *t);
}

// Computes the whole map from the tables in memory and puts the result in the grid alone; the
// result table changes later, with cmdscrivivalori. Edits made by hand are replaced, since the
// calculation does not read the grid.
void FRM_KVRMap::ricalcola() {
  ModificheNonSalvate_ = -1;
  // No choice, a text that is no number, or a zero would give no step, so 1 is the least.
  const int32_t passo = std::max(1, numeroVoceCombo("cmbmaxdeltainterpolazione"));
  const auto esito = ModMappette::RicalcolaMappaAdattativa(
      ModBlck::TabellaTBenzExt, ModBlck::TabellaTGasExt, ModBlck::TabellaTRisultExt, passo,
      valoreImmagine(3, 51), ModMappette::ByteConSegno(ModBlck::ByteConfigurazione[13]));
  grid_->setRedraw(false);
  for (int k = 0; k < ModMappette::kCelle; ++k)
    grid_->setTextMatrix(k / 16 + 1, k % 16 + 1, QString::number(esito.Valori[static_cast<size_t>(k)]));
  grid_->setRedraw(true);
  // The tables have not changed, so nothing else would tell GestioneMAP to colour the new values.
  segna("cmdcambiacolorazione", "1");
}

// The order matters: the selection updates the cell flags, the flags fill the mask, and operation
// 71 is requested afterwards. Cells outside the selection keep their lock, since CelleBloccate_
// holds the state of the whole map. The value is -1 to lock and 0 to unlock.
void FRM_KVRMap::marcaBloccate(int16_t valore) {
  const auto r = ModMappette::LeggiSelezione(grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel());
  ModMappette::MarcaSelezioneBloccata(r, valore, CelleBloccate_);
  ModMappette::ConvertiMascheraBlocchi(ModBlck::MascheraCelleBloccate, CelleBloccate_, 0);
  ModMain::RichiediOperazione(71, true);
}

int32_t FRM_KVRMap::numeroVoceCombo(const char* combo) const {
  auto* c = lista(combo);
  if (c->ListIndex() < 0) return 0;
  const auto v = ModMappette::NumeroVoce(gui::toAnsi(c->List(c->ListIndex())));
  // With the usual rounding mode a half goes to the even number, so 2.5 gives 2. A text that is no
  // number gives 0, the same as no selection.
  return v ? static_cast<int32_t>(std::nearbyint(*v)) : 0;
}

void FRM_KVRMap::GrdMapAdat_MouseDown(int Button, int Shift, double X, double Y) {
  (void)Shift;
  auto* f = get<gui::Frame>("frmmenumobile");
  if (Button == 2) {
    // The click position counts from the corner of the grid, while the frame is placed on the
    // page, so the grid's own position is added. The frame is then raised, or the grid could cover
    // it. Any other button closes it.
    f->Move(grid_->Left() + X, grid_->Top() + Y);
    f->setVisible(true);
    f->ZOrder(0);
  } else {
    f->setVisible(false);
  }
}

void FRM_KVRMap::txtjumper_Change(int Index) {
  // Yellow marks a typed value that is not yet written. Texts set by the page's own refresh must
  // not turn yellow, hence the test.
  if (AggiornamentoInCorso == 0) get<gui::TextBox>("txtjumper", Index)->setBackColor(0x00FFFF);
}

}  // namespace adaptive
