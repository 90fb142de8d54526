// The main window's connection: the port search that finds the ECU
// interface, the reading pass that identifies the ECU and reads it whole
// into the image, and the check of the ECU's firmware against the program's
// image.
#include <QString>
#include <functional>
#include <map>

#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "core/ConfigIni.h"
#include "core/DevLister.h"
#include "core/FirmwareImage.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/AreaMappaDovuta.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/Collegamento.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/ModBlckImmagine.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"
#include "gui/ProgressBar.h"
#include "gui/WindowHelpers.h"

namespace mainwindow {

namespace {

using namespace passi;

using ModBlck::BlocchiEcu;

// The pause after a round of ports that found no ECU: a missing cable must
// not keep the program and the bridge busy trying ports back to back.
constexpr double kPausaTraGiriUsec = 1000000;

bool richiestaFine() { return ModMain::RichiestaOffline == 1 || ModMain::RichiestaUscita == 1; }

std::string trama(size_t n) {
  const BloccoEcu* b = blocco(n);
  if (!b) return {};
  std::string hex = ModGlobFunct::Trim(b->Richiesta);
  return ModGlobFunct::HexInStringa(hex);
}

// One block read of the pass: the answer is kept apart until the decode. A
// bridge answer whose link status is not 1 is a failed exchange, whatever
// its payload holds.
int leggiRisposta(size_t n, std::string& risposta) {
  if (!blocco(n)) return ModPipe::kNessunaRisposta;
  const int r = ModBlck::InviaTramaEcu(trama(n));
  if (r == 0) risposta = ModPipe::UltimaRisposta;
  return r;
}

std::string sezione(const std::string& file, const std::string& nome) {
  std::string riga;
  ModMain::LeggiValoreSezione(file, nome, riga);
  riga = ModGlobFunct::Trim(riga);
  return ModGlobFunct::HexInStringa(riga);
}

void decodifica(size_t n, const std::string& risposta) {
  if (BloccoEcu* b = blocco(n)) {
    b->RispostaGrezza = risposta;
    ModBlck::DecodificaBlocco(risposta, *b);
  }
}

// The default file of the fuel a block-3 answer names (bit 0x20 of value
// 33: CNG); the image's block 3 when there is no answer.
std::string fileDefaultDi(const std::string& rispostaBlocco3) {
  if (rispostaBlocco3.empty() || !blocco(3)) return ModMain::FileDefaultCarburante();
  BloccoEcu copia = BlocchiEcu[3];
  ModBlck::DecodificaBlocco(rispostaBlocco3, copia);
  const int32_t v33 = copia.Valori.size() > 33 ? copia.Valori[33] : 0;
  return (v33 & 0x20) ? ModMain::FileDefaultMetano : ModMain::FileDefaultGpl;
}

QString voce(const MDIFrm& f, int n) { return gui::dictText(f.Dizionario(), n); }

std::string voce8(const MDIFrm& f, int n) {
  const gui::TextSource& d = f.Dizionario();
  return d.VoceDizionario(d.IdLingua(), n);
}

// ---- The port-search strip ----

PaginaMDI* striscia(MDIFrm& f) { return f.Form("FRM_KVRPortSearch"); }

void messaggioStriscia(MDIFrm& f, const QString& testo) {
  if (PaginaMDI* s = striscia(f)) s->DidascaliaControllo("LAB_MSG", -1, testo);
}

void timerStriscia(MDIFrm& f, bool on) {
  if (PaginaMDI* s = striscia(f)) s->AbilitaControllo("TMR", -1, on);
}

gui::ProgressBar* barraStriscia(MDIFrm& f) {
  PaginaMDI* s = striscia(f);
  return s ? s->get<gui::ProgressBar>("PRG", 0) : nullptr;
}

void mostraForm(MDIFrm& f, const char* nome, bool visibile) {
  if (PaginaMDI* p = f.Form(nome)) p->setVisible(visibile);
}

// ---- The reading pass ----

enum class EsitoPasso { Completo, Fermato, Fallito };

// What one pass has read, kept apart from the image until the decode.
struct Passo {
  int fallimento = 0;
  std::map<size_t, std::string> risposte;
  ModBlck::MappaGas mappa{};
  ModBlck::Configurazione16 configurazione{};
  std::array<uint8_t, 128> vettoreRpm{};
  std::array<uint8_t, 180> vettoreTInj{};

