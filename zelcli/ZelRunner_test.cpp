// Tests of running ZEL for one package, against stand-in programs that speak its console lines.
#include "ZelRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Static because a runner keeps only a reference to its texts. It holds just a few keys, among
// them those whose text a test compares; value() throws if the JSON cannot be parsed.
const CMessageTexts& Texts() {
  static const CMessageTexts texts =
      CMessageTexts::Parse(R"({"ZEL_MSG_Conversion_succesful": "converted",
                               "ZEL_MSG_Spc_file_not_found": "no config.spc",
                               "ZEL_CMD_Converter_ended_early": "ended early",
                               "ZEL_CMD_Conversion_cancelled": "cancelled"})")
          .value();
  return texts;
}

// A tree whose ZEL is the shell script; it runs with TEMP of the test.
CZelTree StandIn(const CTempFolder& temp, const std::string& script) {
  std::string program = temp.WriteFile("tree/ZEL", "#!/bin/sh\n" + script);
  // The runner starts the file as a program, so it needs the right to be executed.
  fs::permissions(program, fs::perms::owner_all);
  fs::create_directories(temp / "tmp");
  return CZelTree(temp / "tree");
}

// A stand-in's lines of a conversion that writes the package it is given.
const std::string kConverts =
    "echo package > \"$2\"\nprintf '_END:0:ZEL_MSG_Conversion_succesful\\n\\r'\n";

// Every run of a test makes its private folders below the test's own temporary folder.
class ZelRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set in the test's own process, because the runner chooses the base of its private folder
    // there, before ZEL is started.
    m_environment.Set("TEMP", m_temp / "tmp");
    fs::create_directories(m_temp / "out");
  }
  // The output of a run, in a folder of its own.
  std::string Output() const { return m_temp / "out/out.zip"; }
  CTempFolder m_temp;
  // Declared after m_temp and so destroyed before it: the environment is dealt with while the
  // folder TEMP names is still there.
  CScopedEnvironment m_environment;
};

