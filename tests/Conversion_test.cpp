// End-to-end tests of whole conversions of the example packages through the real ZEL program.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZelRun.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// A plain successful run prints exactly kStarted + kSucceeded on standard output. The tests
// compare the bytes, so the order in each line end counts: the newline comes first and the
// carriage return after it.
const std::string kStarted = "INFO:0:ZEL_MSG_Started\n\r";
const std::string kSucceeded = "_END:0:ZEL_MSG_Conversion_succesful\n\r";
const std::string kHeartbeat = "PROG:100:\n\r";

std::string ExamplePackage(const std::string& name) {
  return std::string(ZEL_E2E_EXAMPLES) + "/" + name + ".zip";
}

// Keyed by name, so two packages compare equal when they hold the same names and bytes, whatever
// the order of their entries. Should a name occur twice, the later entry's bytes replace the
// earlier ones.
std::map<std::string, std::string> EntriesOf(const std::string& package) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : ReadZipFixture(package)) entries[entry.name] = entry.bytes;
  return entries;
}

bool HasEntryEndingIn(const std::vector<ZipFixtureRead>& entries, const std::string& end) {
  for (const auto& entry : entries) {
    const std::string& name = entry.name;
    // The size check has to come first: for a name shorter than the ending the subtraction would
    // wrap around and compare() would throw. With "theme-skin.bar" (14 characters) and "-skin.bar"
    // (9) the comparison starts at 5.
    if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
      return true;
  }
  return false;
}

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp() also keeps the test body from running, so without the compiler the tests
    // of this fixture count as skipped, not failed.
    if (!fs::exists(DistFolder() + "/themec.exe"))
      GTEST_SKIP() << "the theme compiler is not in the runnable tree";
  }
  // The two paths go first and the options after them. The work tree appears below m_temp. The
  // folder of Output() is not created here: a test that expects success must create "out dir"
  // before the call.
  ProcessResult Convert(const std::string& example, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {ExamplePackage(example), Output()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunZel({arguments, m_temp.Path(), "", "", {}});
  }
  // Both the folder and the file name hold a space. The file name without its ending also names
  // the theme descriptor inside the package, "converted theme.cdf".
  std::string Output() const { return m_temp / "out dir/converted theme.zip"; }
  CTempFolder m_temp;
};

TEST_F(ConversionTest, EveryExamplePackageConverts) {
  fs::create_directories(m_temp / "out dir");
  for (const std::string example : {"amber_dusk", "harbour_night"}) {
    // Both examples write to the same path, so a package left by the first must not be read as the
    // result of the second. Removing a file that does not exist is no error.
    fs::remove(Output());
    ProcessResult result = Convert(example, {});
    ASSERT_TRUE(result.exited) << example;
    EXPECT_EQ(result.exitCode, 0) << example;
    EXPECT_EQ(result.out, kStarted + kSucceeded) << example;
    EXPECT_EQ(result.err, "") << example;
    std::vector<ZipFixtureRead> entries = ReadZipFixture(Output());
    EXPECT_TRUE(HasEntryEndingIn(entries, "-skin.bar")) << example;
    EXPECT_TRUE(HasEntryEndingIn(entries, "converted theme.cdf")) << example;
    for (const auto& entry : entries) {
      EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos)
          << example << ": the package is flat, yet holds " << entry.name;
    }
  }
}

TEST_F(ConversionTest, WithoutRemovalTheWorkTreeStays) {
  fs::create_directories(m_temp / "out dir");
  ProcessResult result = Convert("amber_dusk", {});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.out, kStarted + kSucceeded);
  EXPECT_TRUE(fs::is_directory(m_temp / "ZEL-Temp/QTheme"));
  EXPECT_TRUE(fs::is_directory(m_temp / "ZEL-Temp/NTheme"));
  // The compiler's log lies in the temporary folder beside the work tree, on both systems.
  EXPECT_TRUE(fs::is_regular_file(m_temp / "ZEL_log.txt"));
}

