// The adaptive map page's frame: its controls, pictures, texts, load and
// resize, and its registration with the main window.
#include "adaptive/FRM_KVRMap.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "core/ConfigIni.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/PictureBox.h"
#include "gui/PictureStore.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroLingua.h"

namespace adaptive {

namespace {

using gui::ControlKind;

// An index of -1 marks a control that stands alone, and 0 or more a member of an array such as SHP
// or txtjumper. An empty container puts the control on the page itself; otherwise its position
// counts from the corner of the named container.
gui::ControlSpec rigaMappa(ControlKind k, const char* nome, int indice, double l, double t, double w, double h,
                           const char* contenitore = "") {
  gui::ControlSpec s;
  s.kind = k;
  s.name = nome;
  s.index = indice;
  s.box = {l, t, w, h};
  s.container = contenitore;
  // Shapes, lines and images show no text, so their font entry keeps its default.
  if (k != ControlKind::Shape && k != ControlKind::Line && k != ControlKind::Image)
    s.font = {"Tahoma", 8.25, false};
  return s;
}

// Gives the drawing functions a ready canvas. A new QPixmap has undefined content, so it is
// cleared to transparent before the painter opens on it, and the button or gauge behind shows
// through wherever f does not paint. The callback runs before the return, so it may capture locals
// by reference.
QPixmap disegno(int w, int h, const std::function<void(QPainter&)>& f) {
  QPixmap p(w, h);
  p.fill(Qt::transparent);
  QPainter q(&p);
  q.setRenderHint(QPainter::Antialiasing);
  f(q);
  return p;
}

// The tip lies at y 3 for the upward arrow and at y 21 for the downward one, inside the same 24 x
// 24 square, so the two look alike in size on paired buttons.
QPixmap freccia(bool su, QColor c) {
  return disegno(24, 24, [&](QPainter& q) {
    q.setPen(Qt::NoPen);
    q.setBrush(c);
    q.drawPolygon(su ? QPolygonF({QPointF(12, 3), QPointF(21, 18), QPointF(3, 18)})
                     : QPolygonF({QPointF(3, 6), QPointF(21, 6), QPointF(12, 21)}));
  });
}

// A box in the given colour with a red cross over its lower right. Callers vary the colour alone,
// which is what tells the three reset buttons and the close button apart.
QPixmap cancella(QColor c) {
  return disegno(24, 24, [&](QPainter& q) {
    q.setPen(QPen(QColor(60, 60, 60), 1));
    q.setBrush(c);
    q.drawRect(QRectF(3, 5, 14, 14));
    q.setPen(QPen(QColor(200, 30, 30), 3));
    q.drawLine(QPointF(11, 9), QPointF(21, 21));
    q.drawLine(QPointF(21, 9), QPointF(11, 21));
  });
}

QPixmap lucchetto(bool chiuso) {
  return disegno(16, 16, [&](QPainter& q) {
    q.setPen(QPen(QColor(90, 70, 20), 1.6));
    q.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. A span
    // of 180 * 16 brings the shackle down on both sides; 150 * 16 stops 30 degrees short on the
    // left, which reads as an open lock. The body is drawn afterwards and covers the lower ends.
    q.drawArc(QRectF(4, 1, 8, 9), 0, chiuso ? 180 * 16 : 150 * 16);
    q.setBrush(QColor(230, 180, 40));
    q.drawRect(QRectF(2.5, 7, 11, 8));
  });
}

// The keys set here are the ones the construction methods pass to get(), so a renamed key must
// change in both places. Most pictures are square icons for buttons; the two gradients are wide
// strips that the image controls stretch to the gauge.
gui::PictureStore creaImmagini() {
  gui::PictureStore s;
  s.set("Su", freccia(true, QColor(40, 140, 40)));
  s.set("Giu", freccia(false, QColor(40, 90, 180)));
  s.set("Lucchetto", lucchetto(true));
  s.set("Sblocca", lucchetto(false));
  // The same closed lock, shrunk with smoothing to 10 x 10, so that it fits inside a grid cell
  // beside the number.
  s.set("CellaBloccata", lucchetto(true).scaled(10, 10, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  s.set("Chiudi", cancella(Qt::white));
  s.set("AzzeraBenz", cancella(QColor(255, 255, 0)));
  s.set("AzzeraGas", cancella(QColor(0, 255, 255)));
  s.set("AzzeraRisult", cancella(QColor(180, 180, 255)));
  s.set("Modifica", disegno(24, 24, [](QPainter& q) {
          q.setPen(QPen(QColor(60, 60, 60), 1));
          q.setBrush(QColor(250, 210, 90));
          q.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(6, 14), QPointF(17, 3), QPointF(21, 7), QPointF(10, 18)}));
        }));
  s.set("Ricalcola", disegno(24, 24, [](QPainter& q) {
          q.setPen(QPen(QColor(30, 120, 30), 2.5));
          // The arc starts at 30 degrees and runs 280, leaving a gap of 80 on the right. The
          // arrowhead drawn next sits on the 30 degree end.
          q.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
          q.setBrush(QColor(30, 120, 30));
          q.drawPolygon(QPolygonF({QPointF(17, 2), QPointF(22, 8), QPointF(15, 9)}));
        }));
  s.set("Scrivi", disegno(24, 24, [](QPainter& q) {
          q.setPen(QPen(QColor(40, 40, 90), 1.5));
          q.setBrush(QColor(90, 120, 200));
          q.drawRect(QRectF(4, 4, 16, 16));
          q.setBrush(Qt::white);
          q.drawRect(QRectF(8, 4, 8, 6));
        }));
  s.set("Ricarica", disegno(24, 24, [](QPainter& q) {
          q.setPen(QPen(QColor(150, 60, 20), 2.5));
          q.drawArc(QRectF(4, 4, 16, 16), 90 * 16, 270 * 16);
          q.setBrush(QColor(150, 60, 20));
          q.drawPolygon(QPolygonF({QPointF(12, 0), QPointF(17, 4), QPointF(12, 8)}));
        }));
  s.set("Colori", disegno(24, 24, [](QPainter& q) {
          const QColor c[] = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 255, 255), Qt::white};
          for (int i = 0; i < 4; ++i) {
            q.setPen(QPen(QColor(80, 80, 80), 1));
            q.setBrush(c[i]);
            // The remainder gives the column and the quotient the row of a 2 x 2 block: i = 2
            // lands at x 3, y 12, and i = 3 at x 12, y 12.
            q.drawRect(QRectF(3 + 9 * (i % 2), 3 + 9 * (i / 2), 9, 9));
          }
        }));
  s.set("Audio", disegno(24, 24, [](QPainter& q) {
          q.setPen(Qt::NoPen);
          q.setBrush(QColor(50, 50, 50));
          q.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(8, 9), QPointF(14, 3), QPointF(14, 21), QPointF(8, 15),
                                   QPointF(3, 15)}));
          q.setPen(QPen(QColor(50, 50, 50), 1.6));
          q.setBrush(Qt::NoBrush);
          // A negative start angle lies below three o'clock, so this arc runs from -60 to +60
          // degrees and opens towards the loudspeaker on its left.
          q.drawArc(QRectF(10, 6, 10, 12), -60 * 16, 120 * 16);
        }));
  // The slow and the fast end of the stability gauge, and the clock that
  // stands for the time outside the expert view.
  s.set("Lumaca", disegno(32, 32, [](QPainter& q) {
          q.setPen(QPen(QColor(90, 60, 30), 1.5));
          q.setBrush(QColor(200, 150, 90));
          q.drawEllipse(QRectF(9, 6, 16, 16));
          q.drawArc(QRectF(13, 10, 8, 8), 0, 300 * 16);
          q.setBrush(QColor(170, 200, 120));
          q.drawRoundedRect(QRectF(2, 20, 28, 7), 3, 3);
          q.drawLine(QPointF(5, 20), QPointF(3, 13));
        }));
  s.set("Lepre", disegno(32, 32, [](QPainter& q) {
          q.setPen(QPen(QColor(90, 80, 70), 1.5));
          q.setBrush(QColor(200, 190, 170));
          q.drawEllipse(QRectF(4, 14, 18, 11));
          q.drawEllipse(QRectF(18, 9, 9, 8));
          q.drawEllipse(QRectF(19, 1, 3, 10));
          q.drawEllipse(QRectF(23, 1, 3, 10));
        }));
  s.set("Orologio", disegno(32, 32, [](QPainter& q) {
          q.setPen(QPen(QColor(40, 40, 40), 2));
          q.setBrush(Qt::white);
          q.drawEllipse(QRectF(3, 3, 26, 26));
          q.drawLine(QPointF(16, 16), QPointF(16, 8));
          q.drawLine(QPointF(16, 16), QPointF(22, 16));
        }));
  s.set("Puntatore", disegno(16, 12, [](QPainter& q) {
          q.setPen(QPen(Qt::black, 1));
          q.setBrush(QColor(20, 20, 20));
          q.drawPolygon(QPolygonF({QPointF(8, 0), QPointF(16, 12), QPointF(0, 12)}));
        }));
  s.set("GradienteTarget", disegno(256, 16, [](QPainter& q) {
          QLinearGradient g(0, 0, 256, 0);
          g.setColorAt(0, QColor(40, 90, 220));
          // Green sits exactly at half width, so the middle of the target gauge is the neutral
          // point between blue on the left and red on the right.
          g.setColorAt(0.5, QColor(40, 200, 40));
          g.setColorAt(1, QColor(220, 40, 40));
          q.fillRect(QRect(0, 0, 256, 16), g);
        }));
  s.set("GradienteStabilita", disegno(256, 16, [](QPainter& q) {
          QLinearGradient g(0, 0, 256, 0);
          g.setColorAt(0, QColor(120, 90, 60));
          g.setColorAt(1, QColor(250, 220, 120));
          q.fillRect(QRect(0, 0, 256, 16), g);
        }));
  return s;
}

}  // namespace

