// End-to-end tests of the runnable tree: what the library exports, and that the tree runs
// wherever it is copied or installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZelRun.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Checks the built tree from outside: child processes run the program or a binary tool such as nm
// or readelf, and the tests compare exit codes and captured text. Lines cuts that text up for the
// code that picks out symbol names and search paths, and TreeOf lists a folder so that two trees
// can be compared. TestsWindowsBuild chooses the library name, the tool and the loader trace that
// fit the build. The tests share only constants and helpers and write into temporary folders, so
// their order does not matter.
const std::string kFewParameters =
    "ERRO:4:ZEL_MSG_Few_number_of_parameters\n\r_END:24:ZEL_MSG_Conversion_failed\n\r";
// The started line appears here and not above because the run has enough parameters and fails only
// at its input. The outputs are compared whole, so the order of the lines and the "\n\r" endings
// count.
const std::string kInputMissing =
    "INFO:0:ZEL_MSG_Started\n\rERRO:1:ZEL_MSG_Ndt_file_not_exist\n\r"
    "_END:24:ZEL_MSG_Conversion_failed\n\r";

// Keeps empty lines as empty strings, which DllExports needs to find the end of its table. Empty
// text gives no lines, and a last line without a newline still counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// The demangled names of the symbols the shared library defines for its users.
std::set<std::string> SharedObjectExports(const std::string& library) {
  // -D reads the dynamic symbol table, the one users of the library link against, and
  // --defined-only leaves out what the library itself imports.
  ProcessResult nm = RunProcess({"nm", {"-DC", "--defined-only", library}, "", {}});
  // ASSERT cannot be used in a function that returns a value. A failed nm leaves the set empty,
  // and the caller stops on that.
  EXPECT_TRUE(nm.exited && nm.exitCode == 0) << nm.err;
  std::set<std::string> names;
  for (const auto& line : Lines(nm.out)) {
    // "ADDRESS TYPE NAME", the name possibly holding spaces.
    size_t first = line.find(' ');
    // A missing first space is carried on as npos, so lines with fewer than two spaces are
    // skipped. "0012 T CZELKernel::ConvertTheme(int, int)" gives "CZELKernel::ConvertTheme(int,
    // int)", its inner space kept.
    size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) continue;
    names.insert(line.substr(second + 1));
  }
  return names;
}

// The demangled names of the DLL's export table.
std::set<std::string> DllExports(const std::string& library) {
  ProcessResult dump = RunProcess({"x86_64-w64-mingw32-objdump", {"-p", library}, "", {}});
  EXPECT_TRUE(dump.exited && dump.exitCode == 0) << dump.err;
  // The table's lines read "\t[   0] NAME" up to the first empty line.
  std::vector<std::string> mangled;
  // The rest of the dump may hold ']' too, so lines count only between the heading and the first
  // blank line.
  bool inTable = false;
  for (const auto& line : Lines(dump.out)) {
    if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
      inTable = true;
    } else if (inTable && line.find_first_not_of(" \t") == std::string::npos) {
      break;
    } else if (inTable && line.find(']') != std::string::npos) {
      mangled.push_back(line.substr(line.find(']') + 2));
    }
  }
  // c++filt prints one line for each name given as an argument, and gives back unchanged what it
  // cannot demangle.
  ProcessResult filtered = RunProcess({"c++filt", mangled, "", {}});
  EXPECT_TRUE(filtered.exited && filtered.exitCode == 0) << filtered.err;
  std::vector<std::string> lines = Lines(filtered.out);
  return std::set<std::string>(lines.begin(), lines.end());
}

// Every file below the folder, by relative path, with its permission bits.
std::map<std::string, fs::perms> TreeOf(const std::string& folder) {
  // Folders are listed as well as files. The keys are relative, so trees under different roots can
  // be equal; the contents of the files are not compared.
  std::map<std::string, fs::perms> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // symlink_status looks at a link itself, not at the file it points to.
    tree[fs::relative(entry.path(), folder).string()] =
        entry.symlink_status().permissions() & fs::perms::mask;
  }
  return tree;
}

// The first loop rejects any name beyond the allowed ones, the second demands that the needed ones
// are there. Neither alone would notice both a leaked and a lost export.
TEST(Distribution, TheLibraryExportsOnlyTheKernelClassAndTwoDestructors) {
  std::set<std::string> names = TestsWindowsBuild()
                                    ? DllExports(DistFolder() + "/ZELKernel.dll")
                                    : SharedObjectExports(DistFolder() + "/libZELKernel.so");
  ASSERT_FALSE(names.empty());
  const std::set<std::string> destructors = {"CThemeConverter::~CThemeConverter()",
                                             "CQThemeCreator::~CQThemeCreator()"};
  for (const auto& name : names) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    bool kernelMember = name.rfind("CZELKernel::", 0) == 0;
    EXPECT_TRUE(kernelMember || destructors.count(name) == 1) << "also exported: " << name;
  }
  // These are prefixes: a name cut off at or before '(' leaves its parameter list open, while
  // ConvertTheme(int, int) fixes it.
  for (const std::string member :
       {"CZELKernel::CZELKernel()", "CZELKernel::~CZELKernel()", "CZELKernel::SetNorvekInputPkg(",
        "CZELKernel::SetQualcommOutputFilename(", "CZELKernel::ConvertTheme(int, int)",
        "CZELKernel::GetLastErrorID() const", "CZELKernel::GetLastErrorAsString",
        "CThemeConverter::~CThemeConverter()", "CQThemeCreator::~CQThemeCreator()"}) {
    bool found = std::any_of(names.begin(), names.end(),
                             [&](const std::string& name) { return name.rfind(member, 0) == 0; });
    EXPECT_TRUE(found) << "not exported: " << member;
  }
}