  void leggi(size_t n) {
    if (fallimento != 0) return;
    std::string r;
    fallimento = leggiRisposta(n, r);
    if (fallimento == 0) risposte[n] = r;
  }
  std::string& risposta(size_t n) { return risposte[n]; }
};

void identifica(Passo& p) {
  p.fallimento = leggiRisposta(0, p.risposte[0]);
  // A failed read leaves the previous answer of the link client to compare,
  // as before; the pass then fails at its end.
  const std::string& risposta = ModPipe::UltimaRisposta;
  ModMain::TipoHardware = 2;
  const size_t n = std::min(ModBlck::TabellaFirmware.size(), ModBlck::TabellaFirmwareHw.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& voceTabella = ModBlck::TabellaFirmware[i];
    if (ModMain::CampoVersione3(voceTabella, -1) == ModMain::CampoVersione3(risposta, -1) &&
        ModMain::CampoVersione4(voceTabella, -1) == ModMain::CampoVersione4(risposta, -1)) {
      ModMain::TipoHardware = ModBlck::TabellaFirmwareHw[i];
      break;
    }
  }
  ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(ModMain::TipoHardware);
}

void impostaVersioni(const std::string& rispostaIdentificazione) {
  BloccoEcu* b0 = blocco(0);
  if (!b0) return;
  const std::string& r = rispostaIdentificazione;
  b0->RispostaGrezza = r.size() > 6 ? r.substr(5, r.size() - 6) : std::string();
  const std::string hex = ModGlobFunct::StringaInHex(b0->RispostaGrezza);
  int64_t v = 0;
  if (!ModGlobFunct::InteroEsadecimale(hex.substr(0, 4), v)) v = 0;
  using namespace ModMain;
  if (TipoHardware == 1 || TipoHardware == 2) {
    EcuVerNewMka = -1;
    EcuVerDatiIn = -1;
    EcuVer2ndGen = v >= SogliaVer2ndGen[1] ? -1 : 0;
  } else {
    EcuVerNewMka = v >= SogliaVerNewMka ? -1 : 0;
    EcuVerDatiIn = v >= SogliaVerDatiIn ? -1 : 0;
    EcuVer2ndGen = v >= SogliaVer2ndGen[0] ? -1 : 0;
  }
}

// Rows 18 to 22: the lock mask and the adaptive-map tables, from the ECU
// when its firmware has them, else from the default file.
void leggiTabelleEstese(Passo& p, const std::string& fileDefault) {
  struct Riga {
    std::string* tabella;
    const char* sezione;
    std::function<int(std::string&)> leggi;
  };
  const Riga righe[] = {
      {&ModBlck::MascheraCelleBloccate, "[BitBloccaMappa]",
       [](std::string& t) { return ModBlck::LeggiScriviTabella84(t, false); }},
      {&ModBlck::TabellaTRisultExt, "[TRisultExt]",
       [](std::string& t) { return ModBlck::LeggiScriviTabella67(t, false, false); }},
      {&ModBlck::TabellaTGasExt, "[TGasExt]", [](std::string& t) { return ModBlck::LeggiTabella64(t); }},
      {&ModBlck::TabellaTBenzExt, "[TBenzExt]",
       [](std::string& t) { return ModBlck::LeggiScriviTabella65(t, false, false); }},
      {&ModBlck::TabellaTIstoExt, "[TIstoExt]", [](std::string& t) { return ModBlck::LeggiTabella66(t); }},
  };
  for (const Riga& r : righe) {
    if (ModMain::EcuVer2ndGen == -1 && p.fallimento == 0) {
      p.fallimento = r.leggi(*r.tabella);
    } else {
      *r.tabella = sezione(fileDefault, r.sezione);
    }
    if (richiestaFine()) return;
  }
}

// Step 7: a first-generation firmware older than the new layout lacks some
// settings; they come from the default file of the fuel just read.
void completaFirmwareVecchio() {
  if (ModMain::EcuVerNewMka != 0) return;
  const std::string def = ModMain::FileDefaultCarburante();
  int32_t d = 0;
  if (ModMain::LeggiSezioneInBlocco(15, def, "[BLK_6]", 5, d))
    imposta(15, 5, (valore(15, 5) & ~0xC8) | (d & 0xC8));
  for (size_t i = 70; i <= 73; ++i)
    if (ModMain::LeggiSezioneInBlocco(15, def, "[BLK_6]", static_cast<int32_t>(i), d)) imposta(15, i, d);
  imposta(15, 47, ModMain::LeggiIndiciConfigurazione(valore(15, 47)));
  if (ModMain::LeggiSezioneInBlocco(3, def, "[BLK_3]", 50, d)) imposta(3, 50, (valore(3, 50) & ~0x08) | (d & 0x08));
  imposta(3, 4, ModMain::LeggiCorrezioniIniettori(valore(3, 4), (valore(3, 33) & 0x20) ? -1 : 0));
}

void decodificaPasso(MDIFrm& f, Passo& p) {
  for (size_t n : {1, 2, 3, 5, 6, 7, 8, 9, 13, 11, 12, 14}) decodifica(n, p.risposta(n));
  for (size_t n : {19, 18, 20, 21})
    if (!p.risposta(n).empty()) decodifica(n, p.risposta(n));
  ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(valore(3, 1), valore(3, 0));
  ModMain::AggiornaPassoIniezione();
  decodifica(15, p.risposta(15));
  decodifica(17, p.risposta(17));
  if (ModArchivioDatiInstallatore::ConvertiArchivio) ModArchivioDatiInstallatore::ConvertiArchivio(true);
  decodifica(16, p.risposta(16));

  completaFirmwareVecchio();

  ModBlck::DuplicaMappa(p.mappa, ModBlck::MappaIniezione);
  ModBlck::ByteConfigurazione = p.configurazione;
  // The line as the ECU holds it, and its points for the line editor.
  if (ModRetta::LeggiRettaDaMatrice)
    ModRetta::LeggiRettaDaMatrice();
  else
    ModMain::LeggiRettaDaMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  if (ModRetta::LeggiPuntiRetta) ModRetta::LeggiPuntiRetta();
  ModBlck::VettoreRpm = p.vettoreRpm;
  ModBlck::VettoreTInj = p.vettoreTInj;
  ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true);
  if (ModMain::SchedaCorrente == 12) {
    if (PaginaMDI* m = f.Form("FrmMatrix")) m->CaricaAssiInMatrice();
    if (PaginaMDI* c = f.Form("FRM_KVRCarburazione")) c->CaricaAssiInMatrice();
  }
  // A map write that lost the link left the grid on what the ECU last
  // confirmed: the map just read is what it holds.
  if (ModMain::SchedaCorrente == 12)
    if (PaginaMDI* m = f.Form("FrmMatrix")) m->CaricaMatriceInGriglia();
}

void concludiPasso(MDIFrm& f) {
  messaggioStriscia(f, voce(f, 56));
  timerStriscia(f, false);
  gui::ProgressBar* barra = barraStriscia(f);
  if (barra) barra->setValue(barra->Max());
  // The full bar blinks for about a second and ends visible.
  for (int i = 0; i < 10; ++i) {
    if (barra) barra->setVisible(!barra->isVisible());
    ModLingue::AttendiMicrosecondi(100000);
  }
  ModMain::ScalaPressioneMappa = (valore(3, 33) & 0x40) ? 128 : 64;
  messaggioStriscia(f, voce(f, 48));
  if (PaginaMDI* c = f.Form("FRM_KVRCommutazione")) c->RiempiComboCommutazione();
  ModMain::StatoDiagnosi.fill(2);
  ModMain::StatoConnessione = 2;
  ModMain::PrimoAvvioOffline = 0;
}

EsitoPasso passoLettura(MDIFrm& f, const ModMain::PortaCom& porta) {
  Passo p;
  // 1. The two-state link setting by the kind of port.
  messaggioStriscia(f, voce(f, 49));
  p.fallimento = ModPipe::InviaComando(porta.Tipo == 2 ? 15 : 16, std::string(1, '\0'), ModBlck::AttesaPipeUsec);
  ModLingue::AttendiMicrosecondi(500000);
  if (richiestaFine()) return EsitoPasso::Fermato;

  // 2, 3. Identification and version flags.
  if (p.fallimento == 0) identifica(p);
  if (p.fallimento == 0) impostaVersioni(p.risposta(0));

  // 4. The read sequence.
  p.leggi(1);
  for (size_t n : {2, 3, 5, 6, 7, 8, 9, 13}) {
    p.leggi(n);
    if (richiestaFine()) return EsitoPasso::Fermato;
  }
  // An area owed by a mode switch the ECU refused goes back before anything
  // shows what the ECU holds.
  if (p.fallimento == 0 && ModBlck::LeggiMappa(p.mappa, p.configurazione) == 0)
    RestituisciAreaDovuta(p.mappa, p.configurazione);
  if (richiestaFine()) return EsitoPasso::Fermato;
  for (size_t n : {11, 12, 14, 15}) {
    p.leggi(n);
    if (richiestaFine()) return EsitoPasso::Fermato;
  }
  // What an older firmware lacks comes from the default file of the fuel the
  // ECU reported in this very pass, not of the image as it stood before.
  const std::string fileDefault = fileDefaultDi(p.risposte.count(3) ? p.risposte[3] : std::string());
  if (ModMain::EcuVerDatiIn == -1) p.leggi(17);
  else if (p.fallimento == 0) p.risposta(17) = sezione(fileDefault, "[BLK_DINST]");
  if (richiestaFine()) return EsitoPasso::Fermato;
  if (ModMain::EcuVerNewMka == -1) p.leggi(16);
  else if (p.fallimento == 0) p.risposta(16) = sezione(fileDefault, "[COM_MULTIAIR]");
  if (richiestaFine()) return EsitoPasso::Fermato;
  if (p.fallimento == 0) p.fallimento = ModBlck::LeggiScriviTabelleAssi(p.vettoreRpm, p.vettoreTInj, false);
  if (richiestaFine()) return EsitoPasso::Fermato;
  leggiTabelleEstese(p, fileDefault);
  if (richiestaFine()) return EsitoPasso::Fermato;

  const std::string identificazione = blocco(0) ? blocco(0)->RispostaGrezza : std::string();
  if (ModMain::VersioneFirmwareMinima(identificazione, "[TESTER]")) {
    p.leggi(19);
    p.leggi(18);
  } else {
    p.risposta(19) = sezione(ModMain::FileDefaultGpl, "[OBD_DATA_DAT3]");
    p.risposta(18) = sezione(ModMain::FileDefaultGpl, "[OBD_DATA_VAR]");
  }
  if (richiestaFine()) return EsitoPasso::Fermato;
  ModMain::FunzioneCancErrSel = ModMain::VersioneFirmwareMinima(identificazione, "[CANC_ERR_SEL]") ? -1 : 0;
  if (ModMain::FunzioneCancErrSel == -1) {
    p.leggi(20);
    p.leggi(21);
  } else {
    p.risposta(20) = sezione(ModMain::FileDefaultGpl, "[OBD_ERR]");
    p.risposta(21) = sezione(ModMain::FileDefaultGpl, "[OBD_INFO_ERR]");
  }

  // 5. A failed pass decodes nothing.
  if (p.fallimento != 0) return EsitoPasso::Fallito;
  decodificaPasso(f, p);
  concludiPasso(f);
  return EsitoPasso::Completo;
}

// ---- The port search ----

std::string identificazioniAccettate() {
  std::string s;
  for (size_t i = 0; i < ModBlck::TabellaFirmware.size(); ++i) {
    if (i > 0) s += "//";
    s += ModBlck::TabellaFirmware[i];
  }
  return s;
}

// The preferred port of the port file; false without a usable first line.
bool portaPreferita(int32_t& numero) {
  if (!ModGlobFunct::EsisteFile(ModMain::FilePortaCom)) return false;
  const auto righe = platform::readLines(ModMain::FilePortaCom);
  if (!righe || righe->empty()) return false;
  const std::string riga = ModGlobFunct::Trim((*righe)[0]);
  int32_t v = 0;
  if (riga.empty() || !ModGlobFunct::InteroDecimale(riga, v)) return false;
  numero = v;
  return true;
}

// The ports of the port table in the program's folder, where the bridge
// lies and reads the same table.
void elencaPorte() {
  if (ModMain::CartellaProgramma.empty()) ModMain::ElencaPorteCom(ModBlck::TipoPorta);
  else ModMain::ElencaPorteCom(ModMain::CartellaProgramma, ModBlck::TipoPorta);
}

enum class EsitoTentativo { Fallito, Fine, Collegato };

void segnaBoot(const std::string& ultimi6) {
  const size_t n = std::min(ModBlck::TabellaIdentitaBoot.size(), ModBlck::TabellaIdentitaBootHw.size());
  for (size_t i = 0; i < n; ++i) {
    if (ModBlck::TabellaIdentitaBoot[i] == ultimi6) {
      ModMain::IdentitaBoot = ModBlck::TabellaIdentitaBoot[i];
      ModMain::TipoHardware = ModBlck::TabellaIdentitaBootHw[i];
      return;
    }
  }
}

EsitoTentativo tentativo(MDIFrm& f, const ModMain::PortaCom& porta) {
  for (;;) {
    timerStriscia(f, true);
    messaggioStriscia(f, voce(f, 48) + (porta.Tipo == 0 ? voce(f, 46) : voce(f, 45) + QString::number(porta.Numero)));
    ModPipe::InviaComando(10, identificazioniAccettate(), ModBlck::AttesaPipeUsec);
    std::string grezza;
    const int r = ModPipe::InviaComando(3, std::string(1, static_cast<char>(porta.Numero & 0xFF)),
                                        ModBlck::AttesaPipeUsec, grezza);
    const std::string T = grezza.size() >= 6 ? grezza.substr(grezza.size() - 6) : std::string();
    if (T.size() == 6) segnaBoot(T);
    const std::string& boot = ModMain::IdentitaBoot;
    if (T.size() == 6 && T == boot) {
      // The ECU waits for firmware: nothing is read, the firmware page follows,
      // and the program is not ended without asking.
      if (BloccoEcu* b0 = blocco(0)) b0->RispostaGrezza = boot;
      ModMain::EcuSenzaFirmware = true;
      imposta(1, 37, 0);
      imposta(1, 32, 0);
      return EsitoTentativo::Fine;
    }
    if (T.size() == 6 && boot.size() >= 4 && T.compare(0, 4, boot, 0, 4) == 0) {
      msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, voce8(f, 71) + "\r\n\r\n" + voce8(f, 72));
      ModMain::RichiestaUscita = 1;
      return EsitoTentativo::Fine;
    }
    if (!richiestaFine() && (r != 0 || ModPipe::StatoRisposta != 1)) return EsitoTentativo::Fallito;
    if (richiestaFine()) return EsitoTentativo::Fine;
    switch (passoLettura(f, porta)) {
      case EsitoPasso::Completo:
        // Read whole as its firmware: it runs one.
        ModMain::EcuSenzaFirmware = false;
        return EsitoTentativo::Collegato;
      case EsitoPasso::Fermato: return EsitoTentativo::Fine;
      case EsitoPasso::Fallito: break;  // again on the same port
    }
  }
}