// The store is drawn at the first call and shared by later ones, so opening the page again costs
// no drawing. QPixmap needs a running GUI application, hence the local static instead of a global
// that would be built before main.
const gui::PictureStore& ImmaginiMappa() {
  static const gui::PictureStore s = creaImmagini();
  return s;
}

// The order is a priority: dispatch serves the first name here whose control is marked and leaves
// the others for later calls. A new entry also needs a branch in dispatch, because the mark is
// cleared before the branches are tried. cmdcambiacolorazione is left out since GestioneMAP reads
// its mark directly.
const std::vector<std::string>& FRM_KVRMap::OrdineDispatch() {
  static const std::vector<std::string> v = {
      "cmdattivaadattativita", "cmbadaptivemode", "cmdliberapetrolio", "cmdbloccapetrolio",
      "cmdtempostabilitaup", "cmdtempostabilitadown", "cmdazzeraresult", "cmtargetup", "cmtargetdown",
      "cmdresetcampbenz", "cmdresetcampgas", "cmdresetistogram", "cmdreload", "cmdmapup", "cmdmapdw",
      "cmdadattaviasw", "cmdscrivivalori", "chkabiladatmap", "chkmapmon", "chkmaptmode", "cmbmapvalmax",
      "cmbmapopenloopdelay", "cmbmaporeadat", "cmbmaptemperatura", "cmbmaptolleranza", "cmdbloccarisult",
      "cmdliberarisult", "cmddownloadscala", "cmbagentecorrettivotiming"};
  return v;
}

