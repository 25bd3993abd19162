// End-to-end tests of themec.exe, run as the kernel runs it: a child process in the theme
// folder, its output captured in a log file.
#include "Themec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/Sha256.h"
#include "TestScripts.h"
#include "platform/File.h"
#include "platform/HostPath.h"
#include "platform/Process.h"
#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Starts the real themec.exe as a child process and judges it by its exit code, its captured
// output and the files it leaves. ThemecTest lays out a theme folder with one image and a script;
// Themec runs the program there, Compile first replaces the script, and Dump turns a skin back
// into JSON for comparison. A test usually compiles to m_skin and then dumps it, compares its
// bytes or lists the theme folder. The rest feed in bad scripts, damaged skins and wrong command
// lines.
struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Takes the direct entries only, folders included. A set makes the comparison independent of the
// order in which the folder is read.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ThemecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_theme = m_folder / "Theme Folder";
    m_folder.WriteFile("Theme Folder/res/images/idle.png", m_idle);
    m_script = m_folder.WriteFile("Theme Folder/theme.lua", KernelScript());
    m_skin = m_theme + "/my theme-skin.bar";
  }

  // An empty workFolder stands for the theme folder. The run counter gives each call a log of its
  // own.
  RunResult Themec(const std::vector<std::string>& arguments, const std::string& workFolder = "",
                   const std::string& program = THEMEC_EXE) {
    // The log lies beside the theme folder, not in it, so that Listing(m_theme) shows only what
    // belongs to the theme and the compiler.
    std::string logPath = m_folder / ("log" + std::to_string(m_runs++) + ".txt");
    RunResult run;
    {
      // The inner block closes the log before it is read back.
      CFile log = CFile::CreateForWrite(logPath);
      auto exitCode =
          Process::RunAndWait(program, arguments, workFolder.empty() ? m_theme : workFolder, &log);
      // A run that gives no exit code becomes -1, which no test expects.
      run.exitCode = exitCode.value_or(-1);
    }
    run.output = ReadFileBytes(logPath);
    return run;
  }

  // Overwrites the file that m_script names, so the script from SetUp is gone for the rest of the
  // test.
  RunResult Compile(const std::string& script) {
    m_folder.WriteFile("Theme Folder/theme.lua", script);
    return Themec({"-o", m_skin, m_script});
  }

  nlohmann::json Dump(const std::string& skin) {
    RunResult run = Themec({"--dump", skin});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // With exceptions off, output that is not JSON gives a discarded value instead of a throw. The
    // log also holds standard error, so a stray message there would spoil the parse.
    return nlohmann::json::parse(run.output, nullptr, false);
  }

  CTempFolder m_folder;
  // The PNG signature and 70000 more bytes: 70008 in all, more than one 65536-byte chunk of the
  // skin writer.
  std::string m_idle = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(70000, 'i');
  std::string m_theme;
  std::string m_script;
  std::string m_skin;
  int m_runs = 0;
};

TEST_F(ThemecTest, CompilesAndDumpsEveryAssignedField) {
  RunResult run = Themec({"-o", m_skin, m_script});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("wrote"));

  // Field names are the nested table names joined by dots, and hexadecimal numbers come out in
  // decimal: 0x8001 is 32769. The image path stays as the script spells it.
  auto expected = nlohmann::json::parse(R"({"fields": {
    "IdleScreen.Background.Clock.color": {"rgb": [255, 0, 0]},
    "IdleScreen.Background.image": {"image": "./res/images/idle.png"},
    "MainMenu.List.text": {"none": true},
    "Theme.ThemeInfo.Properties.major_version": {"int": 1},
    "Theme.ThemeInfo.Properties.minor_version": {"int": 0},
    "Theme.ThemeInfo.Properties.phone_model": {"int": 1},
    "WidgetProps.major_version": {"int": 32769},
    "WidgetProps.minor_version": {"int": 32770},
    "WidgetProps.phone_model": {"int": 32771}
  }})");
  auto& image = expected["fields"]["IdleScreen.Background.image"];
  image["size"] = m_idle.size();
  image["sha256"] = CSha256::Hex(*CSha256::Of(ReadFileBytes(m_theme + "/res/images/idle.png")));
  EXPECT_EQ(Dump(m_skin), expected);
}

TEST_F(ThemecTest, LeavesOnlyTheSkinBesideTheScript) {
  RunResult run = Themec({"-o", m_skin, m_script});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Comparing the whole listing also catches a temporary folder left behind.
  EXPECT_EQ(Listing(m_theme), (std::set<std::string>{"my theme-skin.bar", "res", "theme.lua"}));
}

