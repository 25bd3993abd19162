// End-to-end tests of what the real zel program does to the user's files at its outputs: an
// output that names the input is refused, a stopped or failed conversion leaves what was at the
// output whole and nothing behind, and folders reached through links are the folders they lead
// to.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "BuildUnderTest.h"
#include "ChildProcess.h"
#include "TmpfsMount.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kRunGuard = std::chrono::seconds(300);

std::string ExamplePackage(const std::string& name) {
  return std::string(ZEL_E2E_EXAMPLES) + "/" + name + ".zip";
}

// Short bytes as they are, longer ones by their size and a digest, so that a difference reads.
std::string Described(const std::string& bytes) {
  if (bytes.size() <= 64) return bytes;
  return std::to_string(bytes.size()) + " bytes, digest " +
         std::to_string(std::hash<std::string>{}(bytes));
}

// The files below the folder (links as they are, not followed) with their bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = Described(ReadFileBytes(entry.path().string()));
    } else {
      files[name] = "(folder)";
    }
  }
  return files;
}

// A folder of the test with TEMP pointing into it, so that what zel leaves in its temporary
// folder can be seen; runs start in "elsewhere".
class ZelOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_temp / "tmp");
    fs::create_directories(m_temp / "elsewhere");
  }

  ProcessRequest Request(const std::vector<std::string>& arguments) const {
    return RequestForBuildUnderTest(
        {CliProgram(), arguments, m_temp / "elsewhere", {{"TEMP", m_temp / "tmp"}}});
  }
  ProcessResult Zel(const std::vector<std::string>& arguments) const {
    return RunProcess(Request(arguments));
  }
  void ExpectTempIsEmpty(const std::string& label) const {
    EXPECT_TRUE(fs::is_empty(m_temp / "tmp")) << label << ": temporary folders left behind";
  }

  CTempFolder m_temp;
};

