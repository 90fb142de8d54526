/*
 * Draws a small switch panel and keeps its lamps in step with the ECU image. The constructor
 * places the picture, the frame behind it and the lamp circles at fixed twip positions. After
 * that, each call of VisualizzaStatoCommutatore advances the blink phase when it is due and
 * recolours the circles from block 1. A press writes nothing by itself: it asks ModMain for an
 * operation, and the lamps follow once a refresh finds new block values.
 */
#include "pages/changeover/FrmCommutatore.h"

#include <QPainter>
#include <QPixmap>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "gui/Image.h"
#include "gui/Shape.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "pages/changeover/LogicaCommutazione.h"

namespace changeover {

namespace {

struct PostoLampada {
  double x, y;
};
// Top-left corners in twips, in the order of the lamp index given to ColoreLampada: 0 to 4 run
// right to left along the bottom, 5 is top right and 6 top left. colori_ has seven entries, so
// kLampade must not grow past that.
constexpr PostoLampada kPosti[kLampade] = {{1043, 1185}, {848, 1185}, {638, 1185}, {443, 1185},
                                           {233, 1185},  {1043, 315}, {233, 315}};

}  // namespace

// The 77 by 73 pixels equal the 1155 by 1095 twips of ImgLogoS at 15 twips per pixel, so this
// picture lines up with the lamps unscaled.
QPixmap ImmagineCommutatore() {
  QPixmap p(77, 73);
  p.fill(Qt::black);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor chiaro(220, 220, 220);
  // Fuel pump, top left.
  g.setPen(QPen(chiaro, 1.5));
  g.setBrush(Qt::NoBrush);
  g.drawRect(QRectF(6, 8, 8, 11));
  g.drawLine(QPointF(14, 11), QPointF(17, 14));
  g.drawLine(QPointF(17, 14), QPointF(17, 19));
  // Engine check, top right.
  g.drawRect(QRectF(58, 9, 13, 8));
  g.drawLine(QPointF(61, 9), QPointF(61, 6));
  g.drawLine(QPointF(71, 12), QPointF(74, 12));
  // The push button in the middle.
  g.setBrush(QColor(70, 70, 70));
  g.setPen(QPen(chiaro, 1.5));
  g.drawRoundedRect(QRectF(26, 22, 25, 25), 4, 4);
  // R and four growing bars along the bottom.
  QFont f("Arial");
  f.setPixelSize(10);
  f.setBold(true);
  g.setFont(f);
  g.setPen(QColor(240, 80, 80));
  g.drawText(QRectF(10, 52, 10, 12), Qt::AlignCenter, "R");
  g.setPen(Qt::NoPen);
  g.setBrush(chiaro);
  for (int i = 0; i < 4; ++i) {
    const double h = 3 + 2.5 * i;
    g.drawRect(QRectF(27 + 14 * i, 64 - h, 8, h));
  }
  // The dots where the lamps sit.
  g.setBrush(QColor(90, 90, 90));
  // Takes the centre of each 120-twip lamp, subtracts the picture's origin and converts to pixels.
  // Lamp 0 gives (1043 + 60 - 98) / 15 = 67 and (1185 + 60 - 225) / 15 = 68.
  for (const PostoLampada& l : kPosti) g.drawEllipse(QPointF((l.x + 60 - 98) / 15.0, (l.y + 60 - 225) / 15.0), 1.5, 1.5);
  return p;
}

FrmCommutatore::FrmCommutatore(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmCommutatore", gui::kSwitchPanelSize, parent, env) {
  setKeyPreview(true);
  Orologio = [] { return ModGlobFunct::TempoMicrosecondi(); };
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(205, 225, 245));
  setPalette(pal);
  gui::ControlSpec c;
  c.kind = gui::ControlKind::Shape;
  c.name = "SHP_Contorno";
  c.box = {0, 0, 1350, 1500};
  auto* contorno = add<gui::Shape>(c);
  contorno->setBorderWidth(3);
  contorno->setBorderColor(10066329);
  for (int k = 0; k < kLampade; ++k) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Shape;
    d.name = "ShpLevAct";
    d.index = k;
    d.box = {kPosti[k].x, kPosti[k].y, 120, 120};
    auto* s = add<gui::Shape>(d);
    s->setShape(gui::Shape::vbShapeCircle);
    s->setBackStyle(1);
    s->setFillStyle(0);
    s->setFillColor(0);
    s->setBorderColor(0);
  }
  gui::ControlSpec im;
  im.kind = gui::ControlKind::Image;
  im.name = "ImgLogoS";
  im.box = {98, 225, 1155, 1095};
  auto* img = add<gui::Image>(im);
  img->setStretch(true);
  img->setPicture(ImmagineCommutatore());
  img->setCursor(Qt::PointingHandCursor);
  connect(img, &gui::Image::MouseDown, this, [this](int, int shift, double, double) { ImgLogoS_MouseDown(shift); });
  connect(img, &gui::Image::MouseUp, this, [this](int, int, double, double) { ImgLogoS_MouseUp(); });
  gui::ControlSpec f;
  f.kind = gui::ControlKind::Shape;
  f.name = "ShpLevelS";
  // Reaches 60 twips beyond the picture at the left and top and 45 at the right and bottom, so a
  // rim stays visible to show the press.
  f.box = {98 - 60, 225 - 60, 1155 + 105, 1095 + 105};
  auto* cornice = add<gui::Shape>(f);
  cornice->setShape(gui::Shape::vbShapeRoundedRectangle);
  cornice->setBackStyle(1);
  cornice->setFillStyle(0);
  cornice->setFillColor(0);
  cornice->ZOrder(1);
  CaricaImgCommutatore(ModMain::PercorsoBase + "/img/switch.jpg");
  // The lamps are drawn over the picture.
  for (int k = 0; k < kLampade; ++k) control("ShpLevAct", k)->ZOrder(0);
}

