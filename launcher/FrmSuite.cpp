/*
 * Shows the launcher window: command tiles, logo, log line, search bar and stop button. The
 * constructor creates the fixed controls hidden, CreaLeCheckBox adds the tiles with their
 * pictures, and ImpostaGraficaSuite then lays out and shows what the suite asks for; it needs the
 * tiles and key frames to exist already. Clicks and closing start no program: they record the
 * outcome in the shared stato_, which the run loop acts on. Two timers move the key picture and
 * the bar from that same state.
 */
#include "launcher/FrmSuite.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "launcher/Avvio.h"
#include "launcher/LauncherText.h"

namespace launcher {

namespace {

// Twips to whole pixels; the integer division drops any fraction.
QRect Pixel(const Rettangolo& r) {
  return {r.x / kTwipsPerPixel, r.y / kTwipsPerPixel, r.w / kTwipsPerPixel, r.h / kTwipsPerPixel};
}

// Places a control when the layout gave it a sound place; a zero or
// negative size leaves it where it was.
void Colloca(QWidget* w, const Rettangolo& r) {
  if (!r.visibile || r.w <= 0 || r.h <= 0) return;
  w->setGeometry(Pixel(r));
}

// The built-in pictures of the stop button: a square and a triangle.
QPixmap DisegnaSimbolo(bool play) {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // White with a dark outline: readable on any button colour.
  g.setPen(QPen(Qt::black, 2));
  g.setBrush(Qt::white);
  if (play) {
    const QPointF punte[3] = {{9, 6}, {27, 16}, {9, 26}};
    g.drawPolygon(punte, 3);
  } else {
    g.drawRect(8, 8, 16, 16);
  }
  return p;
}

// The search bar drawn with two fills: the style's own drawing (a style
// sheet above all) costs several times more on every 50 ms tick.
class BarraRicerca : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  // The defaults hold until ImpostaGraficaSuite puts in the suite's colours and its choice of
  // blocks.
  QColor fondo = Qt::white, pieno = Qt::black;
  bool segmentata = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.fillRect(rect(), fondo);
    g.setPen(pieno);
    // drawRect with a one-pixel pen covers one pixel more than the given size, hence the -1 on the
    // right and bottom.
    g.drawRect(rect().adjusted(0, 0, -1, -1));
    const int campo = maximum() - minimum();
    if (campo <= 0 || value() <= minimum()) return;
    const bool verticale = orientation() == Qt::Vertical;
    // One pixel for the frame and one for the gap between it and the filling.
    const QRect dentro = rect().adjusted(2, 2, -2, -2);
    const int lungo = verticale ? dentro.height() : dentro.width();
    // The filled length in proportion: 200 pixels, range 0 to 20 and value 5 give 50.
    const int fino = lungo * (value() - minimum()) / campo;
    // Blocks are two thirds of the bar's thickness and at least 4 pixels, so 18 thick gives 12.
    // Without blocks the step is the whole filled length and the loop below runs once.
    const int passo = segmentata ? std::max(4, (verticale ? dentro.width() : dentro.height()) * 2 / 3) : fino;
    for (int a = 0; a < fino; a += passo + (segmentata ? 2 : 0)) {
      // The last block is cut to the filled length: with 50 filled and steps of 12 + 2, blocks
      // start at 0, 14, 28 and 42, and the last is 8 long.
      const int l = std::min(passo, fino - a);
      // A vertical bar fills from the bottom up. QRect::bottom() is the last row inside, hence the
      // + 1.
      if (verticale)
        g.fillRect(dentro.left(), dentro.bottom() + 1 - a - l, dentro.width(), l, pieno);
      else
        g.fillRect(dentro.left() + a, dentro.top(), l, dentro.height(), pieno);
    }
  }
};

// A null pixmap stands for both no file and a file that cannot be loaded; callers test isNull
// where it matters.
QPixmap CaricaFoto(const std::string& file) {
  QPixmap p;
  if (file != kNessunFile) p.load(QString::fromLocal8Bit(file.c_str()));
  return p;
}

}  // namespace

// The red byte is the lowest: 0x00FF8000 gives red 0, green 128 and blue 255, "#0080ff". The top
// byte is ignored.
QString ColoreWindows(int32_t valore) {
  const auto v = static_cast<uint32_t>(valore);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF))
      .name();
}

