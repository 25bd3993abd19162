// End-to-end tests of the real zel program, run from an unrelated folder as a person runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "BuildUnderTest.h"
#include "ImageFixtures.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// Runs zel of the build under test (zel.exe under wine for the Windows build).
ProcessResult RunZel(const ProcessRequest& request) {
  // The request is adapted here, so the tests below write one request for both builds.
  return RunProcess(RequestForBuildUnderTest(request));
}

// Gives the packed example, from the folder that the build passes in as a macro. Tests that need
// the unpacked theme folder copy it from ZEL_SOURCE_DIR instead.
std::string ExamplePackage(const std::string& name) {
  return std::string(ZEL_E2E_EXAMPLES) + "/" + name + ".zip";
}

// Runs zel in the folder with TEMP pointing at a folder of the test, so that what zel leaves
// behind in its temporary folder can be seen.
ProcessResult RunZelCommand(const CTempFolder& temp, const std::vector<std::string>& arguments,
                            const std::string& folder = "") {
  // Making a folder that is there already is no error, so one test can call this many times over
  // the same folders.
  fs::create_directories(temp / "tmp");
  fs::create_directories(temp / "elsewhere");
  // Without a folder given, zel starts in elsewhere, a sibling of the test's in, which is why the
  // tests can name a package as ../in/amber.zip.
  return RunZel({CliProgram(),
                 arguments,
                 folder.empty() ? temp / "elsewhere" : folder,
                 {{"TEMP", temp / "tmp"}}});
}

// fs::is_empty throws when the path does not exist, so a test that expects an empty temporary
// folder also fails if zel removed the folder itself and not just what it put there.
bool IsEmptyFolder(const std::string& path) { return fs::is_empty(path); }

// The input has a space in its name and is given relative to the working folder, and no output is
// named: zel must then put "harbour night-qtheme.zip" beside the input, not in the folder it runs
// in.
TEST(Zel, ConvertsAnExampleFromAnUnrelatedFolderAndCleansUp) {
  CTempFolder temp;
  fs::create_directories(temp / "in");
  fs::copy_file(ExamplePackage("harbour_night"), temp / "in/harbour night.zip");
  ProcessResult run = RunZelCommand(temp, {"convert", "../in/harbour night.zip"});
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string output = temp / "in/harbour night-qtheme.zip";
  EXPECT_TRUE(fs::is_regular_file(output));
  // A position of 0 asks for more than a hit: the message must be the first thing on standard
  // output. ProgramPath turns the test's path into the form in which the program under test prints
  // it.
  EXPECT_EQ(run.out.find("zel: converted " + ProgramPath(temp / "in/harbour night.zip") + " into " +
                         ProgramPath(output)),
            0u)
      << run.out;
  // The spinner redraws its line with a carriage return, so a single one in the piped output would
  // show that it ran.
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no spinner on a pipe: " << run.err;
  EXPECT_TRUE(IsEmptyFolder(temp / "tmp")) << "the private temporary folder is removed";
}

// Names in any script keep their bytes: the default output beside the package, a catalog's
// outputs and an output folder so named.
TEST(Zel, NamesInAnyScriptKeepTheirBytesInTheOutputs) {
  CTempFolder temp;
  // Besides letters outside ASCII, one name ends in a dot and one holds a character above U+FFFF,
  // which takes two units in UTF-16. The dot makes the package name end in "..zip", so just the
  // last extension may be cut off to get the expected ".-qtheme.zip".
  const std::vector<std::string> names = {"\u591c\u306e\u6e2f", "caf\u00e9.", "\U0001F600 smile"};
  fs::create_directories(temp / "in");
  for (const std::string& name : names)
    fs::copy_file(ExamplePackage("harbour_night"), temp / ("in/" + name + ".zip"));
  const std::string folder = temp / "\u51fa\u529b";
  // The catalog runs while in holds just the three packages. The single conversions in the loop
  // below write their outputs into that same folder, so the order matters for what a catalog finds
  // there.
  ProcessResult catalog = RunZelCommand(temp, {"convert", "-q", "../in", "--output-dir", folder});
  EXPECT_EQ(catalog.exitCode, 0) << catalog.err;
  for (const std::string& name : names) {
    EXPECT_TRUE(fs::is_regular_file(folder + "/" + name + "-qtheme.zip")) << name;
    ProcessResult run = RunZelCommand(temp, {"convert", "-q", "../in/" + name + ".zip"});
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    EXPECT_TRUE(fs::is_regular_file(temp / ("in/" + name + "-qtheme.zip"))) << name;
  }
  // The output is given in full here and takes the name of another package, which shows that a
  // named output is used as it stands, without the -qtheme ending.
  const std::string named = folder + "/" + names[0] + ".zip";
  ProcessResult into = RunZelCommand(temp, {"convert", "-q", "../in/" + names[1] + ".zip", named});
  EXPECT_EQ(into.exitCode, 0) << into.err;
  EXPECT_TRUE(fs::is_regular_file(named));
  EXPECT_TRUE(IsEmptyFolder(temp / "tmp"));
}

// Runs the same conversion twice on a terminal: the first must draw the spinner and wipe it before
// the final message, the second, with --quiet, must print nothing even there.
TEST(Zel, ASpinnerTurnsOnATerminalOnly) {
  SKIP_FOR_WINDOWS_BUILD("script(1) gives a POSIX terminal; a Windows console is no such device");
  CTempFolder temp;
  fs::create_directories(temp / "tmp");
  // script(1) gives the command a terminal and copies what it shows to its own output.
  auto onTerminal = [&temp](const std::string& options) {
    // The / of the temporary folder binds tighter than +, so the output path is joined first. The
    // result is one string that script hands to a shell, which splits it at spaces, so the paths
    // in it must hold none.
    std::string command = std::string(CliProgram()) + " convert " + options + " " +
                          ExamplePackage("harbour_night") + " " + temp / "out.zip";
    // With -e script ends with the exit code of the command, so exitCode below is zel's own, and
    // -q leaves out script's start and end messages, which would break the comparisons with the
    // whole output. The /dev/null takes the recording that script would otherwise write to a file.
    return RunProcess(
        {"script", {"-qec", command, "/dev/null"}, temp.Path(), {{"TEMP", temp / "tmp"}}});
  };
  ProcessResult shown = onTerminal("");
  ASSERT_TRUE(shown.exited);
  EXPECT_EQ(shown.exitCode, 0) << shown.out;
  // The first frame starts at the line's beginning and ends with the escape sequence that erases
  // the rest of the line, so a shorter frame leaves no remains of a longer one.
  EXPECT_EQ(shown.out.find("\r| converting harbour_night.zip 0 s\x1b[K"), 0u) << shown.out;
  // The spinner's line is erased before the result is printed; otherwise the message would be
  // written over the last frame and leave its tail visible.
  EXPECT_NE(shown.out.find("\r\x1b[Kzel: converted "), std::string::npos) << shown.out;
  // out.zip is still there from the first run, so this run must also replace an existing output to
  // end with 0.
  ProcessResult quiet = onTerminal("--quiet");
  EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
  EXPECT_EQ(quiet.out, "");
}

