// Tests of the converter's resource step and compiler step: classification, copies into the
// output tree, putting the compiler in place, running it and its log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"
#include "theme/ThemeResource.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for the theme compiler: prints where it runs and what it was given (into the
// log), then copies the script to the -o path as the skin.
const char* const kCopyingCompiler =
    "#!/bin/sh\n"
    "echo \"cwd=$(pwd)\"\n"
    "for a in \"$@\"; do echo \"arg=$a\"; done\n"
    "echo \"to stderr\" >&2\n"
    "[ \"$1\" = -o ] || exit 2\n"
    "cp \"$3\" \"$2\"\n";

// Writes one line to stderr and leaves no file at the -o path, so tests can tell a run that yields
// no skin from a program that cannot be started.
const char* const kFailingCompiler =
    "#!/bin/sh\n"
    "echo \"theme.lua:3: unexpected symbol\" >&2\n"
    "exit 1\n";

// Each line pairs a resource key with a path in the theme script. For idle_background the last
// name before .Image becomes the assigned field: the script test expects back =
// Image.from("./res/images/bg.png"). The key 7 is not a resource key but goes with the seventh
// line of kSkinScheme, which gives text = Color.rgb(10,20,30).
const char* const kTags =
    "idle_background : Idle.Screen.back.Image\n"
    "menu_icon : Menu.Icons.mail.Image\n"
    "7 : Idle.Screen.text\n";

// A vector of pairs keeps the order of the resources and lets one key appear twice, which the
// missing-file test needs. The title matters too: "My Blue Theme" becomes the skin name
// mybluetheme-skin.bar, in lower case and without spaces, which several tests look for.
std::string ConfigSpc(const std::vector<std::pair<std::string, std::string>>& resources) {
  std::string spc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n<model name=\"M1\"/>\n"
      "<txt label=\"Title:\" value=\"My Blue Theme\"/>\n"
      "<set name=\"theme_type\" value=\"standard\"/>\n";
  for (const auto& [key, file] : resources) {
    // The key and file go into the XML as they are, with no escaping, so callers must pass text
    // free of quotes, ampersands and angle brackets.
    spc += "<res key=\"" + key + "\" file=\"" + file + "\"/>\n";
  }
  return spc + "</theme>\n";
}

// The colour must stay on the seventh line to meet the tag 7 in kTags. Its first three numbers are
// the red, green and blue that the script test expects; the fourth does not show up there.
const char* const kSkinScheme = "Blue\n2\n3\n4\n5\n6\n10 20 30 1\n";

// Makes an executable file.
void WriteProgram(const CTempFolder& folder, const std::string& relative, const std::string& text) {
  std::string path = folder.WriteFile(relative, text);
  // Replaces the permission bits with 0700. Without the execute bit the script could not be
  // started, and the copy in the output folder is checked for that bit as well.
  fs::permissions(path, fs::perms::owner_all);
}

// Runs a test in a folder that holds the tag files and the compiler, with the work tree below
// a temporary folder of its own; the earlier current folder comes back at the end.
class CompilerAndResourceStepTest : public ::testing::Test {
 protected:
  // The current folder is read in the initializer list because the body below moves to m_tools.
  CompilerAndResourceStepTest() : m_savedFolder(FileSystem::CurrentFolder()) {
    UseTempBase(m_base.Path());
    m_tools.WriteFile("convtags/convtag_M1.zel", kTags);
    WriteProgram(m_tools, "themec.exe", kCopyingCompiler);
    m_tools.WriteFile("themec.lua", "-- companion\n");
    // The converter finds convtags/ and the compiler pair relative to the current folder, so this
    // has to come before a test runs it. Tests also compare the current folder with m_tools
    // afterwards to see that the converter came back.
    FileSystem::SetCurrentFolder(m_tools.Path());
  }
  ~CompilerAndResourceStepTest() override {
    // The destructor body runs before the members are destroyed, so the process has left m_tools
    // by the time that folder object goes. If the folder could not be read at the start, nothing
    // is restored.
    if (m_savedFolder) FileSystem::SetCurrentFolder(*m_savedFolder);
  }

  // Clears TMP and TMPDIR so that TEMP alone can name the base. Call it before constructing a
  // CThemeConverter, since the constructor already sets up the work folders.
  void UseTempBase(const std::string& base) {
    m_environment.Set("TEMP", base);
    m_environment.Unset("TMP");
    m_environment.Unset("TMPDIR");
  }