// The timers get their slots and intervals here but do not run yet. ImpostaGraficaSuite starts the
// key animation and AvviaBarra the bar.
FrmSuite::FrmSuite(const std::string& cartella, const DatiSuite& suite, const std::vector<ComandoSuite>& comandi,
                   StatoLanciatore& stato)
    : cartella_(cartella), suite_(suite), comandi_(comandi), stato_(stato) {
  // Fixed border, no minimise or maximise button; as designed 7050 x 6150
  // twips on a grey ground.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  resize(470, 410);
  setAutoFillBackground(true);
  QPalette grigio = palette();
  grigio.setColor(QPalette::Window, QColor(96, 96, 96));
  setPalette(grigio);
  IMG_Back = new QLabel(this);
  IMG_Back->hide();
  IMG_Logo = new QLabel(this);
  IMG_Logo->hide();
  SHP_Contorno = new QFrame(this);
  SHP_Contorno->hide();
  LAB_Logger = new QLabel("LOG", this);
  LAB_Logger->setAlignment(Qt::AlignCenter);
  LAB_Logger->hide();
  ProgBar = new BarraRicerca(this);
  ProgBar->setRange(0, 20);
  ProgBar->setValue(0);
  ProgBar->setTextVisible(false);
  ProgBar->hide();
  // A graphical check box: pressed (Value 1) the search is stopped.
  CHK_StopSearch = new gui::CheckBox(this);
  CHK_StopSearch->setStyle(1);
  CHK_StopSearch->hide();
  PIC_PLAY = DisegnaSimbolo(true);
  PIC_STOP = DisegnaSimbolo(false);
  connect(CHK_StopSearch, &gui::CheckBox::Click, this, [this] { CHK_StopSearch_Click(); });
  TMR_KeyAnimate.setInterval(500);
  TMR_ProgBar.setInterval(50);
  connect(&TMR_KeyAnimate, &QTimer::timeout, this, [this] { TMR_KeyAnimate_Timer(); });
  connect(&TMR_ProgBar, &QTimer::timeout, this, [this] { TMR_ProgBar_Timer(); });
}

// n is the last index, not a count: 3 makes four tiles, 0 to 3. Tile, picture and key label of a
// command share one index across the three lists, so they must grow together.
void FrmSuite::CreaLeCheckBox(int n, int k) {
  for (int i = 0; i <= n; ++i) {
    auto* tile = new QPushButton(this);
    tile->setCheckable(true);
    tile->setChecked(false);
    tile->hide();
    // i is captured by value, so each tile keeps the index of its own command.
    connect(tile, &QPushButton::clicked, this, [this, i] { CHK_Command_Click(i); });
    CHK_Command.push_back(tile);
    auto* foto = new QLabel(this);
    foto->setFrameShape(QFrame::Box);
    foto->hide();
    PIC_Command.push_back(foto);
    auto* chiave = new QLabel(this);
    chiave->setStyleSheet("background-color: black;");
    chiave->setScaledContents(true);
    chiave->hide();
    PIC_Key.push_back(chiave);
  }
  // A frame that fails to load still takes its place as a null pixmap, so the frame numbers stay
  // aligned with the files.
  for (int j = 0; j < k && j < kMaxFotogrammi; ++j) PIC_Key_Ref.push_back(CaricaFoto(suite_.KEY_FRAMES_FILE[j]));
}

// Returns the picture and its size in twips, the unit of the layout; a missing picture measures 0
// x 0.
QPixmap FrmSuite::Misura(const std::string& file, int32_t& w, int32_t& h) const {
  QPixmap p = CaricaFoto(file);
  w = p.isNull() ? 0 : p.width() * kTwipsPerPixel;
  h = p.isNull() ? 0 : p.height() * kTwipsPerPixel;
  return p;
}

