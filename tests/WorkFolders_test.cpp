// End-to-end tests of the work tree: where it goes, who may own it, and runs side by side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ZelRun.h"
#include "testing/LockWatch.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// Each test starts the real program as a child process, compares its whole console output or the
// telling parts of it, and then looks on disk at what the run left. The fixture gives a test its
// own temp folder, and Run hands that folder to the child as TEMP, so the work tree and its lock
// land where the test can inspect them. Runs are steered to one of two failures: an input that
// does not exist, or a package from WritePackage that stops at its model. Tests that need the lock
// or the shared fallback folder hold a CHeldLock meanwhile.
const std::string kInputMissing =
    "INFO:0:ZEL_MSG_Started\n\rERRO:1:ZEL_MSG_Ndt_file_not_exist\n\r"
    "_END:24:ZEL_MSG_Conversion_failed\n\r";
// Expected of a package from WritePackage: the input is accepted and the run fails only when it
// looks for the model's tag file.
const std::string kNoTagFile =
    "INFO:0:ZEL_MSG_Started\n\rERRO:24:ZEL_MSG_Convtag_does_not_exists\n\r"
    "_END:24:ZEL_MSG_Conversion_failed\n\r";
const std::string kFailedEnd = "_END:24:ZEL_MSG_Conversion_failed\n\r";

// The size test must come first: with a text of 3 bytes and an end of 5, the unsigned subtraction
// would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A package that passes the input step and names a model without a tag file.
std::string WritePackage(const CTempFolder& temp, const std::string& name) {
  // The name goes into the XML as it is, so it must hold no markup characters. "Side3" gives the
  // model "No_Such_Model_Side3".
  const std::string spc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n"
      "  <txt label=\"Title:\" value=\"" +
      name +
      "\"/>\n"
      "  <model value=\"No_Such_Model_" +
      name +
      "\"/>\n"
      "  <res key=\"text_colors\" file=\"scheme.col\"/>\n</theme>\n";
  const std::string col = name +
                          "\nNorvek skin scheme\nformat 2\ndisplay 128x160\ncolours 1\n"
                          "red green blue flag (flag 0: keep the handset colour)\n1 2 3 1\n";
  std::string path = temp / ("packages/" + name + ".zip");
  // An existing folder is accepted, so one test can write several packages.
  fs::create_directories(temp / "packages");
  EXPECT_TRUE(WriteZipFixture(path, {{"config.spc", spc}, {"scheme.col", col}}));
  return path;
}

// A user id that is not the one running the tests.
uid_t OtherUser() { return ::geteuid() == 65534 ? 65533 : 65534; }

// Reads the entry itself, not the target of a link. The mask keeps the special bits too, so a
// comparison with owner_all accepts mode 0700 but not 01700.
fs::perms PermissionsOf(const fs::path& path) {
  return fs::symlink_status(path).permissions() & fs::perms::mask;
}

// An exclusive flock held by this test process, like a run that is still converting.
class CHeldLock {
 public:
  // Creates the file when it is missing, so a test can take the lock before any run has started.
  // The flock call blocks until a present holder lets go. O_CLOEXEC matters because a started
  // program that inherited the descriptor would keep the lock alive after Release. On failure the
  // object holds nothing, which IsHeld tells.
  explicit CHeldLock(const std::string& path)
      : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) Release();
  }
  ~CHeldLock() { Release(); }
  // Two copies would share one descriptor, and the first to go would drop the lock under the
  // other.
  CHeldLock(const CHeldLock&) = delete;
  CHeldLock& operator=(const CHeldLock&) = delete;
  bool IsHeld() const { return m_fd >= 0; }
  // Closing the only descriptor drops the flock. Setting it to -1 makes a second call do nothing,
  // so the destructor may follow an explicit Release.
  void Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

class WorkFoldersTest : public ::testing::Test {
 protected:
  // The empty fields let ZelRequest fill in the runnable tree as current folder and ZEL as
  // program.
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return RunZel({arguments, m_temp.Path(), "", "", {}});
  }
  std::string WorkRoot() const { return m_temp / "ZEL-Temp"; }
  // Held by a test that uses the fallback folder, which all runs of one user (on Windows: of
  // one wine prefix) share, so that tests run side by side take turns on it.
  std::string FallbackTurn() const {
    // The lock file lies one level above the test's own folder, so tests whose folders have the
    // same parent meet at one file: /tmp/x gives /tmp/fallback-folder.turn.
    return (fs::path(m_temp.Path()).parent_path() / "fallback-folder.turn").string();
  }
  CTempFolder m_temp;
};

