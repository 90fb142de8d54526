/*
 * Draws and shows a frameless splash window, then takes it down by polling two flags on a 10 ms
 * timer. Setting FADEME to -1 starts a stepwise fade that ends by setting ChiudiOra to -1, and the
 * next tick closes the window. Setting ChiudiOra directly skips the fade, and a left click closes
 * at once. These routes all meet in scarica, which runs its body once.
 */
#include "shell/FrmPrima.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "gui/Colors.h"
#include "gui/Twips.h"
#include "gui/WindowHelpers.h"

namespace shell {

namespace {

// The instance Attiva() returns; null before construction and again as soon as closing starts,
// even if the object still exists.
FrmPrima* attiva = nullptr;

// The pixmap stays transparent outside the rounded square, so the splash gradient shows around the
// icon's corners.
QPixmap icona(QColor fondo, QColor segno) {
  QPixmap p(48, 48);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(fondo);
  g.setPen(Qt::NoPen);
  g.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
  g.setPen(QPen(segno, 4, Qt::SolidLine, Qt::RoundCap));
  // A flame over a gauge arc: gas and tuning.
  g.drawArc(QRectF(10, 14, 28, 28), 30 * 16, 120 * 16);
  g.setBrush(segno);
  g.setPen(Qt::NoPen);
  QPainterPath fiamma;
  fiamma.moveTo(24, 10);
  fiamma.cubicTo(34, 22, 30, 34, 24, 36);
  fiamma.cubicTo(18, 34, 14, 22, 24, 10);
  g.drawPath(fiamma);
  return p;
}

bool sistemaConStrati() { return ModGlobFunct::TestNT(ModMain::InfoSistema); }

}  // namespace

QPixmap FrmPrima::piciconormale() { return icona(QColor(0, 84, 166), QColor(255, 200, 40)); }
QPixmap FrmPrima::picicovantry() { return icona(QColor(20, 120, 60), QColor(240, 240, 240)); }
QPixmap FrmPrima::IconaProgramma() { return ModMain::VarianteGemella ? picicovantry() : piciconormale(); }
FrmPrima* FrmPrima::Attiva() { return attiva; }

FrmPrima::FrmPrima() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(QStringLiteral("FrmPrima"));
  // Closing also deletes the object, so it must be created with new and not used after scarica.
  setAttribute(Qt::WA_DeleteOnClose);
  attiva = this;
  ChiudiOra = 0;
  FADEME = 0;
  LivelloAlfa = 225;
  stratificata_ = sistemaConStrati();
  if (stratificata_) setWindowOpacity(1.0);

  // The splash picture, drawn at the design size of the window.
  const double dpi = gui::logicalDpi(this);
  const int w = gui::twipsToPixels(5745, dpi);
  const int h = gui::twipsToPixels(2370, dpi);
  QPixmap quadro(w, h);
  {
    // The inner block ends the painter before the pixmap is given to the label.
    QPainter g(&quadro);
    QLinearGradient sfondo(0, 0, w, h);
    sfondo.setColorAt(0, gui::fromBgr(gui::vbHighlight));
    sfondo.setColorAt(1, QColor(20, 30, 60));
    g.fillRect(quadro.rect(), sfondo);
    g.drawPixmap(24, (h - 48) / 2, IconaProgramma());
    g.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"), 16, QFont::Bold);
    g.setFont(f);
    g.drawText(QRect(88, 0, w - 100, h), Qt::AlignVCenter | Qt::AlignLeft,
               ModLingue::TestoInterfaccia(ModMain::TitoloProgramma));
    g.setPen(QColor(60, 60, 60));
    // A one-pixel outline extends past the rectangle's right and bottom, so both shrink by 1 to
    // stay inside the picture.
    g.drawRect(quadro.rect().adjusted(0, 0, -1, -1));
  }
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(quadro);
  Image1->setGeometry(0, 0, w, h);
  // Clicks pass through the label to mouseReleaseEvent of the window.
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The window takes the picture's size, centred on the screen.
  resize(w, h);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());

  Timer1.setPrecise(true);
  Timer1.setInterval(10);
  connect(&Timer1, &gui::FormTimer::Timer, this, &FrmPrima::Timer1_Timer);
  Timer1.setEnabled(true);
}

FrmPrima::~FrmPrima() {
  // The check keeps a late destruction from clearing the pointer to a newer splash.
  if (attiva == this) attiva = nullptr;
}

void FrmPrima::Timer1_Timer() {
  if (ChiudiOra == -1) {
    Timer1.setEnabled(false);
    scarica();
    return;
  }
  if (FADEME != -1) return;
  // True only on the first fade tick, before the level drops.
  if (LivelloAlfa == 225 && stratificata_) gui::setAlwaysOnTop(this, false);
  // From 225, eight ticks lower the level to 25, the ninth sets ChiudiOra and the tenth closes:
  // about 100 ms. Without opacity support the countdown is the same, but the window stays opaque.
  if (LivelloAlfa <= 25) {
    ChiudiOra = -1;
    return;
  }
  LivelloAlfa -= 25;
  if (stratificata_) setWindowOpacity(LivelloAlfa / 255.0);
}

void FrmPrima::Image1_Click() {
  Timer1.setEnabled(false);
  ChiudiOra = -1;
  scarica();
}

void FrmPrima::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Image1_Click();
}

void FrmPrima::scarica() {
  if (scaricata_) return;
  scaricata_ = true;
  if (attiva == this) attiva = nullptr;
  close();
}

}  // namespace shell
