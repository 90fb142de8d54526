/*
 * Compares the ECU's firmware with the carried image, turns the result into advice and button
 * states, and runs the update as its own progress view. `CaricaVersioneCentralina` brings the
 * versions in; `CmdUpdate_Click` requests the update state, and `CmdOk_Click` acts only once that
 * state is reached. The outcome structure then goes through `TestoEsito` and its helpers, which
 * pick numbered texts from the page's dictionary section. `esitoInVista_` protects that outcome
 * from the advice of the next connection, while `avviso_` and `sospeso_` carry the reminder of a
 * pending backup beyond it.
 */
#include "firmware/FrmFirmware.h"

#include <QHideEvent>
#include <QPalette>
#include <QPointer>
#include <filesystem>

#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainEcu.h"
#include "gui/AnsiText.h"
#include "gui/Dictionary.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/MessageBoxes.h"
#include "gui/Shape.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/NomiSezioni.h"
#include "firmware/RigaControllo.h"

namespace firmware {

namespace fs = std::filesystem;

namespace {

constexpr gui::BgrColor kBiancoFirmware = 0x00FFFFFF;
// Colours are stored blue first, so 0000FFFF is full green plus full red: yellow.
constexpr gui::BgrColor kGialloBarra = 0x0000FFFF;
constexpr double kAltezzaBarra = 555;

}  // namespace

FrmFirmware::FrmFirmware(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmFirmware", gui::kPageSize, parent, env) {
  setMarker("[Frm_Firmware]");
  setKeyPreview(true);
  // The controls must exist before the lines below look them up by name, colour them or switch
  // them off.
  costruisci();
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoPagina));
  setPalette(pal);
  if (auto* s = get<gui::Shape>("SHP_Contorno")) s->setBorderColor(kBordoPagina);
  abilita("CmdOldSW", false);
  abilita("CmdOk", false);
  abilita("CmdCancel", false);
  CaricaLingua();
  messaggio(T(14) + QStringLiteral(" ") + T(1));
  // "Not possible now" of the update check goes to this page's message.
  QPointer<FrmFirmware> pagina(this);
  ModMain::MostraMessaggioFirmware = [pagina](const std::string& testo) {
    if (pagina) pagina->messaggio(ModLingue::TestoInterfaccia(testo));
  };
}