// An example package with an incompressible entry of that size added: big enough that a
// conversion takes a while, or that its package does not fit on a small disk.
std::string BigPackage(const CTempFolder& temp, const std::string& relative, size_t bytes) {
  std::vector<ZipFixtureEntry> entries;
  for (const ZipFixtureRead& entry : ReadZipFixture(ExamplePackage("amber_dusk")))
    entries.push_back({entry.name, entry.bytes});
  std::mt19937_64 random(7);
  std::string noise(bytes, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  for (ZipFixtureEntry& entry : entries)
    if (entry.name == "sunrise.gif") entry.bytes += noise;
  std::string path = temp / relative;
  fs::create_directories(fs::path(path).parent_path());
  EXPECT_TRUE(WriteZipFixture(path, entries));
  return path;
}

TEST_F(ZelOutputsTest, AnOutputThatNamesTheInputIsRefusedBeforeAnythingIsWritten) {
  fs::create_directories(m_temp / "in");
  fs::copy_file(ExamplePackage("amber_dusk"), m_temp / "in/a.zip");
  ProcessResult converted = Zel({"convert", "-q", m_temp / "in/a.zip", m_temp / "in/c.zip"});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  fs::create_hard_link(m_temp / "in/a.zip", m_temp / "in/hard.zip");
  fs::create_symlink("a.zip", m_temp / "in/soft.zip");
  fs::create_hard_link(m_temp / "in/c.zip", m_temp / "in/c-hard.png");
  fs::create_directory_symlink(m_temp / "in", m_temp / "linked");
  const std::map<std::string, std::string> before = FilesBelow(m_temp / "in");

  struct Case {
    const char* label;
    std::vector<std::string> arguments;  // paths relative to the test folder
  };
  const Case cases[] = {
      {"the same path", {"convert", "../in/a.zip", "../in/a.zip"}},
      {"another spelling", {"convert", "../in/a.zip", "../in/../in/./a.zip"}},
      {"a hard link to the input", {"convert", "../in/a.zip", "../in/hard.zip"}},
      {"a symbolic link to the input", {"convert", "../in/a.zip", "../in/soft.zip"}},
      {"the input through a linked folder", {"convert", "../in/a.zip", "../linked/a.zip"}},
      {"as JSON", {"convert", "--json", "../in/a.zip", "../in/hard.zip"}},
      {"a picture over the package", {"preview", "../in/c.zip", "-o", "../in/c.zip"}},
      {"a report page over the package", {"preview", "../in/c.zip", "--html", "../in/c.zip"}},
      {"a picture over a hard link to the package",
       {"preview", "../in/c.zip", "-o", "../in/c-hard.png"}},
      {"a picture over the package through a linked folder",
       {"preview", "../linked/c.zip", "-o", "../in/c.zip"}},
  };
  for (const Case& c : cases) {
    ProcessResult run = Zel(c.arguments);
    ASSERT_TRUE(run.exited) << c.label;
    EXPECT_EQ(run.exitCode, 1) << c.label;
    std::string said = c.arguments[1] == "--json" ? run.out : run.err;
    EXPECT_NE(said.find("ZEL_CMD_Output_overwrites_input"), std::string::npos)
        << c.label << ": " << run.out << run.err;
    EXPECT_EQ(FilesBelow(m_temp / "in"), before) << c.label << ": nothing of the user's changed";
    ExpectTempIsEmpty(c.label);
  }
}

TEST_F(ZelOutputsTest, FoldersReachedThroughLinksAreTheFoldersTheyLeadTo) {
  fs::create_directories(m_temp / "real/deep");
  fs::create_directories(m_temp / "real/out");
  fs::copy_file(ExamplePackage("amber_dusk"), m_temp / "real/x.zip");
  fs::copy_file(ExamplePackage("harbour_night"), m_temp / "real/deep/h.zip");
  // What "link/../x.zip" would name if ".." were taken from the text: not a package.
  m_temp.WriteFile("x.zip", "not a package");
  fs::create_directory_symlink(m_temp / "real/deep", m_temp / "link");
  fs::create_directory_symlink(m_temp / "real/out", m_temp / "out-link");
  struct Case {
    const char* label;
    std::vector<std::string> arguments;  // paths relative to the test folder
    std::string input;                   // what the system names, relative to the test folder
    std::string output;
    // Windows takes ".." from the text of a path, before any link on the way is followed.
    bool posixOnly = false;
  };
  const Case cases[] = {
      {"an output folder that is a link",
       {"../real/x.zip", "../out-link/x.zip"},
       "real/x.zip",
       "real/out/x.zip"},
      {"an input folder that is a link",
       {"../link/h.zip"},
       "real/deep/h.zip",
       "real/deep/h-qtheme.zip"},
      {"a \"..\" after a link",
       {"../link/../x.zip", "../real/out/y.zip"},
       "real/x.zip",
       "real/out/y.zip",
       true},
  };
  for (const Case& c : cases) {
    if (c.posixOnly && TestsWindowsBuild()) continue;
    std::vector<std::string> arguments = {"convert", "--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProcessResult run = Zel(arguments);
    ASSERT_TRUE(run.exited) << c.label;
    EXPECT_EQ(run.exitCode, 0) << c.label << ": " << run.out << run.err;
    nlohmann::json result = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << c.label << ": " << run.out;
    EXPECT_EQ(result["input"], ProgramPath(m_temp / c.input)) << c.label;
    EXPECT_EQ(result["output"], ProgramPath(m_temp / c.output)) << c.label;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_temp / c.output))) << c.label;
    ExpectTempIsEmpty(c.label);
  }
  EXPECT_EQ(ReadFileBytes(m_temp / "x.zip"), "not a package");
}