// Reads the one line that --json prints and compares its fields, with paths in the form the
// program prints them. It also guards the shape of the output: one object on one line, ended by a
// newline.
TEST(Zel, JsonGivesOneObjectPerPackage) {
  CTempFolder temp;
  std::string output = temp / "out.zip";
  ProcessResult run =
      RunZelCommand(temp, {"convert", ExamplePackage("amber_dusk"), output, "--json"});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Needed for the next check: on empty output find gives npos, and size() - 1 wraps around to
  // that same number, so the comparison would hold with nothing printed.
  ASSERT_FALSE(run.out.empty());
  // The first newline must be the last character, which means there is exactly one line and it is
  // ended.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["input"], ProgramPath(ExamplePackage("amber_dusk")));
  EXPECT_EQ(result["output"], ProgramPath(output));
  EXPECT_EQ(result["result"], "converted");
  // A conversion that works has a null id, and is told by its key and text; a missing package, in
  // contrast, is reported with the number 1 before its key.
  EXPECT_TRUE(result["id"].is_null());
  EXPECT_EQ(result["key"], "ZEL_MSG_Conversion_succesful");
  EXPECT_EQ(result["text"], "the package was converted");
  EXPECT_GT(result["seconds"].get<double>(), 0.0);
  EXPECT_TRUE(fs::is_regular_file(output));
}

// The MS-DOS date-time of every entry of a package.
std::set<uint32_t> StampsOf(const std::string& package) {
  std::set<uint32_t> stamps;
  // Equal times fall together in the set, so a size of 1 means that the entries of the package
  // share one time.
  for (const auto& entry : ReadZipFixture(package)) stamps.insert(entry.dosDate);
  return stamps;
}

// The entries a conversion makes, the descriptors and the compiled skin, by the times they
// carry; the others are content files taken from the input.
std::map<bool, std::set<uint32_t>> StampsByMade(const std::string& package) {
  std::map<bool, std::set<uint32_t>> stamps;
  for (const auto& entry : ReadZipFixture(package)) {
    const std::string& name = entry.name;
    // Whether an entry was made is judged by the end of its name alone. A new kind of generated
    // entry must be added here, or its time is counted among the content files.
    bool made = name.ends_with(".cdf") || name.ends_with("-skin.bar");
    stamps[made].insert(entry.dosDate);
  }
  return stamps;
}

// Runs zel convert on the example into OUTPUT with the variables given besides TEMP; a user's
// SOURCE_DATE_EPOCH is removed unless one is given.
ProcessResult ConvertExample(const CTempFolder& temp, const std::string& output,
                             std::map<std::string, std::optional<std::string>> variables) {
  fs::create_directories(temp / "tmp");
  // The output's folder must exist beforehand, since zel refuses to convert into a missing one, as
  // BadInputGetsZelsIdsWithTheirTexts checks.
  fs::create_directories(fs::path(output).parent_path());
  // emplace leaves a key that is there already, so a TEMP or SOURCE_DATE_EPOCH given by the caller
  // wins over these defaults. A variable without a value is removed from the environment.
  variables.emplace("TEMP", temp / "tmp");
  variables.emplace("SOURCE_DATE_EPOCH", std::nullopt);
  return RunZel({CliProgram(),
                 {"convert", ExamplePackage("amber_dusk"), output, "--quiet"},
                 temp.Path(),
                 variables});
}

// zel hands ZEL the newest time of the input as SOURCE_DATE_EPOCH, so that what ZEL makes carries
// the input's time: one input gives the same bytes later and in another time zone.
TEST(Zel, OneInputGivesTheSameBytesAtAnyTimeInAnyTimeZone) {
  CTempFolder temp;
  const std::set<uint32_t> input = StampsOf(ExamplePackage("amber_dusk"));
  // The comparison in the loop rests on this: what is made carries the newest time of the input
  // and the content keeps its own, so the output has the same set of times as the input just when
  // the input has a single one.
  ASSERT_EQ(input.size(), 1u) << "the example's entries carry one time";
  // UTC stands twice on purpose: run 1 differs from run 0 in the moment alone, the runs after it
  // in the time zone as well.
  const std::vector<std::string> zones = {"UTC", "UTC", "Asia/Tokyo", "America/New_York"};
  std::vector<std::string> packages;
  for (size_t i = 0; i < zones.size(); ++i) {
    std::string label = "run " + std::to_string(i) + " in " + zones[i];
    // MS-DOS times go in steps of two seconds, so a wait of 2.1 seconds is sure to reach another
    // step. A stamp taken from the clock would then differ from that of run 0.
    if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    std::string output = temp / ("run " + std::to_string(i) + "/theme.zip");
    ProcessResult run = ConvertExample(temp, output, {{"TZ", zones[i]}});
    ASSERT_EQ(run.exitCode, 0) << label << ": " << run.err;
    // Equal bytes alone would not tell which time was used; this shows that it is the input's.
    EXPECT_EQ(StampsOf(output), input) << label;
    packages.push_back(ReadFileBytes(output));
  }
  // Run 0 is the reference, so the comparison starts at 1.
  for (size_t i = 1; i < packages.size(); ++i) {
    EXPECT_TRUE(packages[i] == packages[0]) << "run " << i << " in " << zones[i] << " differs";
  }
}