// On Windows the loader ends the program with STATUS_DLL_NOT_FOUND (0xC0000135), of which the
// Linux side sees the low byte, and says why in a window, not on standard error.
TEST(Distribution, WithoutItsLibraryZelStopsBeforeItsFirstLine) {
  CTempFolder temp;
  // Only the program is copied, so its folder holds no library for the loader to find.
  std::string program = temp / fs::path(ZelProgram()).filename().string();
  fs::copy_file(ZelProgram(), program);
  ProcessResult result = RunZel({{"in.zip", "out.zip"}, temp.Path(), temp.Path(), program, {}});
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.exited && result.exitCode == 0);
  EXPECT_EQ(result.out, "");
  if (TestsWindowsBuild()) {
    // The low byte of 0xC0000135 is 0x35.
    EXPECT_EQ(result.exitCode, 0x35);
  } else {
    EXPECT_NE(result.err.find("libZELKernel.so"), std::string::npos) << result.err;
  }
}

TEST(Distribution, ZelFindsItsLibraryBesideItself) {
  SKIP_FOR_WINDOWS_BUILD("an ELF search path; Windows looks beside the program first");
  ProcessResult readelf = RunProcess({"readelf", {"-d", ZelProgram()}, "", {}});
  ASSERT_TRUE(readelf.exited && readelf.exitCode == 0) << readelf.err;
  std::vector<std::string> paths;
  for (const auto& line : Lines(readelf.out)) {
    // The value stands in brackets at the end of the line, so cutting from '[' leaves for example
    // "[$ORIGIN]".
    if (line.find("(RUNPATH)") != std::string::npos || line.find("(RPATH)") != std::string::npos)
      paths.push_back(line.substr(line.find('[')));
  }
  // Exactly one search path is allowed. The loader replaces $ORIGIN with the program's own folder,
  // which lets the tree be moved; a further folder in the entry, as in "[$ORIGIN:/build]", would
  // fail here.
  EXPECT_EQ(paths, std::vector<std::string>{"[$ORIGIN]"}) << readelf.out;
}

// The loader's trace names the library it loaded: LD_DEBUG on Linux, wine's "loaddll" channel
// (which writes a '\' of a path as "\\") for the Windows build.
std::string LoadedLibraryTrace(const std::string& folder) {
  if (!TestsWindowsBuild()) return folder + "/libZELKernel.so";
  std::string escaped;
  for (char c : ProgramPath(folder + "/ZELKernel.dll"))
    escaped += c == '\\' ? "\\\\" : std::string(1, c);
  return escaped;
}

TEST(Distribution, ACopiedTreeRunsWithItsOwnLibrary) {
  CTempFolder temp;
  // The space in the folder's name also tests that the program starts from such a path.
  std::string copy = temp / "copied tree";
  fs::copy(DistFolder(), copy, fs::copy_options::recursive);
  std::string program = copy + "/" + fs::path(ZelProgram()).filename().string();
  ProcessResult few = RunZel({{}, temp.Path(), copy, program, {}});
  EXPECT_TRUE(few.exited);
  EXPECT_EQ(few.exitCode, 1);
  EXPECT_EQ(few.out, kFewParameters);
  EXPECT_EQ(few.err, "");

  // The request is built first and run later because the trace has to be switched on in its
  // environment.
  ProcessRequest request =
      ZelRequest({{"no-such-input.zip", "out.zip"}, temp.Path(), copy, program, {}});
  if (TestsWindowsBuild()) {
    request.environment["WINEDEBUG"] = "-all,trace+loaddll";
  } else {
    request.environment["LD_DEBUG"] = "libs";
  }
  ProcessResult traced = RunProcess(request);
  EXPECT_TRUE(traced.exited);
  EXPECT_EQ(traced.out, kInputMissing);
  EXPECT_NE(traced.err.find(LoadedLibraryTrace(copy)), std::string::npos) << traced.err;
  // The trace also shows where the loader looked, so a path back to the original tree would show
  // up here even when the copy's library was loaded.
  EXPECT_EQ(traced.err.find(LoadedLibraryTrace(DistFolder())), std::string::npos) << traced.err;
}

TEST(Distribution, InstallingGivesTheSameTree) {
  SKIP_FOR_WINDOWS_BUILD("the install tree is the Linux build's (lib/zel below the prefix)");
  CTempFolder temp;
  std::string prefix = temp / "installed";
  ProcessResult install =
      RunProcess({ZEL_CMAKE_COMMAND, {"--install", ZEL_BINARY_DIR, "--prefix", prefix}, "", {}});
  ASSERT_TRUE(install.exited && install.exitCode == 0) << install.out << install.err;
  std::string tree = prefix + "/lib/zel";
  // Names and permission bits must agree, so a program that lost its executable bit fails here.
  // The run below shows that the installed files also work.
  EXPECT_EQ(TreeOf(tree), TreeOf(DistFolder()));
  ProcessResult run =
      RunZel({{"no-such-input.zip", "out.zip"}, temp.Path(), tree, tree + "/ZEL", {}});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.out, kInputMissing);
  EXPECT_EQ(run.err, "");
}

}  // namespace