void fineRicerca(MDIFrm& f) {
  ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(ModMain::TipoHardware);
  mostraForm(f, "FRM_KVRPortSearch", false);
  timerStriscia(f, false);
  mostraForm(f, "FRM_KVRDashBoard", true);
  mostraForm(f, "FrmCommutatore", true);
  // The strips pick the page again (the map page by the mode just read)
  // and latch their button; without a strip the page switch does the same.
  auto viaStriscia = [&f](const char* striscia, int indice, int32_t pagina) {
    if (PaginaMDI* s = f.Form(striscia)) s->BUT_Menu_Click(indice);
    else f.SelezioneScheda(pagina);
  };
  switch (ModMain::SchedaCorrente) {
    case 13: viaStriscia("FRM_KVRMenuTop2", 6, 13); break;
    case 19: case 12: case 2: viaStriscia("FRM_KVRMenuTopEx", 2, MDIFrm::PaginaMappaDelModo()); break;
    case 17: viaStriscia("FRM_KVRMenuTopEx", 0, 17); break;
    default:
      // The other pages show what the full read brought, not what they
      // showed before (an edit the ECU did not take, a file opened offline).
      if (ModMain::StatoConnessione == 2) f.MostraImmagineSullaPagina();
      break;
  }
  f.AbilitaDisabilitaForm(-1);
  if (ModMain::StatoConnessione == 2) {
    f.AvvisoCaricamentoRiletto();
    f.AvvisoMappaRiletta();
  }
}

}  // namespace