TEST_F(ZelRunnerTest, ASuccessReadsTheEndLineAndRunsInTheTreeWithAPrivateTemp) {
  CZelTree tree = StandIn(m_temp,
                          "printf 'INFO:0:ZEL_MSG_Started\\n\\r'\n"
                          "printf 'PROG:100:\\n\\rPROG:100:\\n\\r'\n"
                          "echo \"$1|$3|$(pwd)|$TEMP\" > \"$TEMP/../../seen\"\n"
                          "echo \"$2\" > \"$TEMP/../../written\"\n" +
                              kConverts);
  int beats = 0;
  // The runner is a temporary and is destroyed at the end of this statement, so its private folder
  // must be gone when the checks below look.
  ZelRunResult result =
      CZelRunner(tree, Texts()).Run({"/in.zip", Output(), [&beats] { ++beats; }, {}});
  EXPECT_TRUE(result.converted);
  EXPECT_EQ(result.id, std::nullopt);
  EXPECT_EQ(result.key, "ZEL_MSG_Conversion_succesful");
  EXPECT_EQ(result.text, "converted");
  EXPECT_EQ(result.exitCode, 0);
  // The started line, two heartbeats and the end line. Both heartbeats come from one printf, so
  // they must be told apart even when they arrive in one read.
  EXPECT_EQ(result.lines.size(), 4u);
  EXPECT_EQ(beats, 2);
  std::string seen = ReadFileBytes(m_temp / "seen");
  // The path is made canonical because pwd may print the tree with its links resolved. The private
  // folder has a name that differs from run to run, so only the start of the line is compared.
  std::string prefix =
      "/in.zip|-p|" + fs::canonical(m_temp / "tree").string() + "|" + m_temp / "tmp/zel-";
  EXPECT_EQ(seen.rfind(prefix, 0), 0u) << seen;
  EXPECT_TRUE(fs::is_empty(m_temp / "tmp")) << "the private folder is removed";
  // ZEL writes the package under its own name in a private folder beside the output, and the
  // package is moved to the output when it is complete.
  std::string writtenLine = ReadFileBytes(m_temp / "written");
  // echo ends the line with a newline, which is not part of the path.
  fs::path written(writtenLine.substr(0, writtenLine.find('\n')));
  EXPECT_EQ(written.filename(), "out.zip");
  EXPECT_EQ(written.parent_path().parent_path(), m_temp / "out");
  EXPECT_EQ(written.parent_path().filename().string().rfind(".zel-", 0), 0u) << written;
  EXPECT_EQ(ReadFileBytes(Output()), "package\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_temp / "out"), fs::directory_iterator()), 1)
      << "the folder beside the output is removed";
}

// Whatever is at the output stays as it was unless the package was made; a link there is
// replaced by the package, never written through, and a folder there is never touched.
TEST_F(ZelRunnerTest, OnlyACompletePackageReplacesWhatIsAtTheOutput) {
  // Half a package is written before the error is reported, so a runner that let ZEL write
  // straight to the output would be caught.
  const std::string fails =
      "echo half > \"$2\"\nprintf 'ERRO:17:ZEL_MSG_Spc_file_not_found\\n\\r'\n"
      "printf '_END:24:ZEL_MSG_Conversion_failed\\n\\r'\nexit 1\n";
  // The shell kills itself after half a package, so there is neither an error line nor an end
  // line.
  const std::string dies = "echo half > \"$2\"\nkill -9 $$\n";
  enum class There { Nothing, File, Link, Folder };
  struct Case {
    const char* label;
    There there;
    std::string script;
    bool converted;
    std::string_view key;
  };
  const Case cases[] = {
      {"a failure leaves no file", There::Nothing, fails, false, "ZEL_MSG_Spc_file_not_found"},
      {"a failure keeps a file", There::File, fails, false, "ZEL_MSG_Spc_file_not_found"},
      {"a converter that dies keeps a file", There::File, dies, false,
       ZelMessage::kConverterEndedEarly},
      {"a failure keeps a link", There::Link, fails, false, "ZEL_MSG_Spc_file_not_found"},
      {"a package replaces a file", There::File, kConverts, true, "ZEL_MSG_Conversion_succesful"},
      {"a package replaces a link, not its target", There::Link, kConverts, true,
       "ZEL_MSG_Conversion_succesful"},
      {"a folder is never replaced", There::Folder, kConverts, false,
       ZelMessage::kOutputNotWritten},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case works in a folder of its own, case1, case2 and so on, so nothing an earlier case
    // left can change the count at the end.
    const std::string folder = "case" + std::to_string(++number);
    const std::string output = m_temp / (folder + "/out/out.zip");
    // Made in every case, though only the link points to it, so that the check after the run is
    // the same for all.
    const std::string target = m_temp.WriteFile(folder + "/elsewhere/earlier.zip", "earlier");
    fs::create_directories(m_temp / (folder + "/out"));
    if (c.there == There::File) m_temp.WriteFile(folder + "/out/out.zip", "earlier");
    if (c.there == There::Link) fs::create_symlink(target, output);
    // Puts a file inside a folder that bears the output's name; the file shows later whether the
    // folder was touched.
    if (c.there == There::Folder) m_temp.WriteFile(folder + "/out/out.zip/kept", "kept");
    ZelRunResult result =
        CZelRunner(StandIn(m_temp, c.script), Texts()).Run({"/in.zip", output, {}, {}});
    EXPECT_EQ(result.converted, c.converted);
    EXPECT_EQ(result.key, c.key);
    EXPECT_EQ(ReadFileBytes(target), "earlier") << "what a link points to is never written";
    switch (c.there) {
      // symlink_status does not follow links, so even a link that points nowhere would be noticed.
      case There::Nothing: EXPECT_FALSE(fs::exists(fs::symlink_status(output))); break;
      case There::File:
        EXPECT_EQ(ReadFileBytes(output), c.converted ? "package\n" : "earlier");
        break;
      case There::Link:
        EXPECT_EQ(fs::is_symlink(output), !c.converted);
        // Reading follows a link that was kept, so "earlier" then comes from its target; after a
        // conversion a plain file stands there.
        EXPECT_EQ(ReadFileBytes(output), c.converted ? "package\n" : "earlier");
        break;
      case There::Folder: EXPECT_EQ(ReadFileBytes(output + "/kept"), "kept"); break;
    }
    // The only case that starts with nothing fails and must leave nothing. In the others exactly
    // one entry remains, out.zip, be it a file, link or folder.
    size_t expected = c.there == There::Nothing ? 0 : 1;
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(m_temp / (folder + "/out")),
                                                fs::directory_iterator())),
              expected)
        << "nothing is left beside the output";
    EXPECT_TRUE(fs::is_empty(m_temp / "tmp"));
  }
}