// The steps depend on each other: costruisci creates the controls, collega looks them up by name
// to connect them, and Form_Load fills them. The clock is set first because Form_Load already
// reads the time.
FRM_KVRMap::FRM_KVRMap(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRMap", gui::kPageSize, parent, env) {
  setObjectName(QStringLiteral("FRM_KVRMap"));
  setKeyPreview(true);
  Orologio = [] { return ModGlobFunct::TempoMicrosecondi(); };
  costruisci();
  collega();
  Form_Load();
  // Set last, so that a layout pass during construction does not reach Form_Resize while controls
  // are still missing.
  costruito_ = true;
}

// Positions are design units on the page; the base class scales them to the real size. Creation
// goes from the background to the front: outline and panels first, then the gauges, the expert
// panel, the small views, the grid and the pop-up.
void FRM_KVRMap::costruisci() {
  const auto& im = ImmaginiMappa();
  auto forma = [this](const char* n, int i, double l, double t, double w, double h) {
    auto* s = add<gui::Shape>(rigaMappa(ControlKind::Shape, n, i, l, t, w, h));
    s->setShape(gui::Shape::vbShapeRectangle);
    s->setBorderColor(0x999999);
    return s;
  };
  forma("SHP_Contorno", -1, 0, 0, 12000, 7035);
  // The first number of each row is the array index of the panel and the other four are left, top,
  // width and height. The indices are not in sequence, so a panel must be found by its index and
  // not by its place in this table.
  const double riquadri[][5] = {{0, 120, 120, 3915, 1455}, {4, 120, 1680, 3915, 795}, {7, 120, 2580, 3915, 795},
                                {1, 120, 3480, 3915, 3435}, {5, 120, 4440, 3915, 2475}, {6, 4140, 120, 7755, 6795}};
  for (const auto& r : riquadri) {
    auto* s = forma("SHP", static_cast<int>(r[0]), r[1], r[2], r[3], r[4]);
    s->setShape(4);  // rounded rectangle
    s->setBorderColor(0x808080);
  }
  auto kq = [this](const char* n, int i, double l, double t, double w, double h, const char* pic = nullptr,
                   const char* contenitore = "") {
    gui::ControlSpec s = rigaMappa(ControlKind::KqButton, n, i, l, t, w, h, contenitore);
    // A tag of "0" means no request is waiting. A click turns it to "1", and dispatch looks for
    // exactly that text.
    s.tag = "0";
    auto* b = add<gui::KqButton>(s);
    if (pic) {
      b->setPicture(ImmaginiMappa().get(pic));
      b->setPictureLayout(gui::KqButton::PictureAlone);
    }
    return b;
  };
  // Settings panel.
  {
    gui::ControlSpec s = rigaMappa(ControlKind::KqButton, "cmdattivaadattativita", -1, 240, 240, 2175, 615);
    s.font = {"Tahoma", 11, true};
    s.tag = "0";
    add<gui::KqButton>(s)->setButtonMode(gui::KqButton::Latching);
  }
  add<gui::ComboBox>(rigaMappa(ControlKind::ComboBox, "cmbadaptivemode", -1, 2460, 360, 1455, 315));
  // The lock and unlock buttons share one rectangle, so the user sees one of them at a time in the
  // same place.
  kq("cmdbloccapetrolio", -1, 3300, 840, 615, 615, "Lucchetto");
  kq("cmdliberapetrolio", -1, 3300, 840, 615, 615, "Sblocca");
  {
    auto* f = forma("shpriempito", -1, 240, 960, 2940, 225);
    f->setBorderColor(0x404040);
    // The filling bar starts with no width at the same left edge as its outline. GestioneMAP
    // computes its width from the outline's, so the two must keep the same left edge and height.
    auto* b = forma("shpriempimento", -1, 240, 960, 0, 225);
    b->setFillStyle(gui::Shape::vbFSSolid);
    b->setFillColor(0x0000FF);
    gui::ControlSpec l = rigaMappa(ControlKind::Label, "lblriempimento", -1, 240, 1215, 2940, 285);
    // A text that no sample count produces, so the first refresh finds a difference and writes the
    // caption and the bar.
    l.tag = "-1";
    auto* x = add<gui::Label>(l);
    x->setBackStyle(0);
    x->setAlignment(2);
  }
  // Stability gauge.
  auto immagine = [this](const char* n, double l, double t, double w, double h, const QPixmap& p) {
    auto* i = add<gui::Image>(rigaMappa(ControlKind::Image, n, -1, l, t, w, h));
    i->setStretch(true);
    i->setPicture(p);
    return i;
  };
  immagine("imagelumaca", 240, 1770, 480, 480, im.get("Lumaca"));
  immagine("imglepre", 3435, 1770, 480, 480, im.get("Lepre"));
  kq("cmdtempostabilitadown", -1, 840, 1740, 495, 330, "Giu");
  kq("cmdtempostabilitaup", -1, 2820, 1740, 495, 330, "Su");
  {
    gui::ControlSpec s = rigaMappa(ControlKind::Label, "lblmaptempostabilita", -1, 1560, 1770, 1080, 285);
    s.font = {"Tahoma", 10, true};
    add<gui::Label>(s)->setAlignment(2);
  }
  immagine("imgorologio", 1920, 1740, 330, 330, im.get("Orologio"));
  immagine("imggradientestabilita", 840, 2130, 2475, 165, im.get("GradienteStabilita"));
  // Centred under the gradient: 1987 plus half of 180 is 2077, and the strip's middle is 840 plus
  // half of 2475, about the same. The target pointer further down uses the same numbers.
  immagine("imgpuntatoretstab", 1987, 2295, 180, 150, im.get("Puntatore"));
  // Target gauge.
  kq("cmtargetdown", -1, 840, 2640, 495, 330, "Giu");
  kq("cmtargetup", -1, 2820, 2640, 495, 330, "Su");
  {
    gui::ControlSpec s = rigaMappa(ControlKind::Label, "lblmaptarget", -1, 1560, 2670, 1080, 285);
    s.font = {"Tahoma", 10, true};
    add<gui::Label>(s)->setAlignment(2);
  }
  forma("shpgradientecontrorno", -1, 825, 3015, 2505, 195)->setBorderColor(0x404040);
  immagine("imggradientetarget", 840, 3030, 2475, 165, im.get("GradienteTarget"));
  {
    // Created after the gradient image, because it has to lie over it to show the tolerance as a
    // hatched band.
    auto* t = forma("shptolleranza", -1, 1900, 3030, 300, 165);
    t->setFillStyle(6);  // cross hatch over the gradient
    t->setFillColor(0xFFFFFF);
    t->setBorderColor(0xFFFFFF);
  }
  immagine("imgpuntatoretarget", 1987, 3195, 180, 150, im.get("Puntatore"));
  costruisciEsperto();
  costruisciViste();
  costruisciGriglia();
  // Edit column and bottom row.
  {
    auto* b = kq("cmdabilmodificazione", -1, 11160, 660, 615, 615, "Modifica");
    b->setButtonMode(gui::KqButton::Latching);
  }
  const std::pair<const char*, const char*> modifica[] = {
      {"cmdmapup", "Su"}, {"cmdmapdw", "Giu"}, {"cmdadattaviasw", "Ricalcola"}, {"cmdscrivivalori", "Scrivi"},
      {"cmdreload", "Ricarica"}};
  // The column grows by 720 for each button, from 1380 to 4260 for the fifth, which leaves a gap
  // of 105 between buttons 615 high. They start disabled and statoModifica enables them with the
  // edit mode.
  double y = 1380;
  for (auto [n, p] : modifica) {
    kq(n, -1, 11160, y, 615, 615, p)->setEnabled(false);
    y += 720;
  }
  kq("cmdresetcampbenz", -1, 5250, 6180, 615, 615, "AzzeraBenz");
  kq("cmdresetcampgas", -1, 5970, 6180, 615, 615, "AzzeraGas");
  kq("cmdazzeraresult", -1, 6690, 6180, 615, 615, "AzzeraRisult");
  add<gui::ComboBox>(rigaMappa(ControlKind::ComboBox, "cmbvisselect", -1, 7500, 6300, 1755, 405));
  {
    auto* b = kq("cmdcambiacolorazione", -1, 9480, 6180, 615, 615, "Colori");
    b->setButtonMode(gui::KqButton::Latching);
    // Colouring by samples is on from the start. While this button is latched, GestioneMAP
    // compares the petrol, gas and result tables with their copies to know when to colour again.
    b->setValue(true);
  }
  kq("CHK_Audio", -1, 10200, 6180, 615, 615, "Audio")->setButtonMode(gui::KqButton::Latching);
  // The lock pop-up comes last, over the grid.
  {
    // The three buttons are children of this frame, so moving or hiding it takes them along. They
    // stand at 0, 600 and 1200, and the last one ends at 1815, the height of the frame.
    gui::ControlSpec f = rigaMappa(ControlKind::Frame, "frmmenumobile", -1, 0, 0, 615, 1815);
    f.backColor = 0;
    f.visible = false;
    add<gui::Frame>(f)->setBorderStyle(0);
    kq("cmdbloccarisult", -1, 0, 0, 615, 615, "Lucchetto", "frmmenumobile");
    kq("cmdliberarisult", -1, 0, 600, 615, 615, "Sblocca", "frmmenumobile");
    kq("cmdescirisult", -1, 0, 1200, 615, 615, "Chiudi", "frmmenumobile");
  }
}

