// The end of the idle calibration: the calibrated correction turned into a
// line of ratios or a map (with the MultiAir compensation in easy mode),
// the closing writes, and the pressure-compensation centring.
#include "autotuning/RisultatoTaratura.h"

#include <algorithm>

#include "autotuning/PassiComuni.h"
#include "core/ConfigIni.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"
#include "gui/ComboBox.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/RipristinoTaratura.h"
#include "maps/ModRetta.h"
#include "maps/compensation/TabelleCompensazione.h"
#include "pages/config/CalcoliCarburazione.h"

namespace ModTaratura {

namespace {

// The default configuration file of the result and of the centring. The
// earlier edition takes the template the changeover page shows for the
// ECU, its selections refreshed from the image first.
std::string FileDefaultRisultato() {
  if (EdizionePrecedente())
    if (auto* mdi = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* c = mdi->Form("FRM_KVRCommutazione")) {
        c->AggiornaSelezioni();
        auto* cmb = c->get<gui::ComboBox>("CmbConfSistema");
        const std::string nome = cmb != nullptr && cmb->ListIndex() >= 0 ? ModLingue::TestoProdotto(cmb->Text()) : "";
        // A list item names a template of lng, never another folder.
        if (!nome.empty() && nome.find('/') == std::string::npos && nome != "..")
          return ModMain::PercorsoBase + "/lng/" + nome + ".xzt";
      }
  return ModMain::FileConfigurazioneDefault();
}

int32_t OffsetModello() {
  const auto& m = ModBlck::TabellaIniettori;
  if (IniettoreTaratura < 0 || static_cast<size_t>(IniettoreTaratura) >= m.size()) return 0;
  return m[static_cast<size_t>(IniettoreTaratura)].ValoreB15_0;
}

// Tells the user why no result can be built; nothing has been written.
int32_t Impossibile(int32_t motivo) {
  MostraAvviso(TestoMotivo(motivo));
  LogPasso("Risultato impossibile " + std::to_string(motivo));
  return kRisultatoImpossibile;
}

// Block 15 values 0 and 73 from the injector model and the correction.
void OffsetBlocco15(int32_t correzione) {
  const int32_t offset = OffsetModello();
  Imposta(15, 0, offset);
  Imposta(15, 73, offset < correzione ? correzione - offset : 0);
}

// The line in the vector packed into the map area, line mode on.
void ApplicaRetta(const std::vector<int32_t>& vettore, const maps::DatiRetta& punti) {
  ModBlck::VettoreRetta = vettore;
  maps::ModRetta::PuntiRetta = punti;
  ModBlck::ByteConfigurazione[15] |= 0x04;
  maps::ModRetta::ScriviRettaInMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
}

// The earlier edition: the line from the coefficient record of the system
// when there is one, else the ECU's line moved so that the idle entry
// gives the petrol time plus the correction.
int32_t RettaEdizionePrecedente() {
  const int32_t v6 = Valore(2, 6);
  std::vector<int32_t> vettore = ModBlck::VettoreRetta;
  vettore.resize(maps::ModRetta::kVociRetta, 0);
  maps::DatiRetta punti;
  maps::CalcolaPuntiDaTabellaCorrezioni(vettore, punti, Valore(15, 73));
  const ModMain::Coefficienti* rec = CoefficientiPerId(ModMain::TabellaCoefficienti, Valore(15, 47));
  if (rec != nullptr && rec->div_fact != 0) {
    OffsetBlocco15(v6);
    const int64_t i = std::clamp<int64_t>(static_cast<int64_t>(Valore(15, 0)) + v6, std::min(rec->x_min_retta, rec->x_max_retta),
                                          std::max(rec->x_min_retta, rec->x_max_retta));
    for (size_t p = 0; p <= 8; ++p) {
      const double r = static_cast<double>(rec->q_retta[p]) / rec->div_fact +
                       static_cast<double>(rec->m_retta[p]) / rec->div_fact * static_cast<double>(i) / 1000.0;
      punti.Rapporto[p] = Pari(ecutext::roundHalfEven(r * 1000.0) / 1000.0);
    }
    msgbox::Request box;
    box.title = Finestra().Titolo();
    box.text = "CONTROLLARE RICALCOLO RETTA";
    Seam().Messaggio(box);
    punti.OffsetRetta = Valore(15, 73);
    maps::ModRetta::CalcolaVettoreRetta(vettore, punti);
    ApplicaRetta(vettore, punti);
    return kPassoFatto;
  }
  const int32_t t = TBenzMin;
  const int32_t x = Pari(t / 128.0);
  if (t <= 0 || x > static_cast<int32_t>(maps::ModRetta::kUltimaVoceCorta)) return Impossibile(kMotivoTempoFuoriRetta);
  const int32_t obiettivo = Pari((static_cast<double>(t) + v6) * 128.0 / t);
  const int32_t delta = obiettivo - vettore[static_cast<size_t>(x)];
  for (size_t n = 0; n <= maps::ModRetta::kUltimaVoceCorta; ++n) vettore[n] = std::max(0, vettore[n] + delta);
  maps::CalcolaPuntiDaTabellaCorrezioni(vettore, punti, Valore(15, 73));
  ApplicaRetta(vettore, punti);
  return kPassoFatto;
}

int32_t RisultatoComeRetta() {
  if (EdizionePrecedente()) return RettaEdizionePrecedente();
  const int32_t correzione = CorrezioneScalata(Valore(2, 6), Valore(5, 7), FattoreScalaCorrezione);
  const std::string f = NomeFileRetta(ModMain::FileConfigurazioneDefault(), ModMain::EstensioneModelloConfigurazione);
  // Without the default line file the ECU's own line is scaled.
  ModBlck::Mappa mappa = ModBlck::MappaIniezione;
  IngressoRetta in;
  in.vettore = ModBlck::VettoreRetta;
  ModMain::LeggiMappeDaFile(f, mappa, in.vettore);
  int32_t offsetRetta = 0, offsetIniettore = 0;
  ModMain::LeggiSezioneInBlocco(15, f, "[BLK_6]", 73, offsetRetta);
  ModMain::LeggiSezioneInBlocco(15, f, "[BLK_6]", 0, offsetIniettore);
  in.correzione = correzione;
  in.offsetIniettore = OffsetModello();
  in.tBenzMin = TBenzMin;
  in.offsetRiferimento = offsetRetta + offsetIniettore;
  const RisultatoRetta r = CalcolaRisultatoRetta(in);
  if (!r.valido) return Impossibile(r.motivo);
  Imposta(2, 6, correzione);
  Imposta(15, 0, r.blocco15Valore0);
  Imposta(15, 73, r.blocco15Valore73);
  ModBlck::MappaIniezione = mappa;
  ApplicaRetta(r.vettore, r.punti);
  return kPassoFatto;
}

// Easy mode: the MultiAir table of the idle ratio, its two thresholds from
// the idle pressure and speed, and the compensation switched on.
int32_t CompensazioneEasy(const PuntoLavoro& p) {
  const int32_t cella = MappaTaratura[static_cast<size_t>(p.riga)][static_cast<size_t>(p.colonna)];
  const std::string riga = ModMain::LeggiCompensazioneMultiAir(cella, ModMain::FileCompensazionePressione);
  const std::string trama = ecutext::hexToBytes(ecutext::trim(riga));
  BloccoEcu& b16 = Blocco(16);
  if (!trama.empty()) {
    b16.RispostaGrezza = trama;
    ModBlck::DecodificaBlocco(trama, b16);
  }
  const maps::compensa::Tabella* t = maps::compensa::TabellaDaSelettore(5);
  if (t != nullptr) ModBlck::TramaScritturaBlocco16 = maps::compensa::TramaScrittura(*t, b16);
  ModBlck::TabellaCompensazioneScelta = 5;
  const bool scritta = ModBlck::ScriviBlocchiCompensazione();
  ModBlck::TabellaCompensazioneScelta = -1;
  if (!scritta) return kErroreComunicazione;

  if (!LeggiBlocco(15)) return kErroreComunicazione;
  const auto& righe = ModMain::RigheConfigSc;
  if (const auto s = SogliaPressioneMultiAir(VociLista(righe, "[Vacuum Compensazione]", 1000), p.pressione))
    Imposta(15, 87, *s);
  if (const auto s = SogliaGiriMultiAir(VociLista(righe, "[Rpm Compensazione]", 0), p.giri)) Imposta(15, 86, *s);
  if (Fallito(ScriviBlocco(Blocco(15), 0x6F))) return kErroreComunicazione;
  if (!LeggiBlocco(3)) return kErroreComunicazione;
  Imposta(3, 50, Valore(3, 50) | 0x10);
  if (Fallito(ScriviBlocco(Blocco(3), 0x11))) return kErroreComunicazione;
  return kPassoFatto;
}

int32_t RisultatoComeMappa() {
  const bool precedente = EdizionePrecedente();
  // The earlier edition has no first-tuning scale: as if tuned before.
  const auto u = RapportoMinimo(Valore(2, 6), TBenzMin, precedente ? 5 : Valore(5, 7), FattoreScalaCorrezione);
  if (!u) return Impossibile(kMotivoTempoFuoriRetta);
  for (auto& r : MappaTaratura) r.fill(*u);
  const std::string f = config::PercorsoMappaDefault(FileDefaultRisultato());
  if (ModGlobFunct::EsisteFile(f) && !ModMain::ScriviAssiSuEcu(f)) return kErroreComunicazione;
  int64_t colonna = 0, riga = 0, pressione = 0, giri = 0;
  for (int n = 0; n < 5; ++n) {
    AttendiMs(150);
    if (!LeggiBlocco(1)) return kErroreComunicazione;
    colonna += Valore(1, 50);
    riga += Valore(1, 51);
    pressione += Valore(1, 48);
    giri += Valore(1, 32);
  }
  const PuntoLavoro p = MediaPuntoLavoro(colonna, riga, pressione, giri, MediaPressSohOffset, MediaRpmSohOffset);
  if (!PuntoInMappa(p)) return Impossibile(kMotivoPuntoFuoriMappa);
  const bool easy = TipoRisultatoTaratura == 2 && !precedente;
  if (const ModMain::Coefficienti* rec = CoefficientiPerId(ModMain::TabellaCoefficienti, Valore(15, 47));
      rec != nullptr && !easy) {
    ModMain::ScalaMappa(MappaTaratura, *rec);
    ModMain::AggiornaPassoIniezione();
  }
  if ((ModBlck::ByteConfigurazione[15] & 0x01) != 0) config::SpianaInterpolazionedellaMappa(MappaTaratura);
  if (easy)
    if (const int32_t e = CompensazioneEasy(p)) return e;
  SpostaMappa(MappaTaratura, p, *u, ModBlck::MappaIniezione);
  return kPassoFatto;
}

// The learning tables and the error memory cleared, in the ECU's order.
bool CancellaApprendimento() {
  const bool seconda = ModMain::EcuVer2ndGen == -1 && !EdizionePrecedente();
  if (ModBlck::InviaComandoEcu1E() != 0) return false;
  if (seconda && ModBlck::InviaComandoEcu86() != 0) return false;
  if (ModBlck::InviaComandoEcu40() != 0) return false;
  if (seconda && ModBlck::LeggiScriviTabella67(ModBlck::TabellaTRisultExt, true, true) != 0) return false;
  if (ModBlck::InviaComandoEcu3F() != 0) return false;
  if (seconda && ModBlck::InviaComandoEcu88() != 0) return false;
  return !Fallito(InviaComandoEcu(0x14));
}

int32_t ScrittureFinali() {
  if (!ModBlck::ScriviMappa(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione, true)) return kErroreComunicazione;
  if (ModoRetta()) ModMain::LeggiRettaDaMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  if (!CancellaApprendimento()) return kErroreComunicazione;
  Imposta(5, 7, static_cast<int32_t>((static_cast<uint32_t>(Valore(5, 7)) & 0xFFFFFFF0u) | 5u));
  if (Fallito(ScriviBlocco(Blocco(5), 0x2C))) return kErroreComunicazione;
  if (!LeggiBlocco(2)) return kErroreComunicazione;
  int32_t v2 = Valore(2, 2) & ~0x03;
  if (RipristinaBit08Blocco2 == 1) v2 |= 0x08;
  if (RipristinaBit04Blocco2 == 1) v2 |= 0x04;
  if (RipristinaBit10Blocco2 == 1) v2 |= 0x10;
  Imposta(2, 2, v2);
  if (Fallito(ScriviBlocco(Blocco(15), 0x6F))) return kErroreComunicazione;
  if (Fallito(ScriviBlocco(Blocco(2), 0x10))) return kErroreComunicazione;
  AttendiMs(20);
  if (!LeggiBlocco(2)) return kErroreComunicazione;
  if (Fallito(InviaComandoEcu(0x14))) return kErroreComunicazione;
  if (DisabilitaCentraggioCompensazione == 1) {
    CentraCompensazionePressione(PressioneMinimo, Blocco(9));
    if (Fallito(ScriviBlocco(Blocco(9), 0x3B))) return kErroreComunicazione;
    if (!LeggiBlocco(9)) return kErroreComunicazione;
  }
  if (RipristinaBit04Blocco2 != 1 && RipristinaBit10Blocco2 != 1 && RipristinaBit08Blocco2 != 1) return kPassoFatto;

  PaginaTaratura& pagina = Pagina();
  FinestraTaratura& finestra = Finestra();
  std::string testo = finestra.Voce(33);
  if (RipristinaBit10Blocco2 == 1) testo += kAcapo + finestra.Voce(34);
  if (RipristinaBit08Blocco2 == 1) testo += kAcapo + finestra.Voce(35);
  if (RipristinaBit04Blocco2 == 1) testo += kAcapo + finestra.Voce(36);
  testo += kAcapo + finestra.Voce(37) + " " + pagina.DidascaliaOk();
  pagina.ImpostaMessaggio(testo);
  pagina.AbilitaOk(true);
  pagina.AbilitaAnnulla(false);
  ConfermaTaratura = 0;
  for (;;) {
    if (AnnullaTaratura == -1) {
      pagina.AbilitaOk(false);
      return kPassoAnnullato;
    }
    // Nobody left at the page to press Ok: the result is stored, the run
    // ends as the Ok would end it.
    if (ConfermaTaratura == -1 || TaraturaLasciata) {
      pagina.AbilitaOk(false);
      return kPassoFatto;
    }
    AttendiMs(50);
  }
}

}  // namespace

int32_t ConcludiTaraturaMinimo() {
  const int32_t esito = ModoRetta() ? RisultatoComeRetta() : RisultatoComeMappa();
  if (esito != kPassoFatto) return esito;
  const int32_t scritte = ScrittureFinali();
  // The ECU holds the result: the copies from before the run must never go
  // back over it, neither at the run's end nor after a reconnection.
  if (scritte == kPassoFatto) ModMain::SvuotaCopieTaratura();
  return scritte;
}

void LeggiCompensazionePressioneDefault(const std::string& percorso, BloccoEcu& blocco) {
  std::string riga;
  if (!ModGlobFunct::EsisteFile(percorso) || !ModMain::LeggiValoreSezione(percorso, "[COM_PRESS]", riga)) return;
  const std::string trama = ecutext::hexToBytes(ecutext::trim(riga));
  if (trama.empty()) return;
  blocco.RispostaGrezza = trama;
  ModBlck::DecodificaBlocco(trama, blocco);
}

void CentraCompensazionePressione(int32_t pressione, BloccoEcu& blocco) {
  LeggiCompensazionePressioneDefault(FileDefaultRisultato(), blocco);
  CentraAsse(blocco.Valori, pressione);
}

std::string TestoMotivo(int32_t motivo) { return Finestra().VoceSezione("[Frm_AutoTuningEsito]", motivo); }

}  // namespace ModTaratura