TEST_F(ZelRunnerTest, TheUnpackedPackageIsHandedOnOnlyAfterAConversionAndBeforeItIsRemoved) {
  for (bool converts : {true, false}) {
    CZelTree tree = StandIn(
        m_temp, std::string("mkdir -p \"$TEMP/ZEL-Temp/NTheme\"\n"
                            "echo spc > \"$TEMP/ZEL-Temp/NTheme/config.spc\"\n") +
                    (converts ? kConverts
                              : "printf 'ERRO:17:ZEL_MSG_Spc_file_not_found\\n\\r'\n"
                                "printf '_END:24:ZEL_MSG_Conversion_failed\\n\\r'\nexit 1\n"));
    std::vector<std::string> seen;
    ZelRunResult result =
        CZelRunner(tree, Texts()).Run({"/in.zip", Output(), {}, [&](const std::string& folder) {
                                         // Read inside the callback because the file is gone once
                                         // Run returns. The vector also counts the calls: one
                                         // after a conversion, none after a failure.
                                         seen.push_back(ReadFileBytes(folder + "/config.spc"));
                                         EXPECT_EQ(folder.rfind(m_temp / "tmp/zel-", 0), 0u);
                                       }});
    EXPECT_EQ(result.converted, converts);
    EXPECT_EQ(seen, converts ? std::vector<std::string>{"spc\n"} : std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(m_temp / "tmp"));
  }
}

TEST_F(ZelRunnerTest, BetweenRunsTheTemporaryFolderKeepsOnlyTheWorkTreesFolders) {
  // Each run lists what it finds, then leaves files everywhere and folders of its own; every
  // other run fails.
  CZelTree tree = StandIn(
      m_temp,
      "cd \"$TEMP\" && { echo \"$TEMP\"; find . | LC_ALL=C sort; } >> \"$TEMP/../../found\"\n"
      "mkdir -p ZEL-Temp/NTheme/sub ZEL-Temp/QTheme/temp ZEL-Temp/QTheme/res/images\n"
      "mkdir -p ZEL-Temp/QTheme/other ZEL-Temp/extra\n"
      "for f in ZEL-Temp.lock ZEL_log.txt ZEL-Temp/NTheme/sub/a ZEL-Temp/NTheme/config.spc \\\n"
      "  ZEL-Temp/QTheme/x.cdf ZEL-Temp/QTheme/temp/a ZEL-Temp/QTheme/res/images/a.png \\\n"
      "  ZEL-Temp/QTheme/other/b ZEL-Temp/extra/c; do echo x > \"$f\"; done\n"
      "ln -s /etc ZEL-Temp/QTheme/res/link\n"
      "if [ -e ../../failed ]; then rm ../../failed\n"
      "  echo package > \"$2\"; printf '_END:0:ZEL_MSG_Conversion_succesful\\n\\r'\n"
      "else touch ../../failed\n"
      "  printf 'ERRO:17:ZEL_MSG_Spc_file_not_found\\n\\r_END:24:ZEL_MSG_Conversion_failed\\n\\r'\n"
      "  exit 1; fi\n");
  {
    // The inner block destroys the runner before the last check, while the three runs inside it
    // share one runner and so one folder.
    CZelRunner runner(tree, Texts());
    for (int run = 0; run < 3; ++run)
      EXPECT_EQ(runner.Run({"/in.zip", Output(), {}, {}}).converted, run % 2 == 1) << run;
  }
  std::string found = ReadFileBytes(m_temp / "found");
  std::string folder = found.substr(0, found.find('\n'));
  EXPECT_EQ(folder.rfind(m_temp / "tmp/zel-", 0), 0u) << found;
  const std::string empty = folder + "\n.\n";
  // What the second and third run must find: sub, other, extra, the log and the link are gone, the
  // lock file and the known folders stay. In the C locale "." sorts before "/", so ZEL-Temp.lock
  // comes ahead of ZEL-Temp/NTheme.
  const std::string skeleton = folder +
                               "\n.\n./ZEL-Temp\n./ZEL-Temp.lock\n./ZEL-Temp/NTheme\n"
                               "./ZEL-Temp/QTheme\n./ZEL-Temp/QTheme/res\n"
                               "./ZEL-Temp/QTheme/res/images\n./ZEL-Temp/QTheme/temp\n";
  EXPECT_EQ(found, empty + skeleton + skeleton) << "one folder, emptied after each run";
  EXPECT_TRUE(fs::is_empty(m_temp / "tmp")) << "the folder goes with the runner";
}