TEST_F(ConversionTest, RemovalAfterSuccessDeletesTheWholeWorkTreeButNotTheLock) {
  fs::create_directories(m_temp / "out dir");
  ProcessResult result = Convert("amber_dusk", {"-c"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kStarted + kSucceeded);
  EXPECT_TRUE(fs::exists(Output()));
  EXPECT_FALSE(fs::exists(m_temp / "ZEL-Temp"));
  // The lock file lies beside ZEL-Temp and not inside it, so deleting the tree leaves it in place.
  EXPECT_TRUE(fs::is_regular_file(m_temp / "ZEL-Temp.lock"));
}

// However long the run takes, the heartbeat lines carry no text and the end line comes last.
TEST_F(ConversionTest, HeartbeatLinesFallBetweenTheStartAndTheEnd) {
  fs::create_directories(m_temp / "out dir");
  // "-l" takes the argument after it as its value, so "log value" is not checked as an option of
  // its own.
  ProcessResult result = Convert("harbour_night", {"-p", "-l", "log value", "-c"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  // Must stop the test here: with a shorter output the subtractions below would wrap around and
  // substr() could throw.
  ASSERT_GE(result.out.size(), kStarted.size() + kSucceeded.size());
  EXPECT_EQ(result.out.substr(0, kStarted.size()), kStarted);
  EXPECT_EQ(result.out.substr(result.out.size() - kSucceeded.size()), kSucceeded);
  std::string middle =
      result.out.substr(kStarted.size(), result.out.size() - kStarted.size() - kSucceeded.size());
  // Walks the middle in steps of one heartbeat line, 11 bytes: two heartbeats make 22 bytes,
  // compared at 0 and at 11. An empty middle passes, since a fast run may print none, and a
  // remainder shorter than 11 bytes fails the comparison.
  for (size_t at = 0; at < middle.size(); at += kHeartbeat.size()) {
    EXPECT_EQ(middle.substr(at, kHeartbeat.size()), kHeartbeat) << "between the lines: " << middle;
  }
}

TEST_F(ConversionTest, AMissingOutputFolderFailsWithoutAPackage) {
  // "out dir" is deliberately not created here, so the run gets past its start line and fails when
  // it comes to the package.
  ProcessResult result = Convert("amber_dusk", {"-p"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.substr(0, kStarted.size()), kStarted);
  // Searched for and not compared as a whole, because "-p" may put heartbeat lines after the start
  // line. The error line and the end line must still follow each other directly.
  EXPECT_NE(result.out.find("ERRO:20:ZEL_MSG_Zip_problem\n\r_END:24:ZEL_MSG_Conversion_failed\n\r"),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(Output()));
}

// The package each example gives when it is converted alone on a fresh work tree.
std::map<std::string, std::string> ConvertedAlone(const CTempFolder& temp,
                                                  const std::string& example) {
  std::string base = temp / ("alone/" + example);
  // The descriptor is named after the package, so whatever is compared with this result must also
  // be written to a file called theme.zip.
  std::string output = base + "/theme.zip";
  fs::create_directories(base);
  ProcessResult result = RunZel({{ExamplePackage(example), output}, base, "", "", {}});
  EXPECT_EQ(result.out, kStarted + kSucceeded) << example << " alone";
  std::map<std::string, std::string> entries = EntriesOf(output);
  // Guards the comparisons made later: two empty maps would be equal and hide a failed conversion.
  EXPECT_FALSE(entries.empty()) << example << " alone";
  return entries;
}

// Runs that share one temporary folder take turns on its work tree; each one that cleans up
// after itself hands the next a fresh tree, so every package is the one it would be alone.
TEST_F(ConversionTest, RunsSideBySideOnOneWorkTreeEachGiveTheirOwnPackage) {
  const std::vector<std::string> examples = {"amber_dusk", "harbour_night"};
  std::map<std::string, std::map<std::string, std::string>> alone;
  for (const auto& example : examples) alone[example] = ConvertedAlone(m_temp, example);
  std::string shared = m_temp / "shared";
  fs::create_directories(shared);
  constexpr int kRuns = 8;
  // Each run gets a folder of its own, while the file name stays theme.zip to match the packages
  // converted alone.
  auto outputOf = [&](int i) { return m_temp / ("side/" + std::to_string(i) + "/theme.zip"); };
  // Sized before the threads start, so that each one writes only its own element and the vector
  // never reallocates under them.
  std::vector<ProcessResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    fs::create_directories(fs::path(outputOf(i)).parent_path());
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference and stays alive until the joins below.
    runs.emplace_back([&, i] {
      results[i] =
          RunZel({{ExamplePackage(examples[i % 2]), outputOf(i), "-c"}, shared, "", "", {}});
    });
  }
  for (auto& run : runs) run.join();
  for (int i = 0; i < kRuns; ++i) {
    std::string label = "run " + std::to_string(i) + " of " + examples[i % 2];
    EXPECT_EQ(results[i].out, kStarted + kSucceeded) << label;
    EXPECT_EQ(results[i].err, "") << label;
    EXPECT_TRUE(EntriesOf(outputOf(i)) == alone[examples[i % 2]]) << label;
  }
  // Every run was given "-c", so whichever comes last leaves no work tree behind.
  EXPECT_FALSE(fs::exists(shared + "/ZEL-Temp"));
}

// A conversion that kept its work tree (no "-c") must not lend its files to the next package.
TEST_F(ConversionTest, ALaterConversionPacksNoFileOfAnEarlierOne) {
  std::map<std::string, std::string> expected = ConvertedAlone(m_temp, "harbour_night");
  std::string shared = m_temp / "shared";
  fs::create_directories(shared);
  std::string first = m_temp / "first/theme.zip";
  std::string second = m_temp / "second/theme.zip";
  fs::create_directories(m_temp / "first");
  fs::create_directories(m_temp / "second");
  // Run without "-c" on purpose: the files of amber_dusk are still in the shared work tree when
  // the second conversion starts.
  ASSERT_EQ(RunZel({{ExamplePackage("amber_dusk"), first}, shared, "", "", {}}).out,
            kStarted + kSucceeded);
  ASSERT_EQ(RunZel({{ExamplePackage("harbour_night"), second}, shared, "", "", {}}).out,
            kStarted + kSucceeded);
  std::map<std::string, std::string> entries = EntriesOf(second);
  // Names each surplus entry for the failure message. The comparison of the maps after it also
  // catches missing entries and differing bytes.
  for (const auto& [name, bytes] : entries) {
    EXPECT_EQ(expected.count(name), 1u) << "the second package also holds " << name;
  }
  EXPECT_TRUE(entries == expected);
}

// On Linux a '\' is part of a folder's name: a work tree below "a\b" is that folder's, even
// beside a real "a/b" that holds a work tree of another theme. On Windows "a\b" is "a/b", whose
// work tree the run takes over without packing any file of the other theme.
TEST_F(ConversionTest, ATemporaryFolderWithABackslashInItsNameIsItsOwn) {
  std::map<std::string, std::string> expected = ConvertedAlone(m_temp, "harbour_night");
  std::string other = m_temp / "a/b";
  fs::create_directories(other);
  std::string decoy = m_temp / "decoy.zip";
  ASSERT_EQ(RunZel({{ExamplePackage("amber_dusk"), decoy}, other, "", "", {}}).out,
            kStarted + kSucceeded);
  std::string temp = m_temp / "a\\b";
  fs::create_directories(temp);
  // Named as the package converted alone, whose theme descriptor is named after it.
  std::string output = m_temp / "own/theme.zip";
  fs::create_directories(m_temp / "own");
  ProcessResult result = RunZel({{ExamplePackage("harbour_night"), output}, temp, "", "", {}});
  EXPECT_EQ(result.out, kStarted + kSucceeded);
  EXPECT_TRUE(EntriesOf(output) == expected);
  EXPECT_EQ(fs::is_directory(temp + "/ZEL-Temp/QTheme"), !TestsWindowsBuild());
  EXPECT_TRUE(fs::is_directory(other + "/ZEL-Temp/QTheme"));
}

// An MS-DOS date-time (date in the high 16 bits) of local fields, as a zip entry stores them.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  return date << 16 | static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
}

// The entries a conversion makes: the descriptors and the compiled skin. The others are content
// files taken from the input.
bool MadeByTheRun(const std::string& name) {
  auto endsWith = [&name](const std::string& end) {
    return name.size() >= end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  return endsWith(".cdf") || endsWith("-skin.bar");
}

// The one time stamp of every entry of the example package.
uint32_t ExampleStamp(const std::string& example) {
  std::set<uint32_t> stamps;
  for (const auto& entry : ReadZipFixture(ExamplePackage(example))) stamps.insert(entry.dosDate);
  EXPECT_EQ(stamps.size(), 1u) << example << ": the example's entries carry one time";
  return stamps.empty() ? 0 : *stamps.begin();
}

struct EpochCase {
  std::string zone;  // TZ of the run
  uint32_t stamp;    // 1759500001 (2025-10-03 14:00:01 UTC) in that zone's local time
};

// The entries a run makes carry SOURCE_DATE_EPOCH in the local time of the run, and the entries
// taken from the input, older than it, keep the input's times. The moment lies after the
// example's time in every zone and before the clock of any machine that runs this.
TEST_F(ConversionTest, SourceDateEpochStampsTheMadeEntriesAndOlderInputEntriesKeepTheirs) {
  SKIP_FOR_WINDOWS_BUILD("the time zone of a run is set through TZ");
  const uint32_t input = ExampleStamp("amber_dusk");
  const std::vector<EpochCase> cases = {
      {"UTC0", DosDateTime(2025, 10, 3, 14, 0, 0)},
      {"JST-9", DosDateTime(2025, 10, 3, 23, 0, 0)},
      {"EST5EDT,M3.2.0,M11.1.0", DosDateTime(2025, 10, 3, 10, 0, 0)}};
  for (const auto& c : cases) {
    std::string output = m_temp / ("zone " + std::to_string(&c - cases.data()) + "/theme.zip");
    fs::create_directories(fs::path(output).parent_path());
    ProcessResult result = RunZel({{ExamplePackage("amber_dusk"), output},
                                   m_temp.Path(),
                                   "",
                                   "",
                                   {{"SOURCE_DATE_EPOCH", "1759500001"}, {"TZ", c.zone}}});
    ExpectRun(result, 0, kStarted + kSucceeded, c.zone);
    std::map<bool, int> counted;
    for (const auto& entry : ReadZipFixture(output)) {
      bool made = MadeByTheRun(entry.name);
      ++counted[made];
      EXPECT_EQ(entry.dosDate, made ? c.stamp : input) << c.zone << ": " << entry.name;
    }
    EXPECT_GT(counted[true], 0) << c.zone;
    EXPECT_GT(counted[false], 0) << c.zone;
  }
}

// A moment before every time of the input is the time of every entry, so that runs at different
// times give the same bytes.
TEST_F(ConversionTest, ASourceDateEpochBeforeTheInputStampsEveryEntryAndRunsGiveOneBytes) {
  const uint32_t input = ExampleStamp("harbour_night");
  std::vector<std::string> outputs;
  for (int run = 0; run < 2; ++run) {
    if (run > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    outputs.push_back(m_temp / ("run " + std::to_string(run) + "/theme.zip"));
    fs::create_directories(fs::path(outputs.back()).parent_path());
    ProcessResult result = RunZel({{ExamplePackage("harbour_night"), outputs.back()},
                                   m_temp.Path(),
                                   "",
                                   "",
                                   {{"SOURCE_DATE_EPOCH", "1600000000"}}});
    ExpectRun(result, 0, kStarted + kSucceeded, "run " + std::to_string(run));
  }
  std::vector<ZipFixtureRead> entries = ReadZipFixture(outputs[0]);
  ASSERT_FALSE(entries.empty());
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.dosDate, entries[0].dosDate) << entry.name;
    EXPECT_NE(entry.dosDate, input) << entry.name;
  }
  EXPECT_EQ(ReadFileBytes(outputs[0]), ReadFileBytes(outputs[1]));
}

// A value that is no count of seconds changes nothing: the made entries carry the time they
// were written, as without the variable, and the console says what it always says.
TEST_F(ConversionTest, ASourceDateEpochThatIsNoCountOfSecondsIsIgnored) {
  SKIP_FOR_WINDOWS_BUILD("the local time of the run is compared with this process's");
  for (const std::string value : {"1.6e9", "-1600000000", "1600000000 ", "soon"}) {
    std::time_t before = std::time(nullptr) - 2;
    std::tm local = *std::localtime(&before);
    uint32_t earliest = DosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour, local.tm_min, local.tm_sec);
    std::string output = m_temp / "ignored/theme.zip";
    fs::create_directories(fs::path(output).parent_path());
    fs::remove(output);
    ProcessResult result = RunZel({{ExamplePackage("amber_dusk"), output},
                                   m_temp.Path(),
                                   "",
                                   "",
                                   {{"SOURCE_DATE_EPOCH", value}}});
    ExpectRun(result, 0, kStarted + kSucceeded, value);
    for (const auto& entry : ReadZipFixture(output)) {
      if (!MadeByTheRun(entry.name)) continue;
      EXPECT_GE(entry.dosDate, earliest) << value << ": " << entry.name;
    }
  }
}

// The entries of a package, in their order, by name and bytes.
std::vector<std::pair<std::string, std::string>> OrderedEntriesOf(const std::string& package) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : ReadZipFixture(package)) entries.emplace_back(entry.name, entry.bytes);
  return entries;
}

