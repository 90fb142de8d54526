/*
 * Shows the live-data block as a read-only text list in a side window. TestoDatiLive walks the
 * name table and turns one block into text. AggiornaValori hands it block 1 at each call and puts
 * the result in the text box, unless the STOP button is latched. Closing clears the global flag
 * that says the window is open, and the window then deletes itself.
 */
#include "maps/FrmExpert.h"

#include <algorithm>

#include "gui/AnsiText.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"

namespace maps {

namespace {

constexpr double kLarghezzaDump = 2760;

// A name and its index into the block's values. The table's order is free, but each index must
// match the block: RIS_INJ_N0 reads value 7 and RIS_INJ_N7 value 0.
struct VoceDump {
  const char* nome;
  size_t indice;
};

// In the order the list shows them; each group of eight per-injector values
// counts the injector up while the value index counts down.
constexpr VoceDump kVociDump[54] = {
    {"RIS_INJ_N0", 7},       {"RIS_INJ_N1", 6},       {"RIS_INJ_N2", 5},       {"RIS_INJ_N3", 4},
    {"RIS_INJ_N4", 3},       {"RIS_INJ_N5", 2},       {"RIS_INJ_N6", 1},       {"RIS_INJ_N7", 0},
    {"TIME_ON_INJ_N0", 15},  {"TIME_ON_INJ_N1", 14},  {"TIME_ON_INJ_N2", 13},  {"TIME_ON_INJ_N3", 12},
    {"TIME_ON_INJ_N4", 11},  {"TIME_ON_INJ_N5", 10},  {"TIME_ON_INJ_N6", 9},   {"TIME_ON_INJ_N7", 8},
    {"TIME_INJ_N0", 23},     {"TIME_INJ_N1", 22},     {"TIME_INJ_N2", 21},     {"TIME_INJ_N3", 20},
    {"TIME_INJ_N4", 19},     {"TIME_INJ_N5", 18},     {"TIME_INJ_N6", 17},     {"TIME_INJ_N7", 16},
    {"TIME_INJ_COR_N0", 31}, {"TIME_INJ_COR_N1", 30}, {"TIME_INJ_COR_N2", 29}, {"TIME_INJ_COR_N3", 28},
    {"TIME_INJ_COR_N4", 27}, {"TIME_INJ_COR_N5", 26}, {"TIME_INJ_COR_N6", 25}, {"TIME_INJ_COR_N7", 24},
    {"PERIOD_GM", 32},       {"PRESS_1", 33},         {"TENS_BAT", 34},        {"LAMBDA_VAL_1", 35},
    {"LAMBDA_VAL_2", 36},    {"FLAG01_0", 37},        {"LAMBDA_OUT_1", 38},    {"LAMBDA_OUT_2", 39},
    {"VAL_LEVEL_RC", 40},    {"VAL_LEVEL", 41},       {"TEMP", 42},            {"TEMP_1", 43},
    {"TAB_SMAG", 44},        {"TAB_CRID", 45},        {"TAB_CGAS", 46},        {"TAB_CPRE", 47},
    {"PRESS_MAP", 48},       {"STATO_LED_SW", 49},    {"TAB_X", 50},           {"TAB_Y", 51},
    {"FLAG01_MAP", 52},      {"FLAG01_OBD", 53},
};

}  // namespace

// No line break follows the last entry. A short or empty block still gives all 54 lines, so the
// list keeps its shape before data arrives.
std::string TestoDatiLive(const BloccoEcu& blocco1) {
  std::string t;
  t.reserve(1200);
  for (size_t i = 0; i < 54; ++i) {
    if (i > 0) t += "\r\n";
    t += kVociDump[i].nome;
    t += ": ";
    t += std::to_string(ModBlck::ValoreOZero(blocco1, kVociDump[i].indice));
  }
  return t;
}

FrmExpert::FrmExpert(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmExpert", {kLarghezzaDump, 6000}, owner, env) {
  setObjectName(QStringLiteral("FrmExpert"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Closing destroys the object, so a pointer kept to this window is dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Data"));
  // Only the list follows the window's height.
  resizeRule().enabled = false;

  gui::ControlSpec c;
  c.kind = gui::ControlKind::KqButton;
  c.name = "Check1";
  c.box = {113, 90, 2535, 375};
  c.font = {"MS Sans Serif", 9.75, true};
  c.caption = gui::CaptionSource::fixed("STOP");
  check1_ = add<gui::KqButton>(c);
  check1_->setButtonMode(gui::KqButton::Latching);
  check1_->setCaption(QStringLiteral("STOP"));

  gui::ControlSpec t;
  t.kind = gui::ControlKind::TextBox;
  t.name = "Text1";
  t.box = {90, 540, 2535, 5000};
  t.font = {"MS Sans Serif", 8.25, true};
  text1_ = add<gui::TextBox>(t);
  text1_->setMultiLine(true);
  text1_->setLocked(true);

  // Over the main window's left edge at its full height.
  if (owner) {
    const QWidget* w = owner->window();
    const double dpi = gui::logicalDpi(this);
    resize(gui::twipsToPixels(kLarghezzaDump, dpi), w->height());
    move(w->frameGeometry().topLeft());
  }
  // Qt holds back the resize event of a window not yet shown, and without an owner no resize is
  // made, so the list is laid out here once by hand.
  Form_Resize();
}

// The latched STOP leaves the last text standing. With fewer than two blocks the empty one stands
// in, and it must live as long as the reference to it.
void FrmExpert::AggiornaValori() {
  if (check1_->Value()) return;
  const BloccoEcu vuoto;
  const BloccoEcu& b = ModBlck::BlocchiEcu.size() > 1 ? ModBlck::BlocchiEcu[1] : vuoto;
  text1_->setText(gui::fromAnsi(TestoDatiLive(b)));
}

void FrmExpert::QueryUnload(int& Cancel, int UnloadMode) {
  (void)UnloadMode;
  ModMain::FinestraEspertoAperta = 0;
  Cancel = 0;
}

void FrmExpert::resizeEvent(QResizeEvent* event) {
  mainwindow::PaginaMDI::resizeEvent(event);
  Form_Resize();
}

void FrmExpert::Form_Resize() {
  const double dpi = gui::logicalDpi(this);
  const double alto = gui::pixelsToTwips(height(), dpi);
  // The list starts 540 twips down, below the button, and leaves 450 at the foot: a height of 6000
  // gives 5010. Below 990 the height stays at 0 rather than turning negative.
  text1_->Move(90, 540, 2535, std::max(0.0, alto - 540 - 450));
}

}  // namespace maps