// Builds the button that opens the expert panel, the hidden panel with its controls, and the small
// closing button. The closing button belongs to the page and not to the frame, so hiding the frame
// does not hide it and its visibility has to be switched separately.
void FRM_KVRMap::costruisciEsperto() {
  {
    gui::ControlSpec s = rigaMappa(ControlKind::KqButton, "CMD_Experz", -1, 240, 3600, 3675, 720);
    s.caption = gui::CaptionSource::fixed("Expert");
    s.font = {"Tahoma", 10, true};
    add<gui::KqButton>(s);
  }
  {
    gui::ControlSpec f = rigaMappa(ControlKind::Frame, "frmexperz", -1, 360, 3540, 3435, 3315);
    f.visible = false;
    add<gui::Frame>(f)->setBorderStyle(0);
  }
  gui::ControlSpec c = rigaMappa(ControlKind::KqButton, "CMD_Close", -1, 3810, 3540, 225, 225);
  add<gui::KqButton>(c)->setPicture(ImmaginiMappa().get("Chiudi").scaled(12, 12));
  get<gui::KqButton>("CMD_Close")->setPictureLayout(gui::KqButton::PictureAlone);
  get<gui::KqButton>("CMD_Close")->setVisible(false);
  const char* const E = "frmexperz";
  // The last argument says whether the user may change the box. The two acquisition boxes are
  // created disabled and collega connects no click to them, so they serve as indicators.
  auto casella = [&](const char* n, const char* testo, double l, double t, double w, bool attiva) {
    gui::ControlSpec s = rigaMappa(ControlKind::CheckBox, n, -1, l, t, w, 255, E);
    s.caption = gui::CaptionSource::fixed(testo);
    s.tag = "0";
    s.enabled = attiva;
    add<gui::CheckBox>(s);
  };
  casella("chkabiladatmap", "AbilAdatMap", 120, 60, 1560, true);
  casella("chkmaptmode", "MapTmode", 120, 330, 1560, true);
  casella("chkmapmon", "MapMon", 120, 600, 1560, true);
  casella("chkdurobdacq", "ObdAcq", 1740, 60, 1200, false);
  casella("chkdurmapacq", "MapAcq", 1740, 330, 1200, false);
  for (int i = 0; i < 4; ++i) {
    // The lamps run from right to left: index 0 is at 3000, index 3 at 2100. They start black, the
    // unlit look.
    auto* s = add<gui::Shape>(rigaMappa(ControlKind::Shape, "shpflagmon", i, 3000 - 300.0 * i, 630, 210, 210, E));
    s->setShape(gui::Shape::vbShapeCircle);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(0);
    s->setBorderColor(0);
  }
  {
    gui::ControlSpec s = rigaMappa(ControlKind::KqButton, "cmdresetistogram", -1, 120, 900, 3195, 315, E);
    s.tag = "0";
    add<gui::KqButton>(s);
  }
  const char* const coppie[][2] = {{"lblmaptolleranza", "cmbmaptolleranza"},
                                   {"lblmapvalmax", "cmbmapvalmax"},
                                   {"lblmaptemperatura", "cmbmaptemperatura"},
                                   {"lblmapopenloopdelay", "cmbmapopenloopdelay"},
                                   {"lblmaporeadat", "cmbmaporeadat"},
                                   {"lblagentecorrettivotiming", "cmbagentecorrettivotiming"},
                                   {"lblmaxdeltainterpolazione", "cmbmaxdeltainterpolazione"}};
  // Seven rows at a pitch of 285 start at 1290, so the last list begins at 3000 and ends at 3315,
  // exactly the height of the frame. An eighth row would need a taller frame.
  double y = 1290;
  for (const auto& p : coppie) {
    add<gui::Label>(rigaMappa(ControlKind::Label, p[0], -1, 120, y + 30, 2340, 255, E))->setBackStyle(0);
    gui::ControlSpec s = rigaMappa(ControlKind::ComboBox, p[1], -1, 2475, y, 840, 315, E);
    s.tag = "0";
    add<gui::ComboBox>(s);
    y += 285;
  }
}