void FrmFirmware::costruisci() {
  using K = gui::ControlKind;
  const gui::FontSpec pulsante{"Times New Roman", 9, false};
  const gui::FontSpec testo{"Arial", 10, true};
  const gui::TwipsRect cornici[5] = {{3060, 60, 8610, 3075}, {2940, 3180, 8715, 675}, {3060, 4080, 8610, 2700},
                                     {120, 120, 2655, 3810}, {120, 4080, 2655, 2700}};
  for (int i = 0; i < 5; ++i) {
    auto* s = add<gui::Shape>(RigaControllo(K::Shape, "SHP", i, cornici[i]));
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setBorderColor(0x00BBBBBB);
  }
  {
    auto* s = add<gui::Shape>(RigaControllo(K::Shape, "SHP_Contorno", -1, {30, 30, 11940, 6945}));
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setBorderWidth(2);
  }
  const struct {
    const char* nome;
    double top;
    int voce;
  } pulsanti[] = {{"CmdUpdate", 180, 1}, {"CmdOk", 1140, 2}, {"CmdCancel", 2100, 3}, {"CmdOldSW", 3060, 30}};
  for (const auto& p : pulsanti) {
    auto* b = add<gui::KqButton>(
        RigaControllo(K::KqButton, p.nome, -1, {180, p.top, 2415, 810}, gui::CaptionSource::offset(p.voce), pulsante));
    // Held as a `std::string` so that the comparisons in the handler compare text; with a `const
    // char*` they would compare addresses. A name not listed there ends in `CmdOldSW_Click`, so a
    // new button needs its own branch.
    const std::string nome = p.nome;
    connect(b, &gui::KqButton::Click, this, [this, nome] {
      if (nome == "CmdUpdate") CmdUpdate_Click();
      else if (nome == "CmdOk") CmdOk_Click();
      else if (nome == "CmdCancel") CmdCancel_Click();
      else CmdOldSW_Click();
    });
  }
  add<gui::Label>(RigaControllo(K::Label, "FrmInfo", -1, {3180, 120, 8370, 375}, {}, {"Arial", 11, true}))->setBackStyle(0);
  {
    auto d = RigaControllo(K::Label, "LblInfo", -1, {3180, 420, 8370, 2535}, {}, {"Arial", 9, false});
    d.backColor = kBiancoFirmware;
    add<gui::Label>(d);
  }
  {
    // Created before `LblBackBar`, which lies over it with a transparent background: the progress
    // text stays readable while the bar grows behind it. It starts hidden until `MostraBarra`.
    auto d = RigaControllo(K::Shape, "ShpBarUpDate", -1, {3000, 3240, 45, kAltezzaBarra});
    d.visible = false;
    auto* s = add<gui::Shape>(d);
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(kGialloBarra);
    s->setBorderColor(0x0000A0A0);
  }
  add<gui::Label>(RigaControllo(K::Label, "LblBackBar", -1, {3060, 3270, 8490, 480}, {}, testo))->setBackStyle(0);
  {
    auto d = RigaControllo(K::Label, "LblMsg", -1, {3180, 4140, 8370, 2580}, {}, {"Arial", 12, true});
    d.backColor = kBiancoFirmware;
    add<gui::Label>(d)->setAlignment(2);
  }
  const struct {
    const char* nome;
    double top;
    int voce;
  } nascoste[] = {{"LblRelEcu", 4200, 4}, {"LblRelEcu_Val", 4560, 0}, {"LblRelFle", 5040, 5}, {"LblRelFle_Val", 5400, 0}};
  for (const auto& n : nascoste) {
    // A `voce` of 0 means no caption from the dictionary: the two value labels are filled by
    // `CaricaVersioneCentralina`, even while they are hidden.
    auto d = RigaControllo(K::Label, n.nome, -1, {240, n.top, 2415, 330},
                  n.voce ? gui::CaptionSource::offset(n.voce) : gui::CaptionSource{}, {"Arial", 9, true});
    d.visible = false;
    add<gui::Label>(d)->setBackStyle(0);
  }
}

void FrmFirmware::CaricaLingua() { PaginaMDI::CaricaLingua(); }

QString FrmFirmware::Messaggio() const {
  auto* l = get<gui::Label>("LblMsg");
  return l ? l->Caption() : QString();
}

void FrmFirmware::messaggio(const QString& testo) { DidascaliaControllo("LblMsg", -1, testo); }

void FrmFirmware::abilita(const char* nome, bool on) { AbilitaControllo(nome, -1, on); }

// Each flag sets its form to on or off, so a caller has to give the wanted state of all three. A
// form the main window does not have is skipped, and without a main window nothing happens.
void FrmFirmware::finestreEsterne(bool strisce, bool sezioni, bool commutatore) {
  auto* mdi = mainwindow::MDIFrm::Istanza();
  if (!mdi) return;
  if (auto* f = mdi->Form("FRM_KVRMenuTopEx")) f->setEnabled(strisce);
  if (auto* f = mdi->Form("FRM_KVRMenuTop2")) f->setEnabled(sezioni);
  if (auto* f = mdi->Form("FrmCommutatore")) f->setEnabled(commutatore);
}