// The error line and the end line carry different codes and keys. The result must take 17 from the
// error line, not 24 from the end line, while the exit code is that of the process.
TEST_F(ZelRunnerTest, AFailureGivesTheIdAndKeyOfTheErrorLine) {
  CZelTree tree =
      StandIn(m_temp,
              "printf 'INFO:0:ZEL_MSG_Started\\n\\rERRO:17:ZEL_MSG_Spc_file_not_found\\n\\r'\n"
              "printf '_END:24:ZEL_MSG_Conversion_failed\\n\\r'\nexit 1\n");
  ZelRunResult result = CZelRunner(tree, Texts()).Run({"/in.zip", Output(), {}, {}});
  EXPECT_FALSE(result.converted);
  EXPECT_EQ(result.id, 17);
  EXPECT_EQ(result.key, "ZEL_MSG_Spc_file_not_found");
  EXPECT_EQ(result.text, "no config.spc");
  EXPECT_EQ(result.exitCode, 1);
}

TEST_F(ZelRunnerTest, AConverterThatDiesWithoutItsEndLineIsReported) {
  // Killed after its first line, an end line cut off before its line end, and no output at all.
  // The last two exit with 0, so the exit code alone must not pass for a conversion.
  for (const char* script : {"printf 'INFO:0:ZEL_MSG_Started\\n\\r'\nkill -9 $$\n",
                             "printf '_END:0:ZEL_MSG_Conversion_succ'\n", "exit 0\n"}) {
    CZelTree tree = StandIn(m_temp, script);
    ZelRunResult result = CZelRunner(tree, Texts()).Run({"/in.zip", Output(), {}, {}});
    EXPECT_FALSE(result.converted) << script;
    EXPECT_EQ(result.key, ZelMessage::kConverterEndedEarly) << script;
    EXPECT_EQ(result.text, "ended early") << script;
  }
}

TEST_F(ZelRunnerTest, CancelEndsARunningConversionAtOnce) {
  // exec puts sleep in the place of the shell, so the kill ends sleep itself. As a child of the
  // shell it could live on with the pipe open, and reading would wait for it.
  CZelTree tree = StandIn(m_temp, "printf 'INFO:0:ZEL_MSG_Started\\n\\r'\nexec sleep 30\n");
  CZelRunner runner(tree, Texts());
  std::thread canceller([&runner] {
    // Gives the run time to start. On a slow machine the cancel may come first; the flag is then
    // found before the start and the result has the same key.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runner.Cancel();
  });
  ZelRunResult result = runner.Run({"/in.zip", Output(), {}, {}});
  // Joined before the checks, since destroying a thread that can still be joined ends the whole
  // program.
  canceller.join();
  EXPECT_FALSE(result.converted);
  EXPECT_EQ(result.key, ZelMessage::kCancelled);
  // Far below the 30 seconds of the sleep, yet with room for a busy machine.
  EXPECT_LT(result.seconds, 10.0);
  EXPECT_TRUE(fs::is_empty(m_temp / "tmp"));
  EXPECT_TRUE(fs::is_empty(m_temp / "out")) << "nothing is left beside the output";
}

TEST_F(ZelRunnerTest, AMissingConverterIsSaidWithoutStartingAnything) {
  // The program is looked for before any folder is made, so "/a" and "/b" need not exist and
  // nothing is created beside them.
  ZelRunResult result = CZelRunner(CZelTree(m_temp / "nothing"), Texts()).Run({"/a", "/b", {}, {}});
  EXPECT_FALSE(result.converted);
  EXPECT_EQ(result.key, ZelMessage::kConverterNotFound);
}

}  // namespace
