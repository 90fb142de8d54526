/*
 * Builds a strip of up to twelve flag buttons and a font button, and turns their clicks into a
 * change of language or font for the whole program. The constructor creates the controls, then
 * CaricaLingua shows one flag per dictionary language and latches the current one. A flag click
 * stores the index in ModMain::Dizionario, runs the registered reload and has the main window
 * select its current page again. A font click saves the font, loads it back and ends in the same
 * flag handler, so both changes reach the forms by one path.
 */
#include "shell/FRM_KVRLanguage.h"

#include <QApplication>
#include <QFontDialog>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <vector>

#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "gui/KqButton.h"
#include "gui/Shape.h"
#include "gui/WindowHelpers.h"
#include "shell/BandieraLingua.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroLingua.h"

namespace shell {

namespace {

constexpr gui::BgrColor kSfondoFont = 16761024;

// The font button's picture: a large and a small letter A.
QPixmap immagineFont() {
  QPixmap p(24, 24);
  // A transparent ground lets the button's own back colour show around the letters.
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setRenderHint(QPainter::TextAntialiasing);
  QFont grande("Times New Roman");
  grande.setPixelSize(20);
  grande.setBold(true);
  g.setFont(grande);
  g.setPen(QColor(30, 40, 110));
  g.drawText(QRectF(0, 0, 16, 24), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("A"));
  QFont piccola("Arial");
  piccola.setPixelSize(11);
  piccola.setBold(true);
  g.setFont(piccola);
  g.setPen(QColor(160, 30, 30));
  g.drawText(QRectF(14, 0, 10, 22), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("a"));
  return p;
}

// The desktop's font dialog. The character set is not a property of a face
// here: the one in use is kept, so the dictionary's texts decode as before.
std::optional<FontScelto> dialogoFontDiSistema(QWidget* owner) {
  // Only the family is taken from the font in use and only the family is kept from the answer;
  // size and weight in the dialog have no effect.
  bool ok = false;
  QFont iniziale = QApplication::font();
  if (!ModLingue::NomeFont.empty()) iniziale.setFamily(ModLingue::TestoInterfaccia(ModLingue::NomeFont));
  const QFont scelto = QFontDialog::getFont(&ok, iniziale, owner);
  if (!ok) return std::nullopt;
  return FontScelto{ModLingue::TestoProdotto(scelto.family()), ModLingue::CharsetFont};
}

}  // namespace

FRM_KVRLanguage::FRM_KVRLanguage(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRLanguage", gui::kLanguagePanelSize, parent, env) {
  setKeyPreview(true);
  // Boxes follow the panel; fonts do not, and a control tagged "0" stays.
  resizeRule().scaleFonts = false;
  resizeRule().skipWhenMinimised = false;
  resizeRule().skipTagZero = true;
  // BUT_Font_Click treats an empty function here like Cancel.
  DialogoFont = dialogoFontDiSistema;

  gui::ControlSpec bordo;
  bordo.kind = gui::ControlKind::Shape;
  bordo.name = "SHP_Contorno";
  bordo.index = 0;
  bordo.box = {15, 15, 13065, 720};
  auto* contorno = add<gui::Shape>(bordo);
  contorno->setShape(gui::Shape::vbShapeRoundedRectangle);
  contorno->setBorderWidth(2);

  // The last flag ends at 120 + 1020 * 11 + 930 = 12270, 90 twips before the font button. All
  // start hidden until CaricaLingua knows how many languages there are.
  for (int i = 0; i < 12; ++i) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::KqButton;
    d.name = "BUT_Lang";
    d.index = i;
    d.box = {120.0 + 1020 * i, 120, 930, 555};
    d.font = {"Arial", 8, true};
    d.visible = false;
    auto* b = add<gui::KqButton>(d);
    b->setButtonMode(gui::KqButton::Option);
    connect(b, &gui::KqButton::Click, this, [this, i] { BUT_Lang_Click(i); });
  }
  gui::ControlSpec f;
  f.kind = gui::ControlKind::KqButton;
  f.name = "BUT_Font";
  f.box = {12360, 45, 690, 645};
  f.backColor = kSfondoFont;
  BUT_Font = add<gui::KqButton>(f);
  BUT_Font->setPicture(immagineFont());
  BUT_Font->setPictureLayout(gui::KqButton::PictureAlone);
  connect(BUT_Font, &gui::KqButton::Click, this, &FRM_KVRLanguage::BUT_Font_Click);

  // Load.
  CaricamentoInCorso = 0;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kGrigioPannello));
  setPalette(pal);
  contorno->setBorderColor(kBordoPannello);
  // Comes last because it looks the buttons up by name.
  CaricaLingua();
}

FRM_KVRLanguage::~FRM_KVRLanguage() = default;

void FRM_KVRLanguage::CaricaLingua() {
  for (auto* b : array<gui::KqButton>("BUT_Lang")) b->applyFlags(false, b->Enabled());
  const ClsLingue& diz = ModMain::Dizionario;
  // UboundLingue is the last valid index, not a count: 2 shows three flags. Languages past the
  // twelfth have no button.
  for (int i = 0; i <= diz.UboundLingue() && i < 12; ++i) {
    auto* b = get<gui::KqButton>("BUT_Lang", i);
    MostraLinguaSuPulsante(b, i);
    b->applyFlags(true, b->Enabled());
  }
  if (auto* b = get<gui::KqButton>("BUT_Lang", diz.IdLingua())) {
    // Latching can raise Click; while this is -1, BUT_Lang_Click returns at once, so loading does
    // not start another reload.
    CaricamentoInCorso = -1;
    b->setValue(true);
    CaricamentoInCorso = 0;
  }
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

void FRM_KVRLanguage::BUT_Lang_Click(int Index) {
  if (CaricamentoInCorso == -1) return;
  gui::BusyCursor clessidra;
  // Stored before the reload, which must already find the new language.
  ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(Index));
  RegistroLingua::Esegui(RegistroLingua::OrdinePannello());
  auto* mdi = mainwindow::MDIFrm::Istanza();
  if (mdi) mdi->SelezioneScheda(ModMain::SchedaCorrente);
  if (mdi)
    if (auto* misc = dynamic_cast<FrmMisc*>(mdi->Form("FrmMisc"))) misc->OtpSelLng_Click();
}

void FRM_KVRLanguage::BUT_Font_Click() {
  const std::optional<FontScelto> scelto = DialogoFont ? DialogoFont(this) : std::nullopt;
  if (scelto) {
    // The face name as the dialog's 32-byte field holds it: up to its first
    // 0 byte, at most 31 characters.
    std::vector<uint8_t> campo(33, 0);
    // Index 0 stays unused and index 32 stays 0, so a 40-character name is cut to 31 and still
    // ends in a 0 byte.
    for (size_t i = 0; i < scelto->nome.size() && i < 31; ++i) campo[i + 1] = static_cast<uint8_t>(scelto->nome[i]);
    const std::string nome = ModLingue::ByteInStringaZ(campo);
    // Saved first, then loaded, so the font in use is the one on file.
    ModLingue::SalvaFont(nome, scelto->charset & 0xFF);
    ModLingue::CaricaFont(ModMain::FileFont);
  }
  // Also after Cancel: every form reloads its texts with the font in use.
  BUT_Lang_Click(ModMain::Dizionario.IdLingua());
}

void FRM_KVRLanguage::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // Only Esc (27) acts.
  if (KeyCode != 27) return;
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
}

}  // namespace shell