void FrmCommutatore::CaricaImgCommutatore(const std::string& percorso) {
  auto* img = get<gui::Image>("ImgLogoS");
  QPixmap attuale = ImmagineCommutatore();
  img->LoadPicture(QString::fromStdString(percorso), attuale);
  img->Move(98, 225, 1155, 1095);
}

void FrmCommutatore::VisualizzaStatoCommutatore() {
  const double ora = Orologio ? Orologio() : 0;
  // The phase moves at most one step per call, through 0, 1, 2, 3 and back to 0. The next change
  // is counted from now, so a late refresh slows the blinking instead of skipping phases. Without
  // a clock the time stays 0 and the phase stands still.
  if (ora > prossimoCambio_) {
    prossimoCambio_ = (Orologio ? Orologio() : 0) + periodo_;
    fase_ = (fase_ + 1) > 3 ? 0 : fase_ + 1;
  }
  const int32_t parola = ModBlck::ValoreBlocco(1, 49);
  const bool chiave = (ModBlck::ValoreBlocco(1, 37) & 0x01) != 0;
  for (int k = 0; k < kLampade; ++k) {
    colori_[static_cast<size_t>(k)] = changeover::ColoreLampada(k, parola, chiave, fase_);
    auto* s = get<gui::Shape>("ShpLevAct", k);
    s->setFillColor(colori_[static_cast<size_t>(k)]);
    s->setBorderColor(colori_[static_cast<size_t>(k)]);
  }
}

void FrmCommutatore::ImgLogoS_MouseDown(int Shift) {
  if (ModMain::OperazioneRichiesta != 0) return;
  // During a firmware update the switch asks the ECU nothing: the request
  // would wait and change the fuel once the update let go.
  if (auto* m = mainwindow::MDIFrm::Istanza(); m && !m->ViaConsentita(mainwindow::MDIFrm::ViaUscita::Richiesta)) return;
  // With Shift held, the edit list must be in place before operation 54 is requested. This branch
  // leaves premuto_ and the frame colour alone.
  if (Shift & 1) {
    ModBlck::ModificheBlocco15 = {ParametroScrittura{16, 5, 16}};
    ModMain::RichiediOperazione(54, true);
  } else {
    premuto_ = true;
    get<gui::Shape>("ShpLevelS")->setFillColor(gui::vbButtonFace);
    // The frame shows the press in either case, but operation 12 is requested only while bit 0 of
    // item 37 is set.
    if (ModBlck::ValoreBlocco(1, 37) & 0x01) ModMain::RichiediOperazione(12, true);
  }
  // The click has taken the focus from page 19, so it is handed back: to the grid if that is
  // visible, otherwise to the text box.
  if (ModMain::SchedaCorrente == 19)
    if (auto* m = mainwindow::MDIFrm::Istanza())
      if (auto* p = m->Form("FRM_KVRCarburazione")) {
        p->activateWindow();
        if (auto* g = p->control("GrdSmall"); g && g->Visible() && g->widget())
          g->widget()->setFocus();
        else if (auto* t = p->control("txtValEasy"); t && t->widget())
          t->widget()->setFocus();
      }
}

void FrmCommutatore::ImgLogoS_MouseUp() {
  premuto_ = false;
  get<gui::Shape>("ShpLevelS")->setFillColor(0);
}

void FrmCommutatore::Form_KeyUp(int& KeyCode, int) {
  if (KeyCode == 27)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

}  // namespace changeover