// A SOURCE_DATE_EPOCH of the user reaches ZEL as it is: a time sets what ZEL makes, and a value
// that is no time leaves ZEL to stamp what it makes with the time it makes it.
TEST(Zel, TheUsersSourceDateEpochReachesZelAsItIs) {
  CTempFolder temp;
  const std::set<uint32_t> input = StampsOf(ExamplePackage("amber_dusk"));
  // 1759500001 is 2025-10-03 14:00:01 UTC, after the example's time; MS-DOS keeps even seconds.
  const uint32_t epoch = (45u << 9 | 10u << 5 | 3u) << 16 | 14u << 11;
  std::string fixed = temp / "fixed/theme.zip";
  // With TZ at UTC the expected stamp can be written down straight from the UTC time of the
  // number.
  ProcessResult run =
      ConvertExample(temp, fixed, {{"TZ", "UTC"}, {"SOURCE_DATE_EPOCH", "1759500001"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<bool, std::set<uint32_t>> stamps = StampsByMade(fixed);
  // The variable changes what ZEL makes and nothing else: the descriptors and the skin carry
  // 14:00:00, the odd second being lost, while the content files below keep the input's time.
  EXPECT_EQ(stamps[true], std::set<uint32_t>{epoch});
  EXPECT_EQ(stamps[false], input);

  std::string ignored = temp / "ignored/theme.zip";
  run = ConvertExample(temp, ignored, {{"TZ", "UTC"}, {"SOURCE_DATE_EPOCH", "soon"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  stamps = StampsByMade(ignored);
  // Guards the begin() that follows, since stamps[true] gives an empty set if no entry was counted
  // as made.
  ASSERT_FALSE(stamps[true].empty());
  // The packed value has the date in its high 16 bits and the time in its low 16, largest unit
  // first in both, so comparing the numbers compares the times. The set is sorted, so its first
  // value is the earliest stamp.
  EXPECT_GT(*stamps[true].begin(), *input.begin()) << "the time of the run, not the input's";
  EXPECT_EQ(stamps[false], input);
}

// Each package of a catalog converts into the same bytes on every run, so a report's digests
// of the outputs stay as they were when the catalog is converted again.
TEST(Zel, ACatalogsOutputDigestsStayTheSameOnARerun) {
  CTempFolder temp;
  fs::create_directories(temp / "in");
  fs::create_directories(temp / "tmp");
  for (const std::string example : {"amber_dusk", "harbour_night"}) {
    fs::copy_file(ExamplePackage(example), temp / ("in/" + example + ".zip"));
  }
  // Converts the whole catalog in the given time zone and returns the digests by input path, read
  // back from the report. Both calls use the same output folder without --resume, so the second
  // one meets the first one's packages and report.
  auto digests = [&temp](const std::string& zone) {
    ProcessResult run =
        RunZel({CliProgram(),
                {"convert", temp / "in", "--output-dir", temp / "out"},
                temp.Path(),
                {{"TEMP", temp / "tmp"}, {"TZ", zone}, {"SOURCE_DATE_EPOCH", std::nullopt}}});
    EXPECT_EQ(run.exitCode, 0) << zone << ": " << run.err;
    std::map<std::string, std::string> byInput;
    std::ifstream report(temp / "out/zel-report.jsonl");
    for (std::string line; std::getline(report, line);) {
      nlohmann::json entry = nlohmann::json::parse(line);
      // EXPECT lets the run go on, so the next line tests the type again: converting a null digest
      // into a string would throw and hide the message with the report's line.
      EXPECT_TRUE(entry["output_sha256"].is_string()) << zone << ": " << line;
      if (entry["output_sha256"].is_string()) byInput[entry["input"]] = entry["output_sha256"];
    }
    // The map is keyed by input, so a package missing from the report, or one listed twice in
    // place of the other, gives a smaller size.
    EXPECT_EQ(byInput.size(), 2u) << zone;
    return byInput;
  };
  std::map<std::string, std::string> first = digests("Asia/Tokyo");
  // Passes a two-second step of the MS-DOS time, so that a stamp from the clock would change the
  // digests.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(digests("America/New_York"), first);
}

// Failures of single packages end with 1, leave standard output empty and tell the number, if
// there is one, and the key on standard error. A missing folder of the output has a key without a
// number.
TEST(Zel, BadInputGetsZelsIdsWithTheirTexts) {
  CTempFolder temp;
  temp.WriteFile("not-a-zip.zip", "plain text");
  // An empty folder whose name ends in .zip must get the same answer as a file that is no zip.
  fs::create_directories(temp / "a-folder.zip");
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"convert", temp / "missing.zip"},
       "zel: error: the input package does not exist (1 ZEL_MSG_Ndt_file_not_exist)\n"},
      {{"convert", temp / "a-folder.zip"}, "(12 ZEL_MSG_NDT_not_unziped)\n"},
      {{"convert", temp / "not-a-zip.zip"}, "(12 ZEL_MSG_NDT_not_unziped)\n"},
      {{"convert", ExamplePackage("amber_dusk"), temp / "no-folder/out.zip"},
       "zel: error: the folder of the output package does not exist "
       "(ZEL_CMD_Output_folder_not_found): " +
           ProgramPath(temp / "no-folder") + "\n"},
  };
  // The expected text is searched for within standard error, so a case can hold the whole message
  // or just its ending with number and key.
  for (const Case& c : cases) {
    ProcessResult run = RunZelCommand(temp, c.arguments);
    ASSERT_TRUE(run.exited) << c.arguments[1];
    EXPECT_EQ(run.exitCode, 1) << c.arguments[1];
    EXPECT_EQ(run.out, "") << c.arguments[1];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.arguments[1] << ": " << run.err;
  }
  // The refusal must not have made the missing output folder on its way.
  EXPECT_FALSE(fs::exists(temp / "no-folder"));
  EXPECT_TRUE(IsEmptyFolder(temp / "tmp")) << "nothing is left in the temporary folder";
}

// Runs command lines that are wrong before any package is opened: no command, an unknown one, a
// missing input, an unknown option and one argument too many. They end with 2, apart from the 1 of
// a conversion that failed.
TEST(Zel, UsageErrorsGoToStandardErrorWithExitTwo) {
  CTempFolder temp;
  // The first element is written with its type because the compiler cannot deduce the list's
  // element type from nested braces alone.
  for (std::vector<std::string> arguments : {std::vector<std::string>{},
                                             {"transmogrify"},
                                             {"convert"},
                                             {"convert", "--frobnicate", "a.zip"},
                                             {"models", "one", "two"},
                                             {"--nothing"},
                                             {"help", "transmogrify"}}) {
    ProcessResult run = RunZelCommand(temp, arguments);
    // The case without arguments has no arguments[0] to read, so it gets a label of its own.
    std::string shown = arguments.empty() ? "(none)" : arguments[0];
    ASSERT_TRUE(run.exited) << shown;
    EXPECT_EQ(run.exitCode, 2) << shown << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_NE(run.err.find("zel: error: "), std::string::npos) << shown << run.err;
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << shown << run.err;
  }
}

// The answer must be the same for the bare word, for the word followed by an option and a file,
// and for help asked about it. The unknown command is thus reported ahead of anything that follows
// it.
TEST(Zel, AnUnknownCommandIsNamedWithTheCommandsThereAre) {
  CTempFolder temp;
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"bogus"}, {"bogus", "--json", "a.zip"}, {"help", "bogus"}}) {
    ProcessResult run = RunZelCommand(temp, arguments);
    ASSERT_TRUE(run.exited) << arguments[0];
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    // The whole first line is compared from position 0, so a new command, or another order of the
    // commands, needs a change here.
    EXPECT_EQ(run.err.find("zel: error: unknown command \"bogus\"; the commands are convert, "
                           "check, preview, serve, models, help\n"),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
  }
}

// Help and the version were asked for, so they are results: exit code 0, the text on standard
// output and nothing on standard error, the reverse of a usage error. The version is checked up to
// "zel 1.", which leaves the later numbers free to change.
TEST(Zel, HelpAndVersionGoToStandardOutput) {
  CTempFolder temp;
  struct Case {
    std::vector<std::string> arguments;
    std::string shows;
  };
  for (const Case& c : std::vector<Case>{{{"--help"}, "convert"},
                                         {{"--help"}, "Exit codes: 0 done, 1 failed"},
                                         {{"help", "convert"}, "--json"},
                                         {{"convert", "--help"}, "qtheme.zip"},
                                         {{"--version"}, "zel 1."}}) {
    ProcessResult run = RunZelCommand(temp, c.arguments);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
    EXPECT_NE(run.out.find(c.shows), std::string::npos) << c.arguments[0] << ": " << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// "zel help COMMAND" and "zel COMMAND --help" are one text, usage line included, for every
// command; "zel help" is the program's own help.
TEST(Zel, HelpOfACommandIsItsHelpOption) {
  CTempFolder temp;
  for (const std::string command : {"convert", "check", "preview", "models", "help"}) {
    ProcessResult asked = RunZelCommand(temp, {"help", command});
    ProcessResult option = RunZelCommand(temp, {command, "--help"});
    EXPECT_EQ(asked.exitCode, 0) << command;
    EXPECT_EQ(option.exitCode, 0) << command;
    EXPECT_EQ(asked.out, option.out) << command;
    EXPECT_EQ(asked.out.find("Usage: zel " + command + " [OPTIONS]"), asked.out.find('\n') + 1)
        << command << ": " << asked.out;
  }
  EXPECT_EQ(RunZelCommand(temp, {"help"}).out, RunZelCommand(temp, {"--help"}).out);
}

// Converts one package twice, first plainly and then with -q, to show that the finding of the
// check is printed by a conversion too, and that -q drops both the warning and the success
// message.
TEST(Zel, ConvertPrintsTheWarningsOfTheCheckUnlessQuiet) {
  CTempFolder temp;
  const std::string warning =
      "config.spc:41:3: warning: theme_preview: no tag of the model and no content kind uses this "
      "key, so the file \"preview.png\" is left out [unknown-key]\n";
  ProcessResult loud =
      RunZelCommand(temp, {"convert", ExamplePackage("amber_dusk"), temp / "a.zip"});
  EXPECT_EQ(loud.exitCode, 0) << loud.err;
  // Compares all of standard error, not a part of it, so the example may have no second finding
  // and zel may say nothing else there.
  EXPECT_EQ(loud.err, warning);
  ProcessResult quiet =
      RunZelCommand(temp, {"convert", "-q", ExamplePackage("amber_dusk"), temp / "b.zip"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
}

// Checks one good package through its JSON and then a broken one through its messages. In both
// cases the temporary folder must be empty afterwards, and beside the good package no file may
// appear.
TEST(Zel, CheckListsFindingsAndWritesNothing) {
  CTempFolder temp;
  fs::create_directories(temp / "in");
  fs::copy_file(ExamplePackage("amber_dusk"), temp / "in/amber.zip");
  ProcessResult run = RunZelCommand(temp, {"check", "../in/amber.zip", "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["result"], "checked");
  EXPECT_EQ(result["model"], "Kestrel_K200");
  EXPECT_EQ(result["errors"], 0);
  ASSERT_EQ(result["findings"].size(), 1u);
  EXPECT_EQ(result["findings"][0]["name"], "unknown-key");
  EXPECT_EQ(result["findings"][0]["severity"], "warning");
  EXPECT_EQ(result["findings"][0]["subject"], "theme_preview");
  // The distance to the default iterator, which marks the end, is the number of entries, and the 1
  // is the package itself. A converted package or a report written beside it would raise it.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp / "in"), fs::directory_iterator()), 1);
  EXPECT_TRUE(IsEmptyFolder(temp / "tmp"));

  // The content begins with the two letters that start a zip file but has no zip structure after
  // them, so a look at the first bytes alone would not reject it.
  temp.WriteFile("broken.zip", "PK not really");
  ProcessResult broken = RunZelCommand(temp, {"check", temp / "broken.zip"});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_NE(broken.err.find("(12 ZEL_MSG_NDT_not_unziped)"), std::string::npos) << broken.err;
  EXPECT_TRUE(IsEmptyFolder(temp / "tmp"));
}

// The example amber_dusk with its theme type written "Normal": ZEL converts it, but every
// content file is named without its prefix, which the check calls an error (theme-type).
std::string PackageWithAnErrorFinding(const CTempFolder& temp, const std::string& name) {
  std::vector<ZipFixtureEntry> entries;
  for (const ZipFixtureRead& read : ReadZipFixture(ExamplePackage("amber_dusk"))) {
    std::string bytes = read.bytes;
    if (read.name == "config.spc") {
      size_t at = bytes.find("name=\"theme_type\" value=\"normal\"");
      // A function that returns a value cannot use ASSERT, which returns without one. So EXPECT
      // reports the missing text and the condition below keeps replace from working at a position
      // computed from npos.
      EXPECT_NE(at, std::string::npos) << "the example sets its theme type";
      // name="theme_type" takes 17 characters, the space one and value=" seven, so the value
      // starts 25 after the match, and its six letters are exchanged for six others.
      if (at != std::string::npos) bytes.replace(at + 25, 6, "Normal");
    }
    // Name and bytes are passed on; the entry's time is not.
    entries.push_back({read.name, bytes});
  }
  std::string path = temp / name;
  fs::create_directories(fs::path(path).parent_path());
  EXPECT_TRUE(WriteZipFixture(path, entries));
  return path;
}

// Every command line gives its own words and exit code: usage errors say what is wrong in one
// line, with the usage of their command and no whole help; an error finding fails a conversion
// with 3 unless it is accepted.
TEST(Zel, EachCommandLineGetsItsWordsAndItsExitCode) {
  CTempFolder temp;
  // The folder in holds exactly this package and good.zip, which the catalog cases rely on: one
  // package with an error that is not accepted, and 2 of 2 converted.
  const std::string wrong = PackageWithAnErrorFinding(temp, "in/wrong.zip");
  const std::string good = temp / "in/good.zip";
  fs::copy_file(ExamplePackage("harbour_night"), good);
  fs::create_directories(temp / "out");
  fs::copy(std::string(ZEL_SOURCE_DIR) + "/examples/amber_dusk", temp / "theme",
           fs::copy_options::recursive);
  // The broken package lies in a folder of its own, so that the catalog cases over in do not meet
  // it.
  const std::string broken = temp / "broken/broken.zip";
  fs::create_directories(temp / "broken");
  ASSERT_TRUE(WriteZipFixture(broken, {{"config.spc", "<theme>\n  <res name=\"x\" value=\"y\">\n</theme>\n"}}));
  // The usage part ends with a newline and is two lines long; together with the line of the error
  // that makes the three lines allowed below.
  const std::string usage = "Usage: zel convert [OPTIONS] IN...\nRun \"zel help convert\" for its options.\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string err;  // what standard error holds
    std::string out;  // what standard output holds
  };
  // The cases share one set of folders. The conversions write into out, catalog and accepted, not
  // into in, so the catalog cases still find two packages there. An error that is not accepted
  // gives 3 although the package is converted, as "zel: converted" shows. The job count of twenty
  // nines does not fit in 64 bits and must be refused like the 0.
  const std::vector<Case> cases = {
      {{}, 2, "zel: error: a command is needed; the commands are convert, check, preview, serve, models, "
              "help\nUsage: zel [OPTIONS] SUBCOMMAND\n", ""},
      {{"--nothing"}, 2, "zel: error: unknown option --nothing; ", ""},
      {{"convert", "--frobnicate", "a.zip"}, 2, "zel: error: unknown option --frobnicate\n" + usage, ""},
      {{"convert", "--jobs", "0", "-d", "o", "a.zip"},
       2, "zel: error: --jobs: \"0\" is no number of jobs; give a whole number from 1\n" + usage, ""},
      {{"convert", "--jobs", "99999999999999999999", "-d", "o", "a.zip"}, 2, "is no number of jobs", ""},
      {{"convert", "--jobs", "2", "a.zip"}, 2, "zel: error: --jobs needs --output-dir", ""},
      {{"convert", "--resume", "a.zip", "b.zip"}, 2, "zel: error: --resume needs --output-dir", ""},
      {{"convert", "a.zip", "b.zip", "c.zip"}, 2, "more packages need --output-dir\n" + usage, ""},
      {{"convert", "--accept", "bogus", wrong}, 2, "--accept: \"bogus\" is no finding; the errors "
                                                   "that can be accepted are no-tag-file, ", ""},
      {{"convert", "--accept", "key-case", wrong}, 2, "\"key-case\" is a warning", ""},
      {{"check"}, 2, "zel: error: IN is missing: the Norvek packages", ""},
      {{"models", "one", "two"}, 2, "zel: error: unexpected argument \"two\"\nUsage: zel models", ""},
      {{"check", wrong}, 3, "", "zel: " + ProgramPath(wrong) + ": 1 error, 1 warning\n"},
      {{"check", "--accept", "theme-type", wrong}, 0, "", ": 1 error (1 accepted), 1 warning\n"},
      {{"check", good}, 0, "", "zel: " + ProgramPath(good) + ": 0 errors, 0 warnings\n"},
      {{"check", temp / "theme"}, 0, "",
       ProgramPath(temp / "theme/config.spc") + ":41:3: warning: theme_preview: "},
      {{"check", broken}, 1,
       "config.spc:3:9: error: config.spc: the file is not well-formed XML: Opening and ending tag "
       "mismatch: res line 2 and theme [not-well-formed]\nzel: error: ", ""},
      {{"convert", wrong, temp / "out/plain.zip"}, 3,
       "(ZEL_CMD_Errors_not_accepted): theme-type\n", "zel: converted "},
      {{"convert", "--accept", "theme-type", wrong, temp / "out/accepted.zip"}, 0, "[theme-type]",
       "zel: converted "},
      {{"convert", "-q", "--accept", "theme-type", "--accept", "no-file-name", wrong,
        temp / "out/quiet.zip"}, 0, "error: ", ""},
      {{"convert", temp / "in", "-d", temp / "catalog"}, 3,
       "(ZEL_CMD_Errors_not_accepted): 1 package\n",
       "zel: with errors that were not accepted:\n  " + ProgramPath(wrong) + "  (theme-type)\n"},
      {{"convert", temp / "in", "-d", temp / "accepted", "--accept", "theme-type"}, 0, "",
       "zel: 2 of 2 packages converted, 0 failed;"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    ProcessResult run = RunZelCommand(temp, c.arguments);
    ASSERT_TRUE(run.exited) << shown;
    // The message holds the whole command line and both outputs, as the cases have no labels of
    // their own.
    EXPECT_EQ(run.exitCode, c.exitCode) << "zel" << shown << ": " << run.out << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << "zel" << shown << ": " << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << "zel" << shown << ": " << run.out;
    if (c.exitCode == 2) {
      EXPECT_EQ(run.out, "") << shown;
      // From zel's first word on: wine may say something of its own before it.
      const std::string said = run.err.substr(std::min(run.err.find("zel: "), run.err.size()));
      // Counts the newlines from zel's first word on. For --frobnicate they are the line of the
      // error, the usage line and the hint at zel help convert, which makes 3.
      EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 3)
          << "zel" << shown << ": the error, one usage line and where the help is: " << run.err;
      // The heading of the option list appears in a whole help text, so its absence shows that
      // just the usage line was printed.
      EXPECT_EQ(run.err.find("Options:"), std::string::npos) << shown << ": " << run.err;
    }
  }
  EXPECT_TRUE(IsEmptyFolder(temp / "tmp"));
}

// zel convert --json of a package with an error finding: the finding is in the result, marked
// when it was accepted, and the result's exit code follows it.
TEST(Zel, TheJsonOfAConversionHoldsItsErrorFindings) {
  CTempFolder temp;
  const std::string wrong = PackageWithAnErrorFinding(temp, "in/wrong.zip");
  for (bool accepted : {false, true}) {
    std::vector<std::string> arguments = {"convert", "--json", wrong,
                                          temp / (accepted ? "accepted.zip" : "plain.zip")};
    // Inserted after the first element, since the command must stay in front of its options.
    if (accepted) arguments.insert(arguments.begin() + 1, {"--accept", "theme-type"});
    ProcessResult run = RunZelCommand(temp, arguments);
    EXPECT_EQ(run.exitCode, accepted ? 0 : 3) << run.err;
    // With false as the last argument a parse error gives a discarded value and no exception, so
    // the next line can stop the test and show what was printed.
    nlohmann::json result = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << run.out;
    EXPECT_EQ(result["schema"], 1);
    EXPECT_EQ(result["result"], "converted");
    EXPECT_EQ(result["errors"], 1);
    EXPECT_EQ(result["warnings"], 1);
    // Two findings: the error over the theme type and the example's own warning. The next line
    // relies on the error being listed first.
    ASSERT_EQ(result["findings"].size(), 2u) << run.out;
    nlohmann::json error = result["findings"][0];
    EXPECT_EQ(error["name"], "theme-type");
    EXPECT_EQ(error["severity"], "error");
    // A missing field counts as false, so a finding that was not accepted may leave the mark out.
    EXPECT_EQ(error.value("accepted", false), accepted) << run.out;
  }
}

// The text of the fenced block that the manual opens with "```LANGUAGE NAME".
std::string ManualBlock(const std::string& text, const std::string& opening) {
  // The name must be followed directly by the newline, so a block whose opening line goes on is
  // not taken. From "```xml config.spc", a line "<a/>" and a closing fence the result is "<a/>"
  // with its newline.
  size_t begin = text.find("```" + opening + "\n");
  if (begin == std::string::npos) return "";
  begin = text.find('\n', begin) + 1;
  // The length is the distance to the next fence; if there is none, npos minus begin reaches past
  // the end and substr returns the rest of the text.
  return text.substr(begin, text.find("```", begin) - begin);
}

// Builds a package out of the manual's own description and colour scheme, with made-up bytes for
// the files they name, and sends it through check and convert. A change to the blocks in
// docs/packages.md is thus tested as well.
TEST(Zel, ThePackageOfTheManualConvertsWithoutWarnings) {
  std::ifstream file(std::string(ZEL_SOURCE_DIR) + "/docs/packages.md");
  std::ostringstream manual;
  manual << file.rdbuf();
  std::string spc = ManualBlock(manual.str(), "xml config.spc");
  std::string scheme = ManualBlock(manual.str(), "text sunset.col");
  ASSERT_FALSE(spc.empty());
  ASSERT_FALSE(scheme.empty());
  // These two come first and so count in the image sizes below: an image added third gets 32 - 2 =
  // 30 as its second dimension, and later ones get smaller numbers.
  std::vector<ZipFixtureEntry> entries = {{"config.spc", spc}, {"sunset.col", scheme}};
  const std::regex named("file=\"([^\"]+)\"");
  // Goes through the file attributes of the description, with a default iterator as the end. The
  // scheme is passed over because the entries hold it already.
  for (std::sregex_iterator at(spc.begin(), spc.end(), named), end; at != end; ++at) {
    // Images of a size that fits every place of the model's screen, each of bytes of its own.
    if ((*at)[1].str().ends_with(".png"))
      entries.push_back({(*at)[1], PatternPng({32, 32 - static_cast<uint32_t>(entries.size())})});
    else if ((*at)[1] != "sunset.col")
      entries.push_back({(*at)[1], "bytes of " + (*at)[1].str()});
  }
  CTempFolder temp;
  fs::create_directories(temp / "work");
  ASSERT_TRUE(WriteZipFixture(temp / "work/sunset.zip", entries));

  ProcessResult check = RunZelCommand(temp, {"check", "../work/sunset.zip"});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  // The full text is compared, so one warning about the manual's package is enough to fail.
  EXPECT_EQ(check.out,
            "zel: " + ProgramPath(temp / "work/sunset.zip") + ": 0 errors, 0 warnings\n");
  ProcessResult convert = RunZelCommand(temp, {"convert", "../work/sunset.zip"});
  EXPECT_EQ(convert.exitCode, 0) << convert.err;
  EXPECT_EQ(convert.err, "");
  std::set<std::string> names;
  for (const ZipFixtureRead& entry : ReadZipFixture(temp / "work/sunset-qtheme.zip"))
    names.insert(entry.name);
  // The names come from two sources: the descriptor starts with sunset, as the package file does,
  // while the skin and the content files start with sunsethills.
  for (const char* said : {"sunsethills-skin.bar", "sunsethills-wallpaper.png",
                           "sunsethills-incomingcall-snd.mid", "sunset-qtheme.cdf"})
    EXPECT_TRUE(names.count(said)) << said << " is what the manual says";
}

// Compares the whole list, order included, in both forms, so a tag file added to the tree needs
// both expectations changed.
TEST(Zel, ModelsListsTheTagFilesOfTheTree) {
  CTempFolder temp;
  ProcessResult run = RunZelCommand(temp, {"models"});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Heron_H350\nKestrel_K200\n");
  ProcessResult json = RunZelCommand(temp, {"models", "--json"});
  EXPECT_EQ(json.out, "[\"Heron_H350\",\"Kestrel_K200\"]\n");
}

TEST(Zel, AnInstalledZelFindsItsTreeInTheLibraryFolder) {
  SKIP_FOR_WINDOWS_BUILD(
      "cmake --install lays out the Linux tree; scripts/test-windows.sh installs the Windows one");
  CTempFolder temp;
  // Installs into one folder and renames it before the run. A zel that remembered the path of its
  // installation would fail, while one that looks from its own folder finds ../lib/zel again.
  std::string prefix = temp / "prefix";
  ProcessResult install =
      RunProcess({ZEL_CMAKE_COMMAND, {"--install", ZEL_BINARY_DIR, "--prefix", prefix}, "", {}});
  ASSERT_TRUE(install.exited && install.exitCode == 0) << install.out << install.err;
  fs::rename(prefix, temp / "moved");
  std::string output = temp / "out.zip";
  // Starts the moved program itself and not CliProgram(), whose tree would be that of the build.
  ProcessResult run = RunProcess({temp / "moved/bin/zel",
                                  {"convert", ExamplePackage("harbour_night"), output},
                                  temp.Path(),
                                  {{"TEMP", temp.Path()}}});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(output));
}

// The three variables are removed, not left as the person running the tests has them, so that the
// programs turn to their fallback folder under /tmp.
const std::map<std::string, std::optional<std::string>> kNoTemporaryVariables = {
    {"TEMP", std::nullopt}, {"TMP", std::nullopt}, {"TMPDIR", std::nullopt}};

// Runs the program in the folder as the given user, by default without a temporary variable.
ProcessResult RunAsUser(
    uid_t user, const std::string& program, const std::vector<std::string>& arguments,
    const std::string& folder,
    const std::map<std::string, std::optional<std::string>>& environment = kNoTemporaryVariables) {
  std::string id = std::to_string(user);
  // User and group get the same number, and the supplementary groups are dropped, since those of
  // root would otherwise stay and could open files that the user may not reach.
  std::vector<std::string> all = {"--reuid=" + id, "--regid=" + id, "--clear-groups", program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProcess({"setpriv", all, folder, environment});
}

// Every folder from the root down to the path can be passed by any user.
bool OpenToEveryone(const fs::path& path) {
  // Walks from the path up through its parents and stops at the first one without the execute bit
  // for others, the bit that lets a user pass through a folder.
  for (fs::path at = path; !at.empty(); at = at.parent_path()) {
    if ((fs::status(at).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
    // The parent of the root is the root again, so without this the loop would not end for an
    // absolute path. A relative path ends as it becomes empty.
    if (at == at.root_path()) break;
  }
  return true;
}

// A folder of the test given to the user, holding a copy of an example package.
std::string FolderOfUser(const CTempFolder& temp, uid_t user) {
  std::string folder = temp / "user";
  fs::create_directories(folder + "/packages");
  fs::copy_file(ExamplePackage("harbour_night"), folder + "/packages/harbour_night.zip");
  // The walk below yields what is in the folder but not the folder itself, so that one is handed
  // over first. Giving files to another user takes root, so callers ask WhyNotAsOtherUsers
  // beforehand.
  EXPECT_EQ(::chown(folder.c_str(), user, user), 0);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    EXPECT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
  return folder;
}

// Whether the test may run programs as users of their own, whose fallback folders it removes
// and makes: root may, if those users can reach the programs and the test's folders.
std::string WhyNotAsOtherUsers(const CTempFolder& temp) {
  // The result is the reason to skip, and an empty one means that the test can run. The cheap
  // conditions come first; the permissions of the test's folder are changed only once root is
  // sure.
  if (TestsWindowsBuild()) return "not for the Windows build: POSIX user ids and permission bits";
  if (::geteuid() != 0) return "only root can run the commands as a user of their own";
  // Adds the two bits to those the folder has, so that the other user can pass through it to a
  // path that he knows.
  fs::permissions(temp.Path(), fs::perms::others_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  // For the folders the bit means that they can be passed, for the program file that it can be
  // run.
  for (const std::string& path : {temp.Path(), DistFolder(), std::string(CliProgram())}) {
    if (!OpenToEveryone(fs::path(path).parent_path()) || !OpenToEveryone(path))
      return "another user cannot reach " + path;
  }
  return "";
}

// The fallback folder of a user without temporary variables is shared by ZEL and by zel: after
// any command ran first, it is still private to the user and ZEL still converts in it.
TEST(Zel, WhatRunsFirstWithoutTemporaryVariablesLeavesTheFallbackPrivateForZel) {
  CTempFolder temp;
  if (std::string why = WhyNotAsOtherUsers(temp); !why.empty()) GTEST_SKIP() << why;
  // A user id of no account, which no other test uses, so that its fallback is this test's.
  const uid_t user = 64998;
  // This path is outside the test's own folder and is fixed by the user id, so the test has to
  // remove it itself, before each case and at the end.
  const std::string fallback = "/tmp/ZelTmp-" + std::to_string(user);
  const std::string folder = FolderOfUser(temp, user);
  const std::string package = folder + "/packages/harbour_night.zip";
  const std::string converted = folder + "/converted.zip";
  struct Case {
    std::string label;
    std::string program;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"ZEL", ZelProgram(), {package, folder + "/first.zip"}},
      {"zel check", CliProgram(), {"check", package}},
      {"zel convert", CliProgram(), {"convert", package, folder + "/first.zip"}},
      {"zel preview", CliProgram(), {"preview", converted, "-o", folder + "/first.png"}},
      {"a catalog",
       CliProgram(),
       {"convert", folder + "/packages", "--output-dir", folder + "/catalog"}},
  };
  // The package to draw is made with a temporary folder of its own, away from the fallback.
  fs::create_directories(folder + "/tmp");
  // Made by root after FolderOfUser handed over the rest, so it needs its own change of owner
  // before the user can write in it.
  ASSERT_EQ(::chown((folder + "/tmp").c_str(), user, user), 0);
  // The environment given here takes the place of the default one, and its TEMP keeps this run off
  // the fallback.
  ProcessResult made = RunAsUser(user, CliProgram(), {"convert", package, converted}, folder,
                                 {{"TEMP", folder + "/tmp"}});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const Case& c : cases) {
    // Removes what an earlier case wrote, so each starts alike. converted.zip is not in the list,
    // because the preview case draws it.
    for (const char* left : {"/catalog", "/first.zip", "/first.png", "/then.zip"})
      fs::remove_all(folder + left);
    // Now the program of the case is the one that has to make the fallback, and with it decides
    // the owner and the permissions that ZEL meets afterwards.
    fs::remove_all(fallback);
    // ZEL is started in the folder of its tree, zel in the folder of the user.
    ProcessResult first =
        RunAsUser(user, c.program, c.arguments, c.program == ZelProgram() ? DistFolder() : folder);
    EXPECT_EQ(first.exitCode, 0) << c.label << ": " << first.out << first.err;
    ProcessResult zel =
        RunAsUser(user, ZelProgram(), {package, folder + "/then.zip"}, DistFolder());
    EXPECT_EQ(zel.exitCode, 0) << c.label << ", then ZEL: " << zel.out;
    // Number 3 is ZEL's error for a temporary folder that it cannot make, which is what it would
    // report if the first program had left the fallback unfit for it.
    EXPECT_EQ(zel.out.find("ERRO:3:"), std::string::npos) << c.label << ", then ZEL: " << zel.out;
    struct stat status {};
    // lstat looks at the name itself, so a link put there in place of a folder would fail the next
    // check and not be followed.
    ASSERT_EQ(::lstat(fallback.c_str(), &status), 0) << c.label;
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << c.label;
    EXPECT_EQ(status.st_uid, user) << c.label;
    // The mask keeps the set-id and sticky bits too, so the mode must be 0700 and nothing more.
    EXPECT_EQ(status.st_mode & 07777, 0700u) << c.label << ": the fallback is the user's alone";
  }
  fs::remove_all(fallback);
}

// A fallback folder that someone else made first, open to all, is used by neither program.
TEST(Zel, AFallbackNotPrivateToTheUserIsRefusedByZelAsByZEL) {
  CTempFolder temp;
  if (std::string why = WhyNotAsOtherUsers(temp); !why.empty()) GTEST_SKIP() << why;
  // Differs from the id of the test above, so the two have different fallback folders even if they
  // run at the same time.
  const uid_t user = 64999;
  const std::string fallback = "/tmp/ZelTmp-" + std::to_string(user);
  const std::string folder = FolderOfUser(temp, user);
  const std::string package = folder + "/packages/harbour_night.zip";
  fs::remove_all(fallback);
  // The test runs as root, so the folder belongs to root and not to the user. create_directory
  // gives false if the folder exists, so this also proves that it is new.
  ASSERT_TRUE(fs::create_directory(fallback));
  // Set afterwards because the mode of a new folder is narrowed by the umask; this makes it
  // exactly 0777, the value compared at the end.
  fs::permissions(fallback, fs::perms::all);
  const std::string refused =
      "a private temporary folder cannot be made (ZEL_CMD_Temp_folder_not_created)";
  struct Case {
    std::string label;
    std::vector<std::string> arguments;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"zel check", {"check", package}, refused},
      {"zel check --json",
       {"check", package, "--json"},
       "\"key\":\"ZEL_CMD_Temp_folder_not_created\""},
      {"zel convert", {"convert", package, folder + "/out.zip"}, refused},
      {"a catalog",
       {"convert", folder + "/packages", "--output-dir", folder + "/catalog"},
       "ZEL_CMD_Temp_folder_not_created"},
  };
  for (const Case& c : cases) {
    ProcessResult run = RunAsUser(user, CliProgram(), c.arguments, folder);
    EXPECT_EQ(run.exitCode, 1) << c.label << ": " << run.out << run.err;
    // The two outputs are searched as one, since the place of the message depends on the command:
    // --json, for example, puts it into the object on standard output.
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos)
        << c.label << ": " << run.out << run.err;
  }
  ProcessResult zel = RunAsUser(user, ZelProgram(), {package, folder + "/out.zip"}, DistFolder());
  EXPECT_EQ(zel.exitCode, 1);
  // ZEL refuses the same folder under a name and number of its own, where zel uses a key without a
  // number.
  EXPECT_NE(zel.out.find("ERRO:3:ZEL_MSG_NTemp_not_created"), std::string::npos) << zel.out;
  EXPECT_FALSE(fs::exists(folder + "/out.zip"));
  struct stat status {};
  ASSERT_EQ(::lstat(fallback.c_str(), &status), 0);
  // The refusal must leave the folder untouched: still root's, still 0777 and still empty. A
  // program that repaired the mode or took the folder over would fail here.
  EXPECT_EQ(status.st_uid, 0u) << "left to its owner";
  EXPECT_EQ(status.st_mode & 07777, 0777u) << "left as it is";
  EXPECT_TRUE(fs::is_empty(fallback)) << "nothing is written into it";
  // The folder lies in /tmp, where the cleanup of the test's own folder does not reach it.
  fs::remove_all(fallback);
}

}  // namespace
