/*
 * Edits the injection map in a grid and asks for each change to be written to the ECU. An edit
 * first takes the undo copy, then changes the grid's texts through celle_, reads them back into
 * ModBlck::MappaIniezione and requests operation 11. The selection state decides which cells an
 * edit touches: 1 to 3 a coloured band, 6 and 7 a band limit, 8 the free selection. Edit controls
 * switched off by a step or an undo stay off until AbilitaTasti. AggiornaCursMappa moves the live
 * marker and sends whatever had to wait, while VisualizzaPuntoMatrice draws the correction bar.
 */
#include "maps/FrmMatrix.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"
#include "gui/PictureStore.h"
#include "gui/AnsiText.h"
#include "gui/CheckBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/PictureBox.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"
#include "maps/UndoMappa.h"

namespace maps {

namespace {

using gui::RGB;

// Twips. Buttons 495 high at a step of 555 leave a gap of 60; slot 5 starts at 240 + 5 x 555 =
// 3015.
constexpr double kTastoL = 810, kTastoH = 495, kTastoSx = 120, kTastoPasso = 555;
constexpr double kGrigliaSx = 1080, kGrigliaSu = 240;
const gui::BgrColor kGrigio = RGB(128, 128, 128);
const gui::BgrColor kTestoSpento = RGB(110, 110, 110);
// Each band has a strong colour when selected and a light one otherwise. GrdInj_Click recognises
// the band by these colours, so a change here must keep the three pairs distinct.
const gui::BgrColor kVerde = RGB(0, 255, 0), kVerdeChiaro = RGB(192, 255, 192);
const gui::BgrColor kGiallo = RGB(255, 255, 0), kGialloChiaro = RGB(255, 255, 206);
const gui::BgrColor kRosso = RGB(255, 0, 0), kRossoChiaro = RGB(255, 176, 176);
const gui::BgrColor kNero = RGB(0, 0, 0), kBianco = RGB(255, 255, 255);
const gui::BgrColor kOmbra = RGB(160, 160, 160);
const gui::BgrColor kOliva = RGB(128, 128, 0);

// Key codes for C, V, Enter and Esc; kCtrl is compared with the whole shift state, so Ctrl
// together with Shift does not match.
constexpr int kTastoC = 67, kTastoV = 86, kCtrl = 2, kInvio = 13, kEsc = 27;

// The grid seen as cells for the edits.
class CelleFlexGrid : public CelleGriglia {
 public:
  // Keeps a bare pointer and does not own the grid, which must outlive the adapter.
  explicit CelleFlexGrid(gui::FlexGrid* g) : g_(g) {}
  QString Testo(int riga, int colonna) const override { return g_->TextMatrix(riga, colonna); }
  void Imposta(int riga, int colonna, const QString& testo) override { g_->setTextMatrix(riga, colonna, testo); }

