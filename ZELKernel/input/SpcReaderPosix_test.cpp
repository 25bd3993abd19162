// Tests of reading "config.spc" that need what only the POSIX build has: a libxml2 that could
// inflate a gzip file by itself (the Windows build's is made without zlib) and the gzip program.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

#include "input/InputTheme.h"
#include "input/SpcReader.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"

namespace {

std::string Wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n" + body + "\n</theme>\n";
}

}  // namespace

TEST(SpcReader, DoesNotInflateAGzipCompressedFile) {
  CTempFolder temp;
  std::string plain = temp.WriteFile("plain.spc", Wrap("<headline t=\"GZIPPED\"/>"));
  ProcessResult gzip = RunProcess({"gzip", {"-c", plain}, "", {}});
  ASSERT_TRUE(gzip.exited && gzip.exitCode == 0) << gzip.err;
  std::string packed = temp.WriteFile("config.spc", gzip.out);
  // libxml2 opening the file itself would inflate it and find the headline.
  xmlDocPtr inflated = xmlReadFile(packed.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
  ASSERT_NE(inflated, nullptr);
  xmlFreeDoc(inflated);

  CInputTheme theme;
  CSpcReader reader;
  EXPECT_FALSE(reader.Parse(packed, theme));
  EXPECT_EQ(theme.GetHeadline(), "");
}