TEST_F(ThemecTest, TwoCompilesGiveTheSameBytes) {
  std::string second = m_theme + "/second-skin.bar";
  // Two processes and two output names, so neither the run nor the name may leave a trace in the
  // bytes.
  ASSERT_EQ(Themec({"-o", m_skin, m_script}).exitCode, 0);
  ASSERT_EQ(Themec({"-o", second, m_script}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(m_skin), ReadFileBytes(second));
}

TEST_F(ThemecTest, TheCompanionComesFromTheProgramFolder) {
  // A copy of the tools in a folder of its own, run from the theme folder, which holds a
  // companion file of its own that must not be used.
  std::string tools = m_folder / "tool folder";
  fs::create_directories(tools);
  fs::copy_file(THEMEC_EXE, tools + "/themec.exe");
  fs::copy_file(fs::path(THEMEC_EXE).parent_path() / "themec.lua", tools + "/themec.lua");
  // Raises an error if it is ever loaded, so the success below shows that the copy beside the
  // program was used.
  m_folder.WriteFile("Theme Folder/themec.lua", "error('the wrong companion')");

  RunResult run = Themec({"-o", m_skin, m_script}, m_theme, tools + "/themec.exe");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(m_skin));

  // With its own companion gone, the program must fail and name the missing file, not fall back on
  // the one in the working folder.
  fs::remove(tools + "/themec.lua");
  run = Themec({"-o", m_skin, m_script}, m_theme, tools + "/themec.exe");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_THAT(run.output, HasSubstr(HostPath::Join("tool folder", "themec.lua")));
  // The first run did write this skin, so the failed second run must have removed it.
  EXPECT_FALSE(fs::exists(m_skin));
}

TEST_F(ThemecTest, FailuresExitWithAMessageAndLeaveNoSkin) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> expected;
  };
  const std::string header = Crlf(std::string(kScriptHeader));  // 11 lines
  const std::vector<Case> cases = {
      {"colour from a file name",
       header + Crlf("MainMenu.List = {\ntext = Color.none;\nbad = Color.rgb(\"x.png\");\n\n};\n"),
       {"theme.lua:14:", "Color.rgb takes three integers"}},
      {"syntax error", header + Crlf("A.B = {\nx = ;\n};\n"), {"theme.lua:13:"}},
      {"missing image",
       header + Crlf("A.B = {\nimage = Image.from(\"./res/images/gone.png\");\n};\n"),
       {"theme.lua:13:", "gone.png", "does not exist"}},
      {"fraction", header + "A.B = { x = 0.5 }", {"field A.B.x", "not an integer"}},
      {"function", header + "A.B = { f = print }", {"theme.lua:12:", "'print' is not available"}},
      {"io.open", "local f = io.open('/etc/passwd')", {"theme.lua:1:", "'io' is not available"}},
      {"os.execute", "os.execute('touch escaped')", {"'os' is not available"}},
      {"require", "require('os')", {"'require' is not available"}},
      {"load", "load('return 1')()", {"'load' is not available"}},
      {"string.dump", "A.B = { code = string.dump(Image.from) }", {"field 'dump'"}},
      {"metatable of strings",
       "getmetatable('').__index.rep = nil",
       {"'getmetatable' is not available"}},
      {"string methods", "A.B = { s = ('x'):rep(100) }", {"method 'rep'"}},
      {"endless loop", "\nwhile true do end", {"theme.lua:2:", "ran more than", "instructions"}},
      {"memory bomb", "local s = 'x' while true do s = s .. s end", {"more than 64 MiB of memory"}},
  };
  for (const auto& c : cases) {
    // Put back for each case: the listing below must lack it, so a failed compile may not leave an
    // outdated skin that looks like its result.
    m_folder.WriteFile("Theme Folder/my theme-skin.bar", "a skin from an earlier run");
    RunResult run = Compile(c.script);
    EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.output;
    for (const auto& part : c.expected) EXPECT_THAT(run.output, HasSubstr(part)) << c.name;
    EXPECT_EQ(Listing(m_theme), (std::set<std::string>{"res", "theme.lua"})) << c.name;
  }
}