// The line view and the small map occupy the same rectangle, so showing one means hiding the
// other. Their lines and cursors are children of the picture boxes and use coordinates measured
// inside them.
void FRM_KVRMap::costruisciViste() {
  for (const char* n : {"pctretta", "PicMappa"}) {
    gui::ControlSpec s = rigaMappa(ControlKind::PictureBox, n, -1, 240, 4560, 3675, 2235);
    s.font = {};
    s.backColor = 0xFFFFFF;
    add<gui::PictureBox>(s);
  }
  for (int i = 0; i < 8; ++i) {
    // Created without length; the eight segments get their ends once the size of the picture box
    // is known.
    auto* l = add<gui::Line>(rigaMappa(ControlKind::Line, "LineRMod", i, 0, 0, 0, 0, "pctretta"));
    l->setBorderColor(0x0000C0);
    l->setBorderWidth(2);
  }
  {
    auto* c = add<gui::Shape>(rigaMappa(ControlKind::Shape, "shpcursorretta", -1, 0, 0, 165, 165, "pctretta"));
    c->setShape(gui::Shape::vbShapeCircle);
    c->setFillStyle(gui::Shape::vbFSSolid);
    c->setFillColor(0x00A0FF);
  }
  for (const char* n : {"LinV", "LinO"})
    for (int i = 0; i <= 12; ++i)
      add<gui::Line>(rigaMappa(ControlKind::Line, n, i, 0, 0, 0, 0, "PicMappa"))->setBorderColor(0xC0C0C0);
  {
    auto* c = add<gui::Shape>(rigaMappa(ControlKind::Shape, "ShpCursMap", -1, 0, 0, 300, 180, "PicMappa"));
    c->setFillStyle(gui::Shape::vbFSSolid);
    c->setFillColor(0x80FFFF);
    c->setBorderColor(0x0000FF);
    // Same size as the cursor shape and with a transparent background, so the number is read over
    // the coloured rectangle. Shape and label have to move together.
    gui::ControlSpec l = rigaMappa(ControlKind::Label, "lblpicmappa", -1, 0, 0, 300, 180, "PicMappa");
    auto* x = add<gui::Label>(l);
    x->setBackStyle(0);
    x->setAlignment(2);
  }
}

