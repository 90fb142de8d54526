/*
 * Builds a floating tool window and redraws it in one of two views that share the same shapes:
 * three stacks of correction bars, or black marks for the petrol table cells that are not zero.
 * The constructor creates the controls once and keeps pointers to them in pile_. AggiornaOBDMobile
 * then chooses the view from ModMain::VistaObdMobile on each call, shows or hides the bar-only
 * controls, asks for fresh tables and draws. Closing the window clears that flag, which the rest
 * of the program shares.
 */
#include "obd/Frm_OBD_Mobile.h"

#include <QCloseEvent>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/WindowHelpers.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/ModRetta.h"
#include "obd/FrmObd.h"
#include "obd/LogicaObd.h"

namespace obd {

namespace {

// Bands start 1560 apart: 1155 for the band plus 375 for the averages make 1530, which leaves a
// gap of 30.
constexpr double kBandaMobileSx[3] = {660, 2220, 3780};
constexpr double kBandaMobileW = 1155;

// Gives null when there is no main window or its FrmObd form is of another type, so callers must
// test the result before reading the load texts.
FrmObd* paginaObdMobile() {
  auto* m = mainwindow::MDIFrm::Istanza();
  return m ? dynamic_cast<FrmObd*>(m->Form("FrmObd")) : nullptr;
}

}  // namespace

Frm_OBD_Mobile::Frm_OBD_Mobile(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("Frm_OBD_Mobile", {6150, 4935}, nullptr, env) {
  (void)owner;
  setObjectName(QStringLiteral("Frm_OBD_Mobile"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // An accepted close deletes this object, so a pointer to the window must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xE0E0E0));
  setPalette(pal);
  setAutoFillBackground(true);

  auto descrivi = [](gui::ControlKind k, const char* n, int i, double l, double t, double w, double h,
                 const char* contenitore = "FRM4") {
    gui::ControlSpec s;
    s.kind = k;
    s.name = n;
    s.index = i;
    s.box = {l, t, w, h};
    s.container = contenitore;
    return s;
  };
  auto* esterno = add<gui::Shape>(descrivi(gui::ControlKind::Shape, "SHP", 2, 120, 60, 5895, 4515, ""));
  esterno->setShape(gui::Shape::vbShapeRoundedRectangle);
  gui::ControlSpec corr = descrivi(gui::ControlKind::Label, "LBL_Corrections", -1, 360, 130, 5415, 255, "");
  corr.font = {"Tahoma", 9, true};
  add<gui::Label>(corr)->setBackStyle(0);
  gui::ControlSpec f = descrivi(gui::ControlKind::Frame, "FRM4", -1, 360, 420, 5415, 3855, "");
  f.backColor = 0xFFFFFF;
  add<gui::Frame>(f)->setBorderStyle(0);
  gui::ControlSpec load = descrivi(gui::ControlKind::Label, "LBL_LOAD", -1, 60, 20, 560, 255);
  load.font = {"Tahoma", 6.75, true};
  add<gui::Label>(load)->setBackStyle(0);
  const char* const barre[] = {"BARSHP", "BARSHP_cc", "BARSHP_h"};
  const char* const medie[] = {"LBL_AVE", "LBL_AVE_c", "LBL_AVE_h"};
  const char* const fondi[] = {"Shape1", "Shape1_c", "Shape1_h"};
  const char* const zeri[] = {"SHP", "SHP_c", "SHP_h"};
  const int indiciZero[] = {13, 15, 16};
  // Band b covers table columns confini[b] up to, but not including, confini[b + 1].
  // VisualizzaCellaCampione splits columns at the same two thresholds, so both places must change
  // together.
  const int confini[] = {0, kSogliaRpmL, kSogliaRpmH, 8};
  for (int b = 0; b < 3; ++b) {
    const double sx = kBandaMobileSx[b];
    // Backgrounds take indices 0, 5 and 8 and outlines 1, 4 and 7. VisualizzaCellaCampione finds
    // an outline again as b * 3 + 1, so the numbering must hold.
    auto* fondo = add<gui::Shape>(descrivi(gui::ControlKind::Shape, "SHP_CONT", b == 0 ? 0 : b * 3 + 2,
                                       sx, 60, kBandaMobileW, 3615));
    fondo->setBackStyle(1);
    fondo->setBackColor(0xC8C8C8);
    fondo->setBorderStyle(0);
    auto* contorno = add<gui::Shape>(descrivi(gui::ControlKind::Shape, "SHP_CONT", b * 3 + 1, sx, 60, kBandaMobileW, 3615));
    contorno->setBorderWidth(1);
    auto* col = add<gui::Shape>(descrivi(gui::ControlKind::Shape, fondi[b], -1, sx + 1140, 60, 375, 3615));
    col->setBackStyle(1);
    col->setBackColor(0xB0B0B0);
    col->setBorderStyle(0);
    PilaBarre& p = pile_[static_cast<size_t>(b)];
    p.primo = confini[b];
    p.fine = confini[b + 1];
    // Rows step by 240 but are 255 high, so neighbours overlap by 15 and the last one ends at 14 *
    // 240 + 255 = 3615, the band's full height.
    for (int r = 0; r < 15; ++r) {
      auto* x = add<gui::Shape>(descrivi(gui::ControlKind::Shape, barre[b], r, sx + 180, 60 + 240 * r, 780, 255));
      x->setBackStyle(1);
      x->setBorderStyle(0);
      p.barre[static_cast<size_t>(r)] = x;
    }
    // Slot 15 is no row: it starts hidden and records the left edge and width the bars are created
    // with, over the whole band height.
    gui::ControlSpec rif = descrivi(gui::ControlKind::Shape, barre[b], 15, sx + 180, 60, 780, 3615);
    rif.visible = false;
    p.barre[15] = add<gui::Shape>(rif);
    for (int r = 0; r < 15; ++r) {
      // Slots 16 to 30 are the row frames, 16 + r for row r, wide enough to enclose the average as
      // well.
      p.barre[static_cast<size_t>(16 + r)] =
          add<gui::Shape>(descrivi(gui::ControlKind::Shape, barre[b], 16 + r, sx, 60 + 240 * r, kBandaMobileW + 375, 255));
      gui::ControlSpec l = descrivi(gui::ControlKind::Label, medie[b], r, sx + 1140, 60 + 240 * r, 375, 255);
      l.font = {"Tahoma", 6, true};
      l.backColor = 0x80FFFF;
      auto* m = add<gui::Label>(l);
      m->setBackStyle(0);
      m->setAlignment(2);
      p.medie[static_cast<size_t>(r)] = m;
    }
    // The zero line starts at the middle of the bar area: 180 + 780 / 2 = 570 from the band's left
    // edge.
    auto* zero = add<gui::Shape>(descrivi(gui::ControlKind::Shape, zeri[b], indiciZero[b], sx + 570, 60, 15, 3615));
    zero->setBackStyle(1);
    zero->setBackColor(0xFFFF);
    zero->setBorderStyle(0);
  }
  // Cursor and load label are created for the first stack only, which is why the table view moves
  // them through pile_[0].
  gui::ControlSpec cur = descrivi(gui::ControlKind::Image, "IMG_Cursor", -1, 300, 60, 300, 255);
  pile_[0].cursore = add<gui::Image>(cur);
  pile_[0].cursore->setStretch(true);
  pile_[0].cursore->setPicture(CursoreCarico());
  gui::ControlSpec cl = descrivi(gui::ControlKind::Label, "LBL_CARRICO", -1, 40, 315, 600, 255);
  cl.font = {"Tahoma", 6.75, true};
  pile_[0].carico = add<gui::Label>(cl);
  pile_[0].carico->setBackStyle(0);
  for (const char* n : {"LblRpmL", "LblRpmH"}) {
    const bool alta = std::string(n) == "LblRpmH";
    // The 360 is FRM4's own left on the form, and 600 is half the label's width, so each label is
    // centred on the left edge of its band, the column where the new band begins.
    gui::ControlSpec s = descrivi(gui::ControlKind::Label, n, -1, (alta ? 3780 : 2220) + 360 - 600, 4300, 1200, 255, "");
    s.font = {"Tahoma", 7, true};
    auto* l = add<gui::Label>(s);
    l->setBackStyle(0);
    l->setAlignment(2);
    l->setCaption(QString::fromStdString(EtichettaRpm(alta ? kSogliaRpmH : kSogliaRpmL)));
  }

  // The load.
  gui::setAlwaysOnTop(this, true);
  // When the program is already exiting, the window keeps its controls but gets no captions, title
  // or first whitening.
  if (ModMain::RichiestaUscita == 1) return;
  // Zero lies in the past, so the first refresh that finds no operation pending asks for the
  // tables at once.
  ProssimaLetturaTabelle = 0;
  CaricaLingua();
  if (auto* m = mainwindow::MDIFrm::Istanza()) {
    setWindowTitle(m->windowTitle());
    setWindowIcon(m->windowIcon());
  }
  Sbiancante();
}

void Frm_OBD_Mobile::Sbiancante() {
  for (PilaBarre& p : pile_) SbiancaPila(p);
}

void Frm_OBD_Mobile::CaricaLingua() {
  // Captions are found by their distance from the section marker, so adding or removing a
  // dictionary line in between shifts them.
  const int t = gui::findMarker(dictionary(), "[Frm_Tuning]", 0);
  DidascaliaControllo("LBL_Corrections", -1, gui::dictText(dictionary(), t + 1));
  DidascaliaControllo("LBL_LOAD", -1, gui::dictText(dictionary(), t + 30));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void Frm_OBD_Mobile::AggiornaOBDMobile() {
  const bool barre = ModMain::VistaObdMobile != 0;
  // Visibility is set only where it differs, so a refresh that changes nothing touches no widget.
  for (PilaBarre& p : pile_)
    for (gui::Label* l : p.medie)
      if (l && l->Visible() != barre) l->setVisible(barre);
  for (auto [n, i] : {std::pair<const char*, int>{"Shape1", -1}, {"Shape1_c", -1}, {"Shape1_h", -1}, {"SHP_c", 15},
                      {"SHP", 13}, {"SHP_h", 16}})
    if (gui::Control* c = control(n, i); c && c->Visible() != barre) c->widget()->setVisible(barre);
  const double ora = ModGlobFunct::TempoMicrosecondi();
  // Times are in microseconds, so requests are at least 2 s apart. If another operation is pending
  // the deadline is left as it is, and the next call tries again.
  if (ora > ProssimaLetturaTabelle && ModMain::OperazioneRichiesta == 0) {
    ModMain::RichiediOperazione(33, false);
    ProssimaLetturaTabelle = ora + 2000000;
  }
  if (!barre) {
    VisualizzaTabellaCorrezioni();
    return;
  }
  FrmObd* obd = paginaObdMobile();
  DatiPila d;
  d.tabella = ModBlck::TabellaTRisult;
  d.limite = ModBlck::ValoreBlocco(3, 49);
  d.riga = maps::ModRetta::RigaCorrente();
  d.colonna = ModMain::ColonnaObdCorrente();
  if (obd) d.carichi = obd->TestiCarico();
  d.separatore = ModMain::SeparatoreDecimale;
  for (PilaBarre& p : pile_) DisegnaPila(p, d);
}

void Frm_OBD_Mobile::VisualizzaTabellaCorrezioni() {
  const int riga = maps::ModRetta::RigaCorrente();
  PilaBarre& bassa = pile_[0];
  FrmObd* obd = paginaObdMobile();
  // A named empty list lets the reference below bind to either list without a copy, and it lives
  // as long as the reference does.
  const std::vector<QString> vuoto;
  const std::vector<QString>& carichi = obd ? obd->TestiCarico() : vuoto;
  // A row outside 0 to 14 leaves cursor and label where they were. The label is placed directly
  // below the cursor and takes its text in the same step; a row without a load text shows dashes.
  if (riga >= 0 && riga < 15 && bassa.cursore && bassa.barre[static_cast<size_t>(riga)] &&
      bassa.cursore->Top() != bassa.barre[static_cast<size_t>(riga)]->Top()) {
    bassa.cursore->setTop(bassa.barre[static_cast<size_t>(riga)]->Top());
    bassa.carico->setTop(bassa.cursore->Top() + bassa.cursore->Height());
    bassa.carico->setCaption(riga < static_cast<int>(carichi.size()) ? carichi[static_cast<size_t>(riga)] + "%"
                                                                     : QStringLiteral("---"));
  }
  const int colonna = ModMain::ColonnaObdCorrente();
  for (PilaBarre& p : pile_) DisegnaCornici(p, riga, BandaCorrente(p.primo, p.fine, colonna));
  const std::string& t = ModBlck::TabellaTBenz;
  // The last cell read is byte 6 + 8 * 14 + 7 = 125, so a table that is too short leaves the marks
  // untouched.
  if (t.size() < 127) return;
  int n = 0;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 8; ++c) {
      const bool campione = t[static_cast<size_t>(6 + 8 * r + c)] != 0;
      VisualizzaCellaCampione(campione, c, r);
      if (campione) ++n;
    }
  // The eleventh filled cell raises the request to close. The window does not close here;
  // closeEvent reads the same value to tell this case from a close by hand.
  if (n > 10) ModMain::ChiudiObdMobile = -1;
}

// All columns of a band share one shape per row, so the mark is an OR over them. If column 0 holds
// a sample and column 1 does not, the second call finds the shape black and keeps it. For the same
// reason a mark outlasts later refreshes until something else recolours the shape.
void Frm_OBD_Mobile::VisualizzaCellaCampione(bool campione, int colonna, int riga) {
  const int b = colonna < kSogliaRpmL ? 0 : colonna < kSogliaRpmH ? 1 : 2;
  // The bar view draws these shapes again from scratch.
  pile_[static_cast<size_t>(b)].disegnate = {};
  gui::Shape* s = pile_[static_cast<size_t>(b)].barre[static_cast<size_t>(riga)];
  gui::Control* cont = control("SHP_CONT", b * 3 + 1);
  if (!s || !cont) return;
  const bool nero = s->BackColor() == 0;
  const bool pieno = campione || nero;
  s->setVisible(pieno);
  s->setBackColor(pieno ? 0 : 0xFFFFFF);
  s->setBackStyle(pieno ? 1 : 0);
  // A mark fills the width of the band outline, not the narrower bar area, and keeps the row's top
  // and height.
  s->Move(cont->Left(), s->Top(), cont->Width(), s->Height());
}

void Frm_OBD_Mobile::QueryUnload(int& Cancel, int) {
  Cancel = 0;
  ModMain::VistaObdMobile = 0;
}

void Frm_OBD_Mobile::closeEvent(QCloseEvent* e) {
  // The base class goes first because it may refuse the close, and a refused close must leave the
  // shared flags alone.
  mainwindow::PaginaMDI::closeEvent(e);
  if (!e->isAccepted()) return;
  ModMain::VistaObdMobile = 0;
  // A table view closed by hand drops the suggestion that waited on it, so
  // the small-map page's button can open the bar view again; the self-close
  // keeps it for the suggestion the main window computes next.
  if (ModMain::ChiudiObdMobile != -1) ModMain::InfoObdInAttesa = 0;
}

}  // namespace obd