// Windows keeps the folders private by their access lists, which the Linux side cannot read.
TEST_F(WorkFoldersTest, TheWorkTreeIsPrivateAndTheLockLiesBesideIt) {
  ExpectRun(Run({"no-such-input.zip", "out.zip"}), 1, kInputMissing, "fresh temp folder");
  // The empty string stands for the work root itself. The folders must be there although the run
  // stopped at its input.
  for (const std::string folder : {"", "/QTheme", "/NTheme"}) {
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(WorkRoot() + folder))) << "ZEL-Temp" << folder;
    if (!TestsWindowsBuild()) {
      EXPECT_EQ(PermissionsOf(WorkRoot() + folder), fs::perms::owner_all) << "ZEL-Temp" << folder;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(m_temp / "ZEL-Temp.lock"));
}

// Windows asks TEMP and TMP only; without them it takes its fallback folder.
TEST_F(WorkFoldersTest, TempIsAskedFirstThenTmpThenTmpdir) {
  CTempFolder tmp;
  CTempFolder tmpdir;
  // Taken before the loop below deletes trees, since on Windows one of them is the shared fallback
  // tree that another test may be using.
  CHeldLock turn(FallbackTurn());
  ASSERT_TRUE(turn.IsHeld());
  const std::string fallback = FallbackTempBase();
  struct Case {
    std::string label;
    std::map<std::string, std::optional<std::string>> environment;
    std::string base;
  };
  const std::vector<Case> cases = {
      {"TEMP set",
       {{"TEMP", m_temp.Path()}, {"TMP", tmp.Path()}, {"TMPDIR", tmpdir.Path()}},
       m_temp.Path()},
      {"TEMP unset",
       {{"TEMP", std::nullopt}, {"TMP", tmp.Path()}, {"TMPDIR", tmpdir.Path()}},
       tmp.Path()},
      {"TEMP empty", {{"TEMP", ""}, {"TMP", tmp.Path()}, {"TMPDIR", tmpdir.Path()}}, tmp.Path()},
      {"TEMP and TMP unset",
       {{"TEMP", std::nullopt}, {"TMP", std::nullopt}, {"TMPDIR", tmpdir.Path()}},
       TestsWindowsBuild() ? fallback : tmpdir.Path()},
  };
  std::vector<std::string> bases = {m_temp.Path(), tmp.Path(), tmpdir.Path()};
  if (TestsWindowsBuild()) bases.push_back(fallback);
  for (const auto& c : cases) {
    // Without this, a tree left by an earlier case would spoil the next: "TEMP empty" expects the
    // same base as "TEMP unset" and would pass on the leftovers alone.
    for (const auto& base : bases) fs::remove_all(base + "/ZEL-Temp");
    // The temp field stays empty so that ZelRequest adds no TEMP of its own and the case's map
    // alone decides.
    ExpectRun(RunZel({{"no-such-input.zip", "out.zip"}, "", "", "", c.environment}), 1,
              kInputMissing, c.label);
    for (const std::string& base : bases) {
      // Comparing the two truth values checks both directions: the tree must exist under the
      // expected base and be absent under the others.
      EXPECT_EQ(fs::is_directory(base + "/ZEL-Temp/QTheme"), base == c.base)
          << c.label << ": work tree under " << base;
    }
  }
}