  // A package with the skin scheme, a wallpaper, a skin image, an icon in a sub-folder and a
  // resource that no tag names.
  std::string MakePackage(std::vector<ZipFixtureEntry> extra = {},
                          std::vector<std::pair<std::string, std::string>> extraResources = {}) {
    // Extra resources are appended, so wall.jpg is always handled before them. The two parameters
    // are independent: an extra resource without a matching extra entry is listed in config.spc
    // but absent from the package, which is how a missing file is made.
    std::vector<std::pair<std::string, std::string>> resources = {{"text_colors", "skin.col"},
                                                                  {"Idle_Wallpaper", "wall.jpg"},
                                                                  {"idle_background", "bg.png"},
                                                                  {"menu_icon", "icons/mail.png"},
                                                                  {"unknown_key", "other.bin"}};
    resources.insert(resources.end(), extraResources.begin(), extraResources.end());
    std::vector<ZipFixtureEntry> entries = {{"config.spc", ConfigSpc(resources)},
                                            {"skin.col", kSkinScheme},
                                            {"wall.jpg", "JPEG wall"},
                                            {"bg.png", "PNG background"},
                                            {"icons/mail.png", "PNG mail"},
                                            {"other.bin", "other"}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    std::string path = m_packages / "theme.nth";
    EXPECT_TRUE(WriteZipFixture(path, entries));
    return path;
  }

  // Loads the package and runs the pipeline; the converter stays for a look at its error.
  bool Convert(CThemeConverter& converter, const std::string& package) {
    // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and cannot be
    // used in a function that returns bool. A load failure is therefore recorded and the pipeline
    // still runs.
    EXPECT_EQ(converter.SetInputPackage(package), 1) << converter.GetErrorText();
    converter.SetOutputFileName(m_packages / "out/theme.zip");
    fs::create_directories(m_packages / "out");
    return converter.ConvertTheme(false);
  }

  // The log lies directly in the temporary base, beside ZEL-Temp and not inside it. Both helpers
  // read m_base, so a test that switches to another base must build its own paths.
  std::string LogText() const { return ReadFileBytes(m_base / "ZEL_log.txt"); }
  std::string QTheme() const { return m_base / "ZEL-Temp/QTheme"; }

  CTempFolder m_base;
  CTempFolder m_tools;
  CTempFolder m_packages;
  // Members are destroyed in reverse order, so the environment object goes before the folders that
  // TEMP points into.
  CScopedEnvironment m_environment;
  std::optional<std::string> m_savedFolder;
};

}  // namespace

TEST_F(CompilerAndResourceStepTest, FixedKeysComeFirstAndOtherKeysGoByTheTags) {
  // The table gives tags to keys that also have a fixed meaning, to show which side wins.
  // Idle_Wallpaper stays Wallpaper and the external display animation stays Unconverted despite
  // their .Image tags, while idle_wallpaper in lower case misses the fixed keys and becomes
  // SkinImage through its tag.
  m_tools.WriteFile("convtags/convtag_M2.zel",
                    "idle_wallpaper : A.B.w.Image\n"
                    "Idle_Wallpaper : A.B.x.Image\n"
                    "screensaver_animation_external_display : A.B.s.Image\n"
                    "Idle_Wallpaper  : A.B.y.Image\n"
                    "logo : A.B.l.Image\n");
  CThemeConverter converter;
  // The tag file has to be located before it can be read; "M2" selects convtags/convtag_M2.zel
  // below the current folder.
  ASSERT_TRUE(converter.LocateConvTag("M2"));
  ASSERT_TRUE(converter.ReadConvTag());
  struct Case {
    std::string key;
    ResourceKindEnum kind;
  } cases[] = {
      {"Idle_Wallpaper", Wallpaper},
      {"idle_wallpaper", SkinImage},
      {"IDLE_WALLPAPER", Unconverted},
      {"screensaver_animation_external_display", Unconverted},
      {"text_colors", SkinColors},
      {"pin_input_animation", PinGraphic},
      {"pin_input_image", PinGraphic},
      {"standard_ringtone", IncomingCallSound},
      {"voice_call_ringtone", IncomingCallSound},
      {"logo", SkinImage},
      {"logo ", Unconverted},
      {"", Unconverted},
  };
  for (const auto& c : cases) {
    // The file name is the same .png for each case, so the kind can come only from the key:
    // text_colors gives SkinColors even here. Matching is exact, so "logo " with a trailing space
    // finds no tag.
    CThemeResource resource("/x/file.png", "file.png");
    resource.SetKey(c.key);
    EXPECT_EQ(converter.ClassifyResource(resource), c.kind) << "key '" << c.key << "'";
  }
}

