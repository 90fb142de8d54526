/*
 * Builds the data logger's page and runs its recording, log files and plot. ModLogger::StatoLogger
 * steers it: 0 shows a decoded file, 1 is a running recording, and saving needs 2. For a file,
 * decodifica fills campioni_ and obd_ from ModMain::PercorsoFileLogger, DisegnaTracce paints them
 * through vista_, and MostraValoriCursore writes the values at the cursor into the labels. While
 * recording, a global hook set by the constructor and cleared by the destructor draws from
 * ModLogger's own buffers. Drawing and decoding let events through, so flags and a disabled
 * toolbar hold off re-entry.
 */
#include "logger/FrmLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/LiveData.h"
#include "gui/AnsiText.h"
#include "gui/FiltriFile.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/ListBox.h"
#include "gui/MessageBoxes.h"
#include "gui/OptionButton.h"
#include "gui/PictureBox.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "gui/WindowHelpers.h"
#include "logger/TelaPictureBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"
#include "shell/RegistroLingua.h"

namespace logger {

namespace {

using K = gui::ControlKind;
constexpr gui::BgrColor kSfondoPagina = 0x00DDDDDD;
constexpr gui::BgrColor kBordoPagina = 0x00999999;
constexpr gui::BgrColor kSfondoBarra = 0x00FAD5C7;
constexpr double kLarghezzaFreccia = 150;

// The toolbar's pictures, drawn here rather than shipped as images.
QPixmap disegno(int tipo) {
  QPixmap pm(28, 24);
  // A new QPixmap holds undefined pixels until it is filled.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 2));
  switch (tipo) {
    // Falls through on purpose: both magnifiers share the circle, the handle and the level stroke,
    // and 1 adds the upright one.
    case 0:  // zoom out: a magnifier with "-"
    case 1:  // zoom in: with "+"
      p.drawEllipse(QRectF(4, 2, 14, 14));
      p.drawLine(QPointF(16, 14), QPointF(24, 22));
      p.drawLine(QPointF(7, 9), QPointF(15, 9));
      if (tipo == 1) p.drawLine(QPointF(11, 5), QPointF(11, 13));
      break;
    case 2:  // zero line up
    case 3: {  // zero line down
      QPainterPath f;
      if (tipo == 2) {
        f.moveTo(14, 3); f.lineTo(22, 13); f.lineTo(6, 13);
      } else {
        f.moveTo(14, 21); f.lineTo(22, 11); f.lineTo(6, 11);
      }
      f.closeSubpath();
      p.fillPath(f, QColor(40, 40, 40));
      break;
    }
    case 4:  // open: a folder
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(QRectF(4, 7, 20, 13));
      p.drawRect(QRectF(4, 4, 8, 3));
      break;
    case 5:  // save: a disk
      p.setBrush(QColor(70, 90, 160));
      p.drawRect(QRectF(5, 3, 18, 18));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 4, 10, 6));
      break;
    case 6: {  // run: a red dot
      // Drops the dark pen set before the switch, which would otherwise outline the dot.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 30, 30));
      p.drawEllipse(QRectF(7, 5, 14, 14));
      break;
    }
    case 7:  // stop: a square
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 40, 40));
      p.drawRect(QRectF(8, 6, 12, 12));
      break;
    default:  // a shown channel: a tick
      p.setPen(QPen(QColor(20, 140, 20), 3));
      p.drawLine(QPointF(5, 12), QPointF(11, 18));
      p.drawLine(QPointF(11, 18), QPointF(22, 5));
      break;
  }
  return pm;
}

// Converts ANSI text and reduces CR LF to a single LF, so no carriage return ends up in a caption
// or in a comparison with one.
QString testoLabel(const std::string& s) {
  QString t = gui::fromAnsi(s);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Uses the logger's replaceable clock when one is set, otherwise the program's. Microseconds
// become whole milliseconds by rounding, not cutting: 1234567 gives 1235.
double adessoMs() {
  const double us = ModLogger::OrologioMicrosecondi ? ModLogger::OrologioMicrosecondi() : ModGlobFunct::TempoMicrosecondi();
  return std::nearbyint(us / 1000.0);
}

}  // namespace

FrmLogger::FrmLogger(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmLogger", gui::kPageSize, parent, env) {
  setMarker("[Frm_Logger]");
  setKeyPreview(true);
  // The page lays itself out; its controls keep their sizes.
  resizeRule().enabled = false;
  // The data folder as it stands when the dialog opens.
  const auto dati = [] { return QString::fromStdString(ModMain::CartellaDati); };
  // The three file pickers return an empty name when the user cancels, and the click handlers take
  // that as nothing to do. They are members that can be replaced, so the handlers also test that
  // one is set.
  ScegliFileApri = [dati](QWidget* owner) {
    return QFileDialog::getOpenFileName(
        owner, QString(), dati(), gui::FiltroDialogo({{gui::TipoFile::Registrazione, "*.vfl"}, {gui::TipoFile::Testo, "*.txt"}}));
  };
  ScegliFileSalva = [dati](QWidget* owner) {
    // The dialog adds the log's extension itself, so its question before
    // replacing a file is asked of the file that will be written.
    QFileDialog d(owner, QString(), dati(), gui::FiltroDialogo({{gui::TipoFile::Registrazione, "*.vfl"}}));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("vfl"));
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
  };
  ScegliFileEsporta = [dati](QWidget* owner) {
    return QFileDialog::getSaveFileName(owner, QString(), dati(),
                                        gui::FiltroDialogo({{gui::TipoFile::Esportazione, "*.txt"}}));
  };
  // Must come before the loading steps below, which look up the labels and the list created here.
  costruisci();

  // Load.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoPagina));
  setPalette(pal);
  if (auto* s = get<gui::Shape>("SHP_Contorno")) s->setBorderColor(kBordoPagina);
  // The defaults go in first and the settings file is read over them.
  canali_ = ModOscillo::CanaliPredefiniti();
  campioni_.assign(9, 0);
  obd_.clear();
  vista_ = ModOscillo::StatoVista{};
  // Needs the default channels in place: with fewer than kCanali entries it returns without
  // marking a label.
  EvidenziaCanale(0);
  ModOscillo::LeggiSettaggiCanali(ModMain::FileSettaggiCanali, canali_);
  // The page indexes canali_ from 0 to kCanali - 1 without checking, so a list left too short by
  // the settings file is filled up here.
  if (canali_.size() < ModOscillo::kCanali) canali_.resize(ModOscillo::kCanali);
  ModOscillo::LeggiElencoVariabili(ModMain::FileElencoVariabili, variabili_);
  // Comes after the channels and variables are read, because it ties the two together and writes
  // the captions.
  CaricaLingua();

  // A single global slot that captures this page, so the destructor has to empty it. Samples
  // arriving while another tab is in front are not drawn.
  ModLogger::DrawLineeRunMode = [this] {
    if (ModMain::SchedaCorrente == 1) DrawLineeRunMode();
  };
  shell::RegistroLingua::Registra("FrmLogger.CaricaLingua", this, [this] { CaricaLingua(); });
  // The program's end stops a recording as the stop button does.
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, [] {
      // Touches globals and no member; the connection has the page as its context and ends with
      // it.
      if (ModLogger::StatoLogger == 1) ModOscillo::FermaRegistrazione();
    });
}

