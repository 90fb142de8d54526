/*
 * Shows the ECU's faults in a grid, with hour counters and the service interval below it, all
 * taken from the block images in ModBlck::BlocchiEcu. Clicks in the grid and on the cancel and
 * archive buttons leave a mark in a control's tag, which RichiediAggiornamentoErrori picks up
 * later; the hour and service controls queue their write at once if no other operation is waiting.
 * CaricaLingua creates the rows and their state texts, so it has to run before VisualizzaErrori
 * can fill them. While aggiornamentoInCorso_ is -1 the service lists are being changed by code and
 * their click handlers do nothing.
 */
#include "diagnosis/FrmError.h"

#include <QPainter>
#include <algorithm>
#include <optional>

#include "core/ConfigIni.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "gui/AnsiText.h"
#include "gui/Colors.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/MessageBoxes.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroLingua.h"

namespace diagnosis {

namespace {

using gui::RGB;
namespace E = ModErrori;

constexpr gui::BgrColor kBianco = RGB(255, 255, 255);
constexpr gui::BgrColor kStato = RGB(181, 181, 181);
constexpr gui::BgrColor kMemorizzato = RGB(255, 176, 112);
constexpr gui::BgrColor kDisplay = RGB(199, 213, 250);
// Column 0 is the row label, 1 the description, 2 and 3 the two fault states, 4 to 6 a store for
// the entry's three state texts, 7 and 8 the flag lamps.
constexpr int kColonne = 9;

// A value of the image that may not be there (a short block).
std::optional<int32_t> valore(size_t blocco, int indice) {
  // An empty result keeps a missing value apart from a real 0, and callers then leave the display
  // as it is. The negative test comes before the cast, which would turn -1 into a huge index.
  if (blocco >= ModBlck::BlocchiEcu.size() || indice < 0) return std::nullopt;
  const auto& v = ModBlck::BlocchiEcu[blocco].Valori;
  if (static_cast<size_t>(indice) >= v.size()) return std::nullopt;
  return v[static_cast<size_t>(indice)];
}

// A round lamp: lit in its colour, or grey and hollow when off.
QPixmap lampada(QColor acceso, bool on, bool spunta) {
  QPixmap p(20, 20);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // When off, colour and tick are ignored, which is why creaImmagini can pass an empty QColor for
  // the grey lamps.
  if (on) {
    QRadialGradient r(QPointF(8, 7), 10);
    r.setColorAt(0, acceso.lighter(160));
    r.setColorAt(1, acceso);
    g.setBrush(r);
    g.setPen(QPen(acceso.darker(160), 1.2));
  } else {
    g.setBrush(QColor(225, 225, 225));
    g.setPen(QPen(QColor(140, 140, 140), 1.2));
  }
  g.drawEllipse(QRectF(2, 2, 16, 16));
  if (on && spunta) {
    g.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    g.drawPolyline(QPolygonF({{5.5, 10.5}, {8.5, 13.5}, {14.5, 6.5}}));
  } else if (on) {
    // Without the tick the lamp carries an exclamation mark, a line with a dot under it.
    g.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(10, 5.5), QPointF(10, 11));
    g.drawPoint(QPointF(10, 14.5));
  }
  return p;
}

// The reset glyph (a turning arrow) and the archive glyph (a card box).
QPixmap glifo(bool archivio) {
  QPixmap p(22, 22);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor c(40, 40, 90);
  g.setPen(QPen(c, 2));
  if (archivio) {
    g.setBrush(QColor(250, 240, 200));
    g.drawRect(QRectF(3, 7, 16, 12));
    g.drawLine(QPointF(3, 11), QPointF(19, 11));
    g.drawLine(QPointF(9, 14.5), QPointF(13, 14.5));
    g.drawLine(QPointF(5, 4), QPointF(17, 4));
  } else {
    g.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counterclockwise from the right. The arc starts at
    // 100 degrees, just left of the top, where the arrow head sits, and turns 280 degrees, which
    // leaves a gap at the upper right.
    g.drawArc(QRectF(4, 4, 14, 14), 100 * 16, 280 * 16);
    g.setBrush(c);
    g.drawPolygon(QPolygonF({{10, 1}, {10, 8}, {5, 4.5}}));
  }
  return p;
}

// The names are looked up as plain strings by the constructor and by AggiornaAbilitazioni, so a
// name changed here must be changed there too.
gui::PictureStore creaImmagini() {
  gui::PictureStore s;
  s.set("PctOn", lampada(QColor(30, 160, 60), true, true));
  s.set("PctOff", lampada(QColor(), false, false));
  s.set("PctBackOn", lampada(QColor(235, 130, 0), true, false));
  s.set("PctBackOff", lampada(QColor(), false, false));
  s.set("Azzera", glifo(false));
  s.set("Archivio", glifo(true));
  return s;
}

// Fills a spec with the page's usual bold font; callers then overwrite what differs before adding
// the control. An index of -1 means that the control belongs to no array.
gui::ControlSpec descrivi(gui::ControlKind kind, const char* nome, double l, double t, double w, double h, int indice = -1) {
  gui::ControlSpec s;
  s.kind = kind;
  s.name = nome;
  s.index = indice;
  s.box = {l, t, w, h};
  s.font = {"Arial", 9, true};
  return s;
}

}  // namespace

