// End-to-end tests of the console protocol: the real ZEL program, its bytes and its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZelRun.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kFewParameters =
    "ERRO:4:ZEL_MSG_Few_number_of_parameters\n\r_END:24:ZEL_MSG_Conversion_failed\n\r";
const std::string kUnrecognized =
    "ERRO:5:ZEL_MSG_Unrecognized_command_parameter\n\r_END:24:ZEL_MSG_Conversion_failed\n\r";
const std::string kInputMissing =
    "INFO:0:ZEL_MSG_Started\n\rERRO:1:ZEL_MSG_Ndt_file_not_exist\n\r"
    "_END:24:ZEL_MSG_Conversion_failed\n\r";

std::string Describe(const std::vector<std::string>& arguments) {
  std::string text = "ZEL";
  for (const auto& argument : arguments) text += " '" + argument + "'";
  return text;
}

// A package whose description file is sound but names a model without a tag file, so that the
// conversion gets past the input step and stops at once in the pipeline.
std::string WritePackageOfUnknownModel(const CTempFolder& temp) {
  const std::string spc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<theme>\n"
      "  <txt label=\"Title:\" value=\"Quick Run\"/>\n"
      "  <model value=\"No_Such_Model_X1\"/>\n"
      "  <set name=\"theme_type\" value=\"normal\"/>\n"
      "  <res key=\"text_colors\" file=\"quick.col\"/>\n"
      "</theme>\n";
  const std::string col =
      "Quick Run\nNorvek skin scheme\nformat 2\ndisplay 128x160\ncolours 2\n"
      "red green blue flag (flag 0: keep the handset colour)\n10 20 30 1\n40 50 60 1\n";
  std::string path = temp / "input/quick run.zip";
  fs::create_directories(temp / "input");
  EXPECT_TRUE(WriteZipFixture(path, {{"config.spc", spc}, {"quick.col", col}}));
  return path;
}

class ConsoleTest : public ::testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return RunZel({arguments, m_temp.Path(), "", "", {}});
  }
  CTempFolder m_temp;
};

TEST_F(ConsoleTest, FewerThanTwoArgumentsPrintExactlyTwoLines) {
  const std::vector<std::vector<std::string>> cases = {{}, {"in.zip"}, {"-p"}};
  for (const auto& arguments : cases)
    ExpectRun(Run(arguments), 1, kFewParameters, Describe(arguments));
}

TEST_F(ConsoleTest, FewerThanTwoArgumentsCreateNoWorkTree) {
  ExpectRun(Run({"in.zip"}), 1, kFewParameters, "one argument");
  EXPECT_FALSE(fs::exists(m_temp / "ZEL-Temp")) << "no kernel object is made on this path";
}

TEST_F(ConsoleTest, AMissingInputIsReportedAfterTheStartLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"/no/such.zip", "out.zip"},
      {"no-such-input.zip", "out.zip"},
      {"", "out.zip"},
      {"/no/such.zip", ""},
  };
  for (const auto& arguments : cases)
    ExpectRun(Run(arguments), 1, kInputMissing, Describe(arguments));
}

TEST_F(ConsoleTest, AnUnknownOptionStopsBeforeTheStartLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", "-p", "-P"},
      {"a", "b", "-x"},
      {"a", "b", "-c", "-x", "-p"},
      {"a", "b", "-C"},
      {"a", "b", "p"},
      {"a", "b", "-p", "-c", "--"},
      {"a", "b", "-l", "v", "-L"},
      {"a", "b", "-pc"},
      {"a", "b", ""},
      {"a", "b", "-x", "-l"},
      {"a", "b", "-p "},
  };
  for (const auto& arguments : cases)
    ExpectRun(Run(arguments), 1, kUnrecognized, Describe(arguments));
}

TEST_F(ConsoleTest, AcceptedOptionsReachTheExistenceCheck) {
  const std::vector<std::vector<std::string>> cases = {
      {"no-such-input.zip", "out.zip", "-l", "-x"},
      {"no-such-input.zip", "out.zip", "-l"},
      {"no-such-input.zip", "out.zip", "-l", "-l"},
      {"no-such-input.zip", "out.zip", "-p", "-c", "-l", "value", "-p", "-c"},
      {"no-such-input.zip", "out.zip", "-c"},
      {"no-such-input.zip", "out.zip", "-p"},
  };
  for (const auto& arguments : cases)
    ExpectRun(Run(arguments), 1, kInputMissing, Describe(arguments));
}