// Works in a fixed order: window size, fonts and colours, picture sizes, the layout computed from
// them, then each control. cap is taken off the window height in twips, because setFixedSize does
// not count the title bar.
void FrmSuite::ImpostaGraficaSuite(int32_t cap) {
  const DatiSuite& s = suite_;
  setWindowTitle(QString::fromLatin1(TitoloFinestra(s).c_str()));
  if (s.ICON != kNessunFile) {
    QIcon icona(QString::fromLocal8Bit(s.ICON.c_str()));
    // An icon made from an unreadable file need not be null, so its sizes are checked as well.
    if (!icona.isNull() && !icona.availableSizes().isEmpty()) setWindowIcon(icona);
  }
  MisureFinestra m;
  m.Cap = cap;
  if (s.WIN_FULL) {
    const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    m.FW = schermo.width() * kTwipsPerPixel;
    m.FH = schermo.height() * kTwipsPerPixel;
    showMaximized();
  } else {
    m.FW = s.WIN_X;
    m.FH = s.WIN_Y;
    const QRect schermo = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    const int32_t sw = schermo.width() * kTwipsPerPixel, sh = schermo.height() * kTwipsPerPixel;
    setWindowState(Qt::WindowNoState);
    // Centred in twips, then converted: at 15 twips a pixel, a 1920 wide screen and WIN_X 7050
    // give 14400 - 3525 = 10875, or pixel 725.
    move((sw / 2 - s.WIN_X / 2) / kTwipsPerPixel, (sh / 2 - s.WIN_Y / 2) / kTwipsPerPixel);
    setFixedSize(std::max(1, s.WIN_X / kTwipsPerPixel), std::max(1, (s.WIN_Y - cap) / kTwipsPerPixel));
  }

  // Styling: every control takes the font, the text and the ground colours;
  // the later steps override them for tiles, log line, bar and stop button.
  const QString fondo = ColoreWindows(s.BACK_COLOR), testo = ColoreWindows(s.BORDER_COLOR);
  QPalette colori = palette();
  colori.setColor(QPalette::Window, QColor(fondo));
  colori.setColor(QPalette::WindowText, QColor(testo));
  setPalette(colori);
  QFont font(QString::fromLatin1(s.FONT_NAME.c_str()));
  font.setPointSize(std::max(1, static_cast<int>(s.FONT_SIZE)));
  setFont(font);

  // Both calls fill the measures in m, so they must come before the layout that reads them.
  QPixmap back = Misura(s.PIC_BACK_FILE, m.PW_Back, m.PH_Back);
  QPixmap logo = Misura(s.PIC_LOGO_FILE, m.LW, m.LH);
  posti_ = CalcolaImpaginazione(s, comandi_, m);

  IMG_Back->setVisible(posti_.back.visibile);
  if (posti_.back.visibile) {
    IMG_Back->setPixmap(back);
    Colloca(IMG_Back, posti_.back);
  }
  IMG_Logo->setVisible(posti_.logo.visibile);
  if (posti_.logo.visibile) {
    IMG_Logo->setPixmap(logo);
    Colloca(IMG_Logo, posti_.logo);
  }
  SHP_Contorno->setVisible(posti_.contorno.visibile);
  if (posti_.contorno.visibile) {
    SHP_Contorno->setStyleSheet(QString("QFrame { border: 3px solid %1; background: transparent; }").arg(testo));
    Colloca(SHP_Contorno, posti_.contorno);
  }
  if (posti_.logger.visibile) {
    Colloca(LAB_Logger, posti_.logger);
    QFont f("Tahoma");
    f.setBold(true);
    f.setPointSize(posti_.loggerFontSize);
    LAB_Logger->setFont(f);
    LAB_Logger->setStyleSheet(QString("color: %1; background-color: %2;").arg(testo, fondo));
    LAB_Logger->clear();
  }
  if (s.PROG_BAR != 0) {
    const bool verticale = posti_.progBar.h > posti_.progBar.w;
    ProgBar->setOrientation(verticale ? Qt::Vertical : Qt::Horizontal);
    // The cast holds because the constructor creates ProgBar as a BarraRicerca.
    auto* barra = static_cast<BarraRicerca*>(ProgBar);
    barra->fondo = QColor(ColoreWindows(s.PROG_BAR_BACK_COLOR));
    barra->pieno = QColor(ColoreWindows(s.PROG_BAR_FORE_COLOR));
    barra->segmentata = posti_.progBarSegmentata;
    // The stop button takes the bar's two colours the other way round.
    CHK_StopSearch->setForeColor(static_cast<gui::BgrColor>(s.PROG_BAR_BACK_COLOR));
    CHK_StopSearch->setBackColor(static_cast<gui::BgrColor>(s.PROG_BAR_FORE_COLOR));
    QPixmap play = CaricaFoto(s.PROG_BAR_PLAY_ICO), stop = CaricaFoto(s.PROG_BAR_STOP_ICO);
    // The built-in symbols stay when the suite's own pictures cannot be loaded.
    if (!play.isNull()) PIC_PLAY = play;
    if (!stop.isNull()) PIC_STOP = stop;
    Colloca(ProgBar, posti_.progBar);
    Colloca(CHK_StopSearch, posti_.stop);
    // Must follow the placing of the button, since the pictures are scaled to its size.
    ImpostaFotoStop();
    ProgBar->show();
    CHK_StopSearch->show();
  }

  for (size_t i = 0; i < comandi_.size() && i < CHK_Command.size(); ++i) {
    const ComandoSuite& c = comandi_[i];
    const PostoComando& p = posti_.comandi[i];
    Colloca(CHK_Command[i], p.tile);
    // Line 3 names a caption file of the folder, or is the caption itself.
    const std::string fileNome = FileSeEsiste(cartella_, c.Nome);
    const std::string didascalia = fileNome != kNessunFile ? LeggiPrimaRiga(fileNome) : c.Nome;
    CHK_Command[i]->setText(QString::fromLatin1(didascalia.c_str()));
    StileTile(static_cast<int>(i), s.CMD_COLOR, false);
    // Tiles start disabled and can be clicked only after TileAbilitato.
    CHK_Command[i]->setEnabled(false);
    CHK_Command[i]->show();
    if (c.Immagine != kNessunFile) {
      Colloca(PIC_Command[i], p.picture);
      PIC_Command[i]->setScaledContents(c.Stretch);
      PIC_Command[i]->setPixmap(CaricaFoto(c.Immagine));
      PIC_Command[i]->show();
      // Raised above the tile; the key is raised later and so lies over both.
      PIC_Command[i]->raise();
    }
    if (c.Chiave && p.key.visibile) {
      Colloca(PIC_Key[i], p.key);
      PIC_Key[i]->show();
      PIC_Key[i]->raise();
    }
  }
  if (s.LOG_VIS) {
    LAB_Logger->raise();
    LAB_Logger->show();
  }
  if (s.KEY_FRAMES_N != 0) {
    // Called once directly so that the first frame shows at once, not after a whole interval.
    TMR_KeyAnimate_Timer();
    // An interval of 0 would fire on every pass of the event loop.
    TMR_KeyAnimate.setInterval(std::max(1, static_cast<int>(s.KEY_FRAMES_MS)));
    TMR_KeyAnimate.start();
  }
}