TEST_F(WorkFoldersTest, AMissingTempFolderStillEndsWithTheInputCheck) {
  std::string missing = m_temp / "missing";
  ExpectRun(RunZel({{"no-such-input.zip", "out.zip"}, missing, "", "", {}}), 1, kInputMissing,
            "TEMP names a missing folder");
  // The run may not create the folder that TEMP names.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(WorkFoldersTest, ATempFolderPathLongerThan255CharactersWorks) {
  std::string deep = m_temp.Path();
  // Four parts of 80 letters, each with its slash, add 324 characters, so the total passes 255
  // whatever the base is, while each single name stays within the usual limit of 255.
  for (int i = 0; i < 4; ++i) deep += "/" + std::string(80, static_cast<char>('k' + i));
  fs::create_directories(deep);
  ASSERT_GT(deep.size(), 255u);
  // The package and the output stay in the short folder, so only TEMP is long.
  std::string package = WritePackage(m_temp, "LongTemp");
  ExpectRun(RunZel({{package, m_temp / "out.zip"}, deep, "", "", {}}), 1, kNoTagFile, "long TEMP");
  EXPECT_TRUE(fs::is_directory(deep + "/ZEL-Temp/QTheme"));
  EXPECT_TRUE(fs::is_directory(deep + "/ZEL-Temp/NTheme"));
}

TEST_F(WorkFoldersTest, ALongCurrentFolderWorks) {
  SKIP_FOR_WINDOWS_BUILD(
      "a Windows process has no current folder longer than MAX_PATH; wine "
      "starts it in C:\\windows instead");
  std::string deep = m_temp.Path();
  for (int i = 0; i < 4; ++i) deep += "/" + std::string(80, static_cast<char>('p' + i));
  fs::create_directories(deep);
  // TEMP is the short test folder here, which leaves the current folder as the only long path.
  ExpectRun(RunZel({{"no-such-input.zip", "out.zip"}, m_temp.Path(), deep, "", {}}), 1,
            kInputMissing, "long current folder");
}

TEST_F(WorkFoldersTest, ALaterRunFindsTheWorkTreeAsItWasLeft) {
  ExpectRun(Run({"no-such-input.zip", "out.zip", "-c"}), 1, kInputMissing, "first run");
  // The first run has to come before this line, as a stream does not create the QTheme folder. The
  // temporary stream closes at the end of the statement, so the file is complete when the second
  // run starts.
  std::ofstream(WorkRoot() + "/QTheme/left-behind.txt") << "earlier run";
  std::string package = WritePackage(m_temp, "Second");
  ExpectRun(Run({package, m_temp / "out.zip", "-c"}), 1, kNoTagFile, "second run");
  EXPECT_TRUE(fs::exists(WorkRoot() + "/QTheme/left-behind.txt"))
      << "a failed run removes nothing, even with -c";
}

TEST_F(WorkFoldersTest, AWorkRootThatIsALinkIsNotUsed) {
  fs::create_directories(m_temp / "outside");
  // The link is in place before the first run, so the program meets it instead of making the
  // folder itself.
  fs::create_directory_symlink(m_temp / "outside", WorkRoot());
  std::string package = WritePackage(m_temp, "Linked");
  ProcessResult result = Run({package, m_temp / "out.zip"});
  // An exit code means something only when the process ended by itself. ExpectRun is not used
  // because just the refusal and the last line are checked, not the text between them.
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(EndsWith(result.out, kFailedEnd)) << result.out;
  EXPECT_NE(result.out.find("ERRO:3:ZEL_MSG_NTemp_not_created\n\r"), std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::is_empty(m_temp / "outside")) << "nothing is written through the link";
  EXPECT_TRUE(fs::is_symlink(WorkRoot()));
}

