#include "shell/Tachyonizer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "gui/Fonts.h"
#include "gui/Rounding.h"
#include "gui/Twips.h"

namespace shell {

namespace {

// The design square all parts are drawn on.
constexpr double kLatoProgetto = 6000;
// The dial's value texts stand centred on its vertical axis.
constexpr double kAsseProgetto = 3000;
// The constant of the angle formula, kept as written so whole-degree angles
// come out as the gauges always showed them.
constexpr double kPi = 3.14159;

int32_t near(double x) { return static_cast<int32_t>(gui::roundHalfEven(x)); }

QFont fontDi(const Tachyonizer::Etichetta& e) {
  QFont f(gui::faceName(e.FontNome));
  f.setPointSizeF(std::max(1.0, e.FontSize));
  f.setBold(e.FontBold);
  return f;
}

}  // namespace

Tachyonizer::Tachyonizer(QWidget* parent) : QWidget(parent), gui::Control(gui::ControlKind::PictureBox) {
  gui::registerFontSubstitutes();
  setOwnFontProperties(true);
  // The design box; the host's table line moves it to its place afterwards.
  Control::Move(0, 0, kLatoProgetto, kLatoProgetto);
  UserControl_Initialize();
}

void Tachyonizer::UserControl_Initialize() {
  // 1. The defaults are the members' first values. The parts as designed:
  cerchio_ = {0, 0, kLatoProgetto, kLatoProgetto, 3, 0, gui::RGB(255, 255, 255), true, false};
  const gui::BgrColor grigio = gui::RGB(128, 128, 128);
  for (Etichetta& e : scala_) {
    e = {};
    e.Testo = QStringLiteral("000");
    e.FontSize = 15.75;
    e.Colore = grigio;
    adattaAlTesto(e);
  }
  auto testo = [this](Etichetta& e, const char* t, double top, double size, gui::BgrColor colore) {
    e = {};
    e.Testo = QString::fromLatin1(t);
    e.FontSize = size;
    e.FontBold = true;
    e.Colore = colore;
    e.Top = top;
    e.Left = kAsseProgetto;
    e.Width = 0;
    adattaAlTesto(e);
  };
  testo(valore_, "0000", 3660, 32.25, 0);
  testo(riga1_, "XXXXXXXX", 4740, 14.25, grigio);
  testo(riga2_, "XXXXXXXX", 5100, 14.25, grigio);
  ago_ = {1560, 3960, 3600, 2880, indicatoreSpessore_, gui::RGB(255, 0, 0)};
  coloreCentro_ = ago_.Colore;
  // 2. Reference size from the design box.
  larghezzaRif_ = near(Width());
  altezzaRif_ = near(Height());
  // 3. Font sizes as designed.
  fontScala_ = static_cast<float>(scala_[0].FontSize);
  fontDida_ = static_cast<float>(riga1_.FontSize);
  fontValore_ = static_cast<float>(valore_.FontSize);
  // The ticks as the layout places them at the design size.
  const double cx = near(kLatoProgetto * 0.5), cy = cx;
  for (int k = 0; k < 7; ++k) {
    const int32_t a = -36 + 42 * k;
    const QPointF p1 = punto(cx, cy, a, near(kLatoProgetto / 3));
    const QPointF p2 = punto(cx, cy, a, near(kLatoProgetto / 3 + kLatoProgetto / 30));
    tacche_[static_cast<size_t>(k)] = {p1.x(), p1.y(), p2.x(), p2.y(), bordoScala_, coloreScala_};
  }
  // 4.
  Aggiorna_Parametri_Visuali();
  inizializzato_ = true;
}

void Tachyonizer::applyBox() {
  gui::Control::applyBox();
  if (inizializzato_) UserControl_Resize();
}

QPointF Tachyonizer::punto(double cx, double cy, int32_t angolo, double raggio) const {
  const double phi = -static_cast<double>(angolo) * kPi / 180.0;
  return {cx + near(-std::cos(phi) * raggio), cy + near(std::sin(phi) * raggio)};
}

int32_t Tachyonizer::Angolo(double v) const {
  // A scale without width has no angles: the needle rests at the start.
  if (valMax_ <= valMin_) return -36;
  const double a = std::floor((v - valMin_) * 252.0 / (static_cast<double>(valMax_) - valMin_));
  return static_cast<int32_t>(a) - 36;
}

void Tachyonizer::adattaAlTesto(Etichetta& e) const {
  // Sized to the text around the label's centre, so a shorter value stays
  // centred under the needle's hub.
  const double dpi = gui::logicalDpi(this);
  const QFontMetricsF m(fontDi(e), const_cast<Tachyonizer*>(this));
  const double w = gui::pixelsToTwips(m.horizontalAdvance(e.Testo) + 2, dpi);
  const double h = gui::pixelsToTwips(m.height(), dpi);
  const double centro = e.Left + e.Width / 2;
  e.Width = w;
  e.Height = h;
  e.Left = centro - w / 2;
}

void Tachyonizer::scriviTesto(Etichetta& e, const QString& testo) {
  if (e.Testo == testo) return;
  e.Testo = testo;
  adattaAlTesto(e);
  ++scrittureTesti_;
  update();
}

void Tachyonizer::UserControl_Resize() {
  const double W = Width(), H = Height();
  if (larghezzaRif_ <= 0 || altezzaRif_ <= 0) {
    larghezzaRif_ = near(W);
    altezzaRif_ = near(H);
    return;
  }
  // 1.
  const double rx = W / larghezzaRif_, ry = H / altezzaRif_;
  // 2. The circle inside its border, the hub at the centre, the texts scaled.
  const double margine = static_cast<double>(gui::intDiv(cerchio_.SpessoreBordo, 2)) * 15;
  cerchio_.Left = cerchio_.Top = margine;
  cerchio_.Width = W - cerchio_.SpessoreBordo * 15.0;
  cerchio_.Height = H - cerchio_.SpessoreBordo * 15.0;
  for (Etichetta* e : {&valore_, &riga1_, &riga2_}) {
    e->Left *= rx;
    e->Width *= rx;
    e->Top *= ry;
    e->Height *= ry;
  }
  // 3.
  larghezzaRif_ = near(W);
  altezzaRif_ = near(H);
  // 4. Unrounded sizes kept, so repeated resizes do not drift.
  fontScala_ *= static_cast<float>(rx);
  fontDida_ *= static_cast<float>(rx);
  fontValore_ *= static_cast<float>(rx);
  riga1_.FontSize = riga2_.FontSize = gui::roundHalfEven(fontDida_);
  valore_.FontSize = gui::roundHalfEven(fontValore_);
  for (Etichetta* e : {&valore_, &riga1_, &riga2_}) adattaAlTesto(*e);
  for (Etichetta& e : scala_) {
    e.FontSize = gui::roundHalfEven(fontScala_);
    adattaAlTesto(e);
  }
  // 5. The ticks.
  const double cx = near(W * 0.5), cy = near(H * 0.5);
  const double interno = near(H / 3), esterno = near(H / 3 + H / 30);
  for (int k = 0; k < 7; ++k) {
    const int32_t a = -36 + 42 * k;
    const QPointF p1 = punto(cx, cy, a, interno);
    const QPointF p2 = punto(cx, cy, a, esterno);
    tacche_[static_cast<size_t>(k)] = {p1.x(), p1.y(), p2.x(), p2.y(), bordoScala_, coloreScala_};
  }
  // 6.
  RiposizionaScala();
  PlottaVal();
  update();
}

void Tachyonizer::RiposizionaScala() {
  for (int k = 0; k < 7; ++k) {
    Etichetta& e = scala_[static_cast<size_t>(k)];
    const Linea& t = tacche_[static_cast<size_t>(k)];
    const double w = e.Width, h = e.Height;
    switch (k) {
      case 0: e.Left = t.X2 - w - 15; e.Top = t.Y2 + 15; break;
      case 1: e.Left = t.X2 - w - 15; e.Top = t.Y2 - h / 2; break;
      case 2: e.Left = t.X2 - w - 15; e.Top = t.Y2 - h - 15; break;
      case 3: e.Left = t.X2 - w / 2; e.Top = t.Y2 - h - 15; break;
      case 4: e.Left = t.X2 + 15; e.Top = t.Y2 - h - 15; break;
      case 5: e.Left = t.X2 + 15; e.Top = t.Y2 - h / 2; break;
      default: e.Left = t.X2 + 15; e.Top = t.Y2 + 15; break;
    }
  }
  update();
}

void Tachyonizer::Aggiorna_Parametri_Visuali() {
  // 1.
  for (Linea& t : tacche_) {
    t.Spessore = bordoScala_;
    t.Colore = coloreScala_;
  }
  // 2. 3. (the background flags are read by the painter)
  cerchio_.Visibile = cerchioVisibile_;
  cerchio_.Trasparente = cerchioTrasparente_;
  cerchio_.SpessoreBordo = cerchioSpessore_;
  cerchio_.ColoreBordo = cerchioBordo_;
  cerchio_.ColoreInterno = cerchioInterno_;
  // 4.
  ago_.Spessore = indicatoreSpessore_;
  // 5. The scale numbers in whole steps from 0.
  const double passo = gui::roundHalfEven((static_cast<double>(valMax_) - valMin_) / 6.0);
  for (int k = 0; k < 7; ++k) {
    Etichetta& e = scala_[static_cast<size_t>(k)];
    e.Colore = scalColore_;
    e.FontNome = scalNome_;
    e.FontBold = scalBold_;
    e.Testo = QString::number(static_cast<long long>(passo * k));
    adattaAlTesto(e);
  }
  // 6. Font sizes stay as the layout made them.
  for (Etichetta* e : {&riga1_, &riga2_}) {
    e->Colore = commColore_;
    e->FontNome = commNome_;
    e->FontBold = commBold_;
    adattaAlTesto(*e);
  }
  valore_.Colore = mainColore_;
  valore_.FontNome = mainNome_;
  valore_.FontBold = mainBold_;
  adattaAlTesto(valore_);
  // 7.
  scriviTesto(riga1_, dida1_);
  scriviTesto(riga2_, dida2_);
  scriviTesto(valore_, valCha_);
  update();
}

void Tachyonizer::PlottaVal() {
  // The whole move is painted once, at the next paint after it.
  const double W = Width(), H = Height();
  const double cx = near(W / 2), cy = near(H / 2);
  lunghezzaAgo_ = near(H / 3 - H / 30);
  raggioInizioAgo_ = 0;
  const int32_t a = Angolo(valOre_);
  const int32_t a2 = Angolo(val2_);
  const int32_t a3 = Angolo(val3_);
  const QPointF p1 = punto(cx, cy, a, raggioInizioAgo_);
  const QPointF p2 = punto(cx, cy, a, lunghezzaAgo_);
  ago_.X1 = p1.x();
  ago_.Y1 = p1.y();
  ago_.X2 = p2.x();
  ago_.Y2 = p2.y();
  // A value whose angle equals a zone's start still belongs to the zone below.
  const gui::BgrColor colore = a > a3 ? colore3_ : (a > a2 ? colore2_ : colore1_);
  if (colore != ago_.Colore) {
    ago_.Colore = colore;
    coloreCentro_ = colore;
    ++scrittureColore_;
  }
  update();
}

void Tachyonizer::setTK_ValOre(float v) {
  const float minimo = static_cast<float>(valMin_), massimo = static_cast<float>(valMax_);
  if (v < minimo) v = minimo;
  if (v > massimo) v = massimo;
  valOre_ = v;
  PlottaVal();
}

void Tachyonizer::setTK_ValCha(const QString& t) {
  valCha_ = t;
  scriviTesto(valore_, t);
}

void Tachyonizer::setTK_Dida1(const QString& t) {
  dida1_ = t;
  scriviTesto(riga1_, t);
}

void Tachyonizer::setTK_Dida2(const QString& t) {
  dida2_ = t;
  scriviTesto(riga2_, t);
}

void Tachyonizer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double f = gui::logicalDpi(this) / gui::kTwipsPerInch;
  auto px = [f](double twips) { return twips * f; };
  if (!tachioneTrasparente_) p.fillRect(rect(), gui::fromBgr(tachioneSfondo_));

