// The product data set as the programs read it: every file loads through the
// project's own readers without a message, every block value a page reads
// exists in the layout, the simulated ECU seeded with each template answers
// every request the block-definition file defines, and each template's
// sections come back unchanged from the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "platform/TextFile.h"
#include "sim/SimEcu.h"
#include "support/CaseNames.h"

namespace fs = std::filesystem;

namespace {

// The data set of the source tree (the staged copy also holds programs and
// files the programs write). The test runner does not always pass the
// source folder on, so this file's own place stands in for it.
std::string dataDir() {
  if (const char* src = std::getenv("KVR_SOURCE_DIR")) return std::string(src) + "/data";
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "data").string();
}

std::string file(const std::string& rel) { return dataDir() + "/" + rel; }

std::string bytesOf(const std::string& rel) {
  auto b = platform::readFileBytes(file(rel));
  EXPECT_TRUE(b.has_value()) << rel;
  return b ? *b : std::string();
}

std::vector<std::string> linesOf(const std::string& rel) { return ModBlck::LeggiFileTesto(file(rel)); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string fromHex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(hexDigit(h[i]) * 16 + hexDigit(h[i + 1]));
  return out;
}

std::string toHex(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (char c : b) s += d[static_cast<uint8_t>(c) >> 4], s += d[static_cast<uint8_t>(c) & 15];
  return s;
}

