#include "shell/SlideIndicatore.h"

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "gui/Fonts.h"
#include "gui/Rounding.h"
#include "gui/Twips.h"

namespace shell {

namespace {

// LED colour pairs (border, fill) of the three families, dim and lit.
struct Coppia {
  gui::BgrColor bordo;
  gui::BgrColor riempimento;
};
constexpr Coppia kVerdeSpento{0x004000, 0x008000};
constexpr Coppia kVerdeAcceso{0x00C000, 0x00FF00};
constexpr Coppia kGialloSpento{0x004040, 0x008080};
constexpr Coppia kGialloAcceso{0x00C0C0, 0x00FFFF};
constexpr Coppia kRossoSpento{0x000040, 0x000080};
constexpr Coppia kRossoAcceso{0x0000C0, 0x0000FF};

// Design places of the parts, in twips.
constexpr gui::TwipsRect kBordo{0, 0, 7335, 1335};
constexpr gui::TwipsRect kSfondo{0, 360, 7335, 615};
constexpr gui::TwipsRect kCursore{3600, 360, 150, 495};
constexpr gui::TwipsRect kTitolo{600, 30, 6255, 345};
constexpr gui::TwipsRect kSinistra{120, 990, 2415, 345};
constexpr gui::TwipsRect kCentro{2520, 990, 2295, 345};
constexpr gui::TwipsRect kDestra{4800, 990, 2415, 345};
constexpr double kFontDisegno = 13.5;  // "MS Sans Serif" 13.5 bold, all four labels

gui::TwipsRect scala(const gui::TwipsRect& b, float rx, float ry) {
  // The products are single precision, as the runtime's part coordinates are.
  return {static_cast<float>(b.Left) * rx, static_cast<float>(b.Top) * ry, static_cast<float>(b.Width) * rx,
          static_cast<float>(b.Height) * ry};
}

}  // namespace

SlideIndicatore::SlideIndicatore(QWidget* parent) : QWidget(parent), gui::Control(gui::ControlKind::PictureBox) {
  // Its fonts are the SL_*Font_* properties, never the page's interface font.
  gui::registerFontSubstitutes();
  setOwnFontProperties(true);
  UserControl_Initialize();
  // The design box; the host's table line moves it to its place afterwards.
  Control::Move(0, 0, kLarghezzaDisegno, kAltezzaDisegno);
}

void SlideIndicatore::UserControl_Initialize() {
  shpBkVis_ = true;
  lambTy_ = true;
  LarghezzaPrecedente = static_cast<int32_t>(kLarghezzaDisegno);
  AltezzaPrecedente = static_cast<int32_t>(kAltezzaDisegno);

  // The parts at their design places.
  bordo_ = {kBordo, 0, barraColor_, true};
  sfondo_ = {kSfondo, 0, backColor_, true};
  for (int k = 0; k < kNumeroLed; ++k) {
    const Coppia c = k < 5 ? kVerdeSpento : k < 10 ? kGialloSpento : kRossoSpento;
    led_[static_cast<size_t>(k)] = {{120.0 + 480.0 * k, 480, 375, 375}, c.bordo, c.riempimento, true};
  }
  bande_[0] = {{120, 480, 1095, 375}, 0x000080, 0x0000C0, false};
  bande_[1] = {{1200, 480, 1095, 375}, 0x008080, 0x00C0C0, false};
  bande_[2] = {{2280, 480, 2775, 375}, 0x008000, 0x00C000, false};
  bande_[3] = {{5040, 480, 1095, 375}, 0x008080, 0x00C0C0, false};
  bande_[4] = {{6120, 480, 1095, 375}, 0x000080, 0x0000C0, false};
  cursore_ = {kCursore, 0x000000, 0xFF0000, true};

  // Until the texts are set the labels keep their design captions.
  titolo_ = {kTitolo, QStringLiteral("TITOLO"), "MS Sans Serif", kFontDisegno, true, 0, 2};
  sinistra_ = {kSinistra, QStringLiteral("SX"), "MS Sans Serif", kFontDisegno, true, 0, 0};
  centro_ = {kCentro, QStringLiteral("CENTER"), "MS Sans Serif", kFontDisegno, true, 0, 2};
  destra_ = {kDestra, QStringLiteral("DX"), "MS Sans Serif", kFontDisegno, true, 0, 1};

  dimensioneFontTitolo_ = static_cast<float>(titolo_.dimensioneFont);
  dimensioneFontAltri_ = static_cast<float>(centro_.dimensioneFont);
  ApplicaAspetto();
}

// ---- Properties ----

void SlideIndicatore::setSL_ValOre(float valore) {
  // The minimum is tested first: with the minimum above the maximum a value
  // below the minimum becomes the minimum and any other the maximum.
  if (!(valore >= valMin_)) valore = valMin_;
  else if (valore > valMax_) valore = valMax_;
  valOre_ = valore;
  AggiornaIndicatore();
}

int32_t SlideIndicatore::SL_ValMin() const { return static_cast<int32_t>(gui::roundHalfEven(valMin_)); }
int32_t SlideIndicatore::SL_ValMax() const { return static_cast<int32_t>(gui::roundHalfEven(valMax_)); }

namespace {

// The whole number a range end is stored as; a value that is no number or
// lies beyond a 32-bit whole number is refused and the end keeps its value.
bool interoValido(double valore, float& destinazione) {
  const double r = gui::roundHalfEven(valore);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  destinazione = static_cast<float>(static_cast<int32_t>(r));
  return true;
}

}  // namespace

void SlideIndicatore::setSL_ValMin(double valore) { interoValido(valore, valMin_); }

void SlideIndicatore::setSL_ValMax(double valore) { interoValido(valore, valMax_); }

void SlideIndicatore::setSL_STRTit(const QString& testo) {
  strTit_ = testo;
  if (titolo_.caption != testo) {
    titolo_.caption = testo;
    update();
  }
}

void SlideIndicatore::setSL_STRLef(const QString& testo) {
  strLef_ = testo;
  if (sinistra_.caption != testo) {
    sinistra_.caption = testo;
    update();
  }
}

void SlideIndicatore::setSL_STRRig(const QString& testo) {
  strRig_ = testo;
  if (destra_.caption != testo) {
    destra_.caption = testo;
    update();
  }
}

void SlideIndicatore::setSL_STRVal(const QString& testo) {
  strVal_ = testo;
  if (centro_.caption != testo) {
    centro_.caption = testo;
    update();
  }
}

void SlideIndicatore::setSL_TITLEFont_Colore(gui::BgrColor colore) {
  titoloColore_ = colore;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_TITLEFont_Nome(const std::string& nome) {
  titoloNome_ = nome;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_TITLEFont_Bold(bool bold) {
  titoloBold_ = bold;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_OTHERFont_Colore(gui::BgrColor colore) {
  altriColore_ = colore;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_OTHERFont_Nome(const std::string& nome) {
  altriNome_ = nome;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_OTHERFont_Bold(bool bold) {
  altriBold_ = bold;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_BACK_Color(gui::BgrColor colore) {
  backColor_ = colore;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_BARRA_Color(gui::BgrColor colore) {
  barraColor_ = colore;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_BORDER_Color(gui::BgrColor colore) {
  borderColor_ = colore;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_LambTy(bool led) {
  lambTy_ = led;
  ApplicaAspetto();
}

void SlideIndicatore::setSL_ShpBkVis(bool visibile) {
  shpBkVis_ = visibile;
  ApplicaAspetto();
}

// ---- Look ----

void SlideIndicatore::ApplicaAspetto() {
  sfondo_.visibile = shpBkVis_;
  for (Forma& b : bande_) b.visibile = !lambTy_;
  for (Forma& l : led_) l.visibile = lambTy_;
  sfondo_.riempimento = backColor_;
  bordo_.riempimento = barraColor_;
  sfondo_.bordo = borderColor_;
  bordo_.bordo = borderColor_;
  titolo_.nomeFont = titoloNome_;
  titolo_.colore = titoloColore_;
  titolo_.bold = titoloBold_;
  for (Etichetta* e : {&centro_, &destra_, &sinistra_}) {
    e->nomeFont = altriNome_;
    e->colore = altriColore_;
    e->bold = altriBold_;
  }
  update();
}

// ---- LEDs and cursor ----

void SlideIndicatore::AggiornaIndicatore() {
  // Single precision throughout, each band edge a single before it is
  // compared: a value on the top edge of a wide range may then lie just
  // above the last band, and the cursor stays where it was.
  const float V = valOre_;
  const float Min = valMin_;
  const float Max = valMax_;
  const float d = (Max - Min) / 15.0f;
  auto bordoBanda = [Min, d](int k) -> float {
    const float passo = d * static_cast<float>(k);
    const float bordo = Min + passo;
    return bordo;
  };

  ImpostaLed(kLedCentrale, true);
  for (int k = 0; k < kLedCentrale; ++k) ImpostaLed(k, bordoBanda(k + 1) > V);
  for (int k = kLedCentrale + 1; k < kNumeroLed; ++k) ImpostaLed(k, bordoBanda(k) <= V);

  int banda = -1;
  for (int k = 0; k < kNumeroLed; ++k) {
    if (bordoBanda(k) <= V && V <= bordoBanda(k + 1)) {
      banda = k;
      break;
    }
  }
  if (banda < 0) {
    update();
    return;
  }
  const Forma& led = led_[static_cast<size_t>(banda)];
  const float dx = static_cast<float>(cursore_.box.Width - led.box.Width) / 2.0f;
  const float dy = static_cast<float>(cursore_.box.Height - led.box.Height) / 2.0f;
  cursore_.box.Left = led.box.Left - gui::roundHalfEven(dx);
  cursore_.box.Top = led.box.Top - gui::roundHalfEven(dy);
  if (lambTy_) {
    cursore_.bordo = led.bordo;
    cursore_.riempimento = led.riempimento;
  } else {
    cursore_.bordo = 0xC0C0C0;
    cursore_.riempimento = 0xFFFFFF;
  }
  update();
}

void SlideIndicatore::ImpostaLed(int k, bool acceso) {
  Forma& led = led_[static_cast<size_t>(k)];
  // The family is told by the LED's own border colour.
  Coppia spento = kVerdeSpento, vivo = kVerdeAcceso;
  if (led.bordo == kGialloAcceso.bordo || led.bordo == kGialloSpento.bordo) {
    spento = kGialloSpento;
    vivo = kGialloAcceso;
  } else if (led.bordo == kRossoAcceso.bordo || led.bordo == kRossoSpento.bordo) {
    spento = kRossoSpento;
    vivo = kRossoAcceso;
  }
  const Coppia c = acceso ? vivo : spento;
  led.bordo = c.bordo;
  led.riempimento = c.riempimento;
}

bool SlideIndicatore::LedAcceso(int k) const {
  const gui::BgrColor f = led_.at(static_cast<size_t>(k)).riempimento;
  return f == kVerdeAcceso.riempimento || f == kGialloAcceso.riempimento || f == kRossoAcceso.riempimento;
}

// ---- Size ----

void SlideIndicatore::applyBox() {
  gui::Control::applyBox();
  if (Width() > 0 && Height() > 0) UserControl_Resize(Width(), Height());
}

void SlideIndicatore::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A size given to the widget directly (not through the control's box)
  // becomes the box, which lays the parts out.
  const double dpi = gui::logicalDpi(this);
  const QSize atteso = gui::toPixels(box(), dpi).size();
  if (e->size() == atteso || box().Width <= 0) return;
  Move(Left(), Top(), gui::pixelsToTwips(e->size().width(), dpi), gui::pixelsToTwips(e->size().height(), dpi));
}

void SlideIndicatore::UserControl_Resize(double larghezza, double altezza) {
  const int32_t nuovaL = static_cast<int32_t>(gui::roundHalfEven(larghezza));
  const int32_t nuovaA = static_cast<int32_t>(gui::roundHalfEven(altezza));
  if (nuovaL == LarghezzaPrecedente && nuovaA == AltezzaPrecedente) return;
  // A zero size would make the next ratio a division by zero: the parts keep
  // their places until the control has a size again.
  if (LarghezzaPrecedente <= 0 || AltezzaPrecedente <= 0 || nuovaL <= 0 || nuovaA <= 0) return;
  const float rx = static_cast<float>(larghezza) / static_cast<float>(LarghezzaPrecedente);
  const float ry = static_cast<float>(altezza) / static_cast<float>(AltezzaPrecedente);

  for (Forma* f : {&bordo_, &sfondo_, &cursore_}) f->box = scala(f->box, rx, ry);
  for (Forma& l : led_) l.box = scala(l.box, rx, ry);
  for (Forma& b : bande_) b.box = scala(b.box, rx, ry);
  for (Etichetta* e : {&titolo_, &sinistra_, &centro_, &destra_}) e->box = scala(e->box, rx, ry);

  LarghezzaPrecedente = nuovaL;
  AltezzaPrecedente = nuovaA;

  // Both sizes follow the width; the unrounded sizes are kept so that
  // repeated resizes do not drift.
  dimensioneFontTitolo_ *= rx;
  dimensioneFontAltri_ *= rx;
  titolo_.dimensioneFont = gui::roundHalfEven(dimensioneFontTitolo_);
  const double altri = gui::roundHalfEven(dimensioneFontAltri_);
  for (Etichetta* e : {&centro_, &sinistra_, &destra_}) e->dimensioneFont = altri;
  update();
}

// ---- Drawing ----

void SlideIndicatore::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const double k = gui::logicalDpi(this) / gui::kTwipsPerInch;
  auto rettangolo = [k](const gui::TwipsRect& b) {
    return QRectF(b.Left * k, b.Top * k, b.Width * k, b.Height * k);
  };
  // Borders of width 2 lie inside the part's box, as the runtime draws them.
  auto matita = [](gui::BgrColor c) {
    QPen pen(gui::fromBgr(c));
    pen.setWidthF(2.0);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
  };
  auto dentro = [](const QRectF& r) { return r.adjusted(1, 1, -1, -1); };

  {
    const QRectF r = dentro(rettangolo(bordo_.box));
    const double raggio = std::min(r.width(), r.height()) / 6.0;
    p.setPen(matita(bordo_.bordo));
    p.setBrush(gui::fromBgr(bordo_.riempimento));
    p.drawRoundedRect(r, raggio, raggio);
  }
  if (sfondo_.visibile) {
    p.setPen(matita(sfondo_.bordo));
    p.setBrush(gui::fromBgr(sfondo_.riempimento));
    p.drawRect(dentro(rettangolo(sfondo_.box)));
  }
  for (const Forma& l : led_) {
    if (!l.visibile) continue;
    const QRectF r = rettangolo(l.box);
    const double lato = std::min(r.width(), r.height());
    const QRectF cerchio(r.center().x() - lato / 2, r.center().y() - lato / 2, lato, lato);
    p.setPen(matita(l.bordo));
    p.setBrush(gui::fromBgr(l.riempimento));
    p.drawEllipse(dentro(cerchio));
  }
  for (const Etichetta* e : {&titolo_, &sinistra_, &centro_, &destra_}) {
    QFont f(gui::faceName(e->nomeFont));
    f.setPointSizeF(std::max(1.0, e->dimensioneFont));
    f.setBold(e->bold);
    p.setFont(f);
    p.setPen(gui::fromBgr(e->colore));
    const int allinea = e->allineamento == 2 ? Qt::AlignHCenter : e->allineamento == 1 ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(rettangolo(e->box), allinea | Qt::AlignTop | Qt::TextSingleLine, e->caption);
  }
  for (const Forma& b : bande_) {
    if (!b.visibile) continue;
    p.setPen(matita(b.bordo));
    p.setBrush(gui::fromBgr(b.riempimento));
    p.drawRect(dentro(rettangolo(b.box)));
  }
  p.setPen(matita(cursore_.bordo));
  p.setBrush(gui::fromBgr(cursore_.riempimento));
  p.drawRect(dentro(rettangolo(cursore_.box)));
}

}  // namespace shell