TEST_F(CompilerAndResourceStepTest, ResourcesAreCopiedByKindUnderTheirFileNames) {
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/temp/wall.jpg"), "JPEG wall");
  EXPECT_EQ(ReadFileBytes(QTheme() + "/res/images/bg.png"), "PNG background");
  EXPECT_EQ(ReadFileBytes(QTheme() + "/res/images/mail.png"), "PNG mail")
      << "only the file name is used at the destination";
  // The skin scheme and the untagged file are not copied to either folder, and the image and the
  // wallpaper each land in just one.
  for (const char* notCopied : {"temp/skin.col", "res/images/skin.col", "temp/other.bin",
                                "res/images/other.bin", "temp/bg.png", "res/images/wall.jpg"}) {
    EXPECT_FALSE(fs::exists(QTheme() + "/" + notCopied)) << notCopied;
  }
}

TEST_F(CompilerAndResourceStepTest, MissingResourceFileStopsTheCopiesWithId13) {
  CThemeConverter converter;
  // Neither extra file is in the package. gone.jpg comes after wall.jpg and before ring.mid, so
  // the copying stops between them.
  EXPECT_FALSE(Convert(converter, MakePackage({}, {{"Idle_Wallpaper", "gone.jpg"},
                                                   {"standard_ringtone", "ring.mid"}})));
  EXPECT_EQ(converter.GetErrorId(), ErrorResourceNotCopied);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Resource_not_copied");
  EXPECT_TRUE(fs::exists(QTheme() + "/temp/wall.jpg")) << "copies before the failure stay";
  EXPECT_FALSE(fs::exists(QTheme() + "/temp/ring.mid"));
  EXPECT_FALSE(fs::exists(m_base / "ZEL_log.txt")) << "the compiler step did not run";
}

TEST_F(CompilerAndResourceStepTest, ScriptLeftInTheWorkTreeIsValidLuaWithImagesAndColours) {
  CThemeConverter converter;
  Convert(converter, MakePackage());
  std::string script = ReadFileBytes(QTheme() + "/theme.lua");
  EXPECT_NE(script.find("back = Image.from(\"./res/images/bg.png\");\r\n"), std::string::npos);
  EXPECT_NE(script.find("mail = Image.from(\"./res/images/mail.png\");\r\n"), std::string::npos);
  EXPECT_NE(script.find("text = Color.rgb(10,20,30);\r\n"), std::string::npos);
  // The skip comes after the text checks, so these still count on machines without luac5.4. With
  // -p the tool only parses the script and writes no output.
  if (std::system("command -v luac5.4 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no luac5.4";
  EXPECT_EQ(std::system(("luac5.4 -p '" + QTheme() + "/theme.lua'").c_str()), 0);
}

TEST_F(CompilerAndResourceStepTest, CompilerIsCopiedAndRunInTheOutputFolderWithItsOutputInTheLog) {
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), kCopyingCompiler);
  EXPECT_TRUE((fs::status(QTheme() + "/themec.exe").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.lua"), "-- companion\n");
  std::string skin = QTheme() + "/mybluetheme-skin.bar";
  // Both output streams end up in one log. The arguments are -o, the skin path and the script
  // path, the last two absolute, and the working folder is the output folder.
  EXPECT_EQ(LogText(), "cwd=" + QTheme() + "\narg=-o\narg=" + skin + "\narg=" + QTheme() +
                           "/theme.lua\nto stderr\n");
  EXPECT_EQ(ReadFileBytes(skin), ReadFileBytes(QTheme() + "/theme.lua"));
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, ToolsAlreadyInTheOutputFolderAreNotCopiedAgain) {
  const std::string earlier = "#!/bin/sh\necho earlier compiler\n";
  // Planted before the converter is constructed, so it meets an existing work tree.
  WriteProgram(m_base, "ZEL-Temp/QTheme/themec.exe", earlier);
  m_base.WriteFile("ZEL-Temp/QTheme/themec.lua", "-- earlier companion\n");
  // Gives the planted folders the 0700 mode that the converter's own work folders have.
  fs::permissions(m_base / "ZEL-Temp", fs::perms::owner_all);
  fs::permissions(m_base / "ZEL-Temp/QTheme", fs::perms::owner_all);
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), earlier);
  EXPECT_EQ(LogText(), "earlier compiler\n");
  // The earlier script exits with 0 but writes no skin, so it is the absent skin file that decides
  // the failure, not the exit code.
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblemLog);
}

