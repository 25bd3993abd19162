// The command line of themec.exe and the two things it does.
#include "Themec.h"


#include "SkinCompiler.h"
#include "SkinJson.h"
#include "SkinReader.h"
#include "SkinWriter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

// Turns a command line into one action and an exit code. Run has ParseArguments fill a Request,
// then goes to Compile, Dump or Usage. Compile checks the skin path against both input files
// before it removes an earlier skin, and only then passes the tree from CSkinCompiler to
// CSkinWriter. Dump goes the other way, from file bytes through ReadSkin to JSON. Errors in either
// end in Fail, while a bad command line prints the usage to the error stream.
constexpr const char* kCompanionName = "themec.lua";

constexpr const char* kUsage =
    "usage: themec.exe -o SKIN THEME   compile the theme script THEME into the skin file SKIN\n"
    "       themec.exe --dump SKIN     print the fields of the skin file SKIN as JSON\n"
    "       themec.exe --help          print this text\n"
    "The companion file themec.lua is taken from the folder of themec.exe. Image paths in the\n"
    "script are read relative to the current folder. Exit code 0 on success, 1 when the\n"
    "compilation or the dump failed (no skin file is left then), 2 for a bad command line.\n";

// skinPath is the output of Compile but the input of Dump; scriptPath is filled for Compile alone.
struct Request {
  enum class Action { Compile, Dump, Help } action = Action::Compile;
  std::string skinPath;
  std::string scriptPath;
};

// Options may come in any order; "--" ends them.
bool ParseArguments(const std::vector<std::string>& arguments, Request& request,
                    std::string& error) {
  std::vector<std::string> positional;
  bool options = true;
  bool haveOutput = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      // Help wins at once over whatever follows it, but an error in an earlier argument has
      // already returned.
      request.action = Request::Action::Help;
      return true;
    } else if (options && (argument == "-o" || argument == "--dump")) {
      if (i + 1 >= arguments.size()) {
        error = "option " + argument + " needs a file path";
        return false;
      }
      if (haveOutput) {
        error = "give one of -o and --dump, once";
        return false;
      }
      haveOutput = true;
      request.action = argument == "-o" ? Request::Action::Compile : Request::Action::Dump;
      // The next argument is taken as the path whatever it looks like, and the loop skips it: "-o
      // --help" names a skin "--help" and prints no help.
      request.skinPath = arguments[++i];
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      error = "unknown option " + argument;
      return false;
    } else {
      positional.push_back(argument);
    }
  }
  if (!haveOutput) {
    error = arguments.empty() ? "nothing to do" : "option -o or --dump is missing";
    return false;
  }
  // Compile needs one script besides the skin path; Dump needs nothing more.
  size_t wanted = request.action == Request::Action::Compile ? 1 : 0;
  if (positional.size() != wanted) {
    error = wanted == 1 ? "give exactly one theme script" : "--dump takes only the skin file";
    return false;
  }
  if (wanted == 1) request.scriptPath = positional.front();
  return true;
}

// Without a value Compile fails before it touches an earlier skin.
std::optional<std::string> CompanionPath() {
  auto executable = FileSystem::ExecutablePath();
  if (!executable) return std::nullopt;
  return HostPath::Join(HostPath::FolderOf(*executable), kCompanionName);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) return false;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    // Zero means the end of the file and a negative count an error. Only the bytes got are
    // appended, since the last chunk is usually shorter than the buffer; on an error, bytes may
    // hold part of the file.
    long got = file.Read(chunk.data(), chunk.size());
    if (got == 0) return true;
    if (got < 0) return false;
    bytes.append(chunk.data(), static_cast<size_t>(got));
  }
}

// A skin left from an earlier run would pass for the result of this one if this one failed.
bool RemoveEarlierSkin(const std::string& skinPath, std::string& error) {
  if (FileSystem::IsFolder(skinPath)) {
    error = skinPath + " is a folder";
    return false;
  }
  if (!FileSystem::Exists(skinPath)) return true;
  if (FileSystem::Remove(skinPath)) return true;
  error = "cannot remove the earlier skin " + skinPath + ": " + FileSystem::LastErrorText();
  return false;
}