void MDIFrm::CercaPortaEConnetti() {
  using namespace ModMain;
  if (RichiestaUscita == 1) return;
  gui::BusyCursor clessidra;
  mostraForm(*this, "FrmCommutatore", false);
  mostraForm(*this, "FRM_KVRPortSearch", true);
  timerStriscia(*this, true);
  mostraForm(*this, "FRM_KVRDashBoard", false);
  RichiestaOffline = 0;
  bool tutte = true;
  AvvisoNessunaPorta = 0;
  int32_t cercato = 0;
  if (portaPreferita(cercato)) tutte = false;

  ModPipe::InviaComando(2, std::string(1, '\0'), ModBlck::AttesaPipeUsec);
  elencaPorte();
  if (PaginaMDI* impostazioni = Form("FrmMisc")) impostazioni->ElencaPorteDisponibili();
  long indice = -1;
  for (size_t i = 0; i < ListaPorte.size(); ++i)
    if (ListaPorte[i].Numero == cercato) {
      indice = static_cast<long>(i);
      break;
    }
  if (indice < 0) {
    indice = 0;
    tutte = true;
  }
  ModPipe::InviaComando(15, std::string(1, '\0'), ModBlck::AttesaPipeUsec);

  int tentativi = 0;
  for (;;) {
    // Without a bridge no port can ever answer: after the link's own message
    // the program works offline instead of trying ports for ever.
    if (!ModPipe::BridgeAttivo() && !ModPipe::SostitutoBridge) {
      RichiestaOffline = 1;
      break;
    }
    if (ListaPorte.empty()) elencaPorte();
    const PortaCom porta = ListaPorte.empty() ? PortaCom{1, 1} : ListaPorte[static_cast<size_t>(indice)];
    if (tentativo(*this, porta) != EsitoTentativo::Fallito) break;
    if (tutte) {
      ++indice;
      if (indice >= static_cast<long>(ListaPorte.size())) indice = -1;
    } else if (++tentativi > 5) {
      indice = -1;
    }
    if (indice == -1) {
      elencaPorte();
      tutte = true;
      tentativi = 0;
      indice = 0;
      platform::waitUntil(richiestaFine, kPausaTraGiriUsec);
      if (richiestaFine()) break;
    }
  }
  fineRicerca(*this);
}