QString FrmFirmware::ImmagineRifiutata(const ModMain::ErroreImmagine& e, const std::string& F,
                                      const std::string& E) const {
  using ModMain::DifettoImmagine;
  const QString a = QStringLiteral("\n");
  // Only the file name is shown, not its folder; when no file is known, text 52 takes its place.
  const std::string nome = e.file.empty() ? std::string() : fs::path(e.file).filename().string();
  QString t = QStringLiteral("---") + a + T(34) + QStringLiteral(" ") +
              (nome.empty() ? T(52) : ModLingue::TestoInterfaccia(nome)) + a;
  const QString riga = QStringLiteral(" ") + QString::number(e.riga) + QStringLiteral(".");
  switch (e.difetto) {
    case DifettoImmagine::FileMancante: t += T(35); break;
    case DifettoImmagine::NonRecord: t += T(36) + riga; break;
    case DifettoImmagine::RecordDanneggiato: t += T(37) + riga; break;
    case DifettoImmagine::FuoriZona: t += T(38) + riga; break;
    case DifettoImmagine::FineMancante: t += T(39); break;
    case DifettoImmagine::NessunRecord: t += T(40); break;
    case DifettoImmagine::ZoneIllegibili: t += T(41); break;
    // Names both sides: the product read from the image's identification `F` and, in brackets, the
    // one expected for the current hardware type.
    case DifettoImmagine::AltroProdotto:
      t += T(43) + QStringLiteral(" ") + ModLingue::TestoInterfaccia(ParoleIdentificazione(F)) + QStringLiteral(" (") +
           T(44) + QStringLiteral(" ") +
           ModLingue::TestoInterfaccia(ParoleIdentificazione(IdentificazioneAttesa(ModMain::TipoHardware))) +
           QStringLiteral(").");
      break;
    case DifettoImmagine::IdentificazioneIllegibile:
    case DifettoImmagine::Nessuno: t += T(42); break;
  }
  // What the ECU holds is what the connection read: nothing was sent.
  if (E.empty()) return t;
  if (!ModMain::IdentitaBoot.empty() && E == ModMain::IdentitaBoot) return t + a + T(46);
  return t + a + T(45) + QStringLiteral(" ") + QString::fromStdString(ModMain::VersioneInTesto(E)) + QStringLiteral(".");
}

void FrmFirmware::CaricaVersioneCentralina(const std::string& E, const std::string& F) {
  DidascaliaControllo("LblRelEcu_Val", -1, QString::fromStdString(ModMain::VersioneInTesto(E)));
  DidascaliaControllo("LblRelFle_Val", -1, QString::fromStdString(ModMain::VersioneInTesto(F)));
  // The test for an empty boot identity matters: without it an empty `E` would equal an empty
  // `IdentitaBoot` and pass for a boot loader.
  const bool boot = !ModMain::IdentitaBoot.empty() && E == ModMain::IdentitaBoot;
  // The outcome of the update just run is not replaced by the advice the
  // reconnection after it brings.
  const QString esito = esitoInVista_ ? Messaggio() : QString();
  ConsigliaVersione(E, F, boot);
  if (esitoInVista_) {
    messaggio(esito);
    return;
  }
  // What the last update left to do stays under the advice while the
  // backup it kept waits for the ECU read now (a boot loader's advice says
  // it already, and its production data are not read).
  if (avviso_.isEmpty() || boot) return;
  // The reminder is shown only when the backup pending for the connected ECU is the very one the
  // last update kept. With another ECU connected it is held back, and it is dropped once the file
  // no longer exists.
  if (InSospesoEcuCollegata() == sospeso_) messaggio(Messaggio() + QStringLiteral("\n\n") + avviso_);
  else if (!fs::exists(sospeso_)) avviso_.clear();
}

void FrmFirmware::ConsigliaVersione(const std::string& E, const std::string& F, bool boot) {
  const QString a = QStringLiteral("\n");
  // An image that is not whole, or not this product's and generation's, is
  // never offered, whatever its version says.
  if (const ModMain::ErroreImmagine e = ControllaImmagine(F, ModMain::TipoHardware); !e.valida()) {
    messaggio(ImmagineRifiutata(e, F, E));
    abilita("CmdUpdate", false);
    abilita("CmdOk", false);
    abilita("CmdCancel", false);
    return;
  }
  switch (ConfrontaVersioni(E, F, ModMain::IdentitaBoot)) {
    case Confronto::NessunaImmagine:
      messaggio(QStringLiteral("---"));
      abilita("CmdUpdate", false);
      return;
    // Three texts for an older ECU: 49 for a boot loader, 26 for a second-generation ECU, and 29
    // to 31 for the others. The previous program version is offered only when `EcuVer2ndGen` is 0,
    // in the boot loader case too.
    case Confronto::EcuPiuVecchia:
      if (boot) {
        // A boot loader holds no configuration: only a backup an
        // interrupted update left for this ECU can come back.
        messaggio(a + T(49));
        if (ModMain::EcuVer2ndGen == 0) abilita("CmdOldSW", true);
      } else if (ModMain::EcuVer2ndGen != 0) {
        messaggio(a + T(26));
      } else {
        messaggio(a + T(29) + a + QStringLiteral("<< ") + T(30) + QStringLiteral(" >>") + a + T(31));
        abilita("CmdOldSW", true);
      }
      abilita("CmdUpdate", true);
      abilita("CmdOk", false);
      abilita("CmdCancel", false);
      // Outside connection state 4 the two strips are opened so the user can move to other pages,
      // while the changeover panel stays off.
      if (ModMain::StatoConnessione != 4) finestreEsterne(true, true, false);
      return;
    // Leaves the message and the buttons as they were before the call.
    case Confronto::EcuPiuNuova:
      return;
    case Confronto::BuildPiuVecchia:
      messaggio(T(22) + a + a + T(14) + QStringLiteral(" ") + T(1));
      break;
    case Confronto::BuildPiuNuova:
      messaggio(T(7));
      break;
    // The same build still reaches the lines after the switch, so Update stays available and the
    // image can be written again.
    case Confronto::StessaBuild:
      messaggio(a + T(23));
      break;
  }
  abilita("CmdUpdate", true);
  abilita("CmdOk", false);
  abilita("CmdCancel", false);
}