// Built at the first call and kept until the program ends, so references and the pointer stored by
// RegistraFrmError stay valid. It makes pixmaps, so the first call must come after the Qt
// application object exists.
const gui::PictureStore& FrmError::Immagini() {
  static const gui::PictureStore s = creaImmagini();
  return s;
}

// Creates the controls, connects them and then does the load: columns, texts and rows, service
// lists, and last the sizes. The grid needs its columns before CaricaLingua writes cells, and
// layoutHook needs the font size saved just before.
FrmError::FrmError(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmError", gui::kPageSize, parent, env) {
  setObjectName(QStringLiteral("FrmError"));
  setKeyPreview(true);
  // The read interval is measured through this member, so another clock can be put in its place.
  Orologio = [] { return ModGlobFunct::TempoMicrosecondi(); };
  const gui::PictureStore& img = Immagini();

  auto fondo = [&](int i, double l, double t, double w, double h) {
    auto* s = add<gui::Shape>(descrivi(gui::ControlKind::Shape, "SHP", l, t, w, h, i));
    s->setShape(4);
    s->setFillStyle(0);
    s->setFillColor(RGB(235, 235, 235));
    s->setBorderColor(RGB(170, 170, 170));
  };
  fondo(0, 300, 300, 11400, 4425);
  fondo(1, 300, 4800, 11400, 1965);

  {
    auto s = descrivi(gui::ControlKind::FlexGrid, "GrdErr", 540, 540, 10920, 3615);
    s.font = {"Arial", 8.25, false};
    grdErr_ = add<gui::FlexGrid>(s);
    grdErr_->setFixedCols(0);
    grdErr_->setFixedRows(1);
    grdErr_->setLeftCol(0);
    // Refreshes move the current cell through the grid to format it; with focus frame and
    // highlight off that movement does not show.
    grdErr_->setFocusRect(0);
    grdErr_->setHighLight(0);
  }
  {
    auto s = descrivi(gui::ControlKind::KqButton, "CmdErrInjCanc", 8820, 4230, 2640, 405);
    // The tag is the request mark: "0" at rest, "1" after a click until
    // RichiediAggiornamentoErrori has dealt with it.
    s.tag = "0";
    s.backColor = RGB(250, 213, 199);
    cmdErrInjCanc_ = add<gui::KqButton>(s);
  }

  {
    auto s = descrivi(gui::ControlKind::TextBox, "LblTitolo", 2880, 4980, 6240, 375);
    s.backColor = kBianco;
    s.font = {"Arial", 10, true};
    lblTitolo_ = add<gui::TextBox>(s);
    lblTitolo_->setLocked(true);
    lblTitolo_->setAlignment(2);
    lblTitolo_->setFocusSink(true);
  }
  auto didascalia = [&](const char* nome, double l) {
    auto s = descrivi(gui::ControlKind::TextBox, nome, l, 5460, 2640, 345);
    s.backColor = RGB(235, 235, 235);
    auto* t = add<gui::TextBox>(s);
    t->setLocked(true);
    t->setFocusSink(true);
    return t;
  };
  auto display = [&](const char* nome, double l) {
    auto s = descrivi(gui::ControlKind::TextBox, nome, l, 5850, 1920, 405);
    s.backColor = kDisplay;
    s.font = {"Arial", 11, true};
    auto* t = add<gui::TextBox>(s);
    t->setLocked(true);
    t->setAlignment(2);
    return t;
  };
  auto azzera = [&](const char* nome, double l) {
    // The button stands right of its display: 1920 wide plus a gap of 60 gives the offset of 1980.
    auto s = descrivi(gui::ControlKind::KqButton, nome, l + 1980, 5850, 600, 405);
    s.backColor = RGB(250, 213, 199);
    auto* b = add<gui::KqButton>(s);
    b->setPicture(img.get("Azzera"));
    b->setPictureLayout(gui::KqButton::PictureAlone);
    return b;
  };
  auto lista = [&](const char* nome, double l) {
    auto s = descrivi(gui::ControlKind::ComboBox, nome, l, 5850, 2580, 405);
    s.backColor = kDisplay;
    auto* c = add<gui::ComboBox>(s);
    c->setStyle(2);
    return c;
  };
  didascalia("LblTGas", 600);
  txtTGas_ = display("TxtTGas", 600);
  auto* cmdTGas = azzera("CmdTGas", 600);
  didascalia("LblTPetrol", 3360);
  txtTPetrol_ = display("TxtTPetrol", 3360);
  auto* cmdTPetrol = azzera("CmdTPetrol", 3360);
  didascalia("LblService", 6120);
  cmbService_ = lista("CmbService", 6120);
  cmbServiceLow_ = lista("CmbServiceLOW", 6120);
  // Both service lists lie in the same place, so one of them has to be hidden. They are filled and
  // selected together, so either can be shown without further work.
  cmbServiceLow_->setVisible(false);
  didascalia("LblToService", 8880);
  txtToService_ = display("TxtToService", 8880);
  cmdToService_ = azzera("CmdToService", 8880);
  {
    auto s = descrivi(gui::ControlKind::KqButton, "cmd_history", 600, 4950, 600, 405);
    s.tag = "0";
    s.backColor = RGB(250, 213, 199);
    cmdHistory_ = add<gui::KqButton>(s);
    cmdHistory_->setPicture(img.get("Archivio"));
    cmdHistory_->setPictureLayout(gui::KqButton::PictureAlone);
  }
  {
    auto s = descrivi(gui::ControlKind::Shape, "SHP_Contorno", 0, 0, 12000, 7005);
    auto* contorno = add<gui::Shape>(s);
    contorno->setBackStyle(0);
    contorno->setBorderWidth(3);
    contorno->setBorderColor(RGB(153, 153, 153));
  }

  connect(grdErr_, &gui::FlexGrid::Click, this, &FrmError::GrdErr_Click);
  connect(cmdErrInjCanc_, &gui::KqButton::Click, this, &FrmError::CmdErrInjCanc_Click);
  connect(cmdTGas, &gui::KqButton::Click, this, &FrmError::CmdTGas_Click);
  connect(cmdTPetrol, &gui::KqButton::Click, this, &FrmError::CmdTPetrol_Click);
  connect(cmdToService_, &gui::KqButton::Click, this, &FrmError::CmdToService_Click);
  connect(cmbService_, &gui::ComboBox::Click, this, &FrmError::CmbService_Click);
  connect(cmbServiceLow_, &gui::ComboBox::Click, this, &FrmError::CmbServiceLOW_Click);
  connect(cmdHistory_, &gui::KqButton::Click, this, &FrmError::cmd_history_Click);
  // The display never keeps the focus: it passes it to its button.
  connect(txtToService_, &gui::TextBox::GotFocus, this, [this] {
    if (cmdToService_->isVisible()) cmdToService_->setFocus();
  });

  // ---- The load ----
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(RGB(221, 221, 221)));
  setPalette(pal);
  // Taken before any scaling, as the base that layoutHook multiplies.
  dimensioneFontGriglia_ = static_cast<float>(grdErr_->FontSize());
  grdErr_->setCols(kColonne);
  grdErr_->setTag("");
  CaricaLingua();
  RiempiCmbSwtch(ModMain::RigheConfigSc);
  layoutHook();
}

