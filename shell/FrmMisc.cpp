#include "shell/FrmMisc.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <array>
#include <cmath>
#include <limits>

#include "core/ClsLingue.h"
#include "core/DevLister.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModKvr.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/MDIFrm.h"
#include "platform/System.h"
#include "platform/TextFile.h"
#include "gui/CheckBox.h"
#include "gui/FiltriFile.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MessageBoxes.h"
#include "gui/NumberText.h"
#include "gui/OptionButton.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "gui/WindowHelpers.h"
#include "shell/BandieraLingua.h"
#include "shell/RegistroLingua.h"

namespace shell {

namespace {

constexpr gui::BgrColor kCampoLotto = 0x00FAD5C7;
constexpr gui::BgrColor kGiallo = 0x0000FFFF;
constexpr gui::BgrColor kPannello = 0x00EEEEEE;

gui::ControlSpec riga(gui::ControlKind kind, const std::string& nome, int indice, gui::TwipsRect box,
                      gui::CaptionSource caption = {}, gui::FontSpec font = {}) {
  gui::ControlSpec d;
  d.kind = kind;
  d.name = nome;
  d.index = indice;
  d.box = box;
  d.caption = std::move(caption);
  d.font = std::move(font);
  return d;
}

// The manual button's picture: a sheet with a folded corner and a red band.
QPixmap immagineManuale() {
  QPixmap p(40, 40);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPolygonF foglio;
  foglio << QPointF(8, 3) << QPointF(26, 3) << QPointF(33, 10) << QPointF(33, 37) << QPointF(8, 37);
  g.setPen(QPen(QColor(90, 90, 90), 1.5));
  g.setBrush(Qt::white);
  g.drawPolygon(foglio);
  g.setBrush(QColor(220, 220, 220));
  g.drawPolygon(QPolygonF() << QPointF(26, 3) << QPointF(26, 10) << QPointF(33, 10));
  g.setPen(QPen(QColor(160, 160, 160), 1.2));
  for (int y = 14; y <= 20; y += 3) g.drawLine(QPointF(12, y), QPointF(29, y));
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(200, 30, 30));
  g.drawRoundedRect(QRectF(4, 24, 26, 10), 2, 2);
  QFont f("Arial");
  f.setPixelSize(8);
  f.setBold(true);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRectF(4, 24, 26, 10), Qt::AlignCenter, QStringLiteral("PDF"));
  return p;
}

std::string testoNumero(int32_t v) { return std::to_string(v); }

int32_t valoreBlocco(size_t blocco, size_t indice) {
  const auto& b = ModBlck::BlocchiEcu;
  if (blocco >= b.size() || indice >= b[blocco].Valori.size()) return 0;
  return b[blocco].Valori[indice];
}

}  // namespace

// ---- Replay file ----

namespace {

// The first three fields of a line split at each blank (missing ones empty).
std::array<std::string, 3> primiTreCampi(const std::string& linea) {
  std::array<std::string, 3> campi;
  size_t inizio = 0;
  for (size_t n = 0; n < campi.size(); ++n) {
    const size_t fine = linea.find(' ', inizio);
    campi[n] = linea.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
    if (fine == std::string::npos) break;
    inizio = fine + 1;
  }
  return campi;
}

}  // namespace

std::optional<DatiReplay> LeggiLogReplay(const std::string& contenuto) {
  DatiReplay d;
  // Element 0 stays unused: the replay plays the answers after its index 0.
  d.risposte.push_back(std::string());
  d.tempi.push_back(0);
  for (const std::string& linea : platform::splitLines(contenuto)) {
    const std::array<std::string, 3> campi = primiTreCampi(linea);
    if (campi[1] != "R") continue;
    const auto tempo = gui::parseListNumber(QString::fromLatin1(campi[0].c_str()));
    if (!tempo) return std::nullopt;
    const double t = gui::roundHalfEven(*tempo);
    if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) return std::nullopt;
    d.risposte.push_back(campi[2]);
    d.tempi.push_back(static_cast<int32_t>(t));
  }
  if (d.risposte.size() < 2) return std::nullopt;
  return d;
}

// ---- Form ----