TEST_F(ThemecTest, ClampedComponentsAreWarnedAbout) {
  RunResult run =
      Compile(KernelScript() + "Extra.Colors = {\r\nc = Color.rgb(300,-2,255);\r\n};\r\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("theme.lua:25: warning: Color.rgb red component 300"));
  EXPECT_THAT(run.output, HasSubstr("theme.lua:25: warning: Color.rgb green component -2"));
  // 300 is cut to 255 and -2 raised to 0; 255 is in range and stays.
  EXPECT_EQ(Dump(m_skin)["fields"]["Extra.Colors.c"],
            nlohmann::json::parse(R"({"rgb": [255, 0, 255]})"));
}

TEST_F(ThemecTest, DumpRefusesDamagedFiles) {
  ASSERT_EQ(Themec({"-o", m_skin, m_script}).exitCode, 0);
  std::string bytes = ReadFileBytes(m_skin);
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  std::string flipped = bytes;
  // The images start at byte 16, so this flips one bit in the fifth byte of the image. Length,
  // index and footer stay intact, and only the image's digest can show the change.
  flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
  // The last case is padded with 100 spaces so that it is refused for its content and not as too
  // short.
  const std::vector<Case> cases = {
      {"truncated", bytes.substr(0, bytes.size() - 1), "end marker is missing"},
      {"cut in half", bytes.substr(0, bytes.size() / 2), "end marker is missing"},
      {"image byte changed", flipped, "do not match their digest"},
      {"empty", "", "too short"},
      {"not a skin", "WidgetProps.major_version = 0x8001;\r\n" + std::string(100, ' '),
       "not a skin"},
  };
  for (const auto& c : cases) {
    std::string path = m_folder.WriteFile("damaged-skin.bar", c.bytes);
    RunResult run = Themec({"--dump", path});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_THAT(run.output, HasSubstr(c.expected)) << c.name;
    // A damaged file must be refused before any of the JSON is printed, not halfway through.
    EXPECT_THAT(run.output, Not(HasSubstr("fields"))) << c.name;
  }
  RunResult missing = Themec({"--dump", m_folder / "gone-skin.bar"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.output, HasSubstr("cannot read"));
}

TEST_F(ThemecTest, CommandLines) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string expected;
  };
  // Asking for help exits with 0, while no arguments at all print the usage with 2. Files such as
  // a.lua do not exist, so these mistakes must be reported before any file is opened.
  const std::vector<Case> cases = {
      {{"--help"}, 0, "usage: themec.exe -o SKIN THEME"},
      {{"-h"}, 0, "--dump SKIN"},
      {{}, 2, "usage:"},
      {{"-o"}, 2, "option -o needs a file path"},
      {{"-o", "x-skin.bar"}, 2, "give exactly one theme script"},
      {{"theme.lua"}, 2, "option -o or --dump is missing"},
      {{"-o", "x-skin.bar", "a.lua", "b.lua"}, 2, "give exactly one theme script"},
      {{"-x", "theme.lua"}, 2, "unknown option -x"},
      {{"--dump", "a", "b"}, 2, "--dump takes only the skin file"},
      {{"--dump", "a", "-o", "b"}, 2, "give one of -o and --dump, once"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& argument : c.arguments) shown += " " + argument;
    RunResult run = Themec(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << "themec.exe" << shown;
    EXPECT_THAT(run.output, HasSubstr(c.expected)) << "themec.exe" << shown;
  }
  // The script may also come before the option.
  RunResult reversed = Themec({m_script, "-o", m_skin});
  EXPECT_EQ(reversed.exitCode, 0) << reversed.output;
}

TEST_F(ThemecTest, RelativePathsAreTakenFromTheWorkingFolder) {
  RunResult run = Themec({"-o", "my theme-skin.bar", "theme.lua"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // m_skin is the full path in the theme folder, which is the working folder of the run.
  EXPECT_TRUE(fs::exists(m_skin));
}

TEST_F(ThemecTest, TheOutputMayNotReplaceTheScript) {
  // The same file under two spellings, so comparing the path texts would not be enough to notice
  // it.
  RunResult run = Themec({"-o", "./theme.lua", m_script});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.output, HasSubstr("names an input file"));
  EXPECT_EQ(ReadFileBytes(m_script), KernelScript());
}

TEST_F(ThemecTest, TheOutputMayNotBeAFolder) {
  fs::create_directory(m_skin);
  RunResult run = Themec({"-o", m_skin, m_script});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.output, HasSubstr("is a folder"));
  // Failed compiles remove an earlier skin file, but a folder of that name must survive.
  EXPECT_TRUE(fs::is_directory(m_skin));
}

}  // namespace