void FRM_KVRMap::costruisciGriglia() {
  {
    gui::ControlSpec t = rigaMappa(ControlKind::TextBox, "lbltitlemap", -1, 4560, 150, 6660, 315);
    t.font = {"Tahoma", 10, true};
    t.backColor = 0xDDDDDD;
    auto* x = add<gui::TextBox>(t);
    x->setLocked(true);
    x->setAlignment(2);
    // The title is a locked text box used as a label, and it also serves as the place where the
    // focus can rest without touching an editable control.
    x->setFocusSink(true);
  }
  {
    auto* s = add<gui::Shape>(rigaMappa(ControlKind::Shape, "shpstabilita", -1, 4200, 180, 255, 255));
    s->setShape(gui::Shape::vbShapeCircle);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(0x0000FF);
  }
  // One fixed row and one fixed column around 15 x 16 cells make 16 rows and 17 columns. Data
  // therefore starts at row 1, column 1. The pointer is kept for speed of use; the page owns the
  // grid.
  grid_ = add<gui::FlexGrid>(rigaMappa(ControlKind::FlexGrid, "GrdMapAdat", -1, 4560, 540, 6660, 5520));
  // Form_Resize divides the whole area among the cells, so nothing is left to scroll, and a bar
  // would cover part of the map.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setRows(16);
  grid_->setCols(17);
  grid_->setFixedRows(1);
  grid_->setFixedCols(1);
  // A text set on the grid goes to the current cell alone, not to the whole selection.
  grid_->setFillStyle(0);
  for (int i = 0; i < 15; ++i) {
    // One box beside each data row: box 0 is at 885, level with row 1, and box 14 ends at 6060,
    // the bottom edge of the grid. The button that writes them fills the corner beside the header
    // row.
    gui::ControlSpec s = rigaMappa(ControlKind::TextBox, "txtjumper", i, 4200, 540 + 345.0 * (i + 1), 330, 345);
    s.backColor = 0xFFFFFF;
    add<gui::TextBox>(s)->setAlignment(2);
  }
  {
    gui::ControlSpec s = rigaMappa(ControlKind::KqButton, "cmddownloadscala", -1, 4200, 540, 330, 345);
    s.tag = "0";
    auto* b = add<gui::KqButton>(s);
    b->setPicture(ImmaginiMappa().get("Scrivi").scaled(14, 14));
    b->setPictureLayout(gui::KqButton::PictureAlone);
  }
  // The two cell cursors: markers that take no clicks.
  for (int i = 0; i < 2; ++i) {
    gui::ControlSpec s = rigaMappa(ControlKind::KqButton, "TxtMat", i, 0, 0, 420, 390);
    s.visible = false;
    s.font = {"Tahoma", 9, true};
    auto* b = add<gui::KqButton>(s);
    b->setEnabled(false);
    // Disabling stops the clicks, but the marker must still look like a live cell, so the greyed
    // look is turned off. The second marker differs by its small lock.
    b->setDisabledLook(false);
    if (i == 1) {
      b->setPicture(ImmaginiMappa().get("CellaBloccata"));
      b->setPictureLayout(gui::KqButton::PictureLeft);
    }
  }
}