FrmMisc::FrmMisc(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmMisc", gui::kPageSize, parent, env) {
  setMarker("[FrmMisc]");
  setKeyPreview(true);
  ApriDocumento = [](const std::string& p) { return ModKvr::ApriDocumento(p); };
  TabellaPorte = [] {
    // The folder the port search lists its ports from.
    return platform::portTable(ModMain::CartellaProgramma.empty() ? platform::executableFolder()
                                                                  : ModMain::CartellaProgramma);
  };
  ScegliFileReplay = [](QWidget* owner) {
    // The runtime's filter "View Files  (*.vfl)|*.vfl|Text Files  (*.txt)|*.txt", first one chosen.
    return QFileDialog::getOpenFileName(owner, QString(), QString::fromStdString(ModMain::CartellaDati),
                                        gui::FiltroDialogo({{gui::TipoFile::Registrazione, "*.vfl"},
                                                            {gui::TipoFile::Testo, "*.txt"}}));
  };
  costruisci();

  // Load: background, outline, texts, every manual.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kGrigioPannello));
  setPalette(pal);
  if (auto* s = get<gui::Shape>("SHP_Contorno")) s->setBorderColor(kBordoPannello);
  CaricaLingua();
  ElencaManualiPdf(QString(), QString());
}

FrmMisc::~FrmMisc() = default;