// The border takes the text colour. Only the weight of the font changes, so the face and size set
// on the window remain; at() throws on an index without a tile.
void FrmSuite::StileTile(int i, int32_t sfondo, bool grassetto) {
  QPushButton* t = CHK_Command.at(static_cast<size_t>(i));
  t->setStyleSheet(QString("QPushButton { color: %1; background-color: %2; border: 1px solid %1; }"
                           " QPushButton:disabled { color: gray; }")
                       .arg(ColoreWindows(suite_.CMD_FONT_COLOR), ColoreWindows(sfondo)));
  QFont f = t->font();
  f.setBold(grassetto);
  t->setFont(f);
}

void FrmSuite::ScriviLog(const std::string& testo) { LAB_Logger->setText(QString::fromLatin1(testo.c_str())); }

void FrmSuite::TileInRicerca(int i) {
  CHK_Command.at(static_cast<size_t>(i))->setEnabled(false);
  StileTile(i, suite_.CMD_COLOR, false);
}

// Enables the tile in either case; trovato only chooses between the highlight and the normal
// colour.
void FrmSuite::TileAbilitato(int i, bool trovato) {
  CHK_Command.at(static_cast<size_t>(i))->setEnabled(true);
  StileTile(i, trovato ? suite_.CMD_COLOR_RIGHTONE : suite_.CMD_COLOR, true);
}

void FrmSuite::AvviaBarra() { TMR_ProgBar.start(); }

void FrmSuite::FermaBarra() {
  TMR_ProgBar.stop();
  // An empty bar is the rest state; a hidden or already empty one is left alone.
  if (ProgBar->isVisible() && ProgBar->value() != ProgBar->minimum()) ProgBar->setValue(ProgBar->minimum());
}

