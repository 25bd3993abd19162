// Tests of the decision which packages a resumed catalog run converts again.
#include "ResumeIndex.h"

#include <gtest/gtest.h>

#include <functional>

#include "CatalogReport.h"
#include "FileDigest.h"
#include "testing/TempFolder.h"

namespace {

// Checks the resume decision against real files in a temporary folder. Each case starts from a
// fresh Catalog, writes a report, may then alter the package or output, and says whether the
// earlier conversion still counts. The index is loaded after that and asked about the same
// package. The folder member must stay first, because the initializers after it use it in
// declaration order.
struct Catalog {
  CTempFolder folder;
  std::string input = folder.WriteFile("in/a.zip", "package bytes");
  std::string output = folder.WriteFile("out/a-qtheme.zip", "converted bytes");
  std::string report = folder / "out/zel-report.jsonl";

  // Digests are taken from the files as they are at the call, so a case has to build its entry
  // before it changes a file. A failed entry carries no output and no output digest.
  CatalogEntry Entry(bool converted) const {
    CatalogEntry entry;
    entry.input = input;
    entry.inputSha256 = *FileDigest::Sha256OfFile(input);
    entry.outcome = converted ? CatalogEntry::Outcome::Converted : CatalogEntry::Outcome::Failed;
    if (converted) {
      entry.output = output;
      entry.outputSha256 = *FileDigest::Sha256OfFile(output);
    }
    return entry;
  }
};

}  // namespace

TEST(ResumeIndex, KeepsOnlyConversionsThatStillHold) {
  struct Case {
    const char* label;
    // Writes the earlier report and changes the files after it; returns whether the package
    // needs no new conversion.
    std::function<bool(Catalog&)> arrange;
  };
  const Case cases[] = {
      {"converted, nothing changed",
       [](Catalog& c) {
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(c.Entry(true)));
         return true;
       }},
      {"failed",
       [](Catalog& c) {
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(c.Entry(false)));
         return false;
       }},
      {"the package changed",
       [](Catalog& c) {
         // The report is written first and the package changed second; in the other order the
         // entry would hold the new digest and the change would go unnoticed.
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(c.Entry(true)));
         c.folder.WriteFile("in/a.zip", "other package bytes");
         return false;
       }},
      {"the output changed",
       [](Catalog& c) {
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(c.Entry(true)));
         c.folder.WriteFile("out/a-qtheme.zip", "half written");
         return false;
       }},
      {"the output is gone",
       [](Catalog& c) {
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(c.Entry(true)));
         std::remove(c.output.c_str());
         return false;
       }},
      {"converted into another output",
       [](Catalog& c) {
         CatalogEntry entry = c.Entry(true);
         // Both digests still match the files, so the differing output path alone must cause the
         // refusal.
         entry.output = c.folder / "elsewhere/a-qtheme.zip";
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(entry));
         return false;
       }},
      {"a later line failed",
       [](Catalog& c) {
         // The earlier success must not shine through: the last line of a package decides, even if
         // it is a failure.
         c.folder.WriteFile("out/zel-report.jsonl",
                            CatalogEntryLine(c.Entry(true)) + CatalogEntryLine(c.Entry(false)));
         return false;
       }},
      {"a later line converted, a torn line at the end",
       [](Catalog& c) {
         // The torn line has no closing brace or line feed, as after a stop in the middle of a
         // write. It must be skipped without hiding the good line before it.
         c.folder.WriteFile("out/zel-report.jsonl", CatalogEntryLine(c.Entry(false)) +
                                                        CatalogEntryLine(c.Entry(true)) +
                                                        "{\"input\":\"/x");
         return true;
       }},
      {"no report", [](Catalog&) { return false; }},
  };
  for (const Case& c : cases) {
    Catalog catalog;
    bool kept = c.arrange(catalog);
    CResumeIndex index = CResumeIndex::Load(catalog.report);
    std::string line = index.StillConverted(catalog.input, catalog.output);
    EXPECT_EQ(!line.empty(), kept) << c.label;
    if (kept) {
      // The line must come back byte for byte, line feed included. Entry can be built again here
      // because the cases that keep a conversion leave both files unchanged.
      EXPECT_EQ(line, CatalogEntryLine(catalog.Entry(true))) << c.label;
    }
    // A package that the report does not mention must be converted, whatever the report says of
    // others.
    EXPECT_TRUE(index.StillConverted(catalog.folder / "in/other.zip", catalog.output).empty())
        << c.label;
  }
}