void FrmMisc::costruisci() {
  using K = gui::ControlKind;
  const gui::FontSpec testo{"Arial", 9, true};
  const gui::FontSpec titolo{"Arial", 11, true};

  // Rounded panels behind the areas, and the page's outline.
  const gui::TwipsRect pannelli[5] = {
      {240, 180, 4995, 6555}, {5520, 120, 6180, 3255}, {5580, 3480, 6180, 3315}, {10800, 3900, 900, 600},
      {10740, 5400, 930, 900}};
  for (int i = 0; i < 5; ++i) {
    auto* s = add<gui::Shape>(riga(K::Shape, "SHP", i, pannelli[i]));
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(i < 3 ? kPannello : kGrigioPannello);
    s->setBorderColor(0x00BBBBBB);
  }
  {
    auto* s = add<gui::Shape>(riga(K::Shape, "SHP_Contorno", -1, {30, 30, 11940, 6945}));
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setBorderWidth(2);
  }

  // Languages.
  add<gui::Label>(riga(K::Label, "LblLingua", -1, {360, 300, 4755, 375}, gui::CaptionSource::offset(1), titolo))
      ->setBackStyle(0);
  {
    // The areas are named by their title labels: the frames are plain
    // containers on the panels, without border or caption of their own.
    auto d = riga(K::Frame, "FrmLingua", -1, {360, 780, 4755, 5835}, {}, testo);
    d.backColor = kPannello;
    FrmLingua = add<gui::Frame>(d);
    FrmLingua->setBorderStyle(0);
    FrmLingua->setAutoFillBackground(false);
  }
  for (int i = 0; i < 12; ++i) {
    const double top = 105 + 930.0 * (i % 6);
    auto b = riga(K::KqButton, "BUT_Lang", i, {i < 6 ? 60.0 : 2520.0, top, 690, 495}, {}, testo);
    b.container = "FrmLingua";
    b.visible = false;
    auto* but = add<gui::KqButton>(b);
    but->setButtonMode(gui::KqButton::Option);
    connect(but, &gui::KqButton::Click, this, [this, i] { BUT_Lang_Click(i); });
    // The design caption is set once: the option captions are no dictionary
    // texts, so a text reload must leave the languages' names in place.
    auto o = riga(K::OptionButton, "OptLng", i, {i < 6 ? 870.0 : 3300.0, top, 1425, 525}, {}, testo);
    o.container = "FrmLingua";
    o.backColor = kPannello;
    auto* opt = add<gui::OptionButton>(o);
    opt->setCaption(QStringLiteral("LINGUA 1"));
    connect(opt, &gui::OptionButton::Click, this, [this, i] { OptLng_Click(i); });
  }

  // Ports.
  add<gui::Label>(riga(K::Label, "lblPorta", -1, {5640, 240, 5940, 330}, gui::CaptionSource::offset(2), titolo))
      ->setBackStyle(0);
  {
    auto d = riga(K::Frame, "FrmCom", -1, {5640, 600, 5940, 2535}, {}, testo);
    d.backColor = kPannello;
    FrmCom = add<gui::Frame>(d);
    FrmCom->setBorderStyle(0);
    FrmCom->setAutoFillBackground(false);
  }
  for (int i = 0; i < 8; ++i) {
    // One column of eight rows over the whole width left of the buttons, in
    // place of two columns of four: each port shows its device path beside
    // its number, and a path needs that width. A little in from the frame's
    // edge, so the option circles are not cut. The design caption is set
    // once, as for the languages: a text reload leaves the ports alone.
    auto o = riga(K::OptionButton, "OptCom", i, {60, 60.0 + 300 * i, 3120, 285}, {}, testo);
    o.container = "FrmCom";
    o.backColor = kPannello;
    auto* opt = add<gui::OptionButton>(o);
    opt->setCaption(QStringLiteral("USB"));
    connect(opt, &gui::OptionButton::MouseDown, this,
            [this, i](int Button, int Shift, double X, double Y) { OptCom_MouseDown(i, Button, Shift, X, Y); });
  }
  const char* pulsanti[3] = {"CmdSearchCom", "CmdRun", "CmdReplay"};
  const int offset[3] = {7, 8, 9};
  for (int i = 0; i < 3; ++i) {
    auto d = riga(K::KqButton, pulsanti[i], -1, {3240, 60.0 + 840 * i, 2715, 790},
                  gui::CaptionSource::offset(offset[i]), titolo);
    d.container = "FrmCom";
    add<gui::KqButton>(d);
  }
  connect(get<gui::KqButton>("CmdSearchCom"), &gui::KqButton::Click, this, &FrmMisc::CmdSearchCom_Click);
  connect(get<gui::KqButton>("CmdRun"), &gui::KqButton::Click, this, &FrmMisc::CmdRun_Click);
  connect(get<gui::KqButton>("CmdReplay"), &gui::KqButton::Click, this, &FrmMisc::CmdReplay_Click);

  // Manuals.
  add<gui::Label>(riga(K::Label, "lblpdf", -1, {5700, 3600, 5055, 330}, gui::CaptionSource::offset(11), titolo))
      ->setBackStyle(0);
  LST_PDF = add<gui::ListBox>(riga(K::ListBox, "LST_PDF", -1, {5700, 3960, 5055, 2700}, {}, {"Arial", 9, false}));
  BUT_PDF = add<gui::KqButton>(riga(K::KqButton, "BUT_PDF", -1, {10845, 5460, 810, 780}));
  BUT_PDF->setPicture(immagineManuale());
  BUT_PDF->setPictureLayout(gui::KqButton::PictureAlone);
  connect(BUT_PDF, &gui::KqButton::Click, this, &FrmMisc::BUT_PDF_Click);
  {
    auto d = riga(K::CheckBox, "OtpSelLng", -1, {10860, 3990, 240, 255}, {}, testo);
    d.backColor = kGrigioPannello;
    OtpSelLng = add<gui::CheckBox>(d);
    connect(OtpSelLng, &gui::CheckBox::Click, this, &FrmMisc::OtpSelLng_Click);
  }
  ImgSelLng = add<gui::Image>(riga(K::Image, "ImgSelLng", -1, {11100, 3990, 480, 480}));
  ImgSelLng->setStretch(true);
  connect(ImgSelLng, &gui::Image::Click, this, &FrmMisc::ImgSelLng_Click);

  // The service panel of the production data (block 5 values 0 to 7).
  {
    auto d = riga(K::Frame, "FrmLotto", -1, {9420, 120, 2505, 2595}, {}, testo);
    d.visible = false;
    d.backColor = kGrigioPannello;
    FrmLotto = add<gui::Frame>(d);
  }
  const char* nomi[8] = {"S/N Lotto", "Lotto", "Week", "Year", "Client", "SL", "Num_Cilinder", "ConfigHw"};
  for (int i = 0; i < 8; ++i) {
    auto l = riga(K::Label, "Label1", i, {90, 150.0 + 300 * i, 1260, 285}, gui::CaptionSource::fixed(nomi[i]),
                  {"Arial", 8, false});
    l.container = "FrmLotto";
    add<gui::Label>(l)->setBackStyle(0);
    auto t = riga(K::TextBox, "Text1", i, {1380, 150.0 + 300 * i, 1035, 285}, {}, {"Arial", 8, false});
    t.container = "FrmLotto";
    t.backColor = kCampoLotto;
    auto* tb = add<gui::TextBox>(t);
    connect(tb, &gui::TextBox::Change, this, [this, i] { Text1_Change(i); });
    connect(tb, &gui::TextBox::GotFocus, this, [this, i] { Text1_GotFocus(i); });
    connect(tb, &gui::TextBox::LostFocus, this, [this, i] { Text1_LostFocus(i); });
    connect(tb, &gui::TextBox::KeyDown, this, [this, i](int& k, int s) { Text1_KeyDown(i, k, s); });
    connect(tb, &gui::TextBox::KeyUp, this, [this, i](int& k, int s) { Text1_KeyUp(i, k, s); });
  }
}

