/*
 * Holds the single slot for a pending operation and derives the program's file names and paths
 * from a variant and a folder. Names come first: CostruisciPercorsi copies them into full paths,
 * so a variant changed afterwards leaves those paths stale until it runs again.
 * PreparaVarianteEPercorsi keeps that order. The path functions at the end join the current names
 * at each call instead, and need the same preparation.
 */
#include "core/ModMain.h"

#include <cstring>

namespace ModMain {

// The slot is filled before the hook runs, so a request made inside the hook finds it taken. It
// stays taken until OperazioneRichiesta is 0 again; code 0 therefore reserves nothing.
bool RichiediOperazione(int32_t Codice, bool AvviaIndicatore) {
  if (OperazioneRichiesta != 0) return false;
  OperazioneRichiesta = Codice;
  if (AvviaIndicatore && AvviaIndicatoreOccupato) AvviaIndicatoreOccupato();
  return true;
}

void CopiaLongAppoggio() {
  // Unsigned, so that negative values shift as plain bits: 300 gives 44, 1, 0, 0 and -1 gives four
  // times 255.
  const uint32_t v = static_cast<uint32_t>(LongAppoggio);
  for (size_t i = 0; i < ByteAppoggio.size(); ++i) ByteAppoggio[i] = static_cast<uint8_t>(v >> (8 * i));
}

void ImpostaNomiVariante(Variante variante) {
  VarianteCorrente = variante;
  VarianteGemella = variante == Variante::Gemella;
  // False for the earlier edition too, which first takes the main names here and has four of them
  // replaced below.
  const bool g = VarianteGemella;
  NomeFileDefinizioni = g ? "SetVrx.ini" : "SetObd.ini";
  NomeBridge = g ? "LinkhopV" : "LinkhopQ";
  NomeDizionario = g ? "dvr.diz" : "dqn.diz";
  NomeLinguaCorrente = g ? "dvr.con" : "dqn.con";
  NomeConfigurazioneIni = g ? "ConfigVantry.ini" : "ConfigScObd.ini";
  NomeFirmwareMka = g ? "KvrVantry_Mka.frh" : "KvrQuillon_Mka.frh";
  NomeFirmwareMkb = g ? "KvrVantry_Mkb.frh" : "KvrQuillon_Mkb.frh";
  NomeFirmwareMkc = g ? "KvrVantry_MKC.frh" : "KvrQuillon_MKC.frh";
  NomeSettaggiCanali = g ? "OsciSetVR.ini" : "OsciSetQN.ini";
  NomeParametriTaratura = g ? "VtryTun.Txt" : "QUILTun.Txt";
  EstensioneModelloConfigurazione = g ? "xvx" : "xqn";
  NomeFileBackup = g ? "vt.tmp" : "qn.tmp";
  EstensioneFileConfigurazione = g ? "cvx" : "cqn";
  RisorsaFirmwareMka = g ? "103" : "101";
  RisorsaFirmwareMkb = g ? "104" : "102";
  RisorsaFirmwareMkc = g ? "105" : "106";
  if (variante == Variante::EdizionePrecedente) {
    // The earlier edition keeps the main product's names but for its older
    // dictionary, configuration list and bridge.
    NomeBridge = "Linkhop";
    NomeDizionario = "diz.diz";
    NomeLinguaCorrente = "diz.con";
    NomeConfigurazioneIni = "ConfigScale.ini";
  }
}

void CostruisciPercorsi(const std::string& cartellaProgramma) {
  // Trailing slashes must go before the parent is taken: "/opt/kvr/bin/" would otherwise yield
  // "/opt/kvr/bin" as base, not "/opt/kvr".
  CartellaProgramma = cartellaProgramma;
  while (CartellaProgramma.size() > 1 && CartellaProgramma.back() == '/') CartellaProgramma.pop_back();
  const std::string& B = PercorsoBase = ModGlobFunct::CartellaSuperiore(CartellaProgramma);
  FileSuonoOk = B + "/snd/" + "sample_ok.wav";
  FileSuonoCampionamento = B + "/snd/" + "sampling_run.wav";
  FilePortaCom = B + "/bin/" + "PortCom.ini";
  FileDefinizioniBlocchi = B + "/bin/" + NomeFileDefinizioni;
  FileConfigurazioneIni = B + "/lng/" + NomeConfigurazioneIni;
  FileZoneFlash = B + "/bin/" + "Flash.ini";
  FileZoneFlashMkb = B + "/bin/" + "Flash_MKB.ini";
  FileFirmwareMka = B + "/bin/" + NomeFirmwareMka;
  FileFirmwareMkb = B + "/bin/" + NomeFirmwareMkb;
  FileFirmwareMkc = B + "/bin/" + NomeFirmwareMkc;
  FileSettaggiCanali = B + "/lng/" + NomeSettaggiCanali;
  FileElencoVariabili = B + "/lng/" + "OsciList.ini";
  FileAbout = B + "/lng/" + "About.rtf";
  FileParametriTaratura = B + "/lng/" + NomeParametriTaratura;
  // Slot 0 has no number in its name; slots 1 to 4 give StatoTun1.Txt to StatoTun4.Txt.
  FileStatoTuning[0] = B + "/Tune/" + "StatoTun.Txt";
  for (size_t i = 1; i < FileStatoTuning.size(); ++i) {
    FileStatoTuning[i] = B + "/Tune/" + "StatoTun" + std::to_string(i) + ".Txt";
  }
  SuffissoModelloConfigurazione = "." + EstensioneModelloConfigurazione;
  FileDefaultGpl = B + "/lng/06 LPG_ZR100-MAPPA" + SuffissoModelloConfigurazione;
  FileDefaultMetano = B + "/lng/02 CNG_ZR200" + SuffissoModelloConfigurazione;
  FileBackupConfigurazione = B + "/bin/" + NomeFileBackup;
  CartellaDati = B + "/Data/";
  FileCostruttori = B + "/Data/" + "Costruttori.txt";
  FileLoggerTemporaneo = B + "/bin/" + "Logger.tmp";
  // Ends in a slash because file names are appended to it directly, as IconaLingua does.
  CartellaIcone = B + "/lng/ico/";
  CartellaPdf = B + "/pdf/";
  FileFont = B + "/lng/" + "font.con";
  FileCompensazionePressione = B + "/lng/" + "RazuderaCompPress.ini";
}

void PreparaVarianteEPercorsi(Variante variante, const std::string& cartellaProgramma) {
  ImpostaNomiVariante(variante);
  CostruisciPercorsi(cartellaProgramma);
}

std::string PercorsoDizionario() { return PercorsoBase + "/lng/" + NomeDizionario; }
std::string PercorsoLinguaCorrente() { return PercorsoBase + "/lng/" + NomeLinguaCorrente; }
std::string CartellaLingue() { return PercorsoBase + "/lng/"; }
// Built on the program's own folder, not on PercorsoBase as the dictionary path is.
std::string PercorsoBridge() { return CartellaProgramma + "/" + NomeBridge; }

}  // namespace ModMain