// Puts the page in its starting state. It runs from the constructor, after collega, so the
// handlers are already connected while the controls are being filled.
void FRM_KVRMap::Form_Load() {
  // Alignment is a property of the current cell, so the loop walks the cursor over 16 x 17 = 272
  // cells. Without this line each step could repaint the grid.
  grid_->setRedraw(false);
  suono_ = {};
  ModificheNonSalvate_ = 0;
  for (int r = 0; r < grid_->Rows(); ++r)
    for (int c = 0; c < grid_->Cols(); ++c) {
      grid_->setRow(r);
      grid_->setCol(c);
      grid_->setCellAlignment(gui::flexAlignCenterCenter);
      grid_->setCellPictureAlignment(gui::flexAlignLeftTop);
    }
  // The walk left the cursor in the last cell; it returns to the first data cell.
  grid_->setRow(1);
  grid_->setCol(1);
  grid_->setRedraw(true);
  // Differs from the list index chosen below, so the first GestioneMAP sees a change of view,
  // empties the table copies and draws the grid.
  VistaMappa_ = -1;
  TurnoLettura_ = 3;
  TargetMin_ = -100;
  TargetMax_ = 100;
  TempoStabilitaMin_ = 0;
  TempoStabilitaMax_ = 5;
  get<gui::Label>("lblriempimento")->setTag("-1");
  for (const auto& n : OrdineDispatch()) segna(n, "0");
  // Cleared apart because it is not in the dispatch list.
  segna("cmdcambiacolorazione", "0");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xDDDDDD));
  setPalette(pal);
  get<gui::Shape>("SHP_Contorno")->setBorderColor(0x999999);
  CaricaLingua();
  RiempiCmbSwtch(ModMain::RigheConfigSc);
  // Needs the entries that CaricaLingua has just added. Index 2 is the result table, the one view
  // that allows editing.
  lista("cmbvisselect")->setListIndex(2);
  lista("cmbmaxdeltainterpolazione")->setListIndex(3);
  ImpostaAssiMappetta();
  // The handler reads the button's state, so it is released first. The call then takes the
  // switch-off path, and since ModificheNonSalvate_ is 0 no question appears.
  tasto("cmdabilmodificazione")->setValue(false);
  cmdabilmodificazione_Click();
  // Must follow the call above, which has just stored the grid's current selection.
  ModMappette::SelezioneSalvata = {};
  // The first table read is due as soon as the clock moves past this moment, not half a second
  // later.
  ProssimaLettura = ora();
  suono_.ProssimoSuono = ora();
  Form_Resize();
}