// The skin path must not name a file the compile reads, or removing the earlier skin would
// destroy that file.
bool NamesTheSameFile(const std::string& a, const std::string& b) {
  // Full paths are compared because one file can be spelled in several ways, such as "./theme.lua"
  // and its absolute path.
  auto fullA = FileSystem::FullPath(a);
  auto fullB = FileSystem::FullPath(b);
  return fullA && fullB && *fullA == *fullB;
}

size_t CountFields(const CSkin& skin) {
  size_t fields = 0;
  // ForEachField skips tables, so a tree A.B.x, A.B.y, z counts 3.
  skin.ForEachField([&](const std::string&, const CSkin::Node&) { ++fields; });
  return fields;
}

}  // namespace

int CThemec::Run(const std::vector<std::string>& arguments) {
  Request request;
  std::string error;
  if (!ParseArguments(arguments, request, error)) {
    Say(m_err, "themec: " + error);
    return Usage(m_err, kBadCommandLine);
  }
  switch (request.action) {
    case Request::Action::Help: return Usage(m_out, kSucceeded);
    case Request::Action::Dump: return Dump(request.skinPath);
    case Request::Action::Compile: break;
  }
  return Compile(request.skinPath, request.scriptPath);
}

int CThemec::Compile(const std::string& skinPath, const std::string& scriptPath) {
  auto companion = CompanionPath();
  if (!companion) return Fail("cannot find the folder of themec.exe");
  // This check has to stay ahead of RemoveEarlierSkin, which deletes whatever file the skin path
  // names.
  for (const auto& input : {scriptPath, *companion}) {
    if (NamesTheSameFile(skinPath, input))
      return Fail("the skin path " + skinPath + " names an input file");
  }
  std::string error;
  if (!RemoveEarlierSkin(skinPath, error)) return Fail(error);

  CSkinCompiler compiler;
  CSkin skin;
  bool compiled = compiler.Compile(*companion, scriptPath, skin, error);
  // Warnings are printed before the result is looked at, so a failed compile shows them too.
  for (const auto& warning : compiler.Warnings()) Say(m_err, warning);
  if (compiler.DroppedWarnings() > 0) {
    Say(m_err, "themec: " + std::to_string(compiler.DroppedWarnings()) + " more warnings");
  }
  // Nothing has been written yet and the earlier skin is gone, so leaving here leaves no skin
  // file.
  if (!compiled) return Fail(error);

  CSkinWriter writer;
  if (!writer.Write(skin, skinPath, error)) return Fail(error);
  Say(m_out, "themec: wrote " + skinPath + ": " + std::to_string(CountFields(skin)) + " fields, " +
                 std::to_string(skin.images.size()) + " images");
  return kSucceeded;
}

int CThemec::Dump(const std::string& skinPath) {
  std::string bytes;
  if (!ReadWholeFile(skinPath, bytes)) return Fail("cannot read " + skinPath);
  CSkin skin;
  std::string error;
  if (!ReadSkin(bytes, skin, error)) return Fail(skinPath + ": " + error);
  std::string json = CSkinJson::Dump(skin);
  // Written by its length and not through Say, which would add a line end.
  std::fwrite(json.data(), 1, json.size(), m_out);
  std::fflush(m_out);
  return kSucceeded;
}

int CThemec::Usage(std::FILE* to, int exitCode) {
  std::fputs(kUsage, to);
  std::fflush(to);
  return exitCode;
}

int CThemec::Fail(const std::string& message) {
  Say(m_err, "themec: error: " + message);
  return kFailed;
}

void CThemec::Say(std::FILE* to, const std::string& line) {
  // The text is an argument and not the format, so a "%" in a path prints as it is. The flush
  // keeps lines in order when both streams go to one file.
  std::fprintf(to, "%s\n", line.c_str());
  std::fflush(to);
}
