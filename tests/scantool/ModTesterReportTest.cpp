// The scan report: the grid as the view prints it, escaped, into the
// template; written as bytes and opened through a replaceable opener.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "diagnosis/ModTesterReport.h"
#include "platform/TextFile.h"

namespace {

namespace T = diagnosis::ModTester;
using T::RigaReport;

// The first row holds the column headings, and the flag marks a hidden row. The literal is split
// after \xB0 because the C that follows would otherwise be read as another hex digit.
const std::vector<RigaReport> kGriglia = {
    {{"PID", "Name", "", ""}, false},
    {{"12 ", " Engine speed", "1726 rpm", "7"}, false},
    {{"1 ", " MIL", "On", "1"}, true},  // hidden rows are left out
    {{"5 ", " Coolant <temp> & \"air\"", "83 \xB0" "C", "3"}, false},
};

// The heading row goes into tab_C1 and the visible rows after it into tab_C2. The view number sets
// how many cells are printed: view 2 prints two headings but three cells per row, view 1 two of
// each, views 4 and 6 one. The fourth cell does not appear in these views.
TEST(ModTesterReport, ColumnsPerView) {
  const std::string m = "<!--tab_C1-->|<!--tab_C2-->";
  EXPECT_EQ(T::ComponiReport(m, 2, "PID", "d", kGriglia),
            "<tr><th>PID</th><th>Name</th></tr>|"
            "<tr><td>12 </td><td> Engine speed</td><td>1726 rpm</td></tr>"
            "<tr><td>5 </td><td> Coolant &lt;temp&gt; &amp; &quot;air&quot;</td><td>83 \xB0" "C</td></tr>");
  EXPECT_EQ(T::ComponiReport(m, 1, "SEL", "d", kGriglia),
            "<tr><th>PID</th><th>Name</th></tr>|<tr><td>12 </td><td> Engine speed</td></tr>"
            "<tr><td>5 </td><td> Coolant &lt;temp&gt; &amp; &quot;air&quot;</td></tr>");
  const std::vector<RigaReport> codici = {{{"Stored codes"}, false}, {{"P0171 System too lean"}, false}};
  EXPECT_EQ(T::ComponiReport(m, 4, "ERR", "d", codici), "<tr><th>Stored codes</th></tr>|<tr><td>P0171 System too lean</td></tr>");
  // With a heading row alone, tab_C2 is replaced by nothing.
  EXPECT_EQ(T::ComponiReport(m, 6, "HIDE", "d", {codici[0]}), "<tr><th>Stored codes</th></tr>|");
}

// The title is escaped and put in at both places where tab_C0 occurs. In TestoHtml each control
// byte becomes one space; the length 8 is passed because the text contains a zero byte, where a
// plain C string would end.
TEST(ModTesterReport, TitlePlaceholdersAndEscaping) {
  const std::string t = T::ComponiReport("<h1><!--tab_C0--></h1><!--tab_C0--><p>", 5, "VIN <1>", "17/12/2026 10:00", {});
  const std::string titolo = "<b>VIN &lt;1&gt;</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;17/12/2026 10:00";
  EXPECT_EQ(t, "<h1>" + titolo + "</h1>" + titolo + "<p>");
  EXPECT_EQ(T::ComponiReport("no placeholders", 5, "x", "y", kGriglia), "no placeholders");
  // A VIN with control bytes from the car.
  EXPECT_EQ(T::TestoHtml(std::string("AB\x01\x1F\x7F" "C\0D", 8)), "AB   C D");
}

// Gives each test its own folder, named after the process and the test, and replaces both the
// opener and the message boxes with recorders.
class ReportSuDisco : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = std::filesystem::temp_directory_path() / ("kvr_scan_" + std::to_string(::getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(base_ / "lng");
    // apre_ is read when the report is opened, so a test can still change the answer after SetUp.
    T::ApriReport = [this](const std::string& p) {
      aperti_.push_back(p);
      return apre_;
    };
    msgbox::setSink([this](const msgbox::Request& r) {
      box_.push_back(r.text);
      return msgbox::Ok;
    });
  }
  // Both hooks capture this, so they must be cleared before the fixture is destroyed. The
  // error_code form of remove_all keeps a failed cleanup from throwing.
  void TearDown() override {
    T::ApriReport = nullptr;
    msgbox::setSink({});
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  // The last argument holds the message for a failed removal, then the one for a failed write.
  T::EsitoReport crea() {
    return T::CreaReportHtml(base_.string(), 4, "Errors", {{{"Stored"}, false}, {{"P0420 Catalyst"}, false}},
                             {"Cannot remove", "Cannot write"});
  }
  std::string report() const { return (base_ / "lng" / "ScanOut.html").string(); }

  std::filesystem::path base_;
  std::vector<std::string> aperti_, box_;
  bool apre_ = true;
};

// The old text is longer than the new one, so leftover bytes would show if the file were
// overwritten without being cut. The template has no tab_C1, so the heading "Stored" does not
// appear.
TEST_F(ReportSuDisco, ReplacesTheOldReportAndOpensIt) {
  platform::writeFileBytes((base_ / "lng" / "scan.html").string(), "<meta charset=windows-1252><!--tab_C2-->");
  platform::writeFileBytes(report(), "old report, much longer than the new one ..........................");
  EXPECT_EQ(crea(), T::EsitoReport::Aperto);
  EXPECT_EQ(platform::readFileBytes(report()).value_or(""), "<meta charset=windows-1252><tr><td>P0420 Catalyst</td></tr>");
  EXPECT_EQ(aperti_, std::vector<std::string>{report()});
  EXPECT_TRUE(box_.empty());
}

// The fallback "?" tells a report that was never written from one that is empty.
TEST_F(ReportSuDisco, MissingTemplateGivesAnEmptyReport) {
  EXPECT_EQ(crea(), T::EsitoReport::Aperto);
  EXPECT_EQ(platform::readFileBytes(report()).value_or("?"), "");
}

// The failed opening comes after writing, so the finished report stays on disk.
TEST_F(ReportSuDisco, NoProgramForHtmlIsReported) {
  apre_ = false;
  EXPECT_EQ(crea(), T::EsitoReport::NonAperto);
  EXPECT_EQ(box_, std::vector<std::string>{"No association for file extension"});
  EXPECT_TRUE(std::filesystem::exists(report()));
}

TEST_F(ReportSuDisco, OldReportThatCannotGoOpensNothing) {
  // A folder with content takes the report's place, so a plain remove fails.
  std::filesystem::create_directories(std::filesystem::path(report()) / "inside");
  EXPECT_EQ(crea(), T::EsitoReport::NonEliminato);
  ASSERT_EQ(box_.size(), 1u);
  // Only the start is compared, which leaves room for further text after the message.
  EXPECT_EQ(box_[0].rfind("Cannot remove", 0), 0u);
  EXPECT_TRUE(aperti_.empty());
}

TEST_F(ReportSuDisco, ReportThatCannotBeWrittenOpensNothing) {
  // The lng folder gone (a damaged installation).
  std::filesystem::remove_all(base_ / "lng");
  // There is no old report to remove, so the run gets as far as writing, which fails without the
  // folder.
  EXPECT_EQ(crea(), T::EsitoReport::NonScritto);
  ASSERT_EQ(box_.size(), 1u);
  EXPECT_EQ(box_[0].rfind("Cannot write", 0), 0u);
  EXPECT_TRUE(aperti_.empty());
}

}  // namespace