// A stop while the package is being written: ZEL is ended, the output that was there stays
// whole, and neither a partial package nor a temporary folder is left.
TEST_F(ZelOutputsTest, AStoppedConversionLeavesTheEarlierOutputAndNoTrace) {
  const std::string package = BigPackage(m_temp, "in/big.zip", 48u << 20);
  struct Case {
    const char* label;
    int signal;
    bool toTheGroup;  // a Ctrl-C on a terminal reaches ZEL as well
    // Windows has no SIGTERM or SIGHUP (wine ends the program at once on them, as
    // TerminateProcess would); wine turns a SIGINT into the console's Ctrl+C.
    bool posixOnly;
  };
  const Case cases[] = {
      {"SIGINT to zel", SIGINT, false, false},
      {"SIGTERM to zel", SIGTERM, false, true},
      {"SIGHUP to zel", SIGHUP, false, true},
      {"Ctrl-C to the process group", SIGINT, true, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    if (c.posixOnly && TestsWindowsBuild()) continue;
    const std::string out = m_temp / ("out" + std::to_string(++number));
    const std::string earlier =
        m_temp.WriteFile("out" + std::to_string(number) + "/theme.zip", "the earlier good output");
    const std::map<std::string, std::string> before = FilesBelow(out);
    fs::create_directories(m_temp / "capture");
    CChildProcess run(Request({"convert", package, earlier}), m_temp / "capture");
    ASSERT_TRUE(run.Started()) << c.label;
    // The package is being written once anything below the output's folder changes.
    auto deadline = std::chrono::steady_clock::now() + kRunGuard;
    bool writing = false;
    while (!writing && !run.HasEnded() && std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out, error))
        writing = writing || (entry.is_regular_file() && entry.path() != earlier);
      writing = writing || ReadFileBytes(earlier) != before.at("theme.zip");
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing) << c.label << ": the run ended before it was caught writing";
    if (c.toTheGroup) {
      run.SignalGroup(c.signal);
    } else if (TestsWindowsBuild()) {
      // Under wine zel.exe is not the process started here but one its Windows parent started.
      const std::vector<pid_t> zel = run.ProcessesNamed("zel.exe");
      ASSERT_EQ(zel.size(), 1u) << c.label;
      ::kill(zel.front(), c.signal);
    } else {
      ::kill(run.Pid(), c.signal);
    }
    ChildEnd end = run.Wait(std::chrono::seconds(60));
    EXPECT_TRUE(end.result.exited) << c.label << ": ended by signal " << end.result.signal;
    EXPECT_EQ(end.result.exitCode, 4) << c.label << ": stopped, which is no failure of the package";
    EXPECT_NE(end.result.err.find("(ZEL_CMD_Conversion_cancelled)"), std::string::npos)
        << c.label << ": " << end.result.err;
    EXPECT_EQ(FilesBelow(out), before) << c.label << ": the earlier output, and nothing else";
    ExpectTempIsEmpty(c.label);
  }
}

// A package that does not fit on the disk of its output fails; the earlier good output there
// stays whole.
TEST_F(ZelOutputsTest, AFullDiskKeepsTheEarlierOutputWhole) {
  SKIP_FOR_WINDOWS_BUILD(
      "a tmpfs is no Windows volume: wine gives no final path of a folder on another Linux mount");
  const std::string package = BigPackage(m_temp, "in/big.zip", 256u << 10);
  fs::create_directories(m_temp / "full");
  CTmpfsMount disk(m_temp / "full", 64u << 10);
  if (!disk.Mounted()) GTEST_SKIP() << "no small tmpfs can be mounted: " << disk.Refusal();
  const std::string output = m_temp / "full/amber-qtheme.zip";
  ProcessResult good = Zel({"convert", "-q", ExamplePackage("amber_dusk"), output});
  ASSERT_EQ(good.exitCode, 0) << "the earlier output fits: " << good.err;
  const std::map<std::string, std::string> before = FilesBelow(m_temp / "full");

  ProcessResult run = Zel({"convert", "-q", package, output});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("zel: error: "), std::string::npos) << run.err;
  EXPECT_EQ(FilesBelow(m_temp / "full"), before) << "the earlier output, and nothing else";
  ExpectTempIsEmpty("a full disk");
}

}  // namespace