FrmLogger::~FrmLogger() {
  // Emptied first: a later call through the hook would reach a page being destroyed.
  ModLogger::DrawLineeRunMode = nullptr;
  // A recording ends with the page as the stop button ends it: the file
  // complete and closed.
  if (ModLogger::StatoLogger == 1) ModOscillo::FermaRegistrazione();
  // The tick picture is a plain pointer owned by the page, created in costruisci.
  delete mostraRif_;
}

// Creates the controls once. A container is added before the controls that name it, so Frame1
// precedes its buttons and Pct its scroll bar, labels and cursor. Other methods find controls by
// name and index, so renaming one here means changing those look-ups as well.
void FrmLogger::costruisci() {
  const gui::FontSpec font{"MS Sans Serif", 8.25, true};
  // Fills the parts of a specification that the rows share. Index -1 marks a single control; 0 and
  // up are places in a control array. Callers change the copy before adding it.
  auto riga = [&](K kind, const char* nome, int indice, gui::TwipsRect box) {
    gui::ControlSpec c;
    c.kind = kind;
    c.name = nome;
    c.index = indice;
    c.box = box;
    c.font = font;
    return c;
  };

  auto shp = riga(K::Shape, "SHP_Contorno", -1, {0, 0, 12000, 7005});
  shp.font = {};
  auto* contorno = add<gui::Shape>(shp);
  contorno->setBorderWidth(3);

  auto f = riga(K::Frame, "Frame1", -1, {60, 60, 10005, 615});
  f.backColor = kSfondoBarra;
  frame1_ = add<gui::Frame>(f);
  frame1_->setBorderStyle(0);

  // A row shows either a picture or a text: disegno is -1 when testo is set, and testo is null
  // when there is a picture. A tip of 0 means no tool tip; other values are offsets into the
  // page's texts.
  struct Tasto {
    const char* nome;
    double left;
    int tip;
    int disegno;
    const char* testo;
  };
  const Tasto tasti[] = {
      {"CmdZoomOut", 90, 1, 0, nullptr},  {"CmdZoomIn", 720, 2, 1, nullptr}, {"CmdUp", 1350, 3, 2, nullptr},
      {"CmdDw", 1980, 4, 3, nullptr},     {"CmdOpen", 3240, 5, 4, nullptr},  {"CmdSaveLogOsc", 3870, 6, 5, nullptr},
      {"CmdPrev", 6030, 9, -1, "<<"},     {"CmdZOut", 6660, 10, -1, "-"},    {"CmdReset", 7290, 11, -1, "R"},
      {"CmdZin", 8010, 12, -1, "+"},      {"CmdNext", 8640, 13, -1, ">>"},   {"CmdEsporta", 9270, 0, -1, "Ex"},
  };
  for (const Tasto& t : tasti) {
    auto c = riga(K::KqButton, t.nome, -1, {t.left, 30, 540, 465});
    c.container = "Frame1";
    if (t.tip > 0) c.toolTip = gui::CaptionSource::offset(t.tip);
    if (t.testo) c.caption = gui::CaptionSource::fixed(t.testo);
    auto* b = add<gui::KqButton>(c);
    if (t.testo) b->setCaption(QString::fromLatin1(t.testo));
    if (t.disegno >= 0) {
      b->setPicture(disegno(t.disegno));
      b->setPictureLayout(gui::KqButton::PictureAlone);
    }
  }
  abilita("CmdSaveLogOsc", false);
  abilita("CmdEsporta", false);
  // The first flag is visible, the second enabled. The button starts hidden, and abilita keeps
  // whatever visibility it finds.
  get<gui::KqButton>("CmdEsporta")->applyFlags(false, false);
  // Index 0 is run and 1 is stop, as OptRun_Click expects. The same index picks tool tips 7 and 8
  // and pictures 6 and 7.
  for (int i = 0; i < 2; ++i) {
    auto c = riga(K::OptionButton, "OptRun", i, {4500.0 + 630 * i, 30, 540, 465});
    c.container = "Frame1";
    c.toolTip = gui::CaptionSource::offset(7 + i);
    auto* o = add<gui::OptionButton>(c);
    o->setStyle(1);
    o->setPicture(disegno(6 + i));
    connect(o, &gui::OptionButton::Click, this, [this, i] { OptRun_Click(i); });
  }
  get<gui::OptionButton>("OptRun", 1)->setValue(true);

  connect(get<gui::KqButton>("CmdZoomOut"), &gui::KqButton::Click, this, &FrmLogger::CmdZoomOut_Click);
  connect(get<gui::KqButton>("CmdZoomIn"), &gui::KqButton::Click, this, &FrmLogger::CmdZoomIn_Click);
  connect(get<gui::KqButton>("CmdUp"), &gui::KqButton::Click, this, &FrmLogger::CmdUp_Click);
  connect(get<gui::KqButton>("CmdDw"), &gui::KqButton::Click, this, &FrmLogger::CmdDw_Click);
  connect(get<gui::KqButton>("CmdOpen"), &gui::KqButton::Click, this, &FrmLogger::CmdOpen_Click);
  connect(get<gui::KqButton>("CmdSaveLogOsc"), &gui::KqButton::Click, this, &FrmLogger::CmdSaveLogOsc_Click);
  connect(get<gui::KqButton>("CmdPrev"), &gui::KqButton::Click, this, &FrmLogger::CmdPrev_Click);
  connect(get<gui::KqButton>("CmdZOut"), &gui::KqButton::Click, this, &FrmLogger::CmdZOut_Click);
  connect(get<gui::KqButton>("CmdReset"), &gui::KqButton::Click, this, &FrmLogger::CmdReset_Click);
  connect(get<gui::KqButton>("CmdZin"), &gui::KqButton::Click, this, &FrmLogger::CmdZin_Click);
  connect(get<gui::KqButton>("CmdNext"), &gui::KqButton::Click, this, &FrmLogger::CmdNext_Click);
  connect(get<gui::KqButton>("CmdEsporta"), &gui::KqButton::Click, this, &FrmLogger::CmdEsporta_Click);

  // Painted once and reused whenever a channel's box is ticked.
  mostraRif_ = new QPixmap(disegno(8));
  // One row per channel, 630 apart: for k = 2 the label's top is 1980 and its tick box's 2250. The
  // box is added after the label because it lies over it.
  for (int k = 0; k < ModOscillo::kCanali; ++k) {
    auto l = riga(K::Label, "LblSignal", k, {90, 720.0 + 630 * k, 2355, 585});
    // Not bold: the longer captions and their zoom stay on one line.
    l.font = {"MS Sans Serif", 8.25, false};
    l.backColor = 0;
    auto* lab = add<gui::Label>(l);
    connect(lab, &gui::Label::MouseDown, this, [this, k](int b, int, double, double) { LblSignal_MouseDown(k, b); });
    auto m = riga(K::PictureBox, "PctMostra", k, {2160, 990.0 + 630 * k, 240, 240});
    m.backColor = 0x00FFFFFF;
    auto* pm = add<gui::PictureBox>(m);
    connect(pm, &gui::PictureBox::Click, this, [this, k] { PctMostra_Click(k); });
  }

  auto p = riga(K::PictureBox, "Pct", -1, {2520, 630, 8145, 5775});
  p.backColor = 0;
  pct_ = add<gui::PictureBox>(p);
  connect(pct_, &gui::PictureBox::MouseMove, this, [this](int, int, double x, double) { Pct_MouseMove(x); });
  // Uses lblBarra_ and shpBarra_, which are created further down, so the plot must not be resized
  // before they exist.
  connect(pct_, &gui::PictureBox::Resize, this, [this] {
    // The progress box in the middle of the plot.
    lblBarra_->Move(pct_->Width() / 2 - lblBarra_->Width() / 2, pct_->Height() / 2 - lblBarra_->Height() / 2);
    shpBarra_->Move(lblBarra_->Left() + 60, lblBarra_->Top() + 60, shpBarra_->Width(), lblBarra_->Height() - 120);
  });

  auto s = riga(K::ScrollBar, "ScrlTime", -1, {0, 0, 8085, 255});
  s.container = "Pct";
  s.visible = false;
  scrl_ = add<gui::ScrollBar>(s);
  scrl_->setHorizontal(true);
  scrl_->setMin(0);
  // The range stays empty until mostraLog sets it from the decoded samples.
  scrl_->setMax(0);
  // Scroll follows the thumb and shows the time under it; Change makes the view move. The arrow
  // keys also show the time while held, and releasing them hides it.
  connect(scrl_, &gui::ScrollBar::Change, this, &FrmLogger::ScrlTime_Change);
  connect(scrl_, &gui::ScrollBar::Scroll, this, &FrmLogger::ScrlTime_Scroll);
  connect(scrl_, &gui::ScrollBar::KeyDown, this, [this](int&, int) { ScrlTime_Scroll(); });
  connect(scrl_, &gui::ScrollBar::KeyUp, this, [this](int&, int) { ScrlTime_KeyUp(); });

  auto ts = riga(K::Label, "LblTempoScroll", -1, {7000, 270, 1000, 255});
  ts.container = "Pct";
  ts.visible = false;
  ts.backColor = 0;
  ts.foreColor = 0x00FFFFFF;
  lblTempoScroll_ = add<gui::Label>(ts);
  lblTempoScroll_->setAlignment(1);

  // Index 0 is the first of an array; posizionaEtichetteAsse loads the others when the axis needs
  // them.
  auto rt = riga(K::Label, "LblRifTempo", 0, {0, 5475, 700, 255});
  rt.container = "Pct";
  rt.backColor = 0;
  rt.foreColor = 0x00FFFFFF;
  add<gui::Label>(rt)->setAlignment(2);

  auto lc = riga(K::Line, "LneCursor", -1, {150, 0, 0, 5775});
  lc.container = "Pct";
  lc.font = {};
  lneCursor_ = add<gui::Line>(lc);
  lneCursor_->setBorderColor(0x00FFFFFF);
  lneCursor_->setPoints(150, 0, 150, 5775);

  for (int k = 0; k < ModOscillo::kCanali; ++k) {
    auto fr = riga(K::Label, "LblFreccia", k, {0, 0, kLarghezzaFreccia, ModOscillo::kAltezzaFreccia});
    fr.container = "Pct";
    fr.caption = gui::CaptionSource::fixed(">");
    fr.backColor = 0;
    add<gui::Label>(fr)->setCaption(QStringLiteral(">"));
  }

  // The progress display is two controls: this box and a filled shape inside it with a margin of
  // 60 on each side, hence 2880 within 3000.
  auto lb = riga(K::Label, "LblBarra", -1, {2500, 2500, 3000, 600});
  lb.container = "Pct";
  lb.visible = false;
  lb.backColor = 0x00FFFFFF;
  lblBarra_ = add<gui::Label>(lb);
  lblBarra_->setBorderStyle(1);
  auto sb = riga(K::Shape, "ShpBarra", -1, {2560, 2560, 2880, 480});
  sb.container = "Pct";
  sb.visible = false;
  sb.font = {};
  shpBarra_ = add<gui::Shape>(sb);
  shpBarra_->setFillStyle(gui::Shape::vbFSSolid);
  shpBarra_->setFillColor(0x00C08040);

  auto ob = riga(K::Label, "LblObdVal", -1, {90, 5760, 2355, 870});
  ob.backColor = kSfondoPagina;
  lblObd_ = add<gui::Label>(ob);
  auto tm = riga(K::Label, "LblTime2", -1, {90, 6660, 2355, 285});
  tm.backColor = kSfondoPagina;
  lblTime_ = add<gui::Label>(tm);

  // Lies over the channel labels and stays hidden until a right click on one of them.
  auto lv = riga(K::ListBox, "LstVar", -1, {90, 720, 2355, 2900});
  lv.visible = false;
  lstVar_ = add<gui::ListBox>(lv);
  connect(lstVar_, &gui::ListBox::Click, this, &FrmLogger::LstVar_Click);
}

