// Tests of the report lines and of the report file.
#include "CatalogReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/TextCodec.h"
#include "testing/TempFolder.h"

namespace {

// Checks the report from both ends: the exact text of a line and its way back into an entry, then
// the life of the file on disk. Two sample entries, a success with an accepted error and a failure
// with an id, feed most of the line tests, and ExpectSame compares what was written with what was
// read. The file tests use a temporary folder holding an earlier report, to show when it is
// replaced and when it survives.
CatalogEntry Converted() {
  CatalogEntry entry;
  entry.input = "/themes/a \"b\".zip";
  entry.inputSha256 = std::string(64, 'a');
  entry.output = "/out/a \"b\"-qtheme.zip";
  entry.outputSha256 = std::string(64, 'b');
  entry.outcome = CatalogEntry::Outcome::Converted;
  entry.key = "ZEL_MSG_Conversion_succesful";
  entry.text = "the package was converted";
  entry.model = "Kestrel_K200";
  entry.findings.push_back({{"severity", "warning"},
                            {"name", "unknown-key"},
                            {"subject", "idle_wallpaper"},
                            {"text", "the key is not known"}});
  entry.findings.push_back({{"severity", "error"},
                            {"name", "theme-type"},
                            {"subject", "theme_type"},
                            {"text", "neither standard nor normal"},
                            {"accepted", true}});
  entry.seconds = 0.25;
  return entry;
}

// Leaves output, model and findings at their defaults, so that the null fields and the empty array
// show up in the line. The outcome is the default too, which is Failed.
CatalogEntry Failed() {
  CatalogEntry entry;
  entry.input = "/themes/broken.zip";
  entry.inputSha256 = std::string(64, 'c');
  entry.id = 12;
  entry.key = "ZEL_MSG_NDT_not_unziped";
  entry.text = "the input package cannot be unpacked";
  entry.seconds = 0.01;
  return entry;
}

// Leaves out the preview and its warnings; a test that sets them has to compare them itself.
void ExpectSame(const CatalogEntry& a, const CatalogEntry& b) {
  EXPECT_EQ(a.input, b.input);
  EXPECT_EQ(a.inputSha256, b.inputSha256);
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.outputSha256, b.outputSha256);
  EXPECT_EQ(a.command, b.command);
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.findings, b.findings);
  EXPECT_DOUBLE_EQ(a.seconds, b.seconds);
}

}  // namespace

// Compares the whole text, so a renamed, moved or added field breaks it. It also shows that the
// preview fields are absent when no picture was asked for.
TEST(CatalogReport, LineHasTheFieldsInOrder) {
  EXPECT_EQ(CatalogEntryLine(Failed()),
            "{\"schema\":1,\"command\":\"convert\",\"input\":\"/themes/broken.zip\","
            "\"input_sha256\":\"" + std::string(64, 'c') +
                "\",\"output\":null,\"output_sha256\":null,\"result\":\"failed\",\"id\":12,"
                "\"key\":\"ZEL_MSG_NDT_not_unziped\",\"text\":\"the input package cannot be "
                "unpacked\",\"model\":null,\"errors\":0,\"warnings\":0,\"findings\":[],"
                "\"seconds\":0.01}\n");
}

TEST(CatalogReport, LinesReadBackAsWritten) {
  for (const CatalogEntry& entry : {Converted(), Failed()}) {
    std::string line = CatalogEntryLine(entry);
    // The first line feed must be the last character: a reader splits the file at line feeds, so
    // one inside a line would cut the entry in two.
    ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    std::optional<CatalogEntry> back = ParseCatalogEntry(line);
    ASSERT_TRUE(back) << line;
    ExpectSame(*back, entry);
  }
}

// A path that is not UTF-8 is kept whole beside its display text, so that a later run finds
// its package again; the line itself stays valid UTF-8.
TEST(CatalogReport, APathThatIsNotUtf8ReadsBackWhole) {
  CatalogEntry entry = Converted();
  // The byte 0xFF occurs in no valid UTF-8 text, so each path holding it must take the hex route.
  const char kNotUtf8 = '\xFF';
  entry.input = std::string("/themes/th") + kNotUtf8 + "eme.zip";
  entry.output = std::string("/out/th") + kNotUtf8 + "eme-qtheme.zip";
  entry.preview = std::string("/out/th") + kNotUtf8 + "eme-qtheme.png";
  std::string line = CatalogEntryLine(entry);
  EXPECT_TRUE(TextCodec::IsUtf8(line)) << line;
  // The three bytes that stand in the display text for the single bad byte.
  const std::string replaced = "\xEF\xBF\xBD";  // U+FFFD
  // The hex spells the path byte by byte: 2f is the slash, 74 68 is "th", and the ff between 7468
  // and 656d is the bad byte itself, unreplaced.
  EXPECT_NE(line.find("\"input\":\"/themes/th" + replaced +
                      "eme.zip\",\"input_hex\":\"2f7468656d65732f7468ff656d652e7a6970\""),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\"output_hex\":"), std::string::npos) << line;
  EXPECT_NE(line.find("\"preview_hex\":"), std::string::npos) << line;
  std::optional<CatalogEntry> back = ParseCatalogEntry(line);
  ASSERT_TRUE(back) << line;
  // Passes only if the paths came from the hex fields, since the display text holds the
  // replacement character instead.
  ExpectSame(*back, entry);
  EXPECT_EQ(back->preview, entry.preview);
  EXPECT_EQ(CatalogEntryLine(Converted()).find("_hex"), std::string::npos)
      << "a UTF-8 path gets no second field";
}