TEST_F(CompilerAndResourceStepTest, MissingCompanionInTheOutputFolderBringsBothToolsAgain) {
  // Only the program is planted, without themec.lua. The two are treated as a pair: one missing
  // file causes both to be copied, and the planted program is overwritten.
  WriteProgram(m_base, "ZEL-Temp/QTheme/themec.exe", "#!/bin/sh\nexit 1\n");
  fs::permissions(m_base / "ZEL-Temp", fs::perms::owner_all);
  fs::permissions(m_base / "ZEL-Temp/QTheme", fs::perms::owner_all);
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), kCopyingCompiler);
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.lua"), "-- companion\n");
}

TEST_F(CompilerAndResourceStepTest, CompilerMissingEverywhereGivesId10BeforeAnyProcessStarts) {
  fs::remove(m_tools / "themec.exe");
  // An old log is planted because its survival shows that the run ended before the log was opened.
  m_base.WriteFile("ZEL_log.txt", "log of an earlier run");
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorBarConverterError);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Bar_converter_error");
  EXPECT_EQ(LogText(), "log of an earlier run") << "the log is made only when the compiler runs";
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, CompanionMissingFromTheToolFolderGivesId10) {
  // The program itself is still there, so this shows that the companion is just as necessary.
  fs::remove(m_tools / "themec.lua");
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorBarConverterError);
}

TEST_F(CompilerAndResourceStepTest, CompilerThatCannotBeStartedGivesId16AndTheFolderComesBack) {
  std::string path = m_tools.WriteFile("themec.exe", "not a program");
  // The file exists but lacks the execute bit, so the copy step finds both tools and the failure
  // comes from starting the program. That is why the id differs from the one for a missing
  // compiler.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblem);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Res_compilation_problem");
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, CompilerThatLeavesNoSkinGivesId7) {
  WriteProgram(m_tools, "themec.exe", kFailingCompiler);
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblemLog);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Res_compilation_problem_log");
  // The compiler's stderr is kept in the log, which is where the cause of this error can be read.
  EXPECT_EQ(LogText(), "theme.lua:3: unexpected symbol\n");
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, LogHoldsOnlyTheLatestRun) {
  // The old log is far longer than the new output, so writing over it without truncating would
  // leave a visible tail of the old text.
  m_base.WriteFile("ZEL_log.txt", std::string(5000, 'o') + "\nold run\n");
  WriteProgram(m_tools, "themec.exe", kFailingCompiler);
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(LogText(), "theme.lua:3: unexpected symbol\n");
}

TEST_F(CompilerAndResourceStepTest, LinkAtTheLogPathIsNotFollowed) {
  std::string target = m_packages.WriteFile("victim.txt", "keep me");
  fs::create_symlink(target, m_base / "ZEL_log.txt");
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(target), "keep me");
  // Refusing the link costs only the log: the compiler still runs and the skin is made.
  EXPECT_TRUE(fs::exists(QTheme() + "/mybluetheme-skin.bar")) << "the compiler ran without a log";
}

TEST_F(CompilerAndResourceStepTest, PathsWithSpacesAndQuotesReachTheCompilerWhole) {
  CTempFolder outer;
  std::string base = outer / "with space \"quoted\" 'single' $(x)";
  fs::create_directories(base);
  UseTempBase(base);
  CThemeConverter converter;
  Convert(converter, MakePackage());
  std::string folder = base + "/ZEL-Temp/QTheme";
  EXPECT_EQ(ReadFileBytes(base + "/ZEL_log.txt"), "cwd=" + folder + "\narg=-o\narg=" + folder +
                                                      "/mybluetheme-skin.bar\narg=" + folder +
                                                      "/theme.lua\nto stderr\n");
  EXPECT_TRUE(fs::exists(folder + "/mybluetheme-skin.bar"));
}

TEST_F(CompilerAndResourceStepTest, CompilerStepsWithoutAnOutputThemeFail) {
  // No package is loaded, and the steps are called directly. Each one fails with its own id,
  // replacing the id left by the step before.
  CThemeConverter converter;
  EXPECT_FALSE(converter.CopyCompilerTools());
  EXPECT_EQ(converter.GetErrorId(), ErrorBarConverterError);
  EXPECT_FALSE(converter.CompileThemeScript());
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblem);
  EXPECT_FALSE(converter.CopyResources());
  EXPECT_EQ(converter.GetErrorId(), ErrorPointerToResourceIsNull);
  // The failed compile step must not leave the process in another folder.
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}