gui::Label* FrmLogger::Segnale(int k) const { return get<gui::Label>("LblSignal", k); }

// Changes the enabled state and passes the present visibility along; an unknown name is ignored.
void FrmLogger::abilita(const char* nome, bool on) {
  if (auto* c = control(nome)) c->applyFlags(c->Visible(), on);
}

// States 1 and 2 both count as live: a stopped recording is read from the run-mode buffers until
// it is saved and decoded.
bool FrmLogger::vistaFile() const { return ModLogger::StatoLogger == 0; }

// The line itself stores the cursor's place, so a redraw can refresh the values where the user
// left it.
double FrmLogger::xCursore() const { return lneCursor_->X1(); }

// An empty setting falls back to a point.
std::string FrmLogger::separatore() const {
  return ModMain::SeparatoreDecimale.empty() ? std::string(".") : ModMain::SeparatoreDecimale;
}

std::string FrmLogger::testoT(int offset) const { return gui::toAnsi(T(offset)); }

// ---- Texts and layout ----

void FrmLogger::CaricaLingua() {
  mainwindow::PaginaMDI::CaricaLingua();
  OffsetDizionario = static_cast<int16_t>(texts().base());
  nomiVariabili();
}

// The variable names follow a language change at once: the list, each
// channel's caption, and the labels as they are shown (the read-out with
// its OBD titles once a log or a recording has been read).
void FrmLogger::nomiVariabili() {
  const int k = ModOscillo::IndiceNome(dictionary().IdLingua());
  lstVar_->Clear();
  // Rows are added in the order of variabili_, because LstVar_Click uses the chosen row as an
  // index into it.
  for (const auto& v : variabili_) lstVar_->AddItem(gui::fromAnsi(ModOscillo::NomeInLingua(v.Nome, k)));
  ModOscillo::LegaCanali(canali_, variabili_, k);
  mostraSegnali();
  // The captions were just reset to plain names; this puts the values back if a reading had been
  // shown before.
  if (letturaMostrata_) MostraValoriCursore(xCursore());
}