QString FrmError::voce(int n) const { return gui::dictText(dictionary(), n); }

// ---- Texts and rows ----

void FrmError::CaricaLingua() {
  const gui::TextSource& d = dictionary();
  const int lingua = d.IdLingua();
  // Position of the section in the dictionary; the texts below are counted from it.
  const int servizio = gui::findMarker(d, "[FrmService]", 0);
  lblTitolo_->setText(voce(servizio + 1));
  const std::pair<const char*, int> didascalie[] = {
      {"LblTGas", 2}, {"LblTPetrol", 3}, {"LblService", 4}, {"LblToService", 5}};
  for (const auto& [nome, n] : didascalie)
    if (auto* t = get<gui::TextBox>(nome)) t->setText(voce(servizio + n));
  for (const char* nome : {"CmdTGas", "CmdTPetrol", "CmdToService"})
    if (auto* b = get<gui::KqButton>(nome)) b->setToolTipText(voce(servizio + 6));

  const auto elenco = E::ElencoErrori(d, lingua);
  // Without a fault list for this language the grid keeps its rows, headings and texts.
  if (elenco) {
    grdErr_->setRedraw(false);
    // Down to the header first, so a row shown again gets its height back.
    grdErr_->setRows(1);
    // At least one row stays under the heading even when the list is empty.
    grdErr_->setRows(std::max<int>(2, static_cast<int>(elenco->size()) + 1));
    // One entry for each row under the heading: row r belongs to entry r - 1. Rows beyond the list
    // get an empty entry.
    voci_.assign(static_cast<size_t>(grdErr_->Rows() - 1), {});
    for (size_t k = 0; k < elenco->size(); ++k) {
      voci_[k] = E::DividiVoceErrore((*elenco)[k]);
      const int r = static_cast<int>(k) + 1;
      grdErr_->setTextMatrix(r, 1, gui::fromAnsi(voci_[k].Descrizione));
      // The state texts are kept in the grid as well, where ClearErrori reads column 4.
      for (int s = 0; s < 3; ++s) grdErr_->setTextMatrix(r, 4 + s, gui::fromAnsi(voci_[k].Stati[static_cast<size_t>(s)]));
    }
    // Cell colours apply to the current cell, so the loop has to move it; the old position is put
    // back afterwards.
    const int riga0 = grdErr_->Row(), col0 = grdErr_->Col();
    for (int r = 1; r < grdErr_->Rows(); ++r) {
      grdErr_->setRow(r);
      for (auto [c, colore] : {std::pair{8, kBianco}, {7, kBianco}, {1, kBianco}, {0, kBianco}, {2, kStato},
                               {3, kMemorizzato}}) {
        grdErr_->setCol(c);
        grdErr_->setCellBackColor(colore);
      }
      grdErr_->setTextMatrix(r, 0, QString::fromStdString(E::EtichettaRiga(r)));
      // An entry without a description is hidden by a height of 0 instead of being removed. Row
      // numbers must not shift, because they give the index of the fault in blocks 4 and 15.
      if (grdErr_->TextMatrix(r, 1).isEmpty()) grdErr_->setRowHeight(r, 0);
    }
    // The new list may be shorter than the old one, so the saved row is limited to the last that
    // exists.
    grdErr_->setRow(std::min(riga0, grdErr_->Rows() - 1));
    grdErr_->setCol(col0);
    const int intestazione = gui::findMarker(d, "[FrmErrEcu]", 0);
    // The last two headings are crossed: column 8 takes text 7 and column 7 takes text 8.
    for (auto [c, n] : {std::pair{1, 1}, {2, 2}, {3, 3}, {8, 7}, {7, 8}})
      grdErr_->setTextMatrix(0, c, voce(intestazione + n));
    grdErr_->setTextMatrix(0, 0, QStringLiteral("#"));
    cmdErrInjCanc_->setCaption(voce(intestazione + 4));
    grdErr_->setRedraw(true);
    // The rebuilt rows have no states yet. Forgetting the last answer makes VisualizzaErrori write
    // them again even if the ECU's answer is the same.
    ultimaRispostaErrori_.clear();
  }
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// ---- Faults ----

void FrmError::VisualizzaErrori() {
  if (ModBlck::BlocchiEcu.size() <= 4) return;
  const std::string& risposta = ModBlck::BlocchiEcu[4].RispostaGrezza;
  // The raw answer is compared as a whole, so an unchanged block costs no redraw. The counter
  // below therefore counts real redraws, not calls.
  if (risposta == ultimaRispostaErrori_) return;
  grdErr_->setRedraw(false);
  ultimaRispostaErrori_ = risposta;
  ++ridisegni_;
  // Rows the dictionary gave no entry for (no fault list at all) show the
  // empty state texts.
  static const ModErrori::VoceErrore kNessuna;
  for (int k = 1; k < grdErr_->Rows(); ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    // Both choices are existing objects, so this refers to one of them and copies nothing.
    const auto& stati = (i < voci_.size() ? voci_[i] : kNessuna).Stati;
    // Block 4 holds two runs of values, 32 apart: row 1 reads values 0 and 32, row 5 reads 4 and
    // 36. A value beyond the end of a short block leaves its cell as it was.
    if (auto v = valore(4, k - 1)) grdErr_->setTextMatrix(k, 2, gui::fromAnsi(E::TestoStato(k, *v, stati)));
    if (auto v = valore(4, k + 31)) grdErr_->setTextMatrix(k, 3, gui::fromAnsi(E::TestoStato(k, *v, stati)));
  }
  grdErr_->setRedraw(true);
}

// Puts the first state text of each row in both state columns without waiting for the ECU. The
// remembered answer is not touched, so VisualizzaErrori writes over this when a different answer
// arrives.
void FrmError::ClearErrori() {
  for (int k = 1; k < grdErr_->Rows(); ++k) {
    grdErr_->setTextMatrix(k, 2, grdErr_->TextMatrix(k, 4));
    grdErr_->setTextMatrix(k, 3, grdErr_->TextMatrix(k, 4));
  }
}

// Shows the two flags of each fault from block 15, where row k is value k + 14. Bit 0 lights
// column 8 and bit 1 column 7, so a value of 2 gives a grey lamp in column 8 and a lit one in
// column 7.
void FrmError::AggiornaAbilitazioni() {
  const gui::PictureStore& img = Immagini();
  grdErr_->setRedraw(false);
  const int riga0 = grdErr_->Row(), col0 = grdErr_->Col();
  for (int k = 1; k < grdErr_->Rows(); ++k) {
    const auto v = valore(15, k + 14);
    const bool mostra = grdErr_->RowHeight(k) > 0 && v.has_value();
    grdErr_->setRow(k);
    for (int c : {8, 7}) {
      grdErr_->setCol(c);
      grdErr_->setCellFontBold(true);
    }
    const char* bit0 = v && (*v & 1) ? "PctOn" : "PctOff";
    const char* bit1 = v && (*v & 2) ? "PctBackOn" : "PctBackOff";
    // A hidden row or a missing value gets an empty picture, which also removes a lamp drawn
    // earlier.
    grdErr_->setPictureAt(k, 8, mostra ? img.get(bit0) : QPixmap(), gui::flexAlignCenterCenter);
    grdErr_->setPictureAt(k, 7, mostra ? img.get(bit1) : QPixmap(), gui::flexAlignCenterCenter);
  }
  // GrdErr_Click reads the current cell to learn where the user clicked, so the refresh must leave
  // it where it found it.
  grdErr_->setRow(riga0);
  grdErr_->setCol(col0);
  grdErr_->setRedraw(true);
}

// Prepares a flag change but does not send it. The new value is worked out from the block as last
// read, so a second click made before the request is queued replaces the first one.
void FrmError::GrdErr_Click() {
  const int riga = grdErr_->Row(), col = grdErr_->Col();
  const auto v = valore(15, riga + 14);
  if ((col != 7 && col != 8) || riga == 0 || !v) {
    // A click on the heading, on another column or on a row with no flag value also drops a change
    // that is still waiting.
    grdErr_->setTag("");
    indiceFlag_ = 0;
    valoreFlag_ = 0;
    return;
  }
  grdErr_->setTag("1");
  indiceFlag_ = riga + 14;
  valoreFlag_ = E::FlagDopoClic(*v, col);
}

void FrmError::CmdErrInjCanc_Click() { cmdErrInjCanc_->setTag("1"); }

// Turns the marks left by clicks into requests, in a fixed order: archive window, periodic fault
// read, cancelling, flag change. What finds the queue busy keeps its mark and is tried at the next
// call.
void FrmError::RichiediAggiornamentoErrori() {
  if (cmdHistory_->Tag() == "1") {
    // The mark is lowered even when no archive window is found, so one click makes one attempt.
    cmdHistory_->setTag("0");
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* a = m->Finestra("FrmArchivioDatiInstallatore")) {
        a->show();
        a->AggiornaInfo();
        // The archive window enables the main window again when it closes;
        // as an owned window it would go grey with it, so it stays enabled.
        m->setEnabled(false);
        a->setEnabled(true);
      }
  }
  const double adesso = Orologio();
  // The fault block is read again at most every two seconds (2000000 microseconds), when nothing
  // else is queued.
  if (adesso > prossimaLetturaErrori_ && ModMain::OperazioneRichiesta == 0) {
    ModMain::RichiediOperazione(22, false);
    prossimaLetturaErrori_ = adesso + 2000000.0;
  }
  if (cmdErrInjCanc_->Tag() == "1") {
    if (ModMain::OperazioneRichiesta != 0) return;
    // Lowered before the message box below: the box runs its own event loop, and a refresh in that
    // time would see the mark and open a second one.
    cmdErrInjCanc_->setTag("0");
    // Cancelling needs the key on, bit 0 of value 37 in block 1. A missing value counts as key off
    // and shows the message.
    if (valore(1, 37).value_or(0) & 1) {
      ModMain::RichiediOperazione(4, true);
    } else {
      gui::MsgBox(gui::toAnsi(voce(42)), gui::vbCritical | gui::vbOKOnly);
    }
  } else if (!grdErr_->Tag().empty() && ModMain::OperazioneRichiesta == 0) {
    // Assigning replaces the whole list of changes with this single one, which is why the queue
    // must be free first.
    ModBlck::ModificheBlocco15 = {ParametroScrittura{valoreFlag_, indiceFlag_, 0}};
    ModMain::RichiediOperazione(54, true);
    grdErr_->setTag("");
  }
}

