// Near misses of the package layout, named as what they are.
#include "PackageLayout.h"

#include <cstdio>
#include <map>

#include "NearMiss.h"
#include "input/ArchiveExtractor.h"
#include "input/XmlEncodings.h"
#include "platform/EntryName.h"
#include "platform/TextCodec.h"

namespace PackageLayout {
namespace {

// Turns the ways a package can miss the expected layout into findings that name the cause and
// usually a remedy. The three public functions are independent of one another and keep no state
// between calls: one opens the archive and reads its entry flags, one works on a list of paths,
// and one on the bytes of the description file with the parser's complaint. An empty result means
// that the function found nothing to explain, not that the package can be read. The helpers above
// them serve the encoding case.
constexpr std::string_view kDescriptionFile = "config.spc";
// The general-purpose flag of a zip entry that marks its data as encrypted.
constexpr uint32_t kEncryptedFlag = 0x1;
// Names quoted in the finding about encrypted entries; further ones are counted but not named.
constexpr size_t kShownNames = 3;

std::string ByteText(unsigned char byte) {
  // "0xFF" takes four characters and the terminating null, so eight bytes are enough for any byte.
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Every byte, read in windows-1252, with the five bytes it leaves undefined refused.
bool ReadsAsWindows1252(std::string_view document) {
  return !XmlEncodings::FirstUndecodableByte(document, "windows-1252").has_value();
}

Finding EncodingFinding(std::string_view document, size_t at, const std::string& encoding) {
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < at; ++i) {
    if (document[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  const int column = static_cast<int>(at - lineStart + 1);
  const std::string declared = XmlEncodings::DeclaredEncoding(document);
  std::string says = declared.empty()
                         ? "the file declares no encoding, so it is read as UTF-8"
                         : "the declaration says encoding=\"" + declared + "\"";
  std::string text = "the byte " + ByteText(static_cast<unsigned char>(document[at])) +
                     " is not " + encoding + ": " + says;
  std::string hint;
  const bool utf8 = TextCodec::AsciiLower(encoding) == "utf-8" ||
                    TextCodec::AsciiLower(encoding) == "utf8";
  // Windows-1252 is suggested only when the whole document decodes in it; otherwise the hint stays
  // general.
  if (utf8 && ReadsAsWindows1252(document)) {
    text += "; the file looks saved as windows-1252";
    hint = "save the file as UTF-8, or declare encoding=\"windows-1252\"";
  } else {
    hint = "save the file in the encoding it declares";
  }
  return Finding{FindingKind::SpcEncoding, std::string(kDescriptionFile), text,
                 std::string(kDescriptionFile), line, column, hint};
}

}  // namespace

std::vector<Finding> EncryptedEntries(const std::string& package) {
  CArchiveExtractor archive(package);
  if (!archive.IsOpen()) return {};
  std::vector<std::string> encrypted;
  size_t count = 0;
  // The entry is read before the archive moves on, so the first one is examined too. If an entry's
  // information cannot be read, the loop ends, and what was counted so far is still reported.
  do {
    ArchiveEntryInfo info;
    if (!archive.ReadEntryInfo(info)) break;
    if (info.flags & kEncryptedFlag) {
      ++count;
      if (encrypted.size() < kShownNames) encrypted.push_back(info.name);
    }
  } while (archive.NextEntry());
  if (count == 0) return {};
  std::string names;
  for (const std::string& name : encrypted) names += (names.empty() ? "" : ", ") + name;
  // With five encrypted entries a, b, c, d, e the text becomes "a, b, c, ..." while the count
  // still says 5.
  if (count > encrypted.size()) names += ", ...";
  std::string subject = EntryName::FileNameOf(package);
  return {Finding{FindingKind::EncryptedZip, subject,
                  "the archive is protected by a password: " + std::to_string(count) +
                      (count == 1 ? " entry is" : " entries are") + " encrypted (" + names +
                      "), and the converter reads no encrypted entry",
                  {}, 0, 0, "zip the files again without a password"}};
}

std::vector<Finding> MissingDescription(const std::vector<std::string>& files) {
  std::vector<Finding> findings;
  std::map<std::string, std::string> folders;  // top folder -> its config.spc
  std::vector<std::string> topFiles;
  for (const std::string& file : files) {
    size_t slash = file.find('/');
    // A path without a slash lies at the top of the package; such files are kept for the near-name
    // search below.
    if (slash == std::string::npos) {
      topFiles.push_back(file);
      continue;
    }
    std::string rest = file.substr(slash + 1);
    // Accepts a description file directly inside a top folder: "Theme/Config.SPC" counts because
    // its name is lower-cased first, while "a/b/config.spc" does not, since its rest still holds a
    // slash.
    if (rest.find('/') == std::string::npos && NearMiss::Distance(TextCodec::AsciiLower(rest),
                                                                  kDescriptionFile) == 0)
      folders.emplace(file.substr(0, slash), file);
  }
  // The advice names one folder to zip again, so it is given only when exactly one qualifies. With
  // two or more, the search goes on among the top files.
  if (folders.size() == 1) {
    const auto& [folder, spc] = *folders.begin();
    findings.push_back(Finding{
        FindingKind::FolderZipped, spc,
        "\"config.spc\" lies in the folder " + folder +
            " of the package, not at its top: the folder was zipped whole, and the converter "
            "looks for config.spc at the top only",
        spc, 0, 0,
        "zip what the folder holds, not the folder, into a new archive: cd " + folder +
            " && zip -r ../" + folder + "-files.zip ."});
    return findings;
  }
  if (std::optional<std::string> near = NearMiss::Nearest(kDescriptionFile, topFiles)) {
    // Chooses the wording: "Config.spc" differs by letter case alone, whereas "confg.spc" is a
    // different name even in lower case.
    bool caseOnly = TextCodec::AsciiLower(*near) == kDescriptionFile;
    findings.push_back(Finding{
        FindingKind::DescriptionName, *near,
        std::string("the package has no file \"config.spc\" at its top, and names are compared ") +
            (caseOnly ? "with their letter case" : "exactly") + ": the converter does not take " +
            *near + " for it",
        *near, 0, 0, "name the file config.spc"});
  }
  return findings;
}

std::vector<Finding> IllFormedDescription(std::string_view document,
                                          const SpcParseProblem& problem) {
  // The encoding is tested before the parser's problem is used, so a document with an undecodable
  // byte is reported at that byte, and the parser's line and message are then dropped.
  const std::string encoding = XmlEncodings::EncodingOf(document);
  if (std::optional<size_t> at = XmlEncodings::FirstUndecodableByte(document, encoding))
    return {EncodingFinding(document, *at, encoding)};
  std::string text = "the file is not well-formed XML";
  if (!problem.message.empty()) text += ": " + problem.message;
  return {Finding{FindingKind::NotWellFormed, std::string(kDescriptionFile), text,
                  std::string(kDescriptionFile), problem.line, problem.column, {}}};
}

}  // namespace PackageLayout