// ---- Texts ----

void FrmMisc::CaricaLingua() {
  // The captions of the table (entries 1, 2, 7, 8, 9 and 11 after the
  // marker), then the interface font. A missing marker leaves every caption
  // empty and the known offset as it was.
  Page::CaricaLingua();
  const int base = texts().base();
  if (base <= dictionary().UboundVoci()) OffsetDizionario = static_cast<int16_t>(base);
  // The interface font may have changed the room a port's path takes.
  adattaDidascaliePorte();
}

void FrmMisc::layoutHook() { adattaDidascaliePorte(); }

void FrmMisc::ElencaSelezionaLingue() {
  for (auto* o : array<gui::OptionButton>("OptLng")) o->applyFlags(false, o->Enabled());
  for (auto* b : array<gui::KqButton>("BUT_Lang")) b->applyFlags(false, b->Enabled());
  const ClsLingue& diz = ModMain::Dizionario;
  for (int i = 0; i <= diz.UboundLingue() && i < 12; ++i) {
    auto* b = get<gui::KqButton>("BUT_Lang", i);
    auto* o = get<gui::OptionButton>("OptLng", i);
    const QString nome = MostraLinguaSuPulsante(b, i);
    o->applyFlags(true, o->Enabled());
    b->applyFlags(true, b->Enabled());
    o->setCaption(nome);
  }
  const int corrente = diz.IdLingua();
  auto* o = get<gui::OptionButton>("OptLng", corrente);
  auto* b = get<gui::KqButton>("BUT_Lang", corrente);
  if (!o || !b) return;
  CaricamentoInCorso = 1;
  o->setValue(true);
  b->setValue(true);
  ImgSelLng->setPicture(b->Picture());
  CaricamentoInCorso = 0;
}

// ---- Language change ----

void FrmMisc::BUT_Lang_Click(int Index) {
  auto* o = get<gui::OptionButton>("OptLng", Index);
  if (o && !o->Value()) o->setValue(true);
}

void FrmMisc::OptLng_Click(int Index) {
  if (CaricamentoInCorso == 1) return;
  if (auto* b = get<gui::KqButton>("BUT_Lang", Index)) b->setValue(true);
  gui::BusyCursor clessidra;
  ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(Index));
  RegistroLingua::Esegui(RegistroLingua::OrdineImpostazioni());
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(ModMain::SchedaCorrente);
  clessidra.restore();
  OtpSelLng_Click();
}

// ---- Manuals ----

void FrmMisc::ElencaManualiPdf(const QString& trova, const QString& escludi) {
  LST_PDF->Clear();
  QDir cartella(QString::fromStdString(ModMain::CartellaPdf));
  if (ModMain::CartellaPdf.empty() || !cartella.exists()) return;
  // "*.pdf" matches in any letter case, as the system's listing does.
  const QStringList nomi = cartella.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  for (const QString& nome : nomi) {
    if (!trova.isEmpty() && !nome.contains(trova, Qt::CaseSensitive)) continue;
    if (!escludi.isEmpty() && nome.contains(escludi, Qt::CaseSensitive)) continue;
    LST_PDF->AddItem(nome);
  }
}