// Only records the request; the update itself starts from Ok. The old outcome is released here, so
// the next version advice may replace it.
void FrmFirmware::CmdUpdate_Click() {
  esitoInVista_ = false;
  ModMain::RichiestaFirmware = 1;
}

void FrmFirmware::CmdOk_Click() {
  // Only in the update state, and never twice at once.
  if (ModMain::StatoConnessione != 6) return;
  OpzioniAggiornamento o;
  // True for every variant except `EdizionePrecedente`.
  o.impostazioneLinea = ModMain::VarianteCorrente != ModMain::Variante::EdizionePrecedente;
  // The advice to press OK no longer holds once it is pressed.
  messaggio(QStringLiteral("\n") + T(51));
  DettagliAggiornamento d;
  // Cleared before the run, so that a reminder from an earlier update cannot survive one that
  // leaves no backup.
  avviso_.clear();
  // The page passes itself as the view, so the run calls back into the progress, warning and
  // question methods below. `esito_` must be assigned before `TestoEsito`, which reads the member
  // and takes only the details as argument.
  esito_ = EseguiAggiornamento(*this, o, &d);
  messaggio(TestoEsito(d));
  esitoInVista_ = true;
  // Once the user has gone on, the page keeps saying that the vehicle's
  // configuration waits to be written back, and where its copy is.
  sospeso_ = d.sospeso;
  // Both conditions are needed: a backup was kept, and the ECU had been asked into programming
  // mode. The path of the copy is added only if there is one to open.
  if (!d.sospeso.empty() && d.programmazione) {
    avviso_ = T(98);
    if (!d.copiaDaAprire.empty()) avviso_ += QStringLiteral("\n") + T(99) + QStringLiteral("\n") +
                                             ModLingue::TestoInterfaccia(d.copiaDaAprire);
  }
  // Success leaves the update state by itself with the same request as Cancel. After a failure the
  // state is kept and only Cancel is enabled, so the user can read the message before
  // `CmdCancel_Click` gives the rest of the window back.
  if (esito_ == Esito::Riuscito) {
    finestreEsterne(true, true, true);
    ModMain::RichiestaFirmware = 2;
    return;
  }
  abilita("CmdCancel", true);
}