TEST_F(WorkFoldersTest, AWorkRootOfAnotherUserIsNotUsed) {
  fs::create_directories(WorkRoot());
  // Giving a folder away normally takes root, whom folder permissions would not hold back. The
  // empty folder at the end therefore shows more than a denied write.
  if (::chown(WorkRoot().c_str(), OtherUser(), OtherUser()) != 0) {
    GTEST_SKIP() << "this user cannot give a folder to another user";
  }
  std::string package = WritePackage(m_temp, "Foreign");
  ProcessResult result = Run({package, m_temp / "out.zip"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("ERRO:3:ZEL_MSG_NTemp_not_created\n\r"), std::string::npos)
      << result.out;
  EXPECT_TRUE(EndsWith(result.out, kFailedEnd)) << result.out;
  EXPECT_TRUE(fs::is_empty(WorkRoot())) << "nothing is written into a foreign work root";
}

// Every folder from the root down to the path can be passed by any user.
bool OpenToEveryone(const fs::path& path) {
  // The parent of "/" is "/" again, so the break at the root ends the walk for an absolute path; a
  // relative one ends when it becomes empty. For /a/b the loop looks at /a/b, /a and /.
  for (fs::path at = path; !at.empty(); at = at.parent_path()) {
    // On a folder the execute bit is the right to pass through it, so a single 0700 folder on the
    // way gives false.
    if ((fs::status(at).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
    if (at == at.root_path()) break;
  }
  return true;
}

// On Windows the fallback folder is "C:\ZelTmp", which the access lists of its work tree keep
// private to the user.
TEST_F(WorkFoldersTest, WithoutTemporaryVariablesEachUserHasAFallbackFolderOfTheirOwn) {
  const std::map<std::string, std::optional<std::string>> noTemporaryVariables = {
      {"TEMP", std::nullopt}, {"TMP", std::nullopt}, {"TMPDIR", std::nullopt}};
  std::string package = WritePackage(m_temp, "Fallback");
  std::vector<std::string> arguments = {package, m_temp / "out.zip"};
  CHeldLock turn(FallbackTurn());
  ASSERT_TRUE(turn.IsHeld());
  std::string own = FallbackTempBase();
  if (TestsWindowsBuild()) {
    // Removes the old tree first, so that the folder found afterwards was made by this run.
    fs::remove_all(own + "/ZEL-Temp");
    ExpectRun(RunZel({arguments, "", "", "", noTemporaryVariables}), 1, kNoTagFile, "this user");
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(own + "/ZEL-Temp/NTheme"))) << own;
    return;
  }
  ExpectRun(RunZel({arguments, "", "", "", noTemporaryVariables}), 1, kNoTagFile, "this user");
  struct stat status {};
  // lstat does not follow links, so a link at this path fails the folder check below even if it
  // leads to a folder.
  ASSERT_EQ(::lstat(own.c_str(), &status), 0) << own;
  EXPECT_TRUE(S_ISDIR(status.st_mode)) << own;
  EXPECT_EQ(status.st_uid, ::geteuid()) << own;
  EXPECT_EQ(PermissionsOf(own), fs::perms::owner_all) << own;
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(own + "/ZEL-Temp/NTheme")));

  // The same run by another user of the machine, after this one.
  if (::geteuid() != 0) return;
  // The other user has to pass through this folder to reach the package.
  fs::permissions(m_temp.Path(), fs::perms::all);
  bool packageReadable =
      (fs::status(package).permissions() & fs::perms::others_read) != fs::perms::none;
  // Checked beforehand, because a run that cannot reach its program or input would fail for
  // reasons unrelated to the fallback folder. The walk starts at the package's parent, since the
  // package itself is a file and needs the read bit instead.
  if (!OpenToEveryone(DistFolder()) || !OpenToEveryone(fs::path(package).parent_path()) ||
      !packageReadable) {
    GTEST_SKIP() << "another user cannot reach the runnable tree or the package";
  }
  std::string user = std::to_string(OtherUser());
  ProcessRequest other;
  other.program = "setpriv";
  // setpriv switches the user and then becomes ZEL, so the output and exit code are those of ZEL.
  // Clearing the groups keeps root's memberships from opening folders to the other user.
  other.arguments = {"--reuid=" + user, "--regid=" + user, "--clear-groups", ZelProgram()};
  other.arguments.insert(other.arguments.end(), arguments.begin(), arguments.end());
  // This request bypasses ZelRequest, so the current folder and the environment are set by hand.
  other.workFolder = DistFolder();
  other.environment = noTemporaryVariables;
  ExpectRun(RunProcess(other), 1, kNoTagFile, "another user");
  struct stat theirs {};
  // The user id is part of the folder name, for example /tmp/ZelTmp-65534, so the first user's
  // private folder is not in the way.
  ASSERT_EQ(::lstat(("/tmp/ZelTmp-" + user).c_str(), &theirs), 0);
  EXPECT_EQ(theirs.st_uid, OtherUser());
}