void FrmLogger::mostraSegnali() {
  for (int k = 0; k < ModOscillo::kCanali; ++k) {
    const auto& c = canali_[static_cast<size_t>(k)];
    auto* lab = Segnale(k);
    auto* fr = get<gui::Label>("LblFreccia", k);
    auto* pm = get<gui::PictureBox>("PctMostra", k);
    // The selected label has its colour as background, so writing in that colour would make the
    // text vanish. EvidenziaCanale sets it at the end.
    if (k != CanaleSelezionato) lab->setForeColor(static_cast<gui::BgrColor>(c.Colore));
    fr->setForeColor(static_cast<gui::BgrColor>(c.Colore));
    pm->Cls();
    // -1 means shown and 0 hidden; the tick and the arrow follow it.
    if (c.Visibile == -1) {
      pm->PaintPicture(*mostraRif_, 0, 0, pm->Width(), pm->Height());
      fr->applyFlags(true, true);
    } else {
      fr->applyFlags(false, true);
    }
    lab->setCaption(gui::fromAnsi(c.Didascalia));
  }
  // Selecting the same channel again applies its colours anew, which is needed after they were
  // reloaded.
  EvidenziaCanale(CanaleSelezionato);
}

// OffsetPercento is the zero line's distance from the top in percent of the plot's height: 50 in a
// plot 5775 high gives 2887.5. Half the arrow's height is taken off so that its middle points
// there.
void FrmLogger::aggiornaFrecce() {
  const double H = pct_->Height();
  for (int k = 0; k < ModOscillo::kCanali; ++k)
    if (auto* fr = get<gui::Label>("LblFreccia", k))
      fr->Move(0, H / 100.0 * canali_[static_cast<size_t>(k)].OffsetPercento - fr->Height() / 2);
}

void FrmLogger::resizeEvent(QResizeEvent* event) {
  mainwindow::PaginaMDI::resizeEvent(event);
  Form_Resize();
}