// ---- Hours and service ----

void FrmError::AggiornaVisualizzazioni(bool Tutto) {
  auto ore = [](gui::TextBox* t, int iOre, int iMinuti) {
    const auto h = valore(2, iOre), m = valore(2, iMinuti);
    if (!h || !m) return;
    // Hours and minutes are separate values and are joined as minutes: 12 hours and 30 minutes
    // give 750. If either is missing the old text stays.
    const std::string testo = E::TestoOre(static_cast<int64_t>(*h) * 60 + *m);
    t->setTag(testo);
    const QString q = QString::fromStdString(testo);
    if (t->Text() != q) t->setText(q);
  };
  ore(txtTGas_, 3, 10);
  ore(txtTPetrol_, 4, 11);
  const auto v9 = valore(2, 9), v7 = valore(2, 7), v10 = valore(2, 10);
  // An interval of 0 needs no other value; otherwise the text needs the interval, value 7 and the
  // minutes in value 10 together, and stays as it was while one is missing.
  if (v9 && *v9 == 0) {
    txtToService_->setText(QString::fromStdString(E::TestoAlTagliando(0, 0, 0)));
  } else if (v9 && v7 && v10) {
    txtToService_->setText(QString::fromStdString(E::TestoAlTagliando(*v9, *v7, *v10)));
    txtToService_->setBackColor(kDisplay);
  }
  // A partial refresh stops here, so it never moves a list the user is working in.
  if (!Tutto) return;
  aggiornamentoInCorso_ = -1;
  selezionaServizio(cmbService_, v9.has_value(), v9.value_or(0));
  selezionaServizio(cmbServiceLow_, v9.has_value(), v9.value_or(0));
  // Takes the focus away from the lists and displays; the title is there to receive it.
  if (lblTitolo_->isVisible()) lblTitolo_->setFocus();
  aggiornamentoInCorso_ = 0;
}