void FrmMisc::OtpSelLng_Click() {
  if (OtpSelLng->Value() == 1) {
    const ClsLingue& diz = ModMain::Dizionario;
    const QString nome = ModLingue::TestoInterfaccia(diz.NomeLingua(diz.IdLingua()));
    const QString escludi = ModMain::VarianteGemella ? QStringLiteral("ZO_RER") : QStringLiteral("VR+");
    ElencaManualiPdf(nome.left(4), escludi);
  } else {
    ElencaManualiPdf(QString(), QString());
  }
}

void FrmMisc::ImgSelLng_Click() { OtpSelLng->setValue(OtpSelLng->Value() == 1 ? 0 : 1); }

void FrmMisc::BUT_PDF_Click() {
  if (LST_PDF->ListIndex() < 0) return;
  const std::string percorso = ModMain::CartellaPdf + LST_PDF->Text().toStdString();
  if (ModGlobFunct::EsisteFile(percorso) && ApriDocumento) ApriDocumento(percorso);
}

// ---- Ports ----

void FrmMisc::ElencaPorteDisponibili() {
  auto& l = ModMain::ListaPorte;
  // In place, equal numbers keep their order: the USB interface (0) first.
  const int ultimo = static_cast<int>(l.size()) - 1;
  for (int i = 0; i <= ultimo; ++i)
    for (int j = ultimo; j >= i + 1; --j)
      if (l[static_cast<size_t>(j)].Numero < l[static_cast<size_t>(j) - 1].Numero)
        std::swap(l[static_cast<size_t>(j)], l[static_cast<size_t>(j) - 1]);
  const auto opzioni = array<gui::OptionButton>("OptCom");
  didascaliePorte_.fill({});
  for (auto* o : opzioni) o->setCaption(QString());
  const std::vector<platform::PortEntry> tabella = TabellaPorte ? TabellaPorte() : std::vector<platform::PortEntry>();
  for (auto* o : opzioni) {
    const size_t i = static_cast<size_t>(o->Index());
    o->setToolTipText(QString());
    if (i >= l.size()) {
      o->applyFlags(false, o->Enabled());
      o->setTag("-1");
      continue;
    }
    const ModMain::PortaCom& p = l[i];
    DidascaliaPorta& d = didascaliePorte_[i];
    if (p.Tipo == 0) {
      d.numero = QStringLiteral("Usb");
      o->applyFlags(ModBlck::TipoPorta != 2, o->Enabled());
    } else {
      const std::string cifre = "00" + std::to_string(p.Numero);
      std::string testo = "Com " + cifre.substr(cifre.size() - 2);
      if (p.Tipo == 2) testo += " (BT)";
      d.numero = QString::fromStdString(testo);
      // The device the number stands for, whole in the tool tip.
      for (const platform::PortEntry& e : tabella) {
        if (e.number != p.Numero) continue;
        d.dispositivo = QString::fromStdString(e.device);
        o->setToolTipText(QString::fromStdString(platform::portLabel(e)));
        break;
      }
      o->applyFlags(true, o->Enabled());
    }
    o->setTag(std::to_string(p.Numero));
  }
  adattaDidascaliePorte();
}

void FrmMisc::adattaDidascaliePorte() {
  for (auto* o : array<gui::OptionButton>("OptCom")) {
    const size_t i = static_cast<size_t>(o->Index());
    if (i >= didascaliePorte_.size() || didascaliePorte_[i].numero.isEmpty()) continue;
    const DidascaliaPorta& d = didascaliePorte_[i];
    if (d.dispositivo.isEmpty()) {
      o->setCaption(d.numero);
      continue;
    }
    // The number whole; the path shortened in its middle when the option is
    // too narrow for it (a name under /dev/serial/by-id runs long).
    const QString prima = d.numero + QStringLiteral("  ");
    const QFontMetrics fm(o->font());
    const int spazio = o->captionWidth() - fm.horizontalAdvance(prima);
    o->setCaption(prima + fm.elidedText(d.dispositivo, Qt::ElideMiddle, std::max(0, spazio)));
  }
}

void FrmMisc::SettaPortaDiComunicazione(int32_t QualeCom) {
  if (QualeCom < 0) return;
  // A search rebuilds its list while no port answers (a cable plugged in
  // meanwhile) and may connect on a port found only then: the options show
  // the list as the search left it, so the port in use is there to mark.
  ElencaPorteDisponibili();
  CaricamentoInCorso = 1;
  for (auto* o : array<gui::OptionButton>("OptCom")) {
    bool numero = false;
    const int tag = QString::fromStdString(o->Tag()).toInt(&numero);
    o->setValue(numero && tag == QualeCom);
  }
  CaricamentoInCorso = 0;
}