void FrmLogger::Form_Resize() {
  // Moving the controls or letting events through while drawing can bring another resize; it is
  // dropped here instead of starting a second layout inside the first.
  if (inLayout_) return;
  inLayout_ = true;
  const double W = ScaleWidth(), H = ScaleHeight();
  // Below this size the plot keeps its last place and the outline alone follows. With the plot at
  // 2520 and 630, the page must be wider than 3240 and higher than 1530; a page of 12000 by 7005
  // gives a plot of 9360 by 6195.
  if (W > pct_->Left() + 720 && H > pct_->Top() + 900) {
    pct_->Move(pct_->Left(), pct_->Top(), W - (pct_->Left() + 120), H - pct_->Top() - 180);
    lneCursor_->setPoints(lneCursor_->X1(), 0, lneCursor_->X1(), pct_->Height());
    aggiornaFrecce();
    for (auto* l : array<gui::Label>("LblRifTempo")) l->setTop(pct_->Height() - 300);
    DisegnaTracce();
    // The live trace restarts at the left margin, as its former position belonged to the old
    // drawing.
    vista_.XRunMode = vista_.XMarcatoreRunMode = vista_.MargineSinistro;
    scrl_->Move(0, 0, pct_->Width() - 60, scrl_->Height());
    lblTempoScroll_->Move(pct_->Width() - 60 - lblTempoScroll_->Width(), scrl_->Height() + 15);
  }
  if (auto* s = get<gui::Shape>("SHP_Contorno")) s->Move(0, 0, W, H);
  inLayout_ = false;
}

void FrmLogger::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // 27 is the Escape key: it closes the variable list if open and moves the main window to another
  // tab.
  if (KeyCode != 27) return;
  if (lstVar_->Visible()) lstVar_->applyFlags(false, true);
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
}

void FrmLogger::EvidenziaCanale(int k) {
  // Besides a wrong index this catches a call made before the channels are loaded.
  if (k < 0 || k >= ModOscillo::kCanali || canali_.size() < ModOscillo::kCanali) return;
  // The channel selected so far returns to coloured text on black; the new one gets black text on
  // its colour. The zoom and height buttons and the variable list act on this selection.
  auto* prima = Segnale(CanaleSelezionato);
  prima->setForeColor(static_cast<gui::BgrColor>(canali_[static_cast<size_t>(CanaleSelezionato)].Colore));
  prima->setBackColor(0);
  CanaleSelezionato = static_cast<int16_t>(k);
  auto* ora = Segnale(k);
  ora->setBackColor(static_cast<gui::BgrColor>(canali_[static_cast<size_t>(k)].Colore));
  ora->setForeColor(0);
}

void FrmLogger::SalvaSettaggiCanali() {
  // Without a file name the settings last as long as the page.
  if (!ModMain::FileSettaggiCanali.empty()) ModOscillo::ScriviSettaggiCanali(ModMain::FileSettaggiCanali, canali_);
}

// ---- Recording ----

void FrmLogger::OptRun_Click(int Index) {
  if (Index == 0) {
    // A second click on run must not restart the recording and its file.
    if (ModLogger::StatoLogger == 1) return;
    const QString quando = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    if (!ModOscillo::AvviaRegistrazione(ModMain::FileLoggerTemporaneo, adessoMs(), gui::toAnsi(quando))) {
      // Nothing would be written: the logger stays idle, stop selected.
      get<gui::OptionButton>("OptRun", 1)->setValue(true);
      gui::MsgBox(testoT(19) + " " + ModMain::FileLoggerTemporaneo,
                  gui::vbCritical);
      return;
    }
    // Drops the samples and plotted points of the former log, so the redraw below starts from an
    // empty plot.
    campioni_.assign(1, 0);
    obd_.assign(1, 0);
    vista_.XPunti.assign(1, 0);
    vista_.SlotPunti.assign(1, 0);
    vista_.NumeroPunti = 0;
    vista_.ScalaTempo = 100;
    vista_.IndiceInizioVista = 0;
    vista_.XRunMode = vista_.XMarcatoreRunMode = vista_.MargineSinistro;
    // These buttons work on a decoded file or would replace the recording. Stop gives back Save
    // and Open; mostraLog enables paging, zoom and export once a file has been decoded.
    for (const char* n : {"CmdNext", "CmdPrev", "CmdZin", "CmdZOut", "CmdSaveLogOsc", "CmdOpen", "CmdEsporta"})
      abilita(n, false);
    scrl_->applyFlags(false, true);
    DisegnaTracce();
    return;
  }
  // Stop acts on a recording only, so an idle page never offers to save an
  // old file.
  if (ModLogger::StatoLogger != 1) return;
  ModOscillo::FermaRegistrazione();
  // Export stays off because it takes its text from campioni_ and obd_, which are filled by
  // decoding a file and not by recording.
  abilita("CmdSaveLogOsc", true);
  abilita("CmdOpen", true);
  abilita("CmdEsporta", false);
}

void FrmLogger::DrawLineeRunMode() {
  // The samples come straight from ModLogger; campioni_ plays no part here.
  TelaPictureBox tela(pct_);
  ModOscillo::DrawLineeRunMode(tela, vista_, canali_, ModLogger::CampioniRunMode, ModLogger::IndiceRunMode,
                               ModLogger::RunModeCompleto);
}

// ---- Files ----

void FrmLogger::mostraBarra(bool mostra) {
  lblBarra_->applyFlags(mostra, true);
  shpBarra_->applyFlags(mostra, true);
  if (mostra) {
    // Starts at full width, the box less its two margins; decodifica sets it to 0 before counting
    // up.
    shpBarra_->setWidth(lblBarra_->Width() - 120);
    // The order matters: the shape is raised last so that it lies on top of its box.
    lblBarra_->raise();
    shpBarra_->raise();
  }
}

// The log's path must be in ModMain::PercorsoFileLogger before this is called. The result replaces
// campioni_ and obd_ and depends on the variables the channels hold now.
void FrmLogger::decodifica() {
  const double piena = lblBarra_->Width() - 120;
  shpBarra_->setWidth(0);
  ModOscillo::DecodificaFileLogger(campioni_, obd_, ModMain::PercorsoFileLogger, canali_,
                                   [this, piena](size_t riga, size_t ultima) {
                                     if (ultima > 0) shpBarra_->setWidth(piena * static_cast<double>(riga) / ultima);
                                     // Lets the bar repaint during a long file; other handlers can
                                     // run here too.
                                     platform::pumpEvents();
                                   });
}

