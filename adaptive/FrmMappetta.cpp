/*
 * Drives a tool window that mirrors live ECU data and turns button clicks into ECU operations.
 * Data comes in through AggiornaVariabiliMappettaSatellite, which reads the shared block values
 * and tables and refills the grid only when the table differs from the one last shown. Requests go
 * out in two steps: the open, save and reset buttons only write "1" in their tag, and Timer1_Timer
 * later reads it, asks for a file if needed and queues the operation once the shared slot
 * OperazioneRichiesta is free. Form_Resize computes the geometry, so the constructor creates the
 * controls with placeholder boxes and calls it last.
 */
#include "adaptive/FrmMappetta.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/FiltriFile.h"
#include "gui/FlexGrid.h"
#include "gui/FormTimer.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "core/ModPipe.h"
#include "maps/ModRetta.h"
#include "obd/LogicaObd.h"

namespace adaptive {

namespace {

enum class GlifoMappetta { Apri, Salva, Azzera, Copia };

// Draws the button picture in code on a transparent 24 x 24 pixmap, so the coordinates in each
// case are pixels within that square.
QPixmap glifo(GlifoMappetta g) {
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter q(&p);
  q.setRenderHint(QPainter::Antialiasing);
  q.setPen(QPen(QColor(40, 40, 90), 2));
  switch (g) {
    case GlifoMappetta::Apri:
      q.setBrush(QColor(240, 200, 90));
      q.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(10, 7), QPointF(12, 9), QPointF(21, 9), QPointF(21, 20),
                               QPointF(3, 20)}));
      break;
    case GlifoMappetta::Salva:
      q.setBrush(QColor(90, 120, 200));
      q.drawRect(QRectF(4, 4, 16, 16));
      q.setBrush(Qt::white);
      q.drawRect(QRectF(8, 4, 8, 6));
      break;
    case GlifoMappetta::Azzera:
      q.setPen(QPen(QColor(200, 40, 40), 3));
      q.drawLine(QPointF(5, 5), QPointF(19, 19));
      q.drawLine(QPointF(19, 5), QPointF(5, 19));
      break;
    case GlifoMappetta::Copia:
      q.setBrush(Qt::white);
      q.drawRect(QRectF(7, 3, 12, 14));
      q.drawRect(QRectF(4, 7, 12, 14));
      break;
  }
  return p;
}

// Rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; the layout uses it for
// positions, while fx below drops the fraction for sizes.
int32_t cl(double x) { return static_cast<int32_t>(gui::roundHalfEven(x)); }
double fx(double x) { return std::trunc(x); }

// The filter arrives as "description|patterns". The bar becomes Qt's ";;" separator and only the
// first part is passed on, because Qt takes the patterns from the parentheses in the description.
// A cancelled dialog gives an empty string, which Timer1_Timer takes as nothing to do.
std::string sceltaPredefinita(bool salva, const std::string& filtro, const std::string& cartella) {
  QString f = QString::fromStdString(filtro);
  f.replace('|', ";;");
  const QString c = QString::fromStdString(cartella);
  const QString n = salva ? QFileDialog::getSaveFileName(nullptr, QString(), c, f.section(";;", 0, 0))
                          : QFileDialog::getOpenFileName(nullptr, QString(), c, f.section(";;", 0, 0));
  return n.toStdString();
}

}  // namespace

// The dictionary is taken from the main window when the owner sits inside one; otherwise the page
// gets a default environment. The page deletes itself on closing, so a caller must not keep the
// pointer beyond that.
mainwindow::PaginaMDI* CreaFrmMappetta(QWidget* owner) {
  gui::FormsEnvironment env;
  if (auto* m = qobject_cast<mainwindow::MDIFrm*>(owner ? owner->window() : nullptr)) env.dictionary = &m->Dizionario();
  return new FrmMappetta(owner, env);
}