void FrmMisc::scriviPortCom(const std::string& riga) {
  // One line, the file rewritten whole: the port's number, or nothing for
  // "search every port".
  if (!ModMain::FilePortaCom.empty()) platform::writeFileBytes(ModMain::FilePortaCom, riga + "\r\n");
}

void FrmMisc::OptCom_MouseDown(int Index, int Button, int Shift, double X, double Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  auto* o = get<gui::OptionButton>("OptCom", Index);
  if (!o) return;
  scriviPortCom(o->Tag());
  o->setValue(true);
  ModMain::RichiestaConnessione = 1;
}

void FrmMisc::CmdSearchCom_Click() {
  scriviPortCom(std::string());
  ModMain::RichiestaConnessione = 1;
}

void FrmMisc::CmdRun_Click() { ModMain::RichiestaOffline = 1; }

void FrmMisc::CmdReplay_Click() {
  const QString nome = ScegliFileReplay ? ScegliFileReplay(this) : QString();
  if (nome.isEmpty()) return;
  gui::BusyCursor clessidra;
  const auto contenuto = platform::readFileBytes(nome.toStdString());
  if (!contenuto) return;
  auto dati = LeggiLogReplay(*contenuto);
  if (!dati) return;
  ModMain::IndiceReplay = 0;
  ModMain::RisposteReplay = std::move(dati->risposte);
  ModMain::TempiReplay = std::move(dati->tempi);
  ModMain::RichiestaOffline = 1;
  if (auto* mdi = mainwindow::MDIFrm::Istanza())
    if (mainwindow::PaginaMDI* replay = mdi->Finestra("FrmReplay")) replay->show();
}

// ---- ECU information and production data ----

void FrmMisc::VisualizzaDatiCentralina(const std::string& Firmware, const std::string& FirmwareFile) {
  CaricamentoInCorso = 255;
  const gui::TextSource& diz = dictionary();
  const int lingua = diz.IdLingua();
  const int A = gui::findMarker(diz, "[ABOUT]", lingua);
  auto E = [&](int k) { return diz.VoceDizionario(lingua, A + k); };

  auto& blocchi = ModBlck::BlocchiEcu;
  if (blocchi.size() > 2) {
    for (size_t v : {size_t{3}, size_t{4}})
      if (v < blocchi[2].Valori.size() && blocchi[2].Valori[v] == 65535) blocchi[2].Valori[v] = 0;
  }
  std::string V[8];
  for (int j = 0; j < 8; ++j) V[j] = testoNumero(valoreBlocco(5, static_cast<size_t>(j)));
  const std::string crlf = "\r\n";
  std::string info;
  info += E(3) + V[0] + ", " + V[1] + " - " + E(4) + V[2] + "/" + V[3] + " - " + E(6) + V[4] + " -  " + E(7) + V[5] + crlf;
  info += E(8) + V[6] + " - " + E(9) + V[7] + ((valoreBlocco(5, 7) & 15) == 5 ? " [#]" : " [ ]") + crlf;
  info += "___________________" + crlf;
  info += E(10) + " 5.71.04 - 03/03/2015" + crlf;
  info += E(11) + ModMain::VersioneInTesto(Firmware) + crlf;
  info += E(12) + ModMain::VersioneInTesto(FirmwareFile) + crlf;
  TitoloInfo = E(1);
  TestoInfo = info;
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) {
    if (mainwindow::PaginaMDI* fw = mdi->Form("FrmFirmware")) {
      fw->DidascaliaControllo("FrmInfo", -1, ModLingue::TestoInterfaccia(TitoloInfo));
      fw->DidascaliaControllo("LblInfo", -1, ModLingue::TestoInterfaccia(TestoInfo));
    }
  }
  for (int j = 0; j < 8; ++j)
    if (auto* t = get<gui::TextBox>("Text1", j)) t->setText(QString::fromStdString(V[j]));
  CaricamentoInCorso = 0;
}