// An error the user accepted is still counted, but no longer fails the package.
TEST(CatalogReport, CountsFindingsBySeverityAndNamesTheErrorsNotAccepted) {
  // The sample starts with one warning and one accepted error, so the error is counted but not
  // named as unaccepted.
  CatalogEntry entry = Converted();
  EXPECT_EQ(entry.Count("error"), 1u);
  EXPECT_EQ(entry.Count("warning"), 1u);
  EXPECT_TRUE(entry.UnacceptedErrors().empty());
  // Without the mark the error counts against the package. The copy added next makes two errors of
  // one name, which UnacceptedErrors gives once while the line still says 2.
  entry.findings[1].erase("accepted");
  entry.findings.push_back(entry.findings[1]);
  EXPECT_EQ(entry.UnacceptedErrors(), std::vector<std::string>{"theme-type"}) << "named once";
  std::string line = CatalogEntryLine(entry);
  EXPECT_NE(line.find("\"errors\":2,\"warnings\":1,\"findings\":[{"), std::string::npos) << line;
}

// The texts fail at different gates: empty, cut off or not an object; input of the wrong type;
// result missing; an unknown result word, which passes the type checks but matches no outcome; and
// a schema that is missing or is 2.
TEST(CatalogReport, OtherTextIsNoEntry) {
  for (const char* text : {"", "{", "[]", "{\"schema\":1,\"input\":3,\"result\":\"converted\"}",
                           "{\"schema\":1,\"input\":\"/a.zip\"}",
                           "{\"schema\":1,\"input\":\"/a.zip\",\"result\":\"conv",
                           "{\"schema\":1,\"input\":\"/a.zip\",\"result\":\"mangled\"}",
                           "{\"input\":\"/a.zip\",\"result\":\"converted\"}",
                           "{\"schema\":2,\"input\":\"/a.zip\",\"result\":\"converted\"}"})
    EXPECT_FALSE(ParseCatalogEntry(text)) << text;
}

TEST(CatalogReport, AReportNeverPublishedLeavesTheEarlierOneAndNothingBeside) {
  CTempFolder folder;
  std::string path = folder / "zel-report.jsonl";
  folder.WriteFile("zel-report.jsonl", "an earlier report\n");
  {
    // The inner scope ends the report without Publish, so its destructor runs before the files are
    // looked at.
    CCatalogReport report;
    ASSERT_TRUE(report.Start(path));
    ASSERT_TRUE(report.AddLine("kept line\n"));
    // Proves that the new file was there, so that its absence below is the destructor's work.
    EXPECT_TRUE(std::filesystem::exists(path + ".new"));
  }
  EXPECT_EQ(ReadFileBytes(path), "an earlier report\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(CatalogReport, FileHoldsKeptLinesThenEachAddedLine) {
  CTempFolder folder;
  std::string path = folder / "zel-report.jsonl";
  folder.WriteFile("zel-report.jsonl", "an earlier report\n");
  CCatalogReport report;
  ASSERT_TRUE(report.Start(path));
  ASSERT_TRUE(report.AddLine("kept line\n"));
  EXPECT_EQ(ReadFileBytes(path), "an earlier report\n") << "the earlier report stays until published";
  // Published before most lines are written, to show that later lines reach the file at its final
  // path.
  ASSERT_TRUE(report.Publish());
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  std::vector<std::thread> writers;
  // Eight threads with 50 lines each make the 400 failed entries expected below. The main thread
  // adds its one converted entry while they may still be running.
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&report] {
      for (int n = 0; n < 50; ++n) EXPECT_TRUE(report.Add(Failed()));
    });
  ASSERT_TRUE(report.Add(Converted()));
  // All writers must have ended before the file is read, or the counts would depend on timing.
  for (std::thread& writer : writers) writer.join();
  // Read while the report is still open: every line is in the file already.
  std::istringstream lines(ReadFileBytes(path));

  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  // Written before Publish, so it must still come first; the earlier report's text is gone.
  EXPECT_EQ(line, "kept line");
  int failed = 0, converted = 0;
  while (std::getline(lines, line)) {
    std::optional<CatalogEntry> entry = ParseCatalogEntry(line);
    // Two lines mixed together by threads would fail to parse here.
    ASSERT_TRUE(entry) << "a whole line: " << line;
    ++(entry->Converted() ? converted : failed);
  }
  EXPECT_EQ(failed, 400);
  EXPECT_EQ(converted, 1);
}