// Every message box of the readers is a failure of the data set.
class NoBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::setSink([this](const msgbox::Request& r) {
      boxes.push_back(r.title + ": " + r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
  }
  void TearDown() override {
    msgbox::setSink({});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  std::vector<std::string> boxes;
};

// Every product text file: 8-bit text with CR LF line ends only.
TEST(DataFiles, TextFilesEndLinesWithCrLf) {
  int checked = 0;
  for (const auto& e : fs::recursive_directory_iterator(dataDir())) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    static const std::set<std::string> binary = {".png", ".jpg", ".wav", ".pdf", ".frh", ".md"};
    if (binary.count(ext) || e.path().filename() == ".keep") continue;
    std::string b = *platform::readFileBytes(e.path().string());
    for (size_t i = 0; i < b.size(); ++i) {
      if (b[i] == '\n') {
        ASSERT_TRUE(i > 0 && b[i - 1] == '\r') << e.path() << " byte " << i;
      }
      if (b[i] == '\r') {
        ASSERT_TRUE(i + 1 < b.size() && b[i + 1] == '\n') << e.path() << " byte " << i;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

// ---- Block table ----

struct Need {
  int block;
  int values;  // at least this many values
};
// The highest value index any page reads or writes, plus one.
const Need kNeeds[] = {{1, 54}, {2, 12}, {3, 52}, {4, 64}, {5, 8},  {6, 16},  {7, 32},  {8, 32},
                       {9, 32}, {11, 71}, {12, 88}, {13, 32}, {14, 45}, {15, 88}, {16, 32}, {17, 120},
                       {18, 67}, {19, 62}, {20, 27}, {21, 16}};
// Blocks written by encoding or rebuilt offline: values packed in byte order.
const std::set<int> kPacked = {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 19, 20};

int sizeOf(const std::string& t) { return (t == "UB" || t == "SB") ? 1 : t == "SL" ? 4 : 2; }

int dataLength(const BloccoEcu& b) {
  int end = 6;
  for (size_t i = 0; i < b.TipiVariabili.size(); ++i) end = std::max(end, b.Posizioni[i] + sizeOf(b.TipiVariabili[i]));
  return end - 6;
}

ModBlck::BlockDefinitions loadDefs(const std::string& rel) {
  ModBlck::BlockDefinitions defs;
  ModBlck::parseBlockDefinitionBytes(bytesOf(rel), defs);
  return defs;
}

class BlockTable : public ::testing::TestWithParam<const char*> {};

TEST_P(BlockTable, HoldsEveryValueThePagesRead) {
  auto defs = loadDefs(GetParam());
  ASSERT_EQ(defs.Blocchi.size(), 22u);
  for (size_t i = 0; i < defs.Blocchi.size(); ++i) {
    const auto& b = defs.Blocchi[i];
    EXPECT_EQ(b.Id, static_cast<int>(i));
    EXPECT_EQ(b.Ciclico, 0) << i;
    std::string req = fromHex(b.Richiesta);
    ASSERT_EQ(req.size(), 5u) << i;
    EXPECT_EQ(ModBlck::CalcolaXor(req.substr(0, 4)), static_cast<uint8_t>(req[4])) << i;
    EXPECT_LE(dataLength(b), 251) << i;
    for (const auto& t : b.TipiVariabili) EXPECT_NE(t, "SL") << i;
  }
  for (const auto& n : kNeeds) EXPECT_GE(defs.Blocchi[n.block].Valori.size(), static_cast<size_t>(n.values)) << n.block;
  for (int b : kPacked) {
    const auto& blk = defs.Blocchi[b];
    int pos = 6;
    for (size_t i = 0; i < blk.TipiVariabili.size(); ++i) {
      EXPECT_EQ(blk.Posizioni[i], pos) << "block " << b << " value " << i;
      pos += sizeOf(blk.TipiVariabili[i]);
    }
  }
  // Lengths the Parts fix: live data 95, block 3 75, block 5 16, the
  // compensations 32 and 64, OBD data 88, installer archive 120.
  const std::map<int, int> fixed = {{1, 95}, {3, 75}, {5, 16}, {6, 32}, {7, 32}, {8, 32}, {9, 64},
                                    {12, 88}, {13, 64}, {16, 64}, {17, 120}};
  for (auto [b, len] : fixed) EXPECT_EQ(dataLength(defs.Blocchi[b]), len) << b;
  // Fixed places: the cylinder bytes of block 3 at frame positions 20..27,
  // the per-fault flags of block 15 from data byte 20, value 5 of block 2 at
  // data byte 7, the signed OBD status slot.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(defs.Blocchi[3].Posizioni[9 + k], 20 + k);
  EXPECT_EQ(defs.Blocchi[15].Posizioni[15], 26);
  EXPECT_EQ(defs.Blocchi[2].Posizioni[5], 13);
  EXPECT_EQ(defs.Blocchi[12].TipiVariabili[18], "SB");
  EXPECT_EQ(defs.Blocchi[3].Moltiplicatori[37], 25);
  // Request frames are distinct: the bridge keys its cache by them.
  std::set<std::string> frames;
  for (const auto& b : defs.Blocchi) frames.insert(b.Richiesta);
  EXPECT_EQ(frames.size(), 22u);

  EXPECT_EQ(defs.AttesaPipeUsec, 7000000);
  EXPECT_EQ(defs.AttesaGlobaleUsec, 250000);
  EXPECT_EQ(defs.MolAttesaGlobale, 20);
  EXPECT_EQ(defs.TipoPorta, 1);
  // The long wait must fit the two bytes the bridge instruction carries.
  EXPECT_LT(defs.AttesaGlobaleUsec / 1000 * defs.MolAttesaGlobale, 65536);
  ASSERT_EQ(defs.TabellaFirmware.size(), 3u);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(defs.TabellaFirmwareHw[g], g);
    EXPECT_EQ(defs.TabellaFirmware[g].size(), 44u);
    EXPECT_EQ(defs.TabellaIdentitaBootHw[g], g);
    ASSERT_EQ(defs.TabellaIdentitaBoot[g].size(), 6u);
    EXPECT_EQ(defs.TabellaIdentitaBoot[g].substr(0, 4), std::string("\x42\x01\x04\x21", 4));
    EXPECT_EQ(ModBlck::CalcolaXor(defs.TabellaIdentitaBoot[g].substr(0, 5)),
              static_cast<uint8_t>(defs.TabellaIdentitaBoot[g][5]));
  }
}

INSTANTIATE_TEST_SUITE_P(Products, BlockTable, ::testing::Values("bin/SetObd.ini", "bin/SetVrx.ini"),
                         casenames::ByText());

TEST(BlockTable, BridgeSettingsListTheSameEntriesInTheSameOrder) {
  auto obd = loadDefs("bin/SetObd.ini");
  // SetCom.ini's [MSG] entries have the block-definition file's shape.
  auto com = loadDefs("bin/SetCom.ini");
  ASSERT_EQ(com.Blocchi.size(), obd.Blocchi.size());
  for (size_t i = 0; i < obd.Blocchi.size(); ++i) {
    EXPECT_EQ(com.Blocchi[i].Id, obd.Blocchi[i].Id);
    EXPECT_EQ(com.Blocchi[i].Richiesta, obd.Blocchi[i].Richiesta);
    EXPECT_EQ(com.Blocchi[i].Posizioni, obd.Blocchi[i].Posizioni);
  }
}

// ---- Dictionaries ----

const char* kMarkers[] = {
    "[Frm_Config]", "[Frm_MapObd]", "[Frm_Tuning]", "[FrmMapAdat]", "[Frm_AbilAutoAdat]", "[Frm_Generale]",
    "[FrmCompensaTbl]", "[Frm_Param]", "[Frm_Matrix]", "[Frm_Retta]", "[Start_KVR_FRM_MTOP]",
    "[Start_KVR_FRM_MENU]", "[Start_KVR_DASHBOARD]", "[FrmMisc]", "[ABOUT]", "[START_ICONA]", "[Frm_InjSet]",
    "[FrmSeqInj]", "[Frm_ConfLambda]", "[FrmLevel]", "[Frm_EnterValue]", "[Frm_Assi]", "[Frm_SelAlim]",
    "[Frm_AutoTuning]", "[FrmErrEcu]", "[FrmService]", "[ERROR_ECU_max_255]", "[END_ERROR_ECU]",
    "[Start_KVR_Diagnosis]", "[Frm_Wizard]", "[KVR_Err2]", "[FrmTestOBD]", "[Frm_Logger]", "[Frm_Firmware]",
    "[FrmDatiInst]", "[FrmSalvaAprifile]"};

class Dictionary : public NoBoxes, public ::testing::WithParamInterface<const char*> {};

TEST_P(Dictionary, LaysOutBothLanguagesAlike) {
  ClsLingue d;
  d.SetPathDizionario(file(std::string("lng/") + GetParam()));
  fs::path con = fs::temp_directory_path() /
                  ("kvr_datacheck_" + std::to_string(reinterpret_cast<uintptr_t>(&d)) + GetParam() + ".con");
  // An existing current-language file, so that the loader never creates one
  // beside the dictionary in the source tree.
  ASSERT_TRUE(platform::writeFileBytes(con.string(), "0\r\n"));
  d.SetPathAttualeLingua(con.string());
  d.LoadDizionario();
  fs::remove(con);
  ASSERT_EQ(d.UboundLingue(), 1);
  EXPECT_EQ(d.NomeLingua(0), "English");
  EXPECT_EQ(d.NomeLingua(1), "Italiano");
  EXPECT_EQ(d.Sigla(0), "EN");
  EXPECT_EQ(d.Sigla(1), "IT");
  EXPECT_EQ(d.UboundVociLingua(0), d.UboundVociLingua(1));
  EXPECT_GT(d.UboundVoci(), 360);
  for (int n = 0; n <= 72; ++n)
    for (int l = 0; l < 2; ++l) EXPECT_FALSE(d.VoceDizionario(l, n).empty()) << n;
  EXPECT_EQ(d.VoceDizionario(0, 0), d.VoceDizionario(1, 0));
  EXPECT_FALSE(d.VoceDizionario(1, 360).empty());
  EXPECT_NE(d.VoceDizionario(0, 360), "-");
  for (const char* m : kMarkers) {
    int32_t i0 = d.TrovaMarcatore(m, 0);
    EXPECT_LE(i0, d.UboundVoci()) << m;
    EXPECT_EQ(d.TrovaMarcatore(m, 1), i0) << m;
    EXPECT_GT(i0, 72) << m;
    EXPECT_NE(i0, 360) << m;
  }
  // Each language names its icon, and the icon is there.
  for (int l = 0; l < 2; ++l) {
    std::string icon = d.VoceDizionario(l, d.TrovaMarcatore("[START_ICONA]", l) + 1);
    EXPECT_TRUE(fs::exists(file("lng/ico/" + icon))) << icon;
  }
  // Faults between the two fault markers: description?state0|state1|state2.
  int first = d.TrovaMarcatore("[ERROR_ECU_max_255]", 1);
  int last = d.TrovaMarcatore("[END_ERROR_ECU]", 1);
  EXPECT_GE(last - first - 1, 21);
  EXPECT_LE(last - first - 1, 32);
  for (int i = first + 1; i < last; ++i) {
    std::string f = d.VoceDizionario(1, i);
    EXPECT_NE(f.find('?'), std::string::npos) << f;
    EXPECT_EQ(std::count(f.begin(), f.end(), '|'), 2) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, Dictionary, ::testing::Values("dqn.diz", "dvr.diz", "diz.diz"),
                         casenames::ByText());

// ---- Configuration INI, type lists, coefficient files ----

class ConfigIni : public NoBoxes, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConfigIni, LoadsEveryCatalogue) {
  std::vector<std::string> righe;
  ModMain::LeggiFileConfig(file(std::string("lng/") + GetParam()), righe);
  ASSERT_GT(righe.size(), 100u);
  ModMain::ImpostaVersioniEDefault(righe);
  EXPECT_EQ(ModMain::SogliaVerNewMka, 0x103);
  EXPECT_EQ(ModMain::SogliaVerDatiIn, 0x104);
  EXPECT_EQ(ModMain::SogliaVer2ndGen[0], 0x105);
  EXPECT_EQ(ModMain::SogliaVer2ndGen[1], 0x300);
  EXPECT_EQ(ModMain::DefaultAdattamentoObd, ModMain::kDefaultAdattamentoObd);
  EXPECT_EQ(ModMain::DefaultAdattamentoMappa, ModMain::kDefaultAdattamentoMappa);

  ModMain::PercorsoBase = dataDir();
  ModMain::FileDefaultGpl.clear();
  ModMain::FileDefaultMetano.clear();
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(righe);
  // The default files it names are there.
  EXPECT_TRUE(fs::exists(ModMain::FileDefaultGpl)) << ModMain::FileDefaultGpl;
  EXPECT_TRUE(fs::exists(ModMain::FileDefaultMetano)) << ModMain::FileDefaultMetano;
  ASSERT_EQ(ModBlck::TabellaIniettori.size(), 6u);
  bool model2 = false;
  for (const auto& inj : ModBlck::TabellaIniettori) {
    EXPECT_EQ(inj.ValoreB3_36 % 8, 0) << inj.Nome;
    EXPECT_GT(inj.ValoreB15_0, 0) << inj.Nome;
    model2 = model2 || inj.Id == 2;
  }
  EXPECT_TRUE(model2);  // the model the start routine sets
  ASSERT_EQ(ModBlck::TabellaSondeLambda.size(), 6u);
  for (size_t i = 0; i < ModBlck::TabellaSondeLambda.size(); ++i) EXPECT_EQ(ModBlck::TabellaSondeLambda[i].Id, static_cast<int>(i));
  EXPECT_EQ(ModBlck::TabellaSensoriTemperatura.size(), 3u);
  EXPECT_GE(ModBlck::TabellaSensoriLivello.size(), 2u);
  EXPECT_GE(ModBlck::TabellaSensoriLivelloMkb.size(), 2u);
  for (const auto* list : {&ModBlck::TabellaSensoriLivello, &ModBlck::TabellaSensoriLivelloMkb})
    for (const auto& s : *list)
      for (int k = 1; k < 4; ++k) EXPECT_LT(s.Soglie[k], s.Soglie[k + 1]) << s.Nome;
  EXPECT_EQ(ModMain::LeggiIndiciConfigurazione(righe, 0), 6);
  EXPECT_EQ(ModMain::LeggiCorrezioniIniettori(righe, 0, -1), 5);
}

INSTANTIATE_TEST_SUITE_P(Editions, ConfigIni, ::testing::Values("ConfigScObd.ini", "ConfigVantry.ini", "ConfigScale.ini"),
                         casenames::ByText());

class Coefficients : public NoBoxes {};

TEST_F(Coefficients, OneRecordPerSystemWithAMap) {
  std::vector<ModMain::Coefficienti> tab;
  ASSERT_TRUE(ModMain::CaricaCoefficienti(dataDir() + "/lng/", tab));
  std::set<int> ids;
  for (const auto& r : tab) {
    ids.insert(r.id);
    EXPECT_NE(r.div_fact, 0);
  }
  EXPECT_EQ(ids, (std::set<int>{2, 6}));
}

// ---- Templates ----

struct Template {
  std::string rel;
  const char* defs;
};

std::string CaseName(const Template& t) { return t.rel; }
void PrintTo(const Template& t, std::ostream* os) { *os << CaseName(t); }

// Fixed here rather than listed from the folder: the test list is built
// when the program starts, also where the data folder is not at hand.
const char* const kTemplateStems[] = {"02 CNG_ZR200", "06 LPG_ZR100-MAPPA", "06 LPG_ZR100-RETTA",
                                      "07 LPG_ZR100 TURBO-MAPPA", "07 LPG_ZR100 TURBO-RETTA"};

std::vector<Template> templates() {
  std::vector<Template> out;
  for (const char* stem : kTemplateStems) {
    out.push_back({std::string("lng/") + stem + ".xqn", "bin/SetObd.ini"});
    out.push_back({std::string("lng/") + stem + ".xvx", "bin/SetVrx.ini"});
  }
  return out;
}

// Section -> data line (the last occurrence counts).
std::map<std::string, std::string> sections(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> s;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '[') s[lines[i]] = lines[i + 1];
  return s;
}

const std::map<std::string, int> kBlockSections = {
    {"[COLL]", 5},          {"[BLK_1]", 1},          {"[BLK_2]", 2},          {"[BLK_3]", 3},
    {"[BLK_6]", 15},        {"[RIT_COM]", 6},        {"[COM_GAS]", 8},        {"[COM_RID]", 7},
    {"[COM_PRESS]", 9},     {"[COM_SMAG]", 13},      {"[EMULA_LAMBDA]", 11},  {"[OBD_DATA]", 12},
    {"[OBD_DATA_DAT2]", 14}, {"[ERROR_ECU]", 4},     {"[FREEZE_FRAME]", 10},  {"[BLK_DINST]", 17},
    {"[COM_MULTIAIR]", 16}, {"[OBD_DATA_VAR]", 18},  {"[OBD_DATA_DAT3]", 19}, {"[OBD_ERR]", 20},
    {"[OBD_INFO_ERR]", 21}};

TEST(Templates, TheListedTemplatesAreAllThereAre) {
  std::set<std::string> listed, found;
  for (const auto& t : templates()) listed.insert(t.rel);
  for (const auto& e : fs::directory_iterator(dataDir() + "/lng")) {
    std::string ext = e.path().extension().string();
    if (ext == ".xqn" || ext == ".xvx") found.insert("lng/" + e.path().filename().string());
  }
  EXPECT_EQ(found, listed);
}

TEST(Templates, EveryProductHasItsDefaultsAndLinePartners) {
  for (const char* f : {"06 LPG_ZR100-MAPPA", "06 LPG_ZR100-RETTA", "07 LPG_ZR100 TURBO-MAPPA",
                        "07 LPG_ZR100 TURBO-RETTA", "02 CNG_ZR200"})
    for (const char* ext : {".xqn", ".xvx"}) EXPECT_TRUE(fs::exists(file(std::string("lng/") + f + ext))) << f << ext;
}

class TemplateLoad : public ::testing::TestWithParam<Template> {};

TEST_P(TemplateLoad, SectionsDecodeAndRebuildUnchanged) {
  auto defs = loadDefs(GetParam().defs);
  auto s = sections(linesOf(GetParam().rel));
  EXPECT_EQ(s.size(), 43u);  // [INFO], [NOTE] and the 41 sections of a save
  for (const auto& [name, b] : kBlockSections) {
    ASSERT_TRUE(s.count(name)) << name;
    std::string frame = fromHex(s[name]);
    BloccoEcu blk = defs.Blocchi[b];
    ASSERT_EQ(static_cast<int>(frame.size()), dataLength(blk) + 6) << name;
    std::string req = fromHex(blk.Richiesta);
    EXPECT_EQ(static_cast<uint8_t>(frame[3]), static_cast<uint8_t>(req[3])) << name;
    EXPECT_EQ(ModBlck::CalcolaXor(frame.substr(0, frame.size() - 1)), static_cast<uint8_t>(frame.back())) << name;
    if (b == 1) continue;  // live data is post-processed by the decoder and never rebuilt
    ModBlck::DecodificaBlocco(frame, blk);
    EXPECT_EQ(toHex(ModBlck::ComponiRispostaBlocco(blk, static_cast<uint8_t>(req[3]))), s[name]) << name;
  }
  // The system id of the template, the cylinder count of its production data.
  BloccoEcu b15 = defs.Blocchi[15];
  ModBlck::DecodificaBlocco(fromHex(s["[BLK_6]"]), b15);
  EXPECT_TRUE(b15.Valori[47] == 6 || b15.Valori[47] == 7 || b15.Valori[47] == 2);
  EXPECT_NE(b15.Valori[73] + b15.Valori[0], 0);
  BloccoEcu b5 = defs.Blocchi[5];
  ModBlck::DecodificaBlocco(fromHex(s["[COLL]"]), b5);
  EXPECT_EQ(b5.Valori[6], 4);
  // The identification is one the block-definition file accepts.
  std::string fw = fromHex(s["[FW]"]);
  EXPECT_NE(std::find(defs.TabellaFirmware.begin(), defs.TabellaFirmware.end(), fw), defs.TabellaFirmware.end());
  // Map pieces, vectors, sample tables, learning tables.
  const int mapLen[] = {110, 110, 110, 110, 112};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(fromHex(s["[MAP_" + std::to_string(k) + "]"]).size(), mapLen[k] + 6u);
  std::string rpm = fromHex(s["[VET_RPM_0]"]).substr(5, 64) + fromHex(s["[VET_RPM_1]"]).substr(5, 64);
  std::string tinj = fromHex(s["[VET_TINJ_0]"]).substr(5, 90) + fromHex(s["[VET_TINJ_1]"]).substr(5, 90);
  for (const std::string* v : {&rpm, &tinj}) {
    EXPECT_EQ((*v)[0], 0);
    int steps = 0;
    for (size_t i = 1; i < v->size(); ++i) {
      int d = static_cast<uint8_t>((*v)[i]) - static_cast<uint8_t>((*v)[i - 1]);
      EXPECT_TRUE(d == 0 || d == 1);
      steps += d;
    }
    EXPECT_EQ(steps, v == &rpm ? 23 : 22);
  }
  for (const char* t : {"[TBenz]", "[TGas]", "[TRisult]", "[TIsto]"}) EXPECT_EQ(fromHex(s[t]).size(), 127u) << t;
  for (const char* t : {"[TBenzExt]", "[TGasExt]", "[TRisultExt]", "[TIstoExt]"}) EXPECT_EQ(fromHex(s[t]).size(), 240u) << t;
  EXPECT_EQ(fromHex(s["[BitBloccaMappa]"]).size(), 30u);
  EXPECT_EQ(fromHex(s["[BLK_5]"]).size(), 22u);
}

// ---- The simulated ECU against each block-definition file and template ----

std::string requestFrame(uint8_t cmd, const std::string& payload = {}) {
  return ModBlck::ComponiPacchetto(0x41, 0x02, cmd, payload);
}

TEST_P(TemplateLoad, SimulatedEcuAnswersEveryRequestOfTheFile) {
  auto defs = loadDefs(GetParam().defs);
  auto lines = linesOf(GetParam().rel);
  auto s = sections(lines);
  for (int hw = 0; hw < 3; ++hw) {
    sim::Settings settings;
    settings.hw = hw;
    settings.fast = true;
    settings.seedRandom = 1;
    sim::SimulatedEcu ecu(settings, defs);
    ecu.seedFromConfigLines(lines);
    int64_t now = 1000000;
    for (size_t b = 0; b < defs.Blocchi.size(); ++b) {
      auto reply = ecu.execute(fromHex(defs.Blocchi[b].Richiesta), now);
      now += 100000;
      ASSERT_FALSE(reply.silent) << "hw " << hw << " block " << b;
      const std::string& a = reply.frame;
      ASSERT_GE(a.size(), 6u) << b;
      EXPECT_EQ(static_cast<uint8_t>(a[4]), 0) << "hw " << hw << " block " << b;
      if (b == 0) {
        EXPECT_EQ(a.size(), 44u);
        continue;
      }
      EXPECT_EQ(static_cast<int>(a.size()), dataLength(defs.Blocchi[b]) + 6) << "hw " << hw << " block " << b;
    }
    // Configuration bytes, map pieces and vectors come back as the template
    // gave them.
    EXPECT_EQ(toHex(ecu.execute(requestFrame(0x31), now).frame), s["[BLK_5]"]);
    const uint8_t map[5][3] = {{0, 0, 110}, {110, 0, 110}, {220, 0, 110}, {74, 1, 110}, {184, 1, 112}};
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(toHex(ecu.execute(requestFrame(0x12, std::string(reinterpret_cast<const char*>(map[k]), 3)), now).frame),
                s["[MAP_" + std::to_string(k) + "]"]);
    EXPECT_EQ(toHex(ecu.execute(requestFrame(0x4B, std::string("\x00\x00\x40", 3)), now).frame), s["[VET_RPM_0]"]);
    EXPECT_EQ(toHex(ecu.execute(requestFrame(0x4E, std::string("\x5A\x00\x5A", 3)), now).frame), s["[VET_TINJ_1]"]);
    // A stored configuration block reads back as the template holds it.
    for (const char* name : {"[BLK_3]", "[RIT_COM]", "[COM_PRESS]", "[EMULA_LAMBDA]", "[OBD_DATA_DAT2]", "[BLK_DINST]"}) {
      int b = kBlockSections.at(name);
      EXPECT_EQ(toHex(ecu.execute(fromHex(defs.Blocchi[b].Richiesta), now).frame), s[name]) << name << " hw " << hw;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TemplateLoad, ::testing::ValuesIn(templates()), casenames::ByCaseName());

// ---- Firmware images and zone lists (the loader is still to come: the
// records are checked here as the loader will take them) ----

// The 38 bytes an image holds at the identification address (0xFF where no
// record writes).
std::string imageIdentification(const std::string& path) {
  std::map<long, uint8_t> flash;
  for (const auto& l : ModBlck::LeggiFileTesto(path)) {
    if (l.size() < 12 || l.compare(0, 2, "S2") != 0) continue;
    long a = std::stol(l.substr(4, 6), nullptr, 16);
    std::string d = fromHex(l.substr(10, l.size() - 12));
    for (size_t k = 0; k < d.size(); ++k) flash[a + static_cast<long>(k)] = static_cast<uint8_t>(d[k]);
  }
  std::string id;
  for (long k = 0; k < 38; ++k) id += static_cast<char>(flash.count(0xFFE000 + k) ? flash[0xFFE000 + k] : 0xFF);
  return id;
}

// Test images of other versions, beside this test: older, the same version
// of another build date, and newer than the shipped one.
TEST(Firmware, TestImagesAreOlderEqualAndNewer) {
  const fs::path dir = fs::path(__FILE__).parent_path() / "firmware";
  const std::map<std::string, std::string> shippedImage = {
      {"MKA", "bin/KvrQuillon_Mka.frh"}, {"MKB", "bin/KvrQuillon_Mkb.frh"}, {"MKC", "bin/KvrQuillon_MKC.frh"}};
  for (const char* gen : {"MKA", "MKB", "MKC"}) {
    const std::string shipped = imageIdentification(file(shippedImage.at(gen)));
    auto version = [](const std::string& id) { return static_cast<uint8_t>(id[0]) * 256 + static_cast<uint8_t>(id[1]); };
    const std::string older = imageIdentification((dir / (std::string(gen) + "_older.frh")).string());
    const std::string equal = imageIdentification((dir / (std::string(gen) + "_equal.frh")).string());
    const std::string newer = imageIdentification((dir / (std::string(gen) + "_newer.frh")).string());
    EXPECT_LT(version(older), version(shipped)) << gen;
    EXPECT_EQ(version(equal), version(shipped)) << gen;
    EXPECT_NE(equal.substr(2, 4), shipped.substr(2, 4)) << gen;
    EXPECT_GT(version(newer), version(shipped)) << gen;
    // Same product and generation words: the bridge accepts all of them.
    for (const std::string* id : {&older, &equal, &newer}) EXPECT_EQ(id->substr(6), shipped.substr(6)) << gen;
  }
}

TEST(Firmware, ImagesCarryTheAcceptedIdentificationInsideTheZones) {
  struct Img {
    const char* rel;
    const char* defs;
    int gen;
  };
  const Img imgs[] = {{"bin/KvrQuillon_Mka.frh", "bin/SetObd.ini", 0}, {"bin/KvrQuillon_Mkb.frh", "bin/SetObd.ini", 1},
                      {"bin/KvrQuillon_MKC.frh", "bin/SetObd.ini", 2}, {"bin/KvrVantry_Mka.frh", "bin/SetVrx.ini", 0},
                      {"bin/KvrVantry_Mkb.frh", "bin/SetVrx.ini", 1},  {"bin/KvrVantry_MKC.frh", "bin/SetVrx.ini", 2}};
  for (const auto& img : imgs) {
    auto zoneLines = linesOf(img.gen == 0 ? "bin/Flash.ini" : "bin/Flash_MKB.ini");
    std::vector<std::pair<long, long>> zones;
    for (const auto& z : zoneLines)
      if (!z.empty()) zones.push_back({std::stol(z.substr(1, 8), nullptr, 16), std::stol(z.substr(z.size() - 8), nullptr, 16)});
    ASSERT_FALSE(zones.empty());
    EXPECT_EQ((zones.back().second - zones.front().first + 1) % 128, 0);
    std::map<long, uint8_t> flash;
    for (const auto& l : linesOf(img.rel)) {
      if (l.size() < 4 || l[0] != 'S') continue;
      std::string rec = fromHex(l.substr(2));
      ASSERT_EQ(static_cast<size_t>(static_cast<uint8_t>(rec[0])), rec.size() - 1) << l;
      unsigned sum = 0;
      for (char c : rec) sum += static_cast<uint8_t>(c);
      EXPECT_EQ(sum & 0xFF, 0xFFu) << l;
      if (l[1] != '2') continue;
      long a = std::stol(l.substr(4, 6), nullptr, 16);
      bool inside = std::any_of(zones.begin(), zones.end(), [a](auto z) { return a >= z.first && a <= z.second; });
      EXPECT_TRUE(inside) << l;
      std::string d = fromHex(l.substr(10, l.size() - 12));
      for (size_t k = 0; k < d.size(); ++k) flash[a + static_cast<long>(k)] = static_cast<uint8_t>(d[k]);
    }
    std::string id;
    for (long k = 0; k < 38; ++k) id += static_cast<char>(flash.count(0xFFE000 + k) ? flash[0xFFE000 + k] : 0xFF);
    auto defs = loadDefs(img.defs);
    EXPECT_EQ(defs.TabellaFirmware[img.gen].substr(5, 38), id) << img.rel;
  }
}

}  // namespace