void FrmMisc::Text1_Change(int Index) {
  if (CaricamentoInCorso == 255) return;
  if (auto* t = get<gui::TextBox>("Text1", Index)) t->setBackColor(kGiallo);
}

void FrmMisc::Text1_GotFocus(int Index) {
  if (auto* t = get<gui::TextBox>("Text1", Index)) TestoConfermato = TestoValido = t->Text();
}

void FrmMisc::Text1_KeyDown(int Index, int& KeyCode, int Shift) {
  (void)KeyCode, (void)Shift;
  if (auto* t = get<gui::TextBox>("Text1", Index)) TestoValido = t->Text();
}

void FrmMisc::Text1_KeyUp(int Index, int& KeyCode, int Shift) {
  (void)Shift;
  auto* t = get<gui::TextBox>("Text1", Index);
  if (!t) return;
  if (KeyCode == 13) {
    confermaCampo(Index);
    return;
  }
  // A key that leaves the text empty or not a number is undone.
  const QString testo = t->Text();
  if (!testo.isEmpty() && gui::parseUserNumber(testo)) TestoValido = testo;
  if (t->Text() != TestoValido) t->setText(TestoValido);
}

void FrmMisc::confermaCampo(int Index) {
  auto* t = get<gui::TextBox>("Text1", Index);
  const auto& blocchi = ModBlck::BlocchiEcu;
  if (!t || blocchi.size() <= 5 || static_cast<size_t>(Index) >= blocchi[5].Valori.size()) return;
  // A text that is no 32-bit number (pasted, or too large) is not sent: the
  // field returns to its confirmed value.
  const auto numero = gui::parseUserNumber(t->Text());
  const double v = numero ? gui::roundHalfEven(*numero) : 0.0;
  if (!numero || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    t->setText(TestoConfermato);
    TestoValido = TestoConfermato;
    t->setBackColor(gui::vbWindowBackground);
    return;
  }
  BloccoEcu copia = blocchi[5];
  copia.Valori[static_cast<size_t>(Index)] = static_cast<int32_t>(v);
  std::string dati;
  ModBlck::CodificaBlocco(dati, copia);
  const std::string trama = ModBlck::ComponiPacchetto(0x41, 0x02, 0x2C, dati);
  // The frame replaces the prepared one only when the write is queued: a
  // write still pending keeps the frame it was queued with.
  bool accodata = false;
  if (ModMain::OperazioneRichiesta == 0) {
    const std::string precedente = ModBlck::TramaScritturaBlocco5;
    ModBlck::TramaScritturaBlocco5 = trama;
    accodata = ModMain::RichiediOperazione(19, true);
    if (!accodata) ModBlck::TramaScritturaBlocco5 = precedente;
  }
  if (accodata) {
    t->setBackColor(gui::vbWindowBackground);
    TestoConfermato = TestoValido;
    return;
  }
  // Not written: the field stays marked as not saved, and the user is told.
  std::string titolo;
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) titolo = ModLingue::TestoProdotto(mdi->windowTitle());
  gui::MsgBox(texts().bytes(13), gui::vbOKOnly + gui::vbExclamation, titolo);
}

void FrmMisc::Text1_LostFocus(int Index) {
  auto* t = get<gui::TextBox>("Text1", Index);
  if (!t || TestoValido == TestoConfermato) return;
  // An edit not confirmed with Enter is dropped.
  t->setText(TestoConfermato);
  TestoValido = TestoConfermato;
  t->setBackColor(gui::vbWindowBackground);
}

void FrmMisc::Form_KeyUp(int& KeyCode, int Shift) {
  if (KeyCode == 27) {
    if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
    return;
  }
  // The release of a modifier itself is not a key of the gesture (the
  // runtime reports it without that modifier in the mask).
  if (Shift != 7 || KeyCode == 16 || KeyCode == 17 || KeyCode == 18) return;
  if (KeyCode == 88 && ModMain::ControlliNascostiVisibili == 0) {
    ModMain::ControlliNascostiVisibili = 1;
    FrmLotto->applyFlags(true, FrmLotto->Enabled());
    FrmLotto->raise();
  } else {
    ModMain::ControlliNascostiVisibili = 0;
    FrmLotto->applyFlags(false, FrmLotto->Enabled());
  }
}

}  // namespace shell
