/*
 * Common ground for the configuration pages: it finds list items by number, draws the pictures
 * they show and gives their base class its dictionary, focus and colour helpers. Item searches go
 * through one lookup that reads the number stored with an item, so the shown text can change with
 * the language without moving a selection. Texts come from the page's dictionary by entry number,
 * either fixed or counted from a marker. The pictures are drawn once, at the first request, and
 * shared by reference afterwards.
 */
#include "pages/config/KitConfig.h"

#include <QPainter>

#include "core/ModGlobFunct.h"
#include "gui/AnsiText.h"
#include "gui/Colors.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"

namespace config {

// An empty result covers a null list, an index out of range (such as -1 for no selection), an item
// with no data and data that does not convert to a number. Callers can therefore tell "no number"
// from a real 0.
std::optional<double> NumeroVoce(const gui::ComboBox* c, int i) {
  if (!c || i < 0 || i >= c->count()) return std::nullopt;
  const QVariant d = c->itemData(i);
  if (!d.isValid()) return std::nullopt;
  bool ok = false;
  const double v = d.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Items without a number are skipped but still counted, so the result is a list position. With "at
// least" rules the order of the list matters: for 5, 10, 20 and a wanted 7, the result is 1.
int PrimaVoce(const gui::ComboBox* c, const std::function<bool(double)>& regola) {
  if (!c) return -1;
  for (int i = 0; i < c->ListCount(); ++i)
    if (auto n = NumeroVoce(c, i); n && regola(*n)) return i;
  return -1;
}

void RiempiDaLista(gui::ComboBox* c, const std::string& lista, int32_t divisore) {
  ModGlobFunct::RiempiComboDaLista(lista, c, divisore);
}

namespace {

QPixmap sfondoCella(QColor alto, QColor basso) {
  QPixmap p(48, 24);
  QPainter q(&p);
  QLinearGradient g(0, 0, 0, 24);
  g.setColorAt(0, alto);
  g.setColorAt(1, basso);
  q.fillRect(p.rect(), g);
  q.setPen(QColor(150, 150, 150));
  // A one-pixel outline reaches one pixel beyond the given width and height, so 47 by 23 frames
  // the full 48 by 24 cell.
  q.drawRect(0, 0, 47, 23);
  return p;
}

QPixmap glifoConfig(const std::function<void(QPainter&)>& disegna, int lato = 28) {
  return gui::DisegnaImmagine(lato, lato, [&](QPainter& q) {
    q.setPen(QPen(QColor(40, 40, 90), 2.5));
    q.setBrush(QColor(40, 40, 90));
    disegna(q);
  });
}

gui::PictureStore creaImmagini() {
  gui::PictureStore s;
  s.set("PIC_RIFER", sfondoCella(QColor(202, 165, 151).lighter(115), QColor(151, 165, 202)));
  s.set("PIC_SELEC", sfondoCella(QColor(255, 255, 170), QColor(255, 220, 120)));
  s.set("PIC_UNSEL", sfondoCella(QColor(255, 255, 255), QColor(230, 236, 245)));
  s.set("CmdUp", glifoConfig([](QPainter& q) { q.drawPolygon(QPolygonF({{14, 4}, {24, 21}, {4, 21}})); }));
  s.set("CmdDw", glifoConfig([](QPainter& q) { q.drawPolygon(QPolygonF({{14, 24}, {24, 7}, {4, 7}})); }));
  s.set("CmdUndo", glifoConfig([](QPainter& q) {
          q.setBrush(Qt::NoBrush);
          // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise:
          // from the top, through 250 degrees. The arrowhead below sits on the starting end.
          q.drawArc(QRectF(6, 7, 16, 16), 90 * 16, -250 * 16);
          q.setBrush(QColor(40, 40, 90));
          q.drawPolygon(QPolygonF({{14, 2}, {14, 12}, {8, 7}}));
        }));
  s.set("CmdResetMap", glifoConfig([](QPainter& q) {
          // With the default brush the square would be filled and hide the grid lines drawn inside
          // it.
          q.setBrush(Qt::NoBrush);
          q.drawRect(QRectF(4, 4, 20, 20));
          q.drawLine(QPointF(4, 11), QPointF(24, 11));
          q.drawLine(QPointF(4, 18), QPointF(24, 18));
          q.drawLine(QPointF(11, 4), QPointF(11, 24));
          q.drawLine(QPointF(18, 4), QPointF(18, 24));
        }));
  s.set("Image1", glifoConfig([](QPainter& q) {
          q.setBrush(Qt::NoBrush);
          q.drawEllipse(QRectF(3, 3, 22, 22));
          q.drawLine(QPointF(14, 14), QPointF(21, 7));
        }));
  s.set("IMG_OK", glifoConfig([](QPainter& q) {
          q.setPen(QPen(QColor(0, 150, 0), 4));
          q.setBrush(Qt::NoBrush);
          q.drawPolyline(QPolygonF({{5, 15}, {12, 22}, {24, 6}}));
        }));
  s.set("PIC_RIGHT", glifoConfig([](QPainter& q) { q.drawPolygon(QPolygonF({{8, 5}, {22, 14}, {8, 23}})); }));
  s.set("PIC_LEFT", glifoConfig([](QPainter& q) { q.drawPolygon(QPolygonF({{20, 5}, {6, 14}, {20, 23}})); }));
  return s;
}

}  // namespace

const gui::PictureStore& ImmaginiConfig() {
  // Pixmaps need a running GUI application, so the first call must come after it is created; a
  // namespace-level object would be built too early.
  static const gui::PictureStore s = creaImmagini();
  return s;
}

PaginaConfig::PaginaConfig(const std::string& nome, QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI(nome, gui::kPageSize, parent, env) {
  setObjectName(QString::fromStdString(nome));
  setKeyPreview(true);
}

void PaginaConfig::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // Without a main window Esc does nothing.
  if (KeyCode == 27)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

int PaginaConfig::Marcatore(const std::string& marcatore, bool linguaCorrente) const {
  const gui::TextSource& d = dictionary();
  return gui::findMarker(d, marcatore, linguaCorrente ? d.IdLingua() : 0);
}

QString PaginaConfig::Voce(int n) const { return gui::dictText(dictionary(), n); }

std::string PaginaConfig::VoceByte(int n) const {
  const gui::TextSource& d = dictionary();
  return d.VoceDizionario(d.IdLingua(), n);
}

std::string PaginaConfig::NomeModello(const std::string& marcatore, int32_t nominati, int32_t id,
                                      const std::string& nomeIni) const {
  if (nomeIni.empty() || id < 0 || id >= nominati) return nomeIni;
  // The marker is located in language 0 but the name is read in the current language, so both must
  // keep the same entry positions. With the marker at entry 500, id 2 reads entry 503. An empty
  // entry falls back to the INI name.
  const std::string voce = VoceByte(Marcatore(marcatore, false) + id + 1);
  return voce.empty() ? nomeIni : voce;
}

void PaginaConfig::RiempiSpentoAcceso(gui::ComboBox* c) const {
  if (!c) return;
  // Clearing first lets the list be refilled without duplicates. Off must stay at position 0 and
  // on at position 1.
  c->Clear();
  c->AddItem(Voce(19));
  c->AddItem(Voce(18));
}

void PaginaConfig::DaiFuocoA(const std::string& nome) {
  if (auto* t = get<gui::TextBox>(nome)) {
    t->setFocusSink(true);
    // A hidden or disabled box is still marked as a sink, but the focus stays where it was.
    if (t->isVisible() && t->isEnabled()) t->setFocus();
  }
}

void PaginaConfig::ColoreSfondo(gui::BgrColor c) {
  // A child widget does not paint its palette's window colour by itself unless this is set.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(c));
  setPalette(pal);
}

void PaginaConfig::ErroreConfig(const std::string& contesto) const {
  ModGlobFunct::MostraErrore(contesto, "Config error", false);
}

gui::ControlSpec PaginaConfig::Spec(gui::ControlKind kind, const std::string& nome, double l, double t, double w,
                                    double h, int indice) const {
  gui::ControlSpec s;
  s.kind = kind;
  s.name = nome;
  s.index = indice;
  s.box = {l, t, w, h};
  s.font = {"Comic Sans MS", 9.75, true};
  return s;
}

}  // namespace config
