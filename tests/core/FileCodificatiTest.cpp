// Encoded line files: telling the forms apart, decoding, and bad input.
#include <gtest/gtest.h>

#include <fstream>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"

namespace {

std::string encodedFile(const std::vector<std::string>& lines, bool finalCrLf = false) {
  std::string bytes = ModCript::CriptaRiga(ModCript::kParolaChiave);
  for (const auto& l : lines) bytes += "\r\n" + ModCript::CriptaRiga(l);
  if (finalCrLf) bytes += "\r\n";
  return bytes;
}

std::string writeTemp(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct BoxCapture {
  std::vector<msgbox::Request> boxes;
  BoxCapture() {
    msgbox::setSink([this](const msgbox::Request& r) {
      boxes.push_back(r);
      return msgbox::Ok;
    });
  }
  ~BoxCapture() { msgbox::setSink({}); }
};

}  // namespace

TEST(EncodedLines, LineRoundTripAndReversedGroups) {
  // "AB": codes 65, 66 -> groups 0130 0132 -> reversed on disk.
  EXPECT_EQ(ModCript::CriptaRiga("AB"), "23100310");
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string back;
  ASSERT_TRUE(ModCript::DecriptaRiga(ModCript::CriptaRiga(all), back));
  EXPECT_EQ(back, all);
  // A shorter last group (reversed line length not a multiple of 4) decodes
  // like a full one: "031" at the start of the line reversed is "130" -> 65.
  ASSERT_TRUE(ModCript::DecriptaRiga("031" "23100310", back));
  EXPECT_EQ(back, "ABA");
  // Odd numbers halve down.
  ASSERT_TRUE(ModCript::DecriptaRiga("1310", back));
  EXPECT_EQ(back, "A");
}

TEST(EncodedLines, BadGroups) {
  std::string text = "keep";
  for (const std::string bad : {"A310", "2150", "-100", "0 x1"}) {  // not a number, 512/2 > 255, negative
    EXPECT_FALSE(ModCript::DecriptaRiga(bad, text)) << bad;
    EXPECT_EQ(text, "");
  }
  EXPECT_TRUE(ModCript::DecriptaRiga("", text));  // an empty line is an empty text
}

TEST(EncodedLines, TellingTheForms) {
  struct Case {
    const char* name;
    std::string bytes;
    bool encoded;
  } cases[] = {
      {"encoded", encodedFile({"x"}), true},
      {"four zeros", "0000\r\nplain", false},  // digits only, but not the marker word
      {"empty", "", false},
      {"empty first line", "\r\nabc", false},
      {"marker in plain", std::string(ModCript::kParolaChiave) + "\r\n", false},
      {"lower-case marker", ModCript::CriptaRiga("kvrcodify"), false},
      {"LF only", ModCript::CriptaRiga(ModCript::kParolaChiave) + "\n" + ModCript::CriptaRiga("x"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ModBlck::ByteCodificati(c.bytes), c.encoded) << c.name;
}

TEST(EncodedLines, ReadersGiveTheSameLinesForBothForms) {
  const std::vector<std::string> text = {"[KEY]", "", "a|b|c", "  blanks kept  ", "\xE8\xE0"};
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) plain += (i ? "\r\n" : "") + text[i];
  EXPECT_EQ(ModBlck::RigheTesto(plain), text);
  EXPECT_EQ(ModBlck::RigheTesto(encodedFile(text)), text);

  // A final CR LF gives a last empty line in both forms.
  auto withEnd = text;
  withEnd.push_back("");
  EXPECT_EQ(ModBlck::RigheTesto(plain + "\r\n"), withEnd);
  EXPECT_EQ(ModBlck::RigheTesto(encodedFile(text, true)), withEnd);

  // Header alone: no text lines.
  EXPECT_TRUE(ModBlck::RigheTesto(encodedFile({})).empty());
  // A lone LF stays inside its line.
  EXPECT_EQ(ModBlck::DividiCrLf("a\nb\r\nc\r"), (std::vector<std::string>{"a\nb", "c\r"}));
  EXPECT_TRUE(ModBlck::DividiCrLf("").empty());
}

TEST(EncodedLines, UndecodableDataLineBecomesEmptyAndKeepsItsPlace) {
  const std::string bytes = encodedFile({"a"}) + "\r\nNOT NUMBERS\r\n" + ModCript::CriptaRiga("c");
  EXPECT_EQ(ModBlck::RigheTesto(bytes), (std::vector<std::string>{"a", "", "c"}));
}

TEST(EncodedLines, Files) {
  BoxCapture capture;
  const std::string enc = writeTemp("enc.ini", encodedFile({"one", "two"}));
  const std::string pl = writeTemp("plain.ini", "one\r\ntwo");
  EXPECT_TRUE(ModBlck::FileCodificato(enc));
  EXPECT_FALSE(ModBlck::FileCodificato(pl));
  EXPECT_EQ(ModBlck::LeggiFileCodificato(enc), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ModBlck::LeggiFileRighe(pl), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ModBlck::LeggiFileTesto(enc), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ModBlck::LeggiFileTesto(pl), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(capture.boxes.empty());

  // Missing file: no error, no lines.
  const std::string none = ::testing::TempDir() + "/does_not_exist.ini";
  EXPECT_FALSE(ModBlck::FileCodificato(none));
  EXPECT_TRUE(ModBlck::LeggiFileCodificato(none).empty());
  EXPECT_TRUE(ModBlck::LeggiFileRighe(none).empty());
  EXPECT_TRUE(capture.boxes.empty());

  // The encoded reader on a plain file: its one message, then no lines.
  EXPECT_TRUE(ModBlck::LeggiFileCodificato(pl).empty());
  ASSERT_EQ(capture.boxes.size(), 1u);
  EXPECT_EQ(capture.boxes[0].text, "HEADER WRONG ");
  EXPECT_EQ(capture.boxes[0].title, "FileExist");
  EXPECT_EQ(capture.boxes[0].icon, msgbox::Icon::Information);
}