void FrmLogger::mostraLog(double xCursore) {
  // Call this after decodifica and with the state at 0. It resets the view to the start of the
  // log, since the old scroll range and start index belong to the previous samples.
  scrl_->setMax(ModOscillo::MassimoScorrimento(campioni_));
  vista_.IndiceInizioVista = 0;
  // An empty log has no first sample, so the start time is 0.
  vista_.TempoInizioVista = campioni_.empty() ? 0 : campioni_[0];
  // Setting the value can raise Change, which would turn a page; the flag makes ScrlTime_Change
  // return at once.
  bloccaScorrimento_ = true;
  scrl_->setValue(0);
  bloccaScorrimento_ = false;
  valoreScorrimento_ = 0;
  abilita("CmdSaveLogOsc", false);
  DisegnaTracce();
  MostraValoriCursore(xCursore);
  // CmdNext is missing because DisegnaTracce decides it from whether the data reach past the plot.
  for (const char* n : {"CmdPrev", "CmdZin", "CmdZOut", "CmdEsporta"}) abilita(n, true);
  scrl_->applyFlags(true, true);
}

void FrmLogger::ApriFileLogger() {
  // Closes a recording in progress before another log takes its place.
  if (ModLogger::StatoLogger == 1) ModOscillo::FermaRegistrazione();
  mostraBarra(true);
  decodifica();
  mostraBarra(false);
  // Set before mostraLog, whose drawing and reading choose between file and live data by this
  // state.
  ModLogger::StatoLogger = 0;
  mostraLog(vista_.MargineSinistro);
}

void FrmLogger::CmdOpen_Click() {
  const QString nome = ScegliFileApri ? ScegliFileApri(this) : QString();
  if (nome.isEmpty()) return;
  gui::BusyCursor clessidra;
  const std::string percorso = nome.toStdString();
  if (!ModGlobFunct::EsisteFile(percorso)) return;
  // This handler decodes nothing itself: it leaves the path and the requests in ModMain, and the
  // page is filled when ApriFileLogger is called.
  if (ModMain::StatoConnessione != 4) ModMain::RichiestaOffline = 1;
  ModMain::PercorsoFileLogger = percorso;
  ModMain::ApriLoggerRichiesto = 1;
  // The configuration snapshot is named after the log with the extension appended, not exchanged:
  // run.vfl gives run.vfl. and the extension. CmdSaveLogOsc_Click builds the same name, so the two
  // must change together.
  const std::string istantanea = percorso + "." + ModMain::EstensioneFileConfigurazione;
  if (ModGlobFunct::EsisteFile(istantanea)) {
    ModMain::FileConfigurazioneDaCaricare = istantanea;
    ModMain::OperazioneRichiesta = 18;
  } else {
    gui::MsgBox(testoT(14), gui::vbCritical);
  }
}

void FrmLogger::CmdSaveLogOsc_Click() {
  // A log already shown from a file has nothing to save, and a running recording must be stopped
  // first.
  if (ModLogger::StatoLogger != 2) return;
  const QString nome = ScegliFileSalva ? ScegliFileSalva(this) : QString();
  if (nome.isEmpty()) return;
  const std::string percorso = ModOscillo::PercorsoLogSalvato(nome.toStdString());
  mostraBarra(true);
  // The recording is copied from its temporary file before the page's state changes, so a failed
  // copy leaves everything as it was.
  const bool copiato = ModOscillo::TrascriviFileLogger(ModMain::FileLoggerTemporaneo, percorso);
  mostraBarra(false);
  if (!copiato) {
    // The recording stays unsaved, Save still offered.
    gui::MsgBox(testoT(20) + " " + percorso, gui::vbCritical);
    return;
  }
  // decodifica reads this path, so it is set first; the page then shows the saved copy and not the
  // temporary file.
  ModMain::PercorsoFileLogger = percorso;
  mostraBarra(true);
  decodifica();
  mostraBarra(false);
  ModLogger::StatoLogger = 0;
  mostraLog(60);
  if (ModMain::StatoConnessione != 4) {
    // Offers the configuration to the main program under the name that opening this log will look
    // for.
    ModMain::FileConfigurazioneDaSalvare = percorso + "." + ModMain::EstensioneFileConfigurazione;
    // A refused request brings a message, but the log itself is already written and shown.
    if (!ModMain::RichiediOperazione(8, true))
      gui::MsgBox(testoT(21),
                  gui::vbExclamation);
  }
}

void FrmLogger::CmdEsporta_Click() {
  platform::pumpEvents();
  const QString nome = ScegliFileEsporta ? ScegliFileEsporta(this) : QString();
  if (nome.isEmpty()) return;
  // The view is not passed along: the decoded samples go out whole, not just the page on screen.
  if (!platform::writeFileBytes(nome.toStdString(), ModOscillo::TestoEsportazione(campioni_, obd_, canali_)))
    gui::MsgBox(testoT(22) + " " + nome.toStdString(), gui::vbCritical);
}

// ---- View ----

void FrmLogger::posizionaEtichetteAsse(const std::vector<ModOscillo::EtichettaAsse>& etichette) {
  const bool file = vistaFile();
  size_t i = 0;
  for (; i < etichette.size(); ++i) {
    // Labels are reused from earlier drawings and loaded when a wider axis needs more. They are
    // not unloaded, which is why the surplus is hidden at the end.
    auto* l = get<gui::Label>("LblRifTempo", static_cast<int>(i));
    if (!l) l = Load<gui::Label>("LblRifTempo", static_cast<int>(i));
    if (!l) break;
    l->setCaption(gui::fromAnsi(etichette[i].testo));
    // Centres the label on its mark: at x = 1000 with a width of 700 it starts at 650. The first
    // one is moved right if it would start outside the plot.
    double left = etichette[i].x - l->Width() / 2;
    if (i == 0 && left < 0) left = 0;
    l->Move(left, pct_->Height() - 300);
    // A live plot has no fixed time axis to label, so they appear in the file view alone.
    l->applyFlags(file, true);
  }
  // Labels past the axis of a narrower plot stay hidden.
  for (auto* l : array<gui::Label>("LblRifTempo"))
    if (l->Index() >= static_cast<int>(etichette.size())) l->applyFlags(false, true);
}