// Runs at loading and again at each change of language, so it must be repeatable and must not
// disturb the user's choices. Texts that depend on a button's state are stored in members, and
// GestioneMAP picks the one to show.
void FRM_KVRMap::CaricaLingua() {
  const int m = gui::findMarker(dictionary(), "[FrmMapAdat]", 0);
  // A missing marker keeps the texts found before.
  if (m <= dictionary().UboundVoci()) OffsetLinguaMap = m + 1;
  auto tip = [this](const char* n, int v, int i = -1) {
    if (gui::Control* c = control(n, i)) c->setToolTipText(tMap(v));
  };
  get<gui::TextBox>("lbltitlemap")->setText(tMap(1));
  auto riempi = [this](const char* n, std::initializer_list<int> voci) {
    auto* c = lista(n);
    // With an unchanged number of entries the texts are replaced in place, which keeps the chosen
    // item. Clearing the list would lose it, and for cmbvisselect that would also change the view.
    if (c->ListCount() == static_cast<int>(voci.size())) {
      int i = 0;
      for (int v : voci) c->setList(i++, tMap(v));
    } else {
      c->Clear();
      for (int v : voci) c->AddItem(tMap(v));
    }
  };
  riempi("cmbvisselect", {2, 3, 4, 5});
  riempi("cmbadaptivemode", {6, 7, 8, 9, 47});
  TestoAdattativitaSpenta = tMap(10);
  TestoAdattativitaAccesa = tMap(11);
  tip("cmdbloccapetrolio", 12);
  tip("cmdliberapetrolio", 13);
  tip("imgorologio", 14);
  tip("lblmaptempostabilita", 14);
  tip("cmdtempostabilitadown", 15);
  tip("cmdtempostabilitaup", 16);
  for (const char* n : {"imggradientetarget", "imgpuntatoretarget", "lblmaptarget"}) tip(n, 17);
  tip("cmtargetup", 18);
  tip("cmtargetdown", 19);
  tip("lblriempimento", 20);
  tip("cmdresetcampbenz", 21);
  tip("cmdresetcampgas", 22);
  tip("cmdazzeraresult", 23);
  TestoColoreCampioni = tMap(24);
  TestoColoreGradiente = tMap(25);
  TestoAudioSpento = tMap(26);
  TestoAudioAcceso = tMap(27);
  tip("cmdbloccarisult", 28);
  tip("cmdliberarisult", 29);
  tip("cmdescirisult", 30);
  TestoModificaSpenta = tMap(31);
  TestoModificaAccesa = tMap(32);
  tip("cmdmapup", 33);
  tip("cmdmapdw", 34);
  tip("cmdadattaviasw", 35);
  tip("cmdscrivivalori", 36);
  tip("cmdreload", 37);
  // The order follows the dictionary: entry 38 belongs to the first label and entry 44 to the
  // seventh. Moving a name here gives the labels the wrong texts.
  const char* const etichette[] = {"lblmaptolleranza", "lblmapvalmax", "lblmaptemperatura", "lblmapopenloopdelay",
                                   "lblmaporeadat", "lblagentecorrettivotiming", "lblmaxdeltainterpolazione"};
  for (int i = 0; i < 7; ++i) {
    tip(etichette[i], 38 + i);
    get<gui::Label>(etichette[i])->setCaption(tMap(38 + i));
  }
  tasto("cmdresetistogram")->setCaption(tMap(45));
  tip("cmdresetistogram", 45);
  tip("cmddownloadscala", 49);
  MsgEsclusioneModifica = tMap(48);
  MsgAdattamentoAttivo = tMap(50);
  // This text is borrowed from the section of another page. When that section is missing the
  // string stays empty.
  const int t = gui::findMarker(dictionary(), "[Frm_Tuning]", 0);
  VoceZeroOreAdat = t <= dictionary().UboundVoci() ? gui::dictText(dictionary(), t + 21) : QString();
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// Entries count from 1 after the section marker: with the marker at 200, OffsetLinguaMap is 201
// and tMap(1) reads entry 201.
QString FRM_KVRMap::tMap(int n) const { return gui::dictText(dictionary(), OffsetLinguaMap + n - 1); }

// The last step of a layout pass. Before construction ends it does nothing, and Form_Load calls
// Form_Resize itself.
void FRM_KVRMap::layoutHook() {
  if (costruito_) Form_Resize();
}

void FRM_KVRMap::Form_Resize() {
  // The walk of the base scaled every control; circles stay round.
  for (gui::Control* c : controls()) {
    auto* s = dynamic_cast<gui::Shape*>(c);
    if (!s || (c->Name() != "shpflagmon" && c->Name() != "shpstabilita" && c->Name() != "shpcursorretta")) continue;
    // Width and height are scaled separately, so a circle's box may come out as 20 x 16. Taking
    // the larger side makes it 20 x 20 and keeps the top left corner in place.
    const double d = std::max(c->Width(), c->Height());
    c->Move(c->Left(), c->Top(), d, d);
  }
  DisegnaRettaSmall();
  DisegnaGrigliaSmall();
  grid_->setRedraw(false);
  // A margin is taken off before the division, so the rounded columns still fit. At design size
  // (6660 - 240) / 17 is 377.6, hence 378, and 17 columns take 6426. The lower bound keeps a very
  // small window from giving negative widths.
  const double w = std::max(0.0, gui::roundHalfEven((grid_->Width() - 240) / 17));
  const double h = std::max(0.0, gui::roundHalfEven((grid_->Height() - 225) / 16));
  for (int c = 0; c < grid_->Cols(); ++c) grid_->setColWidth(c, w);
  for (int r = 0; r < grid_->Rows(); ++r) grid_->setRowHeight(r, h);
  grid_->setRedraw(true);
  // Comes after the new column widths and row heights, since the marks belong to the cells.
  DisegnaCelleBloccate();
  for (int i = 0; i < 2; ++i) {
    auto* t = get<gui::KqButton>("TxtMat", i);
    t->setFontName(grid_->FontName());
    t->setFontSize(grid_->FontSize());
    // The marker is 45 larger than a cell: a width of 378 gives 273 + 150 = 423. For cells below
    // 105 the first part stops at 0 and the marker keeps a size of 150. Both markers return to the
    // corner until they are placed again.
    t->Move(0, 0, std::max(0.0, grid_->ColWidth(0) - 105) + 150, std::max(0.0, grid_->RowHeight(0) - 105) + 150);
  }
  ResizeAss();
  SaltiMaxeVelAgente(true);
}

// Stores a factory, so the page is built when the main window asks for it and not at registration.
void RegistraFRM_KVRMap(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FRM_KVRMap"] = [](QWidget* area) -> mainwindow::PaginaMDI* {
    gui::FormsEnvironment env;
    // The dictionary comes from the main window that holds the area. Without an area, or under
    // another kind of window, the environment keeps its default.
    if (auto* m = qobject_cast<mainwindow::MDIFrm*>(area ? area->window() : nullptr)) env.dictionary = &m->Dizionario();
    // The area becomes the parent and so owns the page. The constructor has loaded the texts once;
    // the step registered next serves later language changes. It captures the bare pointer, so it
    // must not run after the page is gone.
    auto* p = new FRM_KVRMap(area, env);
    shell::RegistroLingua::Registra("FRM_KVRMap.CaricaLingua", p, [p] { p->CaricaLingua(); });
    return p;
  };
}

}  // namespace adaptive