void MDIFrm::VerificaVersioneFirmware(const std::string& atteso, const std::string& ecu) {
  using namespace ModMain;
  const int32_t b1e = ByteVersione1(ecu), b1a = ByteVersione1(atteso);
  const int32_t b2e = ByteVersione2(ecu), b2a = ByteVersione2(atteso);
  if (ecu == IdentitaBoot || b1e < b1a || (b1e == b1a && b2e < b2a)) {
    // Through the section strip, so its firmware button is latched as for
    // the user's own click.
    if (PaginaMDI* s = Form("FRM_KVRMenuTop2")) s->BUT_Menu_Click(6);
    if (SchedaCorrente != 13) SelezioneScheda(13);
    AggiornamentoFirmwareSuggerito = -1;
  } else if (b1e != b1a || b2e != b2a) {
    msgbox::show(msgbox::Icon::Critical, voce8(*this, 0), voce8(*this, 39) + "\r\n" + voce8(*this, 40));
    RichiestaUscita = 1;
    AggiornamentoFirmwareSuggerito = -1;
  } else {
    const bool uguali = ByteVersione3(ecu) == ByteVersione3(atteso) && ByteVersione4(ecu) == ByteVersione4(atteso) &&
                        ValoreHexVersione(ecu) == ValoreHexVersione(atteso);
    AggiornamentoFirmwareSuggerito = uguali ? 0 : -1;
  }
}

}  // namespace mainwindow