void FrmLogger::DisegnaTracce() {
  // Drawing lets events through, so a click on the toolbar could start a second drawing within
  // this one. The frame is disabled until the last line enables it again.
  frame1_->applyFlags(true, false);
  // The arrows and the cursor lie over the plot and are hidden while it is painted.
  for (auto* f : array<gui::Label>("LblFreccia")) f->applyFlags(false, true);
  lneCursor_->applyFlags(false, true);
  // Enabled first and turned off below when this page reached the end of the data, so going back a
  // page brings it back.
  if (vistaFile()) abilita("CmdNext", true);
  TelaPictureBox tela(pct_);
  const auto esito = ModOscillo::DisegnaTracce(tela, vista_, campioni_, canali_, vistaFile(), separatore(),
                                               [] { platform::pumpEvents(); });
  if (esito.fineDati && vistaFile()) abilita("CmdNext", false);
  posizionaEtichetteAsse(esito.etichette);
  aggiornaFrecce();
  // Shown again for the visible channels alone, after aggiornaFrecce has placed them.
  for (int k = 0; k < ModOscillo::kCanali; ++k)
    get<gui::Label>("LblFreccia", k)->applyFlags(canali_[static_cast<size_t>(k)].Visibile == -1, true);
  lneCursor_->applyFlags(true, true);
  frame1_->applyFlags(true, true);
}

void FrmLogger::CmdZin_Click() {
  vista_.ScalaTempo = ModOscillo::ScalaZoomIn(vista_.ScalaTempo);
  // 10 is the closest time scale, where zooming in ends.
  abilita("CmdZin", vista_.ScalaTempo != 10);
  abilita("CmdZOut", true);
  DisegnaTracce();
  MostraValoriCursore(xCursore());
}

void FrmLogger::CmdZOut_Click() {
  const int32_t prima = vista_.ScalaTempo;
  vista_.ScalaTempo = ModOscillo::ScalaZoomOut(prima);
  // The step from 50 to 100 turns this button off; CmdZin_Click turns it on again.
  abilita("CmdZOut", !(prima == 50 && vista_.ScalaTempo == 100));
  abilita("CmdZin", true);
  DisegnaTracce();
  MostraValoriCursore(xCursore());
}

void FrmLogger::CmdZoomIn_Click() {
  auto& c = canali_[static_cast<size_t>(CanaleSelezionato)];
  // Changes the selected channel's value scale, not the time scale. The variable goes in too,
  // because the zoom steps depend on it.
  c.ZoomPercento = ModOscillo::ZoomCanaleIn(c.ZoomPercento, c.IdVariabile);
  SalvaSettaggiCanali();
  MostraValoriCursore(xCursore());
  DisegnaTracce();
}

void FrmLogger::CmdZoomOut_Click() {
  auto& c = canali_[static_cast<size_t>(CanaleSelezionato)];
  c.ZoomPercento = ModOscillo::ZoomCanaleOut(c.ZoomPercento, c.IdVariabile);
  SalvaSettaggiCanali();
  MostraValoriCursore(xCursore());
  DisegnaTracce();
}

void FrmLogger::CmdUp_Click() {
  auto& c = canali_[static_cast<size_t>(CanaleSelezionato)];
  c.OffsetPercento = ModOscillo::AltezzaSu(c.OffsetPercento);
  SalvaSettaggiCanali();
  // Used as a redraw: besides laying out the page it moves the arrow to the new height and paints
  // the traces.
  Form_Resize();
  MostraValoriCursore(xCursore());
}

void FrmLogger::CmdDw_Click() {
  auto& c = canali_[static_cast<size_t>(CanaleSelezionato)];
  c.OffsetPercento = ModOscillo::AltezzaGiu(c.OffsetPercento);
  SalvaSettaggiCanali();
  Form_Resize();
  MostraValoriCursore(xCursore());
}

void FrmLogger::CmdReset_Click() {
  ModOscillo::ReimpostaAltezze(canali_);
  Form_Resize();
  SalvaSettaggiCanali();
  DisegnaTracce();
}

void FrmLogger::CmdNext_Click() {
  ModOscillo::PaginaAvanti(vista_, campioni_);
  // Drawn before the values are read, so that the cursor reads the new page.
  DisegnaTracce();
  MostraValoriCursore(xCursore());
  bloccaScorrimento_ = true;
  // One step of the bar is 90 places in campioni_: a view starting at 450 puts the thumb at 5. The
  // flag keeps this from being taken as the user's own scrolling.
  scrl_->setValue(vista_.IndiceInizioVista / 90);
  bloccaScorrimento_ = false;
}

void FrmLogger::CmdPrev_Click() {
  // Works as CmdNext_Click in the other direction, including the quiet update of the thumb.
  ModOscillo::PaginaIndietro(vista_, campioni_);
  DisegnaTracce();
  MostraValoriCursore(xCursore());
  bloccaScorrimento_ = true;
  scrl_->setValue(vista_.IndiceInizioVista / 90);
  bloccaScorrimento_ = false;
}

void FrmLogger::ScrlTime_Scroll() {
  // The thumb's place: the value itself changes only on release.
  const int v = scrl_->sliderPosition();
  // Remembered for ScrlTime_Change, which jumps to this place once the thumb is released.
  indiceScorrimento_ = 90 * v;
  valoreScorrimento_ = v;
  lblTempoScroll_->setCaption(gui::fromAnsi(ModOscillo::TestoScorrimento(campioni_, indiceScorrimento_)));
  lblTempoScroll_->applyFlags(true, true);
}

void FrmLogger::ScrlTime_KeyUp() { lblTempoScroll_->applyFlags(false, true); }