TEST_F(ConsoleTest, APercentSignInAPathIsNeverAFormat) {
  ExpectRun(Run({"%s%n%d.zip", "%s.zip", "-l", "%n"}), 1, kInputMissing, "percent signs");
}

// Depends on the input subsystem (unpacking, description file): a folder is no zip archive.
TEST_F(ConsoleTest, InputStep_AFolderAsInputIsNotUnpacked) {
  fs::create_directories(m_temp / "a folder");
  ExpectRun(Run({m_temp / "a folder", m_temp / "out.zip"}), 1,
            "INFO:0:ZEL_MSG_Started\n\rERRO:12:ZEL_MSG_NDT_not_unziped\n\r"
            "_END:24:ZEL_MSG_Conversion_failed\n\r",
            "folder as input");
}

// Depends on the input subsystem: a sound archive without its description file.
TEST_F(ConsoleTest, InputStep_APackageWithoutDescriptionFileIsReported) {
  std::string package = m_temp / "no-spc.zip";
  ASSERT_TRUE(WriteZipFixture(package, {{"readme.txt", "no description here"}}));
  ExpectRun(Run({package, m_temp / "out.zip"}), 1,
            "INFO:0:ZEL_MSG_Started\n\rERRO:17:ZEL_MSG_Spc_file_not_found\n\r"
            "_END:24:ZEL_MSG_Conversion_failed\n\r",
            "archive without config.spc");
}

// Depends on the input subsystem and the pipeline: the run reaches the conversion, which stops
// at the missing tag file well within a second, so the heartbeat never speaks.
TEST_F(ConsoleTest, Pipeline_AShortRunWithHeartbeatPrintsNoProgressLine) {
  std::string package = WritePackageOfUnknownModel(m_temp);
  const std::string expected =
      "INFO:0:ZEL_MSG_Started\n\rERRO:24:ZEL_MSG_Convtag_does_not_exists\n\r"
      "_END:24:ZEL_MSG_Conversion_failed\n\r";
  for (const std::string option : {"-p", "-c"}) {
    ExpectRun(Run({package, m_temp / "out.zip", option}), 1, expected, "option " + option);
  }
  EXPECT_FALSE(fs::exists(m_temp / "out.zip"));
}

// Depends on the input subsystem and the pipeline: a name is handed on unchanged, whatever
// characters it holds; on Linux '\\' is a character of a file name like any other. Windows
// takes '\\' for a separator and allows no '"' in a file name, so there such a name (made on
// the Linux side) names no file: the input is missing.
TEST_F(ConsoleTest, Pipeline_OddInputAndOutputNamesAreHandedOnUnchanged) {
  std::string package = WritePackageOfUnknownModel(m_temp);
  const std::vector<std::string> names = {"with space.zip",
                                          "quote'and\"double.zip",
                                          "\xC3\xBC"
                                          "n\xC3\xAF"
                                          "c\xC3\xB8"
                                          "d\xC3\xA9.zip",
                                          "-p",
                                          "back\\slash.zip",
                                          "percent%s%n.zip",
                                          "semi;colon$(x)`y`.zip"};
  const std::string expected =
      "INFO:0:ZEL_MSG_Started\n\rERRO:24:ZEL_MSG_Convtag_does_not_exists\n\r"
      "_END:24:ZEL_MSG_Conversion_failed\n\r";
  for (const auto& name : names) {
    std::string input = m_temp / ("input/" + name);
    fs::copy_file(package, input, fs::copy_options::overwrite_existing);
    bool nameable = !TestsWindowsBuild() || name.find_first_of("\\\"") == std::string::npos;
    ExpectRun(Run({input, m_temp / ("out " + name)}), 1, nameable ? expected : kInputMissing,
              "input named " + name);
  }
}

}  // namespace