QString FrmFirmware::TestoEsito(const DettagliAggiornamento& d) const {
  const QString a = QStringLiteral("\n");
  auto percorso = [](const std::string& p) { return ModLingue::TestoInterfaccia(p); };
  switch (esito_) {
    case Esito::Riuscito: {
      // Text 21 is followed by a line on where the configuration came from: 47 for a kept backup,
      // 48 for the default one, none otherwise. A backup that could not be withdrawn is named as
      // well, although the update succeeded.
      QString t = a + T(21) + (d.configurazione == Configurazione::DaSospeso     ? a + T(47)
                               : d.configurazione == Configurazione::Predefinita ? a + T(48)
                                                                                 : QString());
      if (!d.sospesoNonRitirato.empty()) t += a + T(85) + a + percorso(d.sospesoNonRitirato) + a + T(87);
      return t;
    }
    case Esito::ClasseA: {
      // The first block's raw answer is what the ECU reported about itself; with no blocks read it
      // stays empty and `ImmagineRifiutata` leaves the ECU out.
      const std::string E = ModBlck::BlocchiEcu.empty() ? std::string() : ModBlck::BlocchiEcu[0].RispostaGrezza;
      // From here the first matching cause wins, so the order is part of the result: the specific
      // causes come before the general ones at the end, and moving a general test up would hide
      // the file or folder the user has to deal with.
      if (!d.immagine.valida()) return ImmagineRifiutata(d.immagine, ModMain::FirmwareAtteso, E);
      if (d.ecuDiversa) return a + T(74) + a + T(75);
      if (d.fermato) return a + T(76);
      // What the ECU was found to be after the stop, read so.
      const QString stato = d.dopo == RispostaEcu::Run && !d.flashToccata ? a + T(d.ecuInvariata ? 78 : 79) : QString();
      if (!d.sospesoIlleggibile.empty()) return a + T(53) + a + percorso(d.sospesoIlleggibile) + a + T(54);
      if (!d.cartellaNonScrivibile.empty()) return a + T(55) + a + percorso(d.cartellaNonScrivibile) + a + T(56) + stato;
      if (!d.backupIllegibile.empty()) return a + T(57) + a + percorso(d.backupIllegibile) + a + T(58) + stato;
      if (!d.sospesoNonRitirato.empty()) return a + T(85) + a + percorso(d.sospesoNonRitirato) + a + T(86) + stato;
      if (!d.sospesoNonScritto.empty()) return a + T(88) + a + percorso(d.sospesoNonScritto) + a + T(89) + stato;
      // Reached only when none of the file problems above applies; those messages take precedence
      // even after programming mode was requested.
      if (d.programmazione) return DopoProgrammazione(d);
      if (d.boot) return a + T(15) + a + T(18);
      // Something had been written, and the ECU answered after the stop.
      if (d.dopo == RispostaEcu::Run) return a + T(80) + stato;
      if (d.ecuInvariata) return a + T(15) + a + T(16);
      return a + T(15) + a + T(61);
    }
    case Esito::ClasseB: return DopoProgrammazione(d);
    case Esito::ClasseC: return RestauroNonRiuscito(d);
  }
  return {};
}

QString FrmFirmware::DopoProgrammazione(const DettagliAggiornamento& d) const {
  const QString a = QStringLiteral("\n");
  // The vehicle's configuration, kept for the next update; its copy matters
  // once the ECU runs a firmware (and is named after Cancel too).
  const QString resta = d.sospeso.empty() ? QString() : a + T(84);
  // Once the flash has been touched the text depends on how the ECU answers. For a running
  // firmware with a kept backup and a copy to open, the lines are 81, 84, 97, 99 and the path; a
  // silent ECU gets 82 and 83, which make no claim of a boot loader.
  if (d.flashToccata) {
    // "No working firmware" only from an ECU that answers as its boot loader.
    switch (d.dopo) {
      case RispostaEcu::Boot: return a + T(17) + a + T(18) + resta;
      case RispostaEcu::Run:
        return a + T(81) + resta + (d.sospeso.empty() ? QString() : a + T(97)) +
               (d.copiaDaAprire.empty() ? QString() : a + T(99) + a + ModLingue::TestoInterfaccia(d.copiaDaAprire));
      case RispostaEcu::Nessuna: return a + T(82) + a + T(83) + resta;
    }
  }
  // Nothing erased: an ECU that answers as its firmware never entered the
  // programming mode, and is said unchanged only once read so.
  if (d.dopo == RispostaEcu::Run)
    return a + T(d.programmazioneRifiutata ? 77 : 80) + a + T(d.ecuInvariata ? 78 : 79);
  // Flash untouched, but the ECU does not answer as a running firmware: its state is not known to
  // be unchanged, so neither 78 nor 79 is used.
  return a + T(59) + a + T(60);
}