  // Face and rim: a circle of the box's smaller side, centred in it.
  if (cerchio_.Visibile) {
    const double d = std::min(cerchio_.Width, cerchio_.Height);
    const QRectF r(px(cerchio_.Left + (cerchio_.Width - d) / 2), px(cerchio_.Top + (cerchio_.Height - d) / 2), px(d),
                   px(d));
    const double bordo = std::max(1, cerchio_.SpessoreBordo);
    const QRectF dentro = r.adjusted(bordo / 2, bordo / 2, -bordo / 2, -bordo / 2);
    if (!cerchio_.Trasparente) {
      p.setPen(Qt::NoPen);
      p.setBrush(gui::fromBgr(cerchio_.ColoreInterno));
      p.drawEllipse(dentro);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gui::fromBgr(cerchio_.ColoreBordo), bordo));
    p.drawEllipse(dentro);
  }
  auto linea = [&](const Linea& l) {
    p.setPen(QPen(gui::fromBgr(l.Colore), std::max(1, l.Spessore), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(px(l.X1), px(l.Y1)), QPointF(px(l.X2), px(l.Y2)));
  };
  for (const Linea& t : tacche_) linea(t);
  auto etichetta = [&](const Etichetta& e) {
    if (e.Testo.isEmpty()) return;
    p.setFont(fontDi(e));
    p.setPen(gui::fromBgr(e.Colore));
    p.drawText(QRectF(px(e.Left), px(e.Top), px(e.Width), px(e.Height)), Qt::AlignCenter | Qt::TextDontClip,
               e.Testo);
  };
  for (const Etichetta& e : scala_) etichetta(e);
  etichetta(riga1_);
  etichetta(riga2_);
  etichetta(valore_);
  // Needle over the texts, hub over the needle.
  linea(ago_);
  p.setPen(Qt::NoPen);
  p.setBrush(gui::fromBgr(coloreCentro_));
  p.drawEllipse(QPointF(px(Width() * 0.5), px(Height() * 0.5)), 5.0, 5.0);
}

}  // namespace shell