// Selects the entry for an interval without starting a write: while the mark is -1 scegliServizio
// returns at once. The earlier mark is put back rather than cleared, because
// AggiornaVisualizzazioni calls this with its own mark already set. With an unknown interval the
// selection stays.
void FrmError::selezionaServizio(gui::ComboBox* c, bool intervalloNoto, int32_t intervallo) {
  if (!intervalloNoto) return;
  std::vector<std::string> voci;
  for (int i = 0; i < c->ListCount(); ++i) voci.push_back(gui::toAnsi(c->List(i)));
  const int16_t prima = aggiornamentoInCorso_;
  aggiornamentoInCorso_ = -1;
  c->setListIndex(E::VoceServizio(voci, intervallo));
  aggiornamentoInCorso_ = prima;
}

// Refills both lists from the configuration lines; a list with no line there keeps its entries.
// Nothing is selected afterwards until a full AggiornaVisualizzazioni picks the ECU's interval.
void FrmError::RiempiCmbSwtch(const std::vector<std::string>& righe) {
  const E::ListeServizio l = E::LeggiListeServizio(righe);
  const std::pair<gui::ComboBox*, const std::optional<std::string>*> liste[] = {
      {cmbService_, &l.Servizio}, {cmbServiceLow_, &l.ServizioBasso}};
  const int16_t prima = aggiornamentoInCorso_;
  aggiornamentoInCorso_ = -1;
  for (auto [c, riga] : liste) {
    if (!*riga) continue;
    ModGlobFunct::RiempiComboDaLista(**riga, c, 0);
    // Inserted at the top after filling, so the configured intervals start at index 1, as
    // scegliServizio expects.
    c->AddItem(voce(19), 0);
    c->setListIndex(-1);
  }
  aggiornamentoInCorso_ = prima;
}