// Works from the best evidence downwards: a reading of the ECU made after the failure, and only
// without one the state recorded in `UltimaVerifica`. The closing lines then say whether a backup
// is pending and which copy to open.
QString FrmFirmware::RestauroNonRiuscito(const DettagliAggiornamento& d) const {
  const QString a = QStringLiteral("\n");
  auto percorso = [](const std::string& p) { return ModLingue::TestoInterfaccia(p); };
  const ModBlck::EsitoVerifica& v = ModMain::UltimaVerifica;
  QString t;
  // The list of differing sections means something only if the ECU was read: an empty list without
  // a reading must not pass for a match.
  if (d.ecuLetta && d.nonComeSalvate.empty()) {
    // Read after the cut, the ECU holds the vehicle's configuration.
    t = a + T(90);
    if (d.obdNonRimesso) t += a + T(79);
    // One or the other: a backup that could not be withdrawn is named with its path, and only
    // otherwise is it announced as waiting for the next update.
    if (!d.sospesoNonRitirato.empty()) t += a + T(85) + a + percorso(d.sospesoNonRitirato) + a + T(87);
    else if (!d.sospeso.empty()) t += a + T(84);
    return t;
  }
  if (d.ecuLetta) {
    // Lists the sections that differ from the saved ones; text 92 is added when `comePredefinita`
    // is set.
    t = a + T(91) + QStringLiteral(" ") + Sezioni(d.nonComeSalvate) + (d.comePredefinita ? QStringLiteral(" ") + T(92) : QString());
  } else {
    // Not read: what the write layer knew when the link went.
    switch (v.stato) {
      case ModBlck::StatoEcuDopoScrittura::Salvata: t = a + T(93); break;
      case ModBlck::StatoEcuDopoScrittura::Precedente: t = a + T(96); break;
      // Some sections were written and some not: the new ones are listed, so the user knows which
      // part of the configuration has changed.
      case ModBlck::StatoEcuDopoScrittura::Mista:
        t = a + T(19) + a + T(95) + QStringLiteral(" ") + Sezioni(v.sezioniNuove) + QStringLiteral(".");
        break;
      // `NonRecepito` may return nothing, and texts 19 and 94 then simply follow each other. Its
      // lines begin with their own line break, so no separator is needed here.
      default: t = a + T(19) + NonRecepito(v) + a + T(94); break;
    }
  }
  if (!d.sospeso.empty()) t += a + T(84);
  if (!d.copiaDaAprire.empty()) return t + a + T(20) + a + percorso(d.copiaDaAprire);
  // No copy to open: text 50 closes the message in place of the path.
  return t + a + T(50);
}

QString FrmFirmware::Sezioni(const std::vector<std::string>& sezioni) const {
  return gui::fromAnsi(mainwindow::ElencoSezioniUtente(dictionary(), sezioni));
}

QString FrmFirmware::NonRecepito(const ModBlck::EsitoVerifica& v) const {
  // The configuration's read-back after the writes: what of the vehicle's
  // configuration the ECU does not hold, in the words of the files page.
  if (!v.eseguita || v.Riuscita()) return {};
  // These texts come from the section "[MDIFrm_Verifica]" and not from the page's own marker, so
  // `T()` would find the wrong entries.
  auto voce = [this](int n) { return gui::fromAnsi(gui::textAfterMarker(dictionary(), "[MDIFrm_Verifica]", n)); };
  const QString a = QStringLiteral("\n");
  QString t;
  // The three findings are independent and can all appear, each on a line of its own: restart,
  // failed reading, then the sections concerned.
  if (v.riavvio) t += a + voce(4);
  if (v.letturaFallita) t += a + voce(6);
  if (!v.sezioni.empty()) t += a + voce(3) + QStringLiteral(" ") + Sezioni(v.sezioni);
  return t;
}

QString FrmFirmware::DomandaSospeso(const std::string& quando, bool senzaSeriale, const std::string& file) const {
  const QString a = QStringLiteral("\n");
  return T(62) + QStringLiteral(" ") + QString::fromStdString(quando) + QStringLiteral(" ") + T(63) + a + T(72) +
         QStringLiteral(" ") + ModLingue::TestoInterfaccia(file) + (senzaSeriale ? a + T(64) : QString());
}