void FrmSuite::AbilitaStop() { CHK_StopSearch->setEnabled(true); }

// The disabled button is itself the flag: CHK_StopSearch_Click disables it on a stop, and it reads
// as pending until AbilitaStop.
bool FrmSuite::StopInAttesa() const { return !CHK_StopSearch->isEnabled(); }

void FrmSuite::ImpostaFotoStop() {
  // The stop picture while searching; the play picture when pressed (stopped)
  // and while disabled (the stop waits for the run loop), scaled to the box.
  const QSize lato = CHK_StopSearch->size() * 3 / 4;
  auto scala = [&](const QPixmap& p) { return p.scaled(lato, Qt::KeepAspectRatio, Qt::SmoothTransformation); };
  CHK_StopSearch->setPicture(scala(PIC_STOP));
  CHK_StopSearch->setDownPicture(scala(PIC_PLAY));
  CHK_StopSearch->setDisabledPicture(scala(PIC_PLAY));
}

void FrmSuite::CHK_Command_Click(int i) {
  QPushButton* tile = CHK_Command.at(static_cast<size_t>(i));
  // Disabled at once, so a second click cannot record the launch again.
  tile->setEnabled(false);
  const ComandoSuite& c = comandi_.at(static_cast<size_t>(i));
  // The port file is written only for a found port from 0 to 100 and a command that names a file.
  // A find on USB is written as 0, whatever its number.
  if (stato_.PortaTrovata >= 0 && stato_.PortaTrovata <= 100 && !c.FilePorta.empty()) {
    const int32_t numero = stato_.TrovataSuUsb ? 0 : stato_.PortaTrovata;
    // As a print statement writes a number: a blank for the sign, one after.
    ScriviFilePorta(c.FilePorta, numero);
  }
  stato_.LineaComando = c.Programma + c.Argomenti;
  stato_.ProgrammaDaAvviare = c.Programma;
  stato_.ArgomentiDaAvviare = DividiArgomenti(c.Argomenti);
  // Ends the run loop, with the program and its arguments already recorded.
  stato_.FineCiclo = true;
}

void FrmSuite::CHK_StopSearch_Click() {
  // Value 0 is the released button, so releasing it resumes the search and the key animation.
  // Pressing it stops the search and locks the button until AbilitaStop.
  stato_.RicercaAttiva = CHK_StopSearch->Value() == 0;
  if (stato_.RicercaAttiva)
    stato_.AnimazioneChiave = true;
  else
    CHK_StopSearch->setEnabled(false);
}

void FrmSuite::closeEvent(QCloseEvent* e) {
  // The user's close only ends the run loop; the loop unloads the window
  // when its current probe has finished.
  e->ignore();
  hide();
  stato_.FineCiclo = true;
}

void FrmSuite::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A full-screen suite goes back to maximised when the user restores the window. The event caused
  // by that call finds the flag set and ends there; a hidden window is left alone.
  if (e->type() == QEvent::WindowStateChange && suite_.WIN_FULL && !(windowState() & Qt::WindowMaximized) &&
      isVisible())
    setWindowState(Qt::WindowMaximized);
}

void FrmSuite::TMR_KeyAnimate_Timer() {
  const int k = static_cast<int>(PIC_Key_Ref.size());
  stato_.FotogrammaChiave = PassoChiave(stato_.FotogrammaChiave, k, stato_.AnimazioneChiave, suite_.KEY_FRAMES_STOP);
  // Without frames k is 0, so any index leaves here and the labels keep what they show.
  if (stato_.FotogrammaChiave < 0 || stato_.FotogrammaChiave >= k) return;
  const QPixmap& f = PIC_Key_Ref[static_cast<size_t>(stato_.FotogrammaChiave)];
  // Hidden labels are updated too, so all keys show the same frame.
  for (QLabel* l : PIC_Key) l->setPixmap(f);
}

void FrmSuite::TMR_ProgBar_Timer() {
  if (suite_.PROG_BAR == 0) return;
  // PassoBarra gets the current value, the maximum and whether an interface was found, and returns
  // the next value; the bar itself holds the position between ticks.
  ProgBar->setValue(PassoBarra(ProgBar->value(), ProgBar->maximum(), stato_.InterfacciaTrovata));
}

}  // namespace launcher