// Queues the write of one value of block 2. It replaces the shared list of changes, so callers
// first check that no operation is waiting, whose changes would otherwise be lost.
void FrmError::accoda2(int32_t indice, int32_t valore) {
  ModBlck::ModificheBlocco2 = {ParametroScrittura{valore, indice, 0}};
  ModMain::RichiediOperazione(27, true);
}

void FrmError::CmdTGas_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  // Index 3 is the gas hours shown by AggiornaVisualizzazioni; CmdTPetrol_Click does the same with
  // index 4.
  accoda2(3, 65535);
}

void FrmError::CmdTPetrol_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  accoda2(4, 65535);
}

void FrmError::CmdToService_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  const auto v9 = valore(2, 9);
  if (!v9) return;
  // The interval is sent back with 32768 added, so 100 goes out as 32868. That is why nothing can
  // be queued while the interval is unknown.
  accoda2(9, *v9 + 32768);
}

void FrmError::CmbService_Click() { scegliServizio(cmbService_); }
void FrmError::CmbServiceLOW_Click() { scegliServizio(cmbServiceLow_); }

// Queues the interval the user picked. Selections made by code arrive here too and are stopped by
// the first test.
void FrmError::scegliServizio(gui::ComboBox* c) {
  if (aggiornamentoInCorso_ == -1) return;
  const int i = c->ListIndex();
  // Entry 0 is the text added by RiempiCmbSwtch and not an interval, so it is passed by its index
  // with an empty text.
  const auto scritto = E::ValoreIntervallo(i, i > 0 ? gui::toAnsi(c->List(i)) : std::string());
  // A choice that cannot be written goes back to the ECU's interval at once,
  // so the list never shows one the ECU does not hold.
  if (ModMain::OperazioneRichiesta != 0 || !scritto) {
    const auto v9 = valore(2, 9);
    selezionaServizio(c, v9.has_value(), v9.value_or(0));
    return;
  }
  accoda2(9, *scritto);
}