 private:
  gui::FlexGrid* g_;
};

// The buttons' pictures, drawn as simple glyphs on a transparent square.
enum class Glifo { Su, Giu, Annulla, Assi, Retta, Tabelle };

// A square picture on a transparent ground, drawn smooth with one pen and
// brush to start from.
template <class Disegno>
QPixmap disegnaQuadrato(int lato, const QPen& penna, const QColor& pieno, Disegno disegno) {
  return gui::DisegnaImmagine(lato, lato, [&](QPainter& q) {
    q.setPen(penna);
    q.setBrush(pieno);
    disegno(q);
  });
}

QPixmap disegnaGlifo(Glifo g) {
  return disegnaQuadrato(28, QPen(QColor(40, 40, 90), 2.5), QColor(40, 40, 90), [g](QPainter& q) {
  switch (g) {
    case Glifo::Su: q.drawPolygon(QPolygonF({QPointF(14, 5), QPointF(24, 21), QPointF(4, 21)})); break;
    case Glifo::Giu: q.drawPolygon(QPolygonF({QPointF(14, 23), QPointF(24, 7), QPointF(4, 7)})); break;
    case Glifo::Annulla: {
      q.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree: from twelve o'clock, 250 degrees
      // clockwise. The arrowhead drawn next sits on the arc's start.
      q.drawArc(QRectF(6, 7, 16, 16), 90 * 16, -250 * 16);
      q.setBrush(QColor(40, 40, 90));
      q.drawPolygon(QPolygonF({QPointF(14, 2), QPointF(14, 12), QPointF(8, 7)}));
      break;
    }
    case Glifo::Assi:
      q.drawLine(QPointF(5, 3), QPointF(5, 23));
      q.drawLine(QPointF(5, 23), QPointF(25, 23));
      q.setPen(QPen(QColor(200, 60, 40), 2));
      for (int i = 0; i < 4; ++i) q.drawLine(QPointF(9 + 5 * i, 20), QPointF(9 + 5 * i, 25));
      break;
    case Glifo::Retta:
      q.setBrush(Qt::NoBrush);
      q.drawRect(QRectF(3, 3, 22, 22));
      q.setPen(QPen(QColor(200, 60, 40), 2.5));
      q.drawLine(QPointF(6, 21), QPointF(22, 7));
      break;
    case Glifo::Tabelle:
      q.setBrush(Qt::NoBrush);
      q.drawRect(QRectF(3, 5, 22, 18));
      q.setPen(QPen(QColor(40, 40, 90), 1.5));
      for (int i = 1; i < 3; ++i) q.drawLine(QPointF(3, 5 + 6 * i), QPointF(25, 5 + 6 * i));
      q.drawLine(QPointF(12, 5), QPointF(12, 23));
      break;
  }
  });
}

// The live cursor: a small marker at the cell's left, the value still readable.
QPixmap cursoreMappa() {
  return disegnaQuadrato(12, QPen(QColor(0, 0, 0), 1), QColor(220, 30, 30),
                         [](QPainter& q) { q.drawEllipse(QRectF(1, 1, 10, 10)); });
}

int32_t arrotondaBarra(double x) {
  // Checked before the cast, because converting NaN or a value beyond the integer range is
  // undefined in C++.
  if (std::isnan(x) || std::abs(x) > static_cast<double>(std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(gui::roundHalfEven(x));
}

// The section marker's index among the entries of the current language, -1
// when it is missing (the texts after it then stay empty).
int marcatoreLinguaCorrente(const gui::TextSource& d, const std::string& marcatore) {
  const int lang = d.IdLingua();
  for (int i = 0; i <= d.UboundVoci(); ++i)
    if (d.VoceDizionario(lang, i) == marcatore) return i;
  return -1;
}

}  // namespace

// Keeps two smoothed injection times, A while alimentazione is 0 and risInj is not positive, B
// otherwise, and returns their relative difference with 128 standing for the whole. With A 400, B
// 500 and a new time of 480 in the first case, A becomes 300 + 120 = 420 and the result is 80 /
// 500 x 128 = 20.48, rounded to 20.
int32_t ValoreBarraCorrezione(LettureBarra& l, bool chiave, int32_t alimentazione, int32_t risInj, int32_t tempoOn) {
  if (!chiave) {
    // -1 means not yet measured. With the key off both readings are forgotten, so the next start
    // does not compare against old times.
    l.A = l.B = -1;
    return 0;
  }
  double v;
  bool divisibile;
  if (alimentazione == 0 && risInj <= 0) {
    l.A = arrotondaBarra(0.75 * l.A + 0.25 * tempoOn);
    // There is nothing to compare until the other reading exists. The divisor is that other
    // reading, not the one just updated.
    if (l.B == -1) return 0;
    divisibile = l.B != 0;
    v = divisibile ? static_cast<double>(l.B - l.A) / l.B * 128 : 0;
  } else {
    l.B = arrotondaBarra(0.75 * l.B + 0.25 * tempoOn);
    if (l.A == -1) return 0;
    divisibile = l.A != 0;
    v = divisibile ? static_cast<double>(l.B - l.A) / l.A * 128 : 0;
  }
  const double r = gui::roundHalfEven(v);
  // A zero divisor or a result too large for the integer falls back to the plain difference of the
  // two times.
  if (!divisibile || std::abs(r) > std::numeric_limits<int32_t>::max()) return l.B - l.A;
  return static_cast<int32_t>(r);
}

// Starts from the size the column width suggests and goes down in steps of 2 until the sample text
// fits. A column of 600 twips is 40 pixels at 96 dpi, so it starts at 14 points with 35 pixels to
// fill. Size 8 is the floor and is accepted without measuring.
int DimensioneCaratteriGriglia(double larghezzaColonna, const QFont& carattere, const QString& separatore, double dpi) {
  int punti = larghezzaColonna > 570 ? 14 : larghezzaColonna > 450 ? 12 : larghezzaColonna > 405 ? 10 : 8;
  // The widest header, an injection time such as "10,8", must fit its
  // column inside the cell's margins; a smaller size rather than a cut text.
  const int spazio = gui::twipsToPixels(larghezzaColonna, dpi) - 5;
  const QString campione = QStringLiteral("88") + separatore + QStringLiteral("8");
  for (; punti > 8; punti -= 2) {
    QFont f = carattere;
    f.setPointSizeF(punti);
    if (QFontMetrics(f).horizontalAdvance(campione) <= spazio) break;
  }
  return punti;
}

FrmMatrix::FrmMatrix(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmMatrix", gui::kPageSize, parent, env) {
  setObjectName(QStringLiteral("FrmMatrix"));
  setKeyPreview(true);

  // One line of the control table: kind, name, box, and the element index
  // and container where they apply.
  auto riga = [](gui::ControlKind tipo, const char* nome, gui::TwipsRect box, gui::FontSpec carattere = {},
                 int indice = -1, const char* contenitore = "") {
    gui::ControlSpec s;
    s.kind = tipo;
    s.name = nome;
    s.box = box;
    s.font = std::move(carattere);
    s.index = indice;
    s.container = contenitore;
    return s;
  };
  auto inColonna = [](int k) { return gui::TwipsRect{kTastoSx, kGrigliaSu + kTastoPasso * k, kTastoL, kTastoH}; };
  auto tasto = [&](const char* nome, int k, Glifo g) {
    gui::ControlSpec s = riga(gui::ControlKind::KqButton, nome, inColonna(k), {"Tahoma", 8, false});
    // The tag is a small state: "1" on a button means it started the running edit and should get
    // the focus back, "0" means nothing is pending.
    s.tag = "0";
    auto* b = add<gui::KqButton>(s);
    b->setPicture(disegnaGlifo(g));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    return b;
  };
  auto spunta = [&](const char* nome, int k, const char* testo) {
    // Small enough for "-/+ 0,5" beside the box in the narrow column.
    gui::ControlSpec s = riga(gui::ControlKind::CheckBox, nome, inColonna(k), {"Tahoma", 6.75, false});
    s.caption = gui::CaptionSource::fixed(testo);
    // On a check box "1" marks a click by the user, as opposed to a value set by the program.
    s.tag = "0";
    return add<gui::CheckBox>(s);
  };
  auto* swict = tasto("CmdSwictMap", 0, Glifo::Retta);
  auto* comp = tasto("CmdTableComp", 1, Glifo::Tabelle);
  cmdDw_ = tasto("CmdDw", 2, Glifo::Giu);
  cmdUp_ = tasto("CmdUp", 3, Glifo::Su);
  cmdUndo_ = tasto("CmdUndo", 4, Glifo::Annulla);
  chkSim_ = spunta("ChkSIM", 5, "SIM");
  // The axis button and the step box stand at the bottom of the column,
  // the correction bar between them and the simplified-view box.
  auto* assi = tasto("CmdChgAxis", 9, Glifo::Assi);
  chk64_ = spunta("Chk64", 10, "-/+ 0,5");
  connect(swict, &gui::KqButton::Click, this, [this] { CmdSwictMap_Click(); });
  connect(comp, &gui::KqButton::Click, this, [this] { CmdTableComp_Click(); });
  connect(assi, &gui::KqButton::Click, this, [this] { CmdChgAxis_Click(); });

  grid_ = add<gui::FlexGrid>(riga(gui::ControlKind::FlexGrid, "GrdInj",
                                  {kGrigliaSx, kGrigliaSu, 12000 - kGrigliaSx - 30, 7005 - kGrigliaSu - 45},
                                  {"Tahoma", 8, false}));
  celle_ = std::make_unique<CelleFlexGrid>(grid_);

  gui::ControlSpec pct = riga(gui::ControlKind::PictureBox, "PctCorr", {kTastoSx, 3400, kTastoL, 1500});
  pct.backColor = kOmbra;
  add<gui::PictureBox>(pct);
  for (int i = 0; i <= 6; ++i) {
    gui::ControlSpec l = riga(gui::ControlKind::Line, "LneCorr", {}, {}, i, "PctCorr");
    l.foreColor = kNero;
    add<gui::Line>(l);
  }
  // The bar before the scale's labels, which stay readable over it.
  auto* barra = add<gui::Shape>(riga(gui::ControlKind::Shape, "ShpCorr", {0, 0, kTastoL, 0}, {}, -1, "PctCorr"));
  barra->setFillStyle(0);
  barra->setFillColor(kOliva);
  barra->setBorderColor(kOliva);

  for (int i = 0; i <= 4; ++i) {
    gui::ControlSpec l =
        riga(gui::ControlKind::Label, "LblCorr", {0, 0, 300, 200}, {"Tahoma", 7, false}, i, "PctCorr");
    // Gives -20, -10, 0, +10 and +20 from top to bottom, so negative corrections lie above the
    // zero line.
    l.caption = gui::CaptionSource::fixed((i > 2 ? "+" : "") + std::to_string(i * 10 - 20));
    add<gui::Label>(l);
  }
  add<gui::Shape>(riga(gui::ControlKind::Shape, "Shape1", {0, -15, 12000, 7005}))->setBackStyle(0);
  for (auto [nome, testo] : {std::pair{"Lblms", "(ms)"}, std::pair{"LblRpm", "(x10 rpm)"}}) {
    // The fourth letter tells the two labels apart: "Lblms" goes under the button column, the
    // other starts at the grid's left edge.
    gui::ControlSpec l = riga(gui::ControlKind::Label, nome, {nome[3] == 'm' ? 120.0 : kGrigliaSx, 6700, 900, 240},
                              {"Tahoma", 8, false});
    l.caption = gui::CaptionSource::fixed(testo);
    add<gui::Label>(l);
  }

  // The page switch enables every button; undo stays off while there is
  // nothing to undo.
  cmdUndo_->installEventFilter(this);
  connect(cmdUp_, &gui::KqButton::Click, this, [this] { CmdUp_Click(); });
  connect(cmdDw_, &gui::KqButton::Click, this, [this] { CmdDw_Click(); });
  connect(cmdUndo_, &gui::KqButton::Click, this, [this] { CmdUndo_Click(); });
  connect(chkSim_, &gui::CheckBox::Click, this, [this] { ChkSIM_Click(); });
  connect(chk64_, &gui::CheckBox::Click, this, [this] { Chk64_Click(); });
  connect(grid_, &gui::FlexGrid::Click, this, [this] { GrdInj_Click(); });
  connect(grid_, &gui::FlexGrid::KeyUp, this, [this](int& k, int s) { GrdInj_KeyUp(k, s); });

  // The axis button opens the axis editor modally over the page.
  ApriEditorAssi = [this] { FrmChangeAxis::Mostra(this, environment()); };

  cursore_ = cursoreMappa();

  // The map-edit guard of the ECU procedures paints this grid blank while
  // it asks; the cells the user chose for the edit stay chosen.
  ModMain::ColoraMatriceVuota = [this] {
    // Painting moves the current cell and ends at row 1, column 1, so the position and the far
    // corner of the selection are taken beforehand. Without this, a free edit would go on with the
    // wrong cells once the question is answered.
    const int riga = grid_->Row(), colonna = grid_->Col(), rigaSel = grid_->RowSel(), colonnaSel = grid_->ColSel();
    ColoraMatriceVuota();
    grid_->setRow(riga);
    grid_->setCol(colonna);
    grid_->setRowSel(rigaSel);
    grid_->setColSel(colonnaSel);
  };

  // Loading: the grid's shape, the band limits the bands start from, the
  // band view; the undo copy is taken only by an edit.
  chk64_->setTag("0");
  grid_->setCols(kColonneGriglia);
  grid_->setRows(kRigheGriglia);
  // The band limits, written into the shared configuration bytes before the first painting reads
  // them: rows 1 to 10 are band 1, rows 11 to 17 band 2, the rest band 3.
  ModBlck::ByteConfigurazione[2] = 10;
  ModBlck::ByteConfigurazione[3] = 17;
  statoSelezione_ = 0;
  ColoraMatriceFascie(ModBlck::ByteConfigurazione[2], ModBlck::ByteConfigurazione[3], statoSelezione_);
  CaricaLingua();
  // Comes last because it measures texts, in whatever font CaricaLingua has left on the controls.
  Form_Resize();
}

// The hook captured this page, so it must not outlive it.
FrmMatrix::~FrmMatrix() { ModMain::ColoraMatriceVuota = nullptr; }

QString FrmMatrix::separatore() const { return QString::fromStdString(ModMain::SeparatoreDecimale); }

// Type 12 becomes TipoMat 1, type 7 becomes 2 and others 0. The first two have no bands: the grid
// turns white and each edit works on the free selection, state 8. TipoMat is set before
// AbilitaTasti, which offers undo only for 0 and 1.
void FrmMatrix::CambiaTipoGriglia(int32_t tipo) {
  statoSelezione_ = 0;
  const uint8_t nuovo = tipo == 12 ? 1 : tipo == 7 ? 2 : 0;
  if (tipo == 12 || tipo == 7) {
    ColoraMatriceVuota();
    grid_->setHighLight(1);
    grid_->setFixedCols(1);
    grid_->setFixedRows(1);
    statoSelezione_ = 8;
  }
  TipoMat = nuovo;
  CaricaMatriceInGriglia();
  AbilitaTasti();
}

// Tooltips are found by their distance from a section marker, so inserting an entry in the
// dictionary's section shifts them. A missing section gives empty tooltips.
void FrmMatrix::CaricaLingua() {
  mainwindow::PaginaMDI::CaricaLingua();
  const gui::TextSource& d = dictionary();
  const int lang = d.IdLingua();
  const int matrice = marcatoreLinguaCorrente(d, "[Frm_Matrix]");
  const int retta = marcatoreLinguaCorrente(d, "[Frm_Retta]");
  auto testo = [&](int base, int off) {
    return base < 0 ? QString() : gui::fromAnsi(d.VoceDizionario(lang, base + off));
  };
  const std::pair<const char*, QString> suggerimenti[] = {
      {"CmdChgAxis", testo(matrice, 6)}, {"CmdSwictMap", testo(matrice, 7)}, {"Chk64", testo(matrice, 8)},
      {"ChkSIM", testo(matrice, 9)},     {"CmdTableComp", testo(retta, 15)},
  };
  for (const auto& [nome, t] : suggerimenti)
    if (gui::Control* c = control(nome)) c->setToolTipText(t);
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// Headers in the button colour, body white with black text. The current cell ends at row 1, column
// 1, so a caller that needs the selection must save it first.
void FrmMatrix::ColoraMatriceVuota() {
  // Redrawing is off while colours are set cell by cell, and must be switched on again at the end.
  grid_->setRedraw(false);
  grid_->setFillStyle(0);
  for (int c = 0; c < grid_->Cols(); ++c) {
    grid_->setRow(0);
    grid_->setCol(c);
    grid_->setCellBackColor(gui::vbButtonFace);
    grid_->setCellForeColor(gui::vbWindowText);
  }
  for (int r = 0; r < grid_->Rows(); ++r) {
    grid_->setRow(r);
    grid_->setCol(0);
    grid_->setCellBackColor(gui::vbButtonFace);
    grid_->setCellForeColor(gui::vbWindowText);
  }
  for (int r = 1; r < grid_->Rows(); ++r)
    for (int c = 1; c < grid_->Cols(); ++c) {
      grid_->setRow(r);
      grid_->setCol(c);
      grid_->setCellBackColor(kBianco);
      grid_->setCellForeColor(kNero);
    }
  grid_->setRow(1);
  grid_->setCol(1);
  grid_->setRedraw(true);
}

// Paints the three bands split after rows y1 and y2, a limit row belonging to the band above it.
// With limits 10 and 17, row 10 is green and row 11 yellow. A sel of 1 to 3 gives that band its
// strong colour, 6 or 7 greys the chosen limit row, and other values leave each band light.
void FrmMatrix::ColoraMatriceFascie(int y1, int y2, int32_t sel) {
  grid_->setRedraw(false);
  grid_->setFillStyle(0);
  const int riga = grid_->Row(), col = grid_->Col();
  for (int c = 0; c < grid_->Cols(); ++c) {
    grid_->setRow(0);
    grid_->setCol(c);
    grid_->setCellBackColor(kGrigio);
  }
  for (int r = 1; r < grid_->Rows(); ++r) {
    grid_->setRow(r);
    grid_->setCol(0);
    // The header cells of the two limit rows stand out, since a click on them selects the limit
    // itself.
    grid_->setCellBackColor(r == y1 || r == y2 ? gui::vbButtonFace : kGrigio);
    const int fascia = r <= y1 ? 1 : r <= y2 ? 2 : 3;
    const gui::BgrColor forte = fascia == 1 ? kVerde : fascia == 2 ? kGiallo : kRosso;
    const gui::BgrColor chiaro = fascia == 1 ? kVerdeChiaro : fascia == 2 ? kGialloChiaro : kRossoChiaro;
    const bool limite = (sel == 6 && r == y1) || (sel == 7 && r == y2);
    for (int c = 1; c < grid_->Cols(); ++c) {
      grid_->setCol(c);
      grid_->setCellBackColor(limite ? kGrigio : sel == fascia ? forte : chiaro);
      grid_->setCellForeColor(limite || sel == fascia ? kNero : kTestoSpento);
    }
  }
  // The current cell comes back but never onto a header: after a click in column 0 it moves to
  // column 1.
  grid_->setRow(std::max(riga, 1));
  grid_->setCol(std::max(col, 1));
  grid_->setRedraw(true);
}

void FrmMatrix::CaricaAssiInMatrice() {
  // The namespace must be spelled out here and in the wrappers below: the member of the same name
  // hides the free function, and the plain name would find the member.
  maps::CaricaAssiInMatrice(*celle_, ModBlck::AsseRpm, ModBlck::AsseTInj, separatore());
}

void FrmMatrix::CaricaMatriceInGriglia() { maps::CaricaMatriceInGriglia(*celle_, ModBlck::MappaIniezione, 1); }

// Edits happen in the grid's texts, so the map is stale until this has run. It must precede
// segnaDopoModifica and the write request.
void FrmMatrix::copiaGrigliaInMappa() {
  maps::CaricaGrigliaInMatrice(*celle_, ModBlck::MappaIniezione, 1, separatore());
}

// Undo is on offer only while the map is still exactly what the last edit left. Loading another
// map makes the comparison fail, so the old copy cannot overwrite it.
bool FrmMatrix::UndoOfferto() const {
  return ModMain::UndoDisponibile == 1 && dopoModificaNota_ && ModBlck::MappaIniezione == dopoModifica_;
}

void FrmMatrix::segnaDopoModifica() {
  dopoModifica_ = ModBlck::MappaIniezione;
  dopoModificaNota_ = true;
}

// Must run before the first cell changes. The configuration bytes go into the copy too, because
// moving a band limit alters them. Marking the map at once keeps undo on offer even if the edit
// then changes nothing, as when the value dialog is cancelled.
void FrmMatrix::AggiornaUndo() {
  maps::AggiornaUndo(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione);
  segnaDopoModifica();
}

// Works on the map and the configuration bytes, not on the grid, so the caller must reload the
// cells afterwards. Undo stays on offer after an undo, as the exchanged map is marked as the
// current one.
void FrmMatrix::ReplaceUndo() {
  cmdUndo_->setEnabled(false);
  cmdUp_->setEnabled(false);
  cmdDw_->setEnabled(false);
  grid_->setEnabled(false);
  cmdUndo_->setTag("1");
  ModMain::UndoDisponibile = 1;
  maps::ScambiaUndo(ModBlck::MappaIniezione, ModBlck::ByteConfigurazione);
  segnaDopoModifica();
  ModMain::RichiediOperazione(11, true);
}

void FrmMatrix::AbilitaTasti() {
  cmdUp_->setEnabled(true);
  cmdDw_->setEnabled(true);
  grid_->setEnabled(true);
  // A map replaced as a whole since the last edit leaves nothing to undo.
  if (ModMain::UndoDisponibile == 1 && !UndoOfferto()) maps::RitiraUndo();
  // Decided after a stale copy has been withdrawn, so the button reflects what is left.
  cmdUndo_->setEnabled(UndoOfferto() && (TipoMat == 0 || TipoMat == 1));
  // A disabled button loses the focus, so the one that began the edit gets it back, which lets the
  // user go on stepping from the keyboard. This has to follow the enabling above, as Qt gives no
  // focus to a disabled widget.
  for (gui::KqButton* b : {cmdUp_, cmdDw_}) {
    if (b->Tag() == "1") {
      b->setFocus();
      b->setTag("0");
    }
  }
  if (cmdUndo_->Tag() == "1") {
    // After an undo the focus goes to the down button, not back to undo.
    cmdDw_->setFocus();
    cmdUndo_->setTag("0");
  }
}

void FrmMatrix::disabilitaModifica() {
  cmdUndo_->setEnabled(false);
  cmdUp_->setEnabled(false);
  cmdDw_->setEnabled(false);
  grid_->setEnabled(false);
}

void FrmMatrix::chiediScrittura(bool marcaSeRifiutata) {
  const bool accettata = ModMain::RichiediOperazione(11, true);
  // The edit is in the image: a refused write waits for a free refresh.
  if (!accettata && marcaSeRifiutata) scritturaInAttesa_ = true;
}

// Tells whether the edit may go on, after asking about the self-adaptation when needed. It may
// repaint the grid, so it is called before any cell is touched.
bool FrmMatrix::modificaConsentita() {
  if (!ModMain::VerificaAutoAdattamento()) return true;
  // The question painted the grid blank: the band view gets its bands back.
  if (TipoMat == 0) ColoraMatriceFascie(ModBlck::ByteConfigurazione[2], ModBlck::ByteConfigurazione[3], statoSelezione_);
  // Once the question is answered, Yes (the switch-off is queued) or No,
  // the edit the user started goes on and is written after the switch-off.
  // Only a question closed unanswered, or a program on its way out, drops it.
  return ModMain::RichiestaUscita == 0 &&
         (ModMain::RispostaAbilAutoAdat == 2 || ModMain::DomandaAdattamentoSospesa == 1);
}

// One step up or down for whatever is selected. The order matters: permission, controls off, undo
// copy, cells, map, mark, write request. Returning early leaves the controls enabled; once
// disabled they wait for AbilitaTasti.
void FrmMatrix::passo(gui::KqButton* tasto, bool su) {
  if (ModMain::OperazioneRichiesta != 0) return;
  if (!modificaConsentita()) return;
  disabilitaModifica();
  tasto->setTag("1");
  AggiornaUndo();
  bool ricolora = true;
  // Copies for the band edit only. Moving a limit changes the bytes themselves, so the repaint
  // below reads them afresh.
  const int b2 = ModBlck::ByteConfigurazione[2], b3 = ModBlck::ByteConfigurazione[3];
  switch (statoSelezione_) {
    case 1:
    case 2:
    case 3: ModificaValoriGrigliaFasce(*celle_, b2, b3, statoSelezione_, 1, su ? 1 : -1, separatore()); break;
    case 6:
    case 7:
      ricolora = SpostaLimiteFascia(*celle_, ModBlck::ByteConfigurazione, statoSelezione_, su, separatore());
      break;
    case 8:
      // The two corners of the selection in the grid, changed by adding 1 or -1.
      ModificaValoriGrigliaLibera(*celle_, {grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel()}, 1,
                                  su ? 1.0f : -1.0f, 1, separatore());
      break;
    default: break;
  }
  if (TipoMat == 0 && ricolora)
    ColoraMatriceFascie(ModBlck::ByteConfigurazione[2], ModBlck::ByteConfigurazione[3], statoSelezione_);
  copiaGrigliaInMappa();
  segnaDopoModifica();
  // A switch-off of the adaptation answered just before may hold the
  // executor: the write then waits for a free refresh.
  chiediScrittura(true);
}

void FrmMatrix::CmdUp_Click() { passo(cmdUp_, true); }
void FrmMatrix::CmdDw_Click() { passo(cmdDw_, false); }

void FrmMatrix::CmdUndo_Click() {
  if (ModMain::OperazioneRichiesta != 0 || !UndoOfferto()) return;
  if (!modificaConsentita()) return;
  ReplaceUndo();
  CaricaMatriceInGriglia();
  // The undo may have brought back other band limits, so the bands are painted from the current
  // bytes.
  if (TipoMat == 0) ColoraMatriceFascie(ModBlck::ByteConfigurazione[2], ModBlck::ByteConfigurazione[3], statoSelezione_);
}

// Turns a click into the selection state the edits use. In the band view a limit's row header
// selects the limit, 6 or 7, and any other cell its band, read from its background: with limits 10
// and 17, a light yellow cell in row 12 gives state 2. A colour not listed counts as band 1.
void FrmMatrix::GrdInj_Click() {
  if (TipoMat != 0) {
    statoSelezione_ = 8;
  } else {
    const int b2 = ModBlck::ByteConfigurazione[2], b3 = ModBlck::ByteConfigurazione[3];
    const int r = grid_->Row();
    if (grid_->Col() == 0 && r == b2) {
      statoSelezione_ = 6;
    } else if (grid_->Col() == 0 && r == b3) {
      statoSelezione_ = 7;
    } else {
      const gui::BgrColor c = grid_->CellBackColor();
      if (c == kGiallo || c == kGialloChiaro || c == RGB(232, 230, 230) || c == RGB(255, 192, 128))
        statoSelezione_ = 2;
      else if (c == kRossoChiaro || c == kRosso || c == RGB(255, 128, 0))
        statoSelezione_ = 3;
      else
        statoSelezione_ = 1;
    }
    ColoraMatriceFascie(b2, b3, statoSelezione_);
  }
  grid_->setFocus();
}

// Ctrl+C copies the selection as text, Ctrl+V pastes, and Enter asks for a value for the selected
// band or cells. Enter does nothing while a band limit or nothing is selected.
void FrmMatrix::GrdInj_KeyUp(int& KeyCode, int Shift) {
  if (Shift == kCtrl && KeyCode == kTastoC) {
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(gui::fromAnsi(ModGlobFunct::GrigliaInTesto(gui::selezioneGriglia(*grid_))));
    return;
  }
  if (Shift == kCtrl && KeyCode == kTastoV) {
    IncollaDaAppunti();
    return;
  }
  if (KeyCode != kInvio) return;
  const bool selezione = statoSelezione_ == 8 || (statoSelezione_ >= 1 && statoSelezione_ <= 3);
  if (!selezione || !modificaConsentita()) return;
  // Taken before the dialog opens, so the copy holds the map as it was when the user pressed
  // Enter.
  AggiornaUndo();
  OpzioniValore opz;
  opz.bipSeAnnullato = true;
  // Adding is limited to -100 to 100, percent to -50 to 50 and an absolute value to 0 to 254.
  // Events are served while the dialog waits, so the band limits are read again from the shared
  // bytes afterwards.
  const ValoreInserito r = ChiediValore({100, -100, 50, -50, 254, 0}, opz);
  if (r.tipo != 0) {
    // The free selection takes the typed value with its decimals. The band edit takes whole
    // numbers, a half going to the even neighbour: 2.5 becomes 2.
    if (statoSelezione_ == 8)
      ModificaValoriGrigliaLibera(*celle_, {grid_->Row(), grid_->Col(), grid_->RowSel(), grid_->ColSel()}, r.tipo,
                                  r.valore, 1, separatore());
    else
      ModificaValoriGrigliaFasce(*celle_, ModBlck::ByteConfigurazione[2], ModBlck::ByteConfigurazione[3],
                                 statoSelezione_, r.tipo, static_cast<int32_t>(gui::roundHalfEven(r.valore)),
                                 separatore());
    copiaGrigliaInMappa();
    segnaDopoModifica();
    chiediScrittura(true);
  }
  grid_->setFocus();
}

// Pastes from the current cell on. No new undo copy is taken, so an undo goes back to the state
// before the last edit, past the paste as well.
void FrmMatrix::IncollaDaAppunti() {
  IncollaTesto(*celle_, grid_->Row(), grid_->Col(), QApplication::clipboard()->text(), separatore());
  copiaGrigliaInMappa();
  // The paste keeps the last edit's undo copy on offer.
  if (UndoOfferto() || dopoModificaNota_) segnaDopoModifica();
  chiediScrittura(true);
}

// Leaves only a mark; AggiornaCursMappa sends the change when no operation is pending. The guard
// is nonzero while the program sets the box itself, which must not count as a wish of the user.
void FrmMatrix::ChkSIM_Click() {
  if (bloccaClickCheck_ == 0) chkSim_->setTag("1");
}

void FrmMatrix::Chk64_Click() {
  if (bloccaClickCheck_ == 0) chk64_->setTag("1");
}

void FrmMatrix::CmdSwictMap_Click() {
  // The question of the carburation page's own switch: the map the user
  // has is not given up without a word.
  const gui::TextSource& d = dictionary();
  const int matrice = marcatoreLinguaCorrente(d, "[Frm_Matrix]");
  // A missing section passes an empty question text.
  PassaMappaInRetta(*this, matrice < 0 ? std::string() : d.VoceDizionario(d.IdLingua(), matrice + 14));
}

void FrmMatrix::CmdChgAxis_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  if (ApriEditorAssi) ApriEditorAssi();
}

void FrmMatrix::CmdTableComp_Click() {
  auto* m = mainwindow::MDIFrm::Istanza();
  if (!m) return;
  if (mainwindow::PaginaMDI* comp = m->Form("FrmCompensa")) {
    comp->Visualizza = 0;
    // Read before the change of page below, while this page is still the one on show.
    comp->Parito = ModMain::SchedaCorrente;
  }
  m->SelezioneScheda(8);
}

void FrmMatrix::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode == kEsc)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

void FrmMatrix::AggiornaCursMappa() {
  // Values 50 and 51 of block 1 are the column and row of the working point, counted from 0
  // without the headers; hence the + 1 when a cell is addressed.
  const int32_t x = ModBlck::ValoreBlocco(1, 50), y = ModBlck::ValoreBlocco(1, 51);
  if (puntoY_ != y || puntoX_ != x) {
    // Readings outside the grid are held at its edge. Such a reading differs from the held one at
    // every refresh, so the comparison with the last marked cell is what prevents needless
    // drawing.
    puntoX_ = std::clamp(x, 0, grid_->Cols() - 2);
    puntoY_ = std::clamp(y, 0, grid_->Rows() - 2);
    if (puntoX_ != cellaX_ || puntoY_ != cellaY_) {
      // The marker moves by itself: the user's cell and selection stay, and
      // only the two cells are drawn again.
      grid_->setPictureAt(cellaY_ + 1, cellaX_ + 1, QPixmap(), gui::flexAlignLeftCenter);
      cellaX_ = puntoX_;
      cellaY_ = puntoY_;
      grid_->setPictureAt(puntoY_ + 1, puntoX_ + 1, cursore_, gui::flexAlignLeftCenter);
    }
  }
  // Bit 3 of configuration byte 15 is the state of the SIM box. Without a pending click the box
  // follows the bit; with one the bit follows the box.
  const bool bit = (ModBlck::ByteConfigurazione[15] & 0x08) != 0;
  if (chkSim_->Tag() != "1") {
    // Shields the two assignments below, so a Click they raise is not taken for the user's and
    // sent back to the ECU.
    bloccaClickCheck_ = -1;
    if (bit && chkSim_->Value() == 0) chkSim_->setValue(1);
    if (!bit && chkSim_->Value() != 0) chkSim_->setValue(0);
    bloccaClickCheck_ = 0;
  } else if (ModMain::OperazioneRichiesta == 0) {
    // The whole configuration is copied first, so the write changes this one bit and repeats the
    // other bytes as they are. If an operation is pending, the tag stays "1" and the next refresh
    // tries again.
    ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
    if (chkSim_->Value() != 0)
      ModBlck::ByteConfigurazioneScrittura[15] |= 0x08;
    else
      ModBlck::ByteConfigurazioneScrittura[15] &= static_cast<uint8_t>(~0x08);
    ModMain::RichiediOperazione(58, true);
    chkSim_->setTag("0");
  }
  // An edit whose write was refused goes out at the first free refresh.
  if (scritturaInAttesa_ && ModMain::OperazioneRichiesta == 0) {
    // Tested after the SIM change, which therefore goes first; if its request is still pending,
    // the map waits for a later refresh.
    scritturaInAttesa_ = false;
    ModMain::RichiediOperazione(11, true);
  }
  ModMain::AggiornaPassoIniezione();
}

void FrmMatrix::VisualizzaPuntoMatrice(int32_t x, int32_t y) {
  (void)x;
  (void)y;
  const bool chiave = (ModBlck::ValoreBlocco(1, 37) & 1) != 0;
  // Feeds the bar from injector 0: values 7 and 15 are RIS_INJ_N0 and TIME_ON_INJ_N0 in the
  // live-data list. Bit 0 of value 37 stands for the key.
  const int32_t v = ValoreBarraCorrezione(letture_, chiave, ModBlck::ValoreBlocco(2, 1), ModBlck::ValoreBlocco(1, 7),
                                          ModBlck::ValoreBlocco(1, 15));
  gui::Control* box = control("PctCorr");
  gui::Control* barra = control("ShpCorr");
  auto* zero = dynamic_cast<gui::Line*>(control("LneCorr", 2));
  if (!box || !barra || !zero) return;
  // The box spans 40 units, from -20 to +20. At a height of 1500 one unit is 37.5 twips, so +10
  // draws a bar of 375 below the zero line.
  const double unita = box->Height() / 40.0;
  if (v < 0) {
    // Upward bars are rounded to steps of 15 twips: at 37.5 per unit, -5 gives 187.5, that is 12.5
    // steps, and becomes 180. The extra 15 in the position brings the lower end onto the zero
    // line.
    const double h = gui::roundHalfEven(unita * -static_cast<double>(v) / 15.0) * 15.0;
    barra->Move(0, zero->Y1() - h + 15, box->Width(), h);
  } else {
    barra->Move(0, zero->Y1(), box->Width(), unita * v);
  }
}

void FrmMatrix::layoutHook() { Form_Resize(); }

bool FrmMatrix::eventFilter(QObject* watched, QEvent* event) {
  // Catches the enabling after it has happened and reverses it. The reversal raises the same event
  // again, but the button is then disabled and the test fails, so it ends there.
  if (watched == cmdUndo_ && event->type() == QEvent::EnabledChange && cmdUndo_->isEnabled() && !UndoOfferto())
    cmdUndo_->setEnabled(false);
  return mainwindow::PaginaMDI::eventFilter(watched, event);
}

// Places everything from the page's current size. The grid comes first, because the labels and the
// lower buttons depend on its row height, and the correction bar last, because it fills the space
// left between two buttons.
void FrmMatrix::Form_Resize() {
  // Moving controls and changing fonts can lead back here; the flag stops a nested pass.
  if (layoutInCorso_) return;
  layoutInCorso_ = true;
  // The button column keeps its designed places and sizes; the walk of the
  // page base scaled them with everything else.
  for (const char* nome : {"CmdSwictMap", "CmdTableComp", "CmdDw", "CmdUp", "CmdUndo", "ChkSIM"})
    if (gui::Control* c = control(nome)) {
      c->Move(c->desc().box.Left, c->desc().box.Top, c->desc().box.Width, c->desc().box.Height);
      c->setFontSize(c->desc().font.points);
    }
  // So do the controls placed below the grid: their type stays the one
  // their narrow places were made for.
  for (const char* nome : {"CmdChgAxis", "Chk64", "Lblms", "LblRpm"})
    if (gui::Control* c = control(nome)) c->setFontSize(c->desc().font.points);
  const double w = ScaleWidth(), h = ScaleHeight();
  if (gui::Control* s = control("Shape1")) s->Move(0, -15, w, h);
  const double gw = w - kGrigliaSx - 30, gh = h - kGrigliaSu - 45;
  grid_->Move(kGrigliaSx, kGrigliaSu, gw, gh);
  // A page 12000 wide leaves 10890 for the grid, and (10890 - 360) / 25 rounds to 421, which
  // starts the font search at 10 points. Below 360 the columns shrink no further.
  const double W = std::max(360.0, gui::roundHalfEven((gw - 360) / 25));
  grid_->setFontSize(DimensioneCaratteriGriglia(W, grid_->font(), separatore(), gui::logicalDpi(this)));
  const double H = gui::roundHalfEven((gh - 345) / 24);
  for (int c = 0; c < grid_->Cols(); ++c) grid_->setColWidth(c, W);
  for (int r = 0; r < grid_->Rows(); ++r) grid_->setRowHeight(r, H);
  // Uses the row height the grid reports rather than H, so the labels follow the height really in
  // force.
  const double sottoGriglia = kGrigliaSu + grid_->RowHeight(0) * grid_->Rows();
  if (gui::Control* l = control("Lblms")) l->Move(kTastoSx, sottoGriglia, l->desc().box.Width, l->desc().box.Height);
  if (gui::Control* l = control("LblRpm"))
    l->Move(kGrigliaSx + grid_->ColWidth(0) * (grid_->Cols() - 2), sottoGriglia, l->desc().box.Width,
            l->desc().box.Height);
  // The axis button and the step box at the bottom of the column, above the
  // unit label.
  const double fondo = std::min(sottoGriglia, h) - 60;
  // The step box reaches into the margins so its caption fits.
  if (gui::Control* c = control("Chk64")) c->Move(30, fondo - kTastoH, kGrigliaSx - 60, kTastoH);
  if (gui::Control* c = control("CmdChgAxis")) c->Move(kTastoSx, fondo - kTastoH - kTastoPasso, kTastoL, kTastoH);
  DisponiBarraCorrezione();
  layoutInCorso_ = false;
}

// Fits the bar's box between the SIM box and the axis button, then spreads labels and ticks over
// its height. It must run after both have been placed. The box keeps at least 120 twips even when
// they leave no room.
void FrmMatrix::DisponiBarraCorrezione() {
  gui::Control* sim = control("ChkSIM");
  gui::Control* assi = control("CmdChgAxis");
  gui::Control* box = control("PctCorr");
  if (!sim || !assi || !box) return;
  const double t = gui::roundHalfEven(sim->Top() + sim->Height() + 75);
  const double hb = std::max(120.0, gui::roundHalfEven(assi->Top() - (t + 60)));
  box->Move(kTastoSx, t, kTastoL, hb);
  const double s = gui::roundHalfEven(hb / 4);
  std::array<double, 7> y{};
  double altezzaEtichetta = 0;
  for (int i = 0; i <= 4; ++i) {
    auto* l = dynamic_cast<gui::Label*>(control("LblCorr", i));
    auto* ln = dynamic_cast<gui::Line*>(control("LneCorr", i));
    if (!l || !ln) continue;
    l->setFontSize(ModMain::ClasseDimensione);
    const QFontMetrics fm(l->font());
    const double dpi = gui::logicalDpi(this);
    const double lw = gui::pixelsToTwips(fm.horizontalAdvance(l->Caption()) + 2, dpi);
    const double lh = gui::pixelsToTwips(fm.height(), dpi);
    if (i == 0) altezzaEtichetta = lh;
    // Centres each label on its quarter of the height, using the first label's height for all so
    // the spacing stays even.
    l->Move(0, s * i - altezzaEtichetta / 2, lw, lh);
    y[static_cast<size_t>(i)] = l->Top() + altezzaEtichetta / 2;
    ln->setPoints(lw, y[static_cast<size_t>(i)], box->Width(), y[static_cast<size_t>(i)]);
    // The end labels, -20 and +20, are flagged off: centred on the box's edges, they would stand
    // half outside it.
    l->applyFlags(i != 0 && i != 4, true);
  }
  auto* l1 = dynamic_cast<gui::Line*>(control("LneCorr", 1));
  // Half the distance between two labels, worth 5 units. With a box 1600 high the labels lie 400
  // apart, d is 200 and the ticks fall at 200, 400 and so on to 1400.
  const double d = gui::roundHalfEven((y[2] - y[1]) / 2);
  const double x1 = l1 ? l1->X1() : 0;
  auto metti = [&](int i, double yy, double xa) {
    if (auto* ln = dynamic_cast<gui::Line*>(control("LneCorr", i))) ln->setPoints(xa, yy, box->Width(), yy);
  };
  // Ticks at -15, -10, -5, 0, +5, +10 and +15.
  metti(0, y[1] - d, x1);
  metti(4, y[2] + d, x1);
  metti(5, y[1] + d, x1);
  metti(6, y[3] + d, x1);
  // Only the width is set here; the bar's position and height come from VisualizzaPuntoMatrice at
  // its next call.
  if (gui::Control* b = control("ShpCorr")) b->Move(0, b->Top(), box->Width(), b->Height());
}

}  // namespace maps