TEST_F(WorkFoldersTest, ARunWaitsWhileAnotherHoldsTheWorkTree) {
  SKIP_FOR_WINDOWS_BUILD(
      "wine keeps the waiters of a Windows file lock inside its server, where "
      "this side cannot see them (the runs side by side take turns all the same)");
  if (!fs::exists("/proc/locks")) GTEST_SKIP() << "/proc/locks is not available";
  std::string lockPath = m_temp / "ZEL-Temp.lock";
  // Held before the thread starts, so the run is bound to find the lock taken.
  CHeldLock other(lockPath);
  ASSERT_TRUE(other.IsHeld());
  std::atomic<bool> done{false};
  ProcessResult result;
  std::thread run([&] {
    result = Run({"no-such-input.zip", "out.zip"});
    done = true;
  });
  // The lock file exists by now, because CHeldLock created it. The loop that follows also watches
  // done: a run that ignored the lock would not show up as a waiter, and the test would spin
  // forever.
  std::string inode = InodeOf(lockPath);
  while (!done && !SomeoneWaitsFor(inode)) std::this_thread::yield();
  // Must be read before Release, after which the run may finish rightly.
  bool finishedWhileHeld = done;
  other.Release();
  run.join();
  EXPECT_FALSE(finishedWhileHeld) << "the run went on while another held the work tree";
  ExpectRun(result, 1, kInputMissing, "after the other run let go");
}

// The holder takes the lock the way the build under test does: a flock on Linux, LockFileEx in a
// Windows process under wine.
TEST_F(WorkFoldersTest, ARunKilledWhileHoldingTheLockBlocksNoOne) {
  std::string lockPath = m_temp / "ZEL-Temp.lock";
  if (TestsWindowsBuild()) {
    CTempFolder capture;
    // Declared after the capture folder and so destroyed before it, which keeps the folder in
    // place as long as the holder object exists.
    CChildProcess holder(WindowsParentRequest({"--hold", ProgramPath(lockPath)}), capture.Path());
    ASSERT_TRUE(holder.Started());
    // Its standard output is in text mode: the line ends in "\r\n".
    while (!holder.HasEnded() && ReadFileBytes(capture / "child.out").rfind("held", 0) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The wait also stops when the holder dies early, and then there would be no lock to test.
    ASSERT_FALSE(holder.HasEnded()) << "the holder ended before it held the lock";
    // SIGKILL cannot be caught, so the holder gets no chance to unlock and only the system can
    // free the lock.
    holder.SignalGroup(SIGKILL);
    ChildEnd killed = holder.Wait(std::chrono::seconds(30));
    ASSERT_FALSE(killed.result.exited);
    ASSERT_EQ(killed.result.signal, SIGKILL);
  } else {
    // The lock path arrives as $0, which spares quoting it inside the script. The flock tool locks
    // the open file that it shares with the shell as descriptor 9, so the lock outlives the tool
    // and is still held when the shell kills itself.
    ProcessResult killed =
        RunProcess({"/bin/sh", {"-c", "exec 9>\"$0\"; flock 9; kill -9 $$", lockPath}, "", {}});
    ASSERT_TRUE(killed.started);
    ASSERT_FALSE(killed.exited);
    ASSERT_EQ(killed.signal, 9);
  }
  ExpectRun(Run({"no-such-input.zip", "out.zip"}), 1, kInputMissing, "after the killed holder");
}

TEST_F(WorkFoldersTest, RunsSideBySideEachReportTheirOwnResult) {
  constexpr int kRuns = 8;
  std::vector<std::string> packages;
  for (int i = 0; i < kRuns; ++i)
    packages.push_back(WritePackage(m_temp, "Side" + std::to_string(i)));
  // Sized before the threads start, so each thread writes its own element and nothing is moved or
  // needs a mutex.
  std::vector<ProcessResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    runs.emplace_back([&, i] {
      // All runs share one TEMP and so compete for one work tree. Run 3 converts the package Side3
      // and must end with kNoTagFile, while run 4 names a missing input and must end with
      // kInputMissing; a mix-up between neighbours would show.
      std::vector<std::string> arguments = {i % 2 ? packages[i] : "no-such-input.zip",
                                            m_temp / ("out" + std::to_string(i) + ".zip")};
      results[i] = Run(arguments);
    });
  }
  for (auto& run : runs) run.join();
  for (int i = 0; i < kRuns; ++i) {
    ExpectRun(results[i], 1, i % 2 ? kNoTagFile : kInputMissing, "run " + std::to_string(i));
  }
}

}  // namespace