void FrmError::cmd_history_Click() { cmdHistory_->setTag("1"); }

void FrmError::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode == 27)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

// Sizes the grid's font and columns for the current window width. It does nothing until the grid
// exists.
void FrmError::layoutHook() {
  if (!grdErr_) return;
  // The unrounded size is kept so that rounding does not build up over several resizes: 8.25 at a
  // ratio of 1.5 gives 12.375, shown as 12, and a further ratio of 2 gives 24.75, shown as 25,
  // where starting from 12 would give 24.
  dimensioneFontGriglia_ *= RapportoLarghezza();
  // The minimum of 11 applies to the grid alone; the kept size can be smaller, so growing the
  // window again starts from the true value.
  grdErr_->setFontSize(std::max(11.0, gui::roundHalfEven(dimensioneFontGriglia_)));
  const auto larghezze = E::LarghezzeColonne(E::UnitaColonne(grdErr_->Width()));
  for (int c = 0; c < kColonne; ++c) grdErr_->setColWidth(c, larghezze[static_cast<size_t>(c)]);
}

// ---- Registration ----

void RegistraFrmError(mainwindow::OpzioniMDIFrm& o) {
  // The page takes its dictionary from the main window that contains the area. Without an area, or
  // inside another kind of window, the environment keeps its default dictionary.
  o.pagine["FrmError"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    gui::FormsEnvironment env;
    if (auto* m = qobject_cast<mainwindow::MDIFrm*>(area ? area->window() : nullptr)) env.dictionary = &m->Dizionario();
    env.pictures = &FrmError::Immagini();
    auto* p = new FrmError(area, env);
    shell::RegistroLingua::Registra("FrmError.CaricaLingua", p, [p] { p->CaricaLingua(); });
    shell::RegistroLingua::Registra("FrmError.RiempiCmbSwtch", p, [p] { p->RiempiCmbSwtch(ModMain::RigheConfigSc); });
    return p;
  };
  // Page 11's part of the refresh after edits applied offline, after what
  // other pages installed before it; once per run.
  static bool agganciato = false;
  // A second registration would wrap the hook around itself and refresh the page twice for each
  // edit.
  if (agganciato) return;
  agganciato = true;
  // The earlier hook is copied into the lambda before the assignment replaces it, and runs first,
  // so hooks from several pages form a chain.
  ModBlck::AggiornaPaginaDopoModifiche = [prima = ModBlck::AggiornaPaginaDopoModifiche] {
    if (prima) prima();
    // Other cards are left alone; just the page on view is brought up to date, flags first and
    // then hours and service lists.
    if (ModMain::SchedaCorrente != 11) return;
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (mainwindow::PaginaMDI* p = m->Form("FrmError")) {
        p->AggiornaAbilitazioni();
        p->AggiornaVisualizzazioni(true);
      }
  };
}

}  // namespace diagnosis