// Called by the update while it runs; the answer decides which configuration survives. The
// sentence on the changed sections is left out when `cambiate` is empty.
SceltaSospeso FrmFirmware::ScegliConfigurazione(const std::string& quando, const std::vector<std::string>& cambiate,
                                               bool senzaSeriale, const std::string& file) {
  const QString a = QStringLiteral("\n");
  QString t = DomandaSospeso(quando, senzaSeriale, file);
  if (!cambiate.empty()) t += a + T(65) + QStringLiteral(" ") + Sezioni(cambiate) + QStringLiteral(".");
  t += a + a + T(73) + a + T(66) + a + T(67) + a + T(68);
  // Cancel is preselected: neither configuration is dropped by a key press.
  switch (gui::MsgBox(ModLingue::TestoProdotto(t), gui::vbYesNoCancel + gui::vbQuestion + gui::vbDefaultButton3,
                      ModMain::TitoloProgramma)) {
    case gui::vbYes: return SceltaSospeso::TieniEcu;
    case gui::vbNo: return SceltaSospeso::RiscriviBackup;
    // Cancel, and any result other than Yes or No, stops the update instead of choosing a
    // configuration for the user.
    default: return SceltaSospeso::Ferma;
  }
}

bool FrmFirmware::RiscriviSenzaSeriale(const std::string& quando, const std::string& file) {
  const QString a = QStringLiteral("\n");
  // The question always carries the line about the blank production record, hence the fixed
  // `true`. Only an explicit Yes allows the backup to be written.
  const QString t = DomandaSospeso(quando, true, file) + a + a + T(69) + a + T(70) + a + T(71);
  return gui::MsgBox(ModLingue::TestoProdotto(t), gui::vbYesNo + gui::vbQuestion, ModMain::TitoloProgramma) == gui::vbYes;
}

void FrmFirmware::hideEvent(QHideEvent* e) {
  PaginaMDI::hideEvent(e);
  // Another page chosen: the user has moved on from the outcome.
  if (!e->spontaneous()) esitoInVista_ = false;
}

void FrmFirmware::CmdCancel_Click() {
  // Everything the update switched off comes back, the main-sections strip
  // too: the user must be able to leave the page after a failure.
  esitoInVista_ = false;
  finestreEsterne(true, true, true);
  MostraBarra(false);
  TestoAvanzamento(0);
  ModMain::RichiestaFirmware = 2;
}

void FrmFirmware::CmdOldSW_Click() {
  // Switched off first, so that a second click cannot repeat the request. Nothing is started here:
  // the choice of the previous version is set before the exit request, so it is already in place
  // when the exit is handled.
  abilita("CmdOldSW", false);
  ModMain::AvviaVersionePrecedente = -1;
  ModMain::RichiestaUscita = 1;
}

void FrmFirmware::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // During the update the page stays in front.
  if (KeyCode == 27 && ModMain::StatoConnessione != 6)
    if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
}

// An offset of zero or less empties the text, as `CmdCancel_Click` does with 0; a positive one is
// a text number of this page's section.
void FrmFirmware::TestoAvanzamento(int offset) {
  DidascaliaControllo("LblBackBar", -1, offset > 0 ? T(offset) : QString());
}

void FrmFirmware::LarghezzaBarra(double twips) {
  // A negative width is raised to 0, so a computed step below zero cannot reach the shape.
  if (auto* s = get<gui::Shape>("ShpBarUpDate")) s->setWidth(std::max(0.0, twips));
}

double FrmFirmware::Barra() const {
  auto* s = get<gui::Shape>("ShpBarUpDate");
  return s ? s->Width() : 0;
}

double FrmFirmware::LarghezzaTesto() const {
  auto* l = get<gui::Label>("LblBackBar");
  // 8490 twips is the width given to the label in `costruisci`; the two values must be changed
  // together.
  return l ? l->Width() : 8490;
}

void FrmFirmware::MostraBarra(bool visibile) { MostraControllo("ShpBarUpDate", -1, visibile); }

bool FrmFirmware::BarraVisibile() const {
  auto* s = get<gui::Shape>("ShpBarUpDate");
  return s && s->Visible();
}

// `CmdOldSW` is not among the buttons switched off here. The three outside forms stay disabled
// until `CmdCancel_Click` or the success branch of `CmdOk_Click` enables them again, so a new way
// out of the update must do the same.
void FrmFirmware::Disabilita() {
  abilita("CmdOk", false);
  abilita("CmdUpdate", false);
  abilita("CmdCancel", false);
  finestreEsterne(false, false, false);
}

void FrmFirmware::AvvisoNessunIndirizzo() {
  gui::MsgBox(ModLingue::TestoProdotto(T(6)), gui::vbExclamation, ModMain::TitoloProgramma);
}

}  // namespace firmware