void FrmLogger::ScrlTime_Change() {
  // Ignores changes made by the page itself, including the one further down in this method.
  if (bloccaScorrimento_) return;
  bloccaScorrimento_ = true;
  lblTempoScroll_->applyFlags(false, true);
  const int v = scrl_->Value();
  // An equal value means ScrlTime_Scroll has already noted this place, so the view jumps there: a
  // thumb dragged to 7 starts the view at 630. A different value comes from a step of the bar and
  // turns one page, forward for 8 after 7.
  if (v == valoreScorrimento_) {
    // One more place must follow the index, so an empty or shorter log leaves the view alone.
    if (indiceScorrimento_ >= 0 && static_cast<size_t>(indiceScorrimento_) + 1 < campioni_.size()) {
      vista_.TempoInizioVista = campioni_[static_cast<size_t>(indiceScorrimento_)];
      vista_.IndiceInizioVista = indiceScorrimento_;
      DisegnaTracce();
      MostraValoriCursore(xCursore());
    }
  } else {
    if (v > valoreScorrimento_) {
      ModOscillo::PaginaAvanti(vista_, campioni_);
    } else {
      ModOscillo::PaginaIndietro(vista_, campioni_);
    }
    DisegnaTracce();
    MostraValoriCursore(xCursore());
    // A page need not equal one step, so the thumb is moved to where the view really starts. The
    // value is then read back from the bar, which may have limited it.
    scrl_->setValue(vista_.IndiceInizioVista / 90);
    valoreScorrimento_ = scrl_->Value();
  }
  bloccaScorrimento_ = false;
}

void FrmLogger::PctMostra_Click(int Index) {
  if (Index < 0 || Index >= ModOscillo::kCanali) return;
  auto& c = canali_[static_cast<size_t>(Index)];
  // Switches between -1 and 0, the two values the settings file and the drawing use.
  c.Visibile = c.Visibile == -1 ? 0 : -1;
  auto* pm = get<gui::PictureBox>("PctMostra", Index);
  pm->Cls();
  if (c.Visibile == -1) {
    pm->PaintPicture(*mostraRif_, 0, 0, pm->Width(), pm->Height());
    get<gui::Label>("LblFreccia", Index)->applyFlags(true, true);
    // Shows the name and zoom, as in "Name [x100]", until the next cursor movement writes the
    // value.
    Segnale(Index)->setCaption(
        testoLabel(c.Didascalia + " [x" + std::to_string(c.ZoomPercento) + "]"));
  } else {
    // A hidden channel keeps its name, so the user sees what it holds.
    get<gui::Label>("LblFreccia", Index)->applyFlags(false, true);
    Segnale(Index)->setCaption(testoLabel(c.Didascalia));
  }
  SalvaSettaggiCanali();
  DisegnaTracce();
}

void FrmLogger::LblSignal_MouseDown(int Index, int Button) {
  // Selected before the list opens, because LstVar_Click changes the selected channel.
  EvidenziaCanale(Index);
  // 2 is the right button; other buttons just select.
  if (Button != 2) return;
  const QString d = gui::fromAnsi(canali_[static_cast<size_t>(Index)].Didascalia);
  for (int i = 0; i < lstVar_->ListCount(); ++i)
    if (lstVar_->List(i) == d) {
      // Marking the current variable can raise Click, which would count as a choice. If two names
      // are equal, the last one stays marked.
      bloccaLista_ = true;
      lstVar_->setListIndex(i);
      bloccaLista_ = false;
    }
  lstVar_->setTop(Segnale(Index)->Top());
  lstVar_->applyFlags(true, true);
  lstVar_->raise();
}

void FrmLogger::LstVar_Click() {
  if (bloccaLista_) return;
  // Held to the end because events are let through below: a further click on the list is ignored
  // while the log is decoded.
  bloccaLista_ = true;
  const int i = lstVar_->ListIndex();
  if (i >= 0 && static_cast<size_t>(i) < variabili_.size()) {
    auto& c = canali_[static_cast<size_t>(CanaleSelezionato)];
    ModOscillo::ScegliVariabile(c, variabili_[static_cast<size_t>(i)],
                                ModOscillo::IndiceNome(dictionary().IdLingua()));
    Segnale(CanaleSelezionato)->setCaption(gui::fromAnsi(c.Didascalia));
    lstVar_->applyFlags(false, true);
    // Lets the list disappear before the decoding starts.
    platform::pumpEvents();
    SalvaSettaggiCanali();
    mostraBarra(true);
    // The samples were decoded for the channels as they were, so a new variable needs the file
    // read again.
    decodifica();
    mostraBarra(false);
    DisegnaTracce();
  }
  bloccaLista_ = false;
}

void FrmLogger::Pct_MouseMove(double X) {
  // Left of the margin lie the arrows, not data, so the cursor stays where it was.
  if (X >= vista_.MargineSinistro) MostraValoriCursore(X);
}

void FrmLogger::MostraValoriCursore(double X) {
  // The line moves even when no sample is found there; the captions then keep their last values.
  lneCursor_->setPoints(X, 0, X, pct_->Height());
  // File values come from the decoded samples, live ones from the run-mode buffers, with times
  // counted from the start of the recording.
  const ModOscillo::Lettura l =
      vistaFile() ? ModOscillo::LetturaFile(X, vista_, campioni_, obd_, canali_)
                  : ModOscillo::LetturaLive(X, vista_, ModLogger::CampioniRunMode, ModLogger::CampioniRunModeObd,
                                            canali_, ModLogger::InizioRegistrazione[0]);
  if (!l.trovata) return;
  // From now on a language change also refreshes the read-out.
  letturaMostrata_ = true;
  for (int k = 0; k < ModOscillo::kCanali; ++k) {
    const auto& c = canali_[static_cast<size_t>(k)];
    // A hidden channel shows its name without a value.
    Segnale(k)->setCaption(c.Visibile == -1 ? testoLabel(ModOscillo::TestoCanale(c, l.grezzi[static_cast<size_t>(k)],
                                                                                   separatore()))
                                            : testoLabel(c.Didascalia));
  }
  lblTime_->setCaption(testoLabel(ModOscillo::TestoTempo(l.T)));
  const std::string obd =
      ModOscillo::TestoObd(l.obd, {testoT(15), testoT(16), testoT(17), testoT(18)});
  const QString testo = testoLabel(obd);
  // Runs on each mouse movement, so an unchanged text is not set again.
  if (lblObd_->Caption() != testo) lblObd_->setCaption(testo);
}

}  // namespace logger