// The Windows build's ZEL.exe gives the packages that this Linux build's ZEL gives: the same
// entries in the same order holding the same bytes.
TEST_F(ConversionTest, TheWindowsBuildGivesTheLinuxBuildsPackages) {
  if (!TestsWindowsBuild()) GTEST_SKIP() << "compares the Windows build with this one";
  const std::string linuxZel = std::string(ZEL_DIST_DIR) + "/ZEL";
  ASSERT_TRUE(fs::exists(linuxZel));
  for (const std::string example : {"amber_dusk", "harbour_night"}) {
    std::string windowsOut = m_temp / ("windows/" + example + "/theme.zip");
    std::string linuxOut = m_temp / ("linux/" + example + "/theme.zip");
    fs::create_directories(fs::path(windowsOut).parent_path());
    fs::create_directories(fs::path(linuxOut).parent_path());
    ProcessResult onWindows =
        RunZel({{ExamplePackage(example), windowsOut, "-c"}, m_temp / "windows", "", "", {}});
    EXPECT_EQ(onWindows.out, kStarted + kSucceeded) << example << " on Windows";
    ProcessResult onLinux = RunProcess({linuxZel,
                                        {ExamplePackage(example), linuxOut, "-c"},
                                        ZEL_DIST_DIR,
                                        {{"TEMP", m_temp / "linux"}}});
    EXPECT_EQ(onLinux.out, kStarted + kSucceeded) << example << " on Linux";
    auto windowsEntries = OrderedEntriesOf(windowsOut);
    EXPECT_FALSE(windowsEntries.empty()) << example;
    EXPECT_TRUE(windowsEntries == OrderedEntriesOf(linuxOut)) << example << ": the packages differ";
  }
}

}  // namespace