FrmMappetta::FrmMappetta(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmMappetta", {6600, 7400}, owner, env) {
  setObjectName(QStringLiteral("FrmMappetta"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  // The box is only a placeholder: Form_Resize gives the controls their real place and size.
  auto descrivi = [](gui::ControlKind k, const char* n, int i = -1) {
    gui::ControlSpec s;
    s.kind = k;
    s.name = n;
    s.index = i;
    s.box = {100, 100, 500, 300};
    s.font = {"Tahoma", 9, false};
    return s;
  };
  grid_ = add<gui::FlexGrid>(descrivi(gui::ControlKind::FlexGrid, "GrdMappetta"));
  // The grid is sized to its cells: it never scrolls.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Colours are held as blue, green, red from the high byte down, so these are green, yellow and
  // red, in the order of the ShpRegione indexes.
  const gui::BgrColor colori[] = {0x00FF00, 0x00FFFF, 0x0000FF};
  for (int i = 0; i < 3; ++i) {
    gui::ControlSpec s = descrivi(gui::ControlKind::Shape, "ShpRegione", i);
    s.font = {};
    auto* r = add<gui::Shape>(s);
    r->setBackStyle(1);
    r->setBackColor(colori[i]);
    r->setBorderStyle(0);
  }
  const std::pair<const char*, GlifoMappetta> tasti[] = {{"CmdMappaOpen", GlifoMappetta::Apri},
                                                          {"CmdMappaSave", GlifoMappetta::Salva},
                                                          {"CmdMappaReset", GlifoMappetta::Azzera},
                                                          {"CmdClipMatrix", GlifoMappetta::Copia}};
  for (auto [n, g] : tasti) {
    gui::ControlSpec s = descrivi(gui::ControlKind::KqButton, n);
    // Tag "0" means no click is pending; the click handlers set "1" and Timer1_Timer puts it back
    // to "0".
    s.tag = "0";
    auto* b = add<gui::KqButton>(s);
    b->setPicture(glifo(g));
    b->setPictureLayout(gui::KqButton::PictureAlone);
  }
  for (const char* n : {"LblShortTerm", "LblLongTerm", "LblStatusB1", "LblStatusB2"}) {
    auto* l = add<gui::Label>(descrivi(gui::ControlKind::Label, n));
    l->setBackStyle(0);
    l->setAlignment(2);
  }
  for (const char* n : {"LblPidVal03_B1", "LblPidVal03_B2", "LblPidVal06", "LblPidVal07", "LblPidVal08", "LblPidVal09"}) {
    gui::ControlSpec s = descrivi(gui::ControlKind::Label, n);
    s.backColor = 0xFFFFFF;
    auto* l = add<gui::Label>(s);
    l->setBorderStyle(1);
    l->setAlignment(2);
  }
  gui::ControlSpec t;
  t.kind = gui::ControlKind::Timer;
  t.name = "Timer1";
  auto* timer = add<gui::FormTimer>(t);
  timer->setInterval(250);
  timer->setEnabled(true);
  connect(timer, &gui::FormTimer::Timer, this, [this] { Timer1_Timer(); });
  connect(get<gui::KqButton>("CmdMappaOpen"), &gui::KqButton::Click, this, [this] { CmdMappaOpen_Click(); });
  connect(get<gui::KqButton>("CmdMappaSave"), &gui::KqButton::Click, this, [this] { CmdMappaSave_Click(); });
  connect(get<gui::KqButton>("CmdMappaReset"), &gui::KqButton::Click, this, [this] { CmdMappaReset_Click(); });
  connect(get<gui::KqButton>("CmdClipMatrix"), &gui::KqButton::Click, this, [this] { CmdClipMatrix_Click(); });
  connect(this, &gui::Page::Activate, this, [this] { Form_Activate(); });

  // The load.
  auto* mdi = mainwindow::MDIFrm::Istanza();
  if (mdi) setWindowIcon(mdi->windowIcon());
  CaricaLingua();
  // Bit 0x40 chooses the pressure step of the row headers: row 3 reads 384 with step 128 and 192
  // with step 64. It must be set before Form_Resize, which writes those headers.
  ModMain::ScalaPressioneMappa = (ModBlck::ValoreBlocco(3, 33) & 0x40) ? 128 : 64;
  ColonnaCursore = RigaCursore = 1;
  if (mdi) setWindowTitle(mdi->windowTitle());
  ModMain::MappettaAperta = 1;
  // One header row and one header column around the 15 x 8 cells, hence 16 and 9; Form_Resize uses
  // the same two numbers for the final grid size.
  grid_->setCols(9);
  grid_->setRows(16);
  grid_->setFixedRows(1);
  grid_->setFixedCols(1);
  for (int c = 0; c < 9; ++c) grid_->setColAlignment(c, gui::flexAlignCenterCenter);
  // Until this is set, layoutHook ignores layout calls, which could otherwise reach Form_Resize
  // while controls it looks up by name are still missing.
  costruito_ = true;
  Form_Resize();
}

FrmMappetta::~FrmMappetta() { ModMain::MappettaAperta = 0; }

// Texts are found by their distance from the section marker, so the order of entries in the
// dictionary matters. BaseTesti, the entry after the marker, is kept for the loop status texts: a
// status index of 2 reads entry m + 3.
void FrmMappetta::CaricaLingua() {
  const int m = gui::findMarker(dictionary(), "[Frm_MapObd]", 0);
  BaseTesti = m + 1;
  DidascaliaControllo("LblShortTerm", -1, gui::dictText(dictionary(), m + 17));
  DidascaliaControllo("LblLongTerm", -1, gui::dictText(dictionary(), m + 18));
  DidascaliaControllo("LblStatusB1", -1, gui::dictText(dictionary(), m + 30));
  DidascaliaControllo("LblStatusB2", -1, gui::dictText(dictionary(), m + 31));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// A single space matches neither a full table nor an empty one, so the next update refills the
// grid even if the data has not changed.
void FrmMappetta::Form_Activate() { UltimaTabellaMostrata = " "; }

void FrmMappetta::AggiornaVariabiliMappettaSatellite() {
  const double ora = ModGlobFunct::TempoMicrosecondi();
  // The table is asked for again at most every 2000000 microseconds, two seconds, and only when no
  // other operation holds the slot.
  if (ora > ProssimaRichiestaTabella && ModMain::OperazioneRichiesta == 0) {
    ModMain::RichiediOperazione(33, false);
    ProssimaRichiestaTabella = ora + 2000000;
  }
  ColonnaCursore = ModMain::ColonnaObdCorrente();
  RigaCursore = maps::ModRetta::RigaCorrente();
  // The cursor counts cells from 0 while the grid counts its header too, hence the + 1. The colour
  // call works on the grid's current cell, so the old cell must be repainted before Row and Col
  // move, and the new one marked yellow afterwards.
  if (grid_->Row() != RigaCursore + 1 || grid_->Col() != ColonnaCursore + 1) {
    grid_->setCellBackColor(grid_->BackColor() == gui::kNoColor ? 0xFFFFFF : grid_->BackColor());
    grid_->setRow(RigaCursore + 1);
    grid_->setCol(ColonnaCursore + 1);
    grid_->setCellBackColor(0x0000FFFF);
  }
  if (ModBlck::TabellaTRisult != UltimaTabellaMostrata) {
    UltimaTabellaMostrata = ModBlck::TabellaTRisult;
    AggiornaGrigliaMappetta(UltimaTabellaMostrata);
  }
  AggiornaParametriObdMappettaSatellite();
}

void FrmMappetta::AggiornaGrigliaMappetta(const std::string& tabella) {
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 8; ++c)
      grid_->setTextMatrix(r + 1, c + 1, QString::number(obd::CellaTabella(tabella, r, c)));
}

// Block 12 supplies everything here. Its value 0 below 1 puts dashes in all six labels and ends
// the update; otherwise each reading needs its own validity value above 0 and also bit 0x04 of
// value 2 in block 2.
void FrmMappetta::AggiornaParametriObdMappettaSatellite() {
  const QString trattini = QStringLiteral(" - - ");
  // The caption is written only when it differs, which spares needless repaints on frequent
  // updates. A null tip leaves the tooltip as it is, while a pointer to an empty string clears it.
  auto imposta = [this](const char* n, const QString& t, const QString* tip) {
    auto* l = get<gui::Label>(n);
    if (l->Caption() != t) l->setCaption(t);
    if (tip) l->setToolTipText(*tip);
  };
  auto v = [](int i) { return ModBlck::ValoreBlocco(12, i); };
  if (v(0) < 1) {
    for (const char* n : {"LblPidVal06", "LblPidVal07", "LblPidVal08", "LblPidVal09", "LblPidVal03_B1",
                          "LblPidVal03_B2"})
      imposta(n, trattini, nullptr);
    return;
  }
  const bool acceso = (ModBlck::ValoreBlocco(2, 2) & 0x04) != 0;
  const QString vuoto;
  // Both banks share validity value 18 but read their own status, 26 and 27. The text also goes
  // into the tooltip, where it can be read in full if the label is too narrow.
  for (auto [n, i] : {std::pair<const char*, int>{"LblPidVal03_B1", 26}, {"LblPidVal03_B2", 27}}) {
    if (v(18) > 0 && acceso) {
      const QString t = gui::dictText(dictionary(), BaseTesti + obd::StatoPid03(v(i)));
      imposta(n, t, &t);
    } else {
      imposta(n, trattini, &vuoto);
    }
  }
  // Each row pairs a label with the index of its validity value and that of its raw trim, so
  // LblPidVal07 shows value 34 only while value 20 is above 0.
  const struct {
    const char* n;
    int valido, grezzo;
  } pid[] = {{"LblPidVal06", 19, 30}, {"LblPidVal07", 20, 34}, {"LblPidVal08", 21, 38}, {"LblPidVal09", 22, 42}};
  for (const auto& p : pid) {
    if (v(p.valido) > 0 && acceso)
      imposta(p.n, QString::fromStdString(obd::TestoTrim(v(p.grezzo), ModMain::SeparatoreDecimale)), nullptr);
    else
      imposta(p.n, trattini, &vuoto);
  }
}

void FrmMappetta::DisponiRegioniCarico() {
  const double W = width() > 0 ? Page::ScaleHeight() : 0;
  (void)W;
  // The bands take their width from the page height: a height of 7400 gives 148.
  const double larghezza = fx(ScaleHeight() / 1000 * 20);
  // The bands are worked out from the grid's current top, height and row heights, so this must run
  // after the grid has its final size, as at the end of Form_Resize. A band without height is
  // hidden.
  const auto reg = obd::RegioniCarico(ModBlck::ByteConfigurazione[2], ModBlck::ByteConfigurazione[3], grid_->Top(),
                                      grid_->Height(), grid_->RowHeight(0), grid_->RowHeight(1));
  for (int i = 0; i < 3; ++i) {
    auto* s = get<gui::Shape>("ShpRegione", i);
    const auto& r = reg[static_cast<size_t>(i)];
    s->Move(grid_->Left() + grid_->Width(), r.top, larghezza, r.height);
    s->setVisible(r.height > 0);
  }
}

void FrmMappetta::layoutHook() {
  if (costruito_) Form_Resize();
}

// Sizes are thousandths of the page, so the window scales as a whole. The order matters: heights
// come before the tops that add them up, widths before the lefts that follow from them, and the
// grid is fitted to whole cells last. Nothing is done when both sides are below 300.
void FrmMappetta::Form_Resize() {
  const double Wd = ScaleWidth(), H = ScaleHeight();
  if (Wd < 300 && H < 300) return;
  const int32_t W = cl(Wd);
  const double g = fx(W / 1000.0 * 20);
  auto hh = [&](double n) { return fx(H * n / 1000); };
  auto ww = [&](double n) { return fx(W * n / 1000); };
  auto c = [this](const char* n) { return control(n); };
  for (const char* n : {"CmdMappaOpen", "CmdMappaSave", "CmdMappaReset", "CmdClipMatrix"}) c(n)->setHeight(hh(70));
  for (const char* n : {"LblShortTerm", "LblLongTerm"}) c(n)->setHeight(hh(50));
  for (const char* n : {"LblPidVal03_B1", "LblPidVal03_B2", "LblPidVal06", "LblPidVal07", "LblPidVal08",
                        "LblPidVal09", "LblStatusB1", "LblStatusB2"})
    c(n)->setHeight(hh(70));
  grid_->Move(grid_->Left(), hh(20), grid_->Width(), hh(640));
  // The buttons hang below the grid's nominal height, not the slightly smaller one it gets later
  // when fitted to its cells. The 75 twips are five pixels at 15 twips each.
  const double topTasti = cl(grid_->Top() + grid_->Height() + 75);
  for (const char* n : {"CmdMappaOpen", "CmdMappaSave", "CmdMappaReset", "CmdClipMatrix"}) c(n)->setTop(topTasti);
  for (const char* n : {"LblShortTerm", "LblLongTerm"}) c(n)->setTop(topTasti + 75);
  const double riga1 = cl(c("CmdMappaOpen")->Top() + c("CmdMappaOpen")->Height() + 75);
  for (const char* n : {"LblStatusB1", "LblPidVal03_B1", "LblPidVal06", "LblPidVal07"}) c(n)->setTop(riga1);
  const double riga2 = cl(c("LblStatusB1")->Top() + c("LblStatusB1")->Height() + 75);
  for (const char* n : {"LblStatusB2", "LblPidVal03_B2", "LblPidVal08", "LblPidVal09"}) c(n)->setTop(riga2);
  grid_->setWidth(ww(930));
  for (const char* n : {"CmdMappaOpen", "CmdMappaSave", "CmdMappaReset", "CmdClipMatrix"}) c(n)->setWidth(ww(80));
  for (const char* n : {"LblStatusB1", "LblStatusB2"}) c(n)->setWidth(ww(90));
  for (const char* n : {"LblPidVal03_B1", "LblPidVal03_B2"}) c(n)->setWidth(ww(500));
  for (const char* n : {"LblPidVal06", "LblPidVal07", "LblPidVal08", "LblPidVal09", "LblLongTerm", "LblShortTerm"})
    c(n)->setWidth(ww(150));
  for (const char* n : {"GrdMappetta", "LblStatusB1", "LblStatusB2", "CmdMappaOpen"}) c(n)->setLeft(g);
  // Places a control to the right of another with gap g. It reads the neighbour's current left and
  // width, so the calls must run from left to right.
  auto dopo = [&](const char* n, const char* prima) { c(n)->setLeft(c(prima)->Left() + c(prima)->Width() + g); };
  dopo("CmdMappaSave", "CmdMappaOpen");
  dopo("CmdMappaReset", "CmdMappaSave");
  dopo("CmdClipMatrix", "CmdMappaReset");
  dopo("LblPidVal03_B1", "LblStatusB1");
  c("LblPidVal03_B2")->setLeft(c("LblPidVal03_B1")->Left());
  dopo("LblPidVal06", "LblPidVal03_B1");
  c("LblPidVal08")->setLeft(c("LblPidVal06")->Left());
  c("LblShortTerm")->setLeft(c("LblPidVal06")->Left());
  dopo("LblPidVal07", "LblPidVal06");
  c("LblPidVal09")->setLeft(c("LblPidVal07")->Left());
  c("LblLongTerm")->setLeft(c("LblPidVal07")->Left());
  // The grid's whole pixels shared out in whole pixels: a share with a
  // fraction is shown rounded, the cells outgrow the grid, and its last row,
  // cut at the bottom, scrolls the first out of sight when it becomes
  // current.
  const double colW = gui::floorInt(gui::floorInt(grid_->Width() / 15) / static_cast<double>(grid_->Cols())) * 15.0;
  const double rowH = gui::floorInt(gui::floorInt(grid_->Height() / 15) / static_cast<double>(grid_->Rows())) * 15.0;
  for (int i = 0; i < grid_->Cols(); ++i) {
    grid_->setColWidth(i, colW);
    // Headers rise by 512 for each column, from 0 in the corner to 4096 in the last; the row loop
    // below starts at 1 and so leaves the corner alone.
    grid_->setTextMatrix(0, i, QString::number(i * 512));
  }
  const std::vector<int32_t>* b14 = ModBlck::BlocchiEcu.size() > 14 ? &ModBlck::BlocchiEcu[14].Valori : nullptr;
  for (int i = 0; i < grid_->Rows(); ++i) {
    grid_->setRowHeight(i, rowH);
    if (i >= 1) {
      QString t = QString::number(i * ModMain::ScalaPressioneMappa);
      // Rows 1 to 15 add values 30 to 44 of block 14 after the pressure. If the block or the value
      // is absent, the pressure stands alone.
      if (b14 && static_cast<size_t>(29 + i) < b14->size()) t += " " + QString::number((*b14)[static_cast<size_t>(29 + i)]);
      grid_->setTextMatrix(i, 0, t);
    }
  }
  // Its frame comes on top of the cells.
  const double bordo = gui::pixelsToTwips(2 * grid_->frameWidth(), gui::logicalDpi(grid_));
  grid_->Move(grid_->Left(), grid_->Top(), colW * 9 + bordo, rowH * 16 + bordo);
  // The bands follow the grid's final frame, so this comes after the last Move.
  DisponiRegioniCarico();
  const int f = obd::DimensioneFontMappetta(W);
  for (gui::Control* x : controls())
    if (x->hasFont()) x->setFontSize(f);
}

// The three handlers only leave a mark. The work waits for Timer1_Timer, which acts when the
// operation slot is free, so a click made while it is busy is not lost.
void FrmMappetta::CmdMappaOpen_Click() { get<gui::KqButton>("CmdMappaOpen")->setTag("1"); }
void FrmMappetta::CmdMappaSave_Click() { get<gui::KqButton>("CmdMappaSave")->setTag("1"); }
void FrmMappetta::CmdMappaReset_Click() { get<gui::KqButton>("CmdMappaReset")->setTag("1"); }

// Row and Col set one corner of the selection, RowSel and ColSel the opposite one, so the copy
// takes the cells without their headers. The current cell is moved to the first one by this; the
// next update sets it back to the cursor.
void FrmMappetta::CmdClipMatrix_Click() {
  QApplication::clipboard()->clear();
  grid_->setRow(1);
  grid_->setCol(1);
  grid_->setRowSel(grid_->Rows() - 1);
  grid_->setColSel(grid_->Cols() - 1);
  QApplication::clipboard()->setText(
      QString::fromLatin1(ModGlobFunct::GrigliaInTesto(gui::selezioneGriglia(*grid_)).c_str()));
}

// Works in two stages. With an operation waiting, a tick only tries to hand it over; otherwise it
// looks for a marked button, gathers the file and leaves the operation waiting. Marks set in the
// meantime stay until a later tick.
void FrmMappetta::Timer1_Timer() {
  using ModMain::OperazioneRichiesta;
  // A chosen file (or a reset) waits for the slot; nothing replaces another
  // page's code.
  if (operazioneInAttesa_ != 0) {
    if (OperazioneRichiesta != 0) return;
    // The file name is put in place before the request, so it is already there when the operation
    // starts.
    if (operazioneInAttesa_ == 38) ModMain::FileConfigurazioneDaCaricare = fileInAttesa_;
    if (operazioneInAttesa_ == 8) ModMain::FileConfigurazioneDaSalvare = fileInAttesa_;
    // A refused request leaves operation and file untouched, and the next tick tries again. The
    // file name is cleared only after the save that uses it.
    if (ModMain::RichiediOperazione(operazioneInAttesa_, true)) {
      if (operazioneInAttesa_ == 8 && ModMain::StatoConnessione == 4) ModMain::SalvaMemoriaSuFile(fileInAttesa_);
      operazioneInAttesa_ = 0;
      fileInAttesa_.clear();
    }
    return;
  }
  if (OperazioneRichiesta != 0) return;
  auto segnato = [this](const char* n) {
    const auto x = obd::NumeroVoce(get<gui::KqButton>(n)->Tag());
    return x && *x == 1;
  };
  const std::string filtro = ModLingue::TestoProdotto(gui::NomeTipoFile(gui::TipoFile::Mappe)) + " (*.tun *." +
                             ModMain::EstensioneFileConfigurazione + ")|*.tun;*." + ModMain::EstensioneFileConfigurazione;
  auto scegli = [&](bool salva) {
    // The busy marker keeps other pages from queueing while the dialog shows.
    OperazioneRichiesta = 104;
    const std::string n = ScegliFile ? ScegliFile(salva, filtro, ModMain::CartellaDati)
                                     : sceltaPredefinita(salva, filtro, ModMain::CartellaDati);
    // The slot is released only if it still holds the marker, so an operation set while the dialog
    // was open is not wiped. Ticks that arrive during the dialog see the marker and return.
    if (OperazioneRichiesta == 104) OperazioneRichiesta = 0;
    return n;
  };
  auto* mdi = mainwindow::MDIFrm::Istanza();
  int32_t codice = 0;
  std::string file;
  // One button is served per tick, in the order open, reset, save. Each tag is cleared before its
  // dialog opens, so one click asks only once, and a cancelled dialog leaves codice at 0.
  if (segnato("CmdMappaOpen")) {
    get<gui::KqButton>("CmdMappaOpen")->setTag("0");
    ModMain::FileConfigurazioneDaCaricare.clear();
    file = scegli(false);
    if (!file.empty() && ModGlobFunct::EsisteFile(file)) codice = 38;
  } else if (segnato("CmdMappaReset")) {
    get<gui::KqButton>("CmdMappaReset")->setTag("0");
    codice = 32;
  } else if (segnato("CmdMappaSave")) {
    get<gui::KqButton>("CmdMappaSave")->setTag("0");
    ModMain::FileConfigurazioneDaSalvare.clear();
    file = scegli(true);
    if (!file.empty()) {
      codice = 8;
      if (mdi) mdi->AggiornaTitolo();
    }
  }
  if (codice == 0) return;
  operazioneInAttesa_ = codice;
  fileInAttesa_ = file;
  // Tries at once instead of waiting for the next tick. The call cannot nest further, since the
  // waiting branch returns on every path.
  Timer1_Timer();
}

}  // namespace adaptive
