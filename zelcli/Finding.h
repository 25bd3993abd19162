// What zel check can find in a package: each kind of finding with its severity and name.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

enum class Severity { Error, Warning };

enum class FindingKind {
  NoTagFile,            // the model has no tag file: the conversion fails
  NoFileBaseName,       // the title leaves no file base name: the skin is named "-skin.bar"
  UnknownThemeType,     // "theme_type" is neither "standard" nor "normal"
  MissingFile,          // a resource's file is not in the package: the conversion fails
  SameOutputName,       // two files would end with one name: one replaces the other
  NotWellFormed,        // "config.spc" is not well-formed XML: the package cannot be read
  SpcEncoding,          // a byte of "config.spc" that its encoding cannot decode
  DescriptionName,      // no "config.spc" at the top, but a file of a near name (CONFIG.SPC)
  FolderZipped,         // the package holds one folder with "config.spc" in it
  EncryptedZip,         // the archive's entries are encrypted (a password-protected zip)
  SchemeExtension,      // no ".col" resource, but one whose extension is ".COL" or like it
  DuplicateKey,         // one key declared twice with two files: the earlier is lost
  EmptyFile,            // a resource's file holds no byte
  SchemeLine,           // a colour line that breaks the form: tabs, no number, a wrong count
  ImageMisnamed,        // the bytes are of another image format than the name says
  UnsupportedImage,     // a skin image of a format a skin cannot hold (WebP, TIFF)
  DamagedImage,         // an image that does not decode (truncated, damaged)
  UnknownLabel,         // a "txt" or "url" label the reader ignores ("Title" for "Title:")
  KeyCase,              // a key that differs from a known key only in letter case
  UnknownKey,           // a key that no tag and no content kind uses
  ExtensionNotInTable,  // a content file whose extension gets an empty MIME type
  MissingColor,         // a colour number of the tag file that the skin scheme lacks
  MissingSkinImage,     // a skin image key of the tag file that the package lacks
  UnusedFile,           // a file of the package that no resource names
  IgnoredResource,      // a resource outside the package, which the reader ignores
  SwappedAttributes,    // an element whose two values stand in the wrong order
  ColorRange,           // a colour's red, green or blue outside 0 to 255: it is clamped
  ImageTooLarge,        // an image far larger than its place on the model's screen
  ImageTooSmall,        // an image far smaller than its place on the model's screen
};

// One row of the table of findings.
struct FindingRow {
  FindingKind kind;
  Severity severity;
  std::string_view name;     // shown in brackets, e.g. "key-case"
  std::string_view summary;  // what the finding means, for the help and the manual
};
// The table, errors first.
const std::vector<FindingRow>& FindingTable();
const FindingRow& RowOf(FindingKind kind);

// One finding in one package: the key, label or file it is about and what will happen, and
// where it is when a place in a file of the package can be named.
struct Finding {
  FindingKind kind;
  std::string subject;  // a key, label or entry name as it stands, without quotes
  std::string text;
  std::string file;     // the package's file the place is in ("config.spc"); empty: no place
  int line = 0;         // from 1; 0 when only the file is known
  int column = 0;       // from 1; 0 when only the line is known
  std::string hint;     // what the author probably meant ("did you mean ..."), or empty
};

std::string_view SeverityWord(Severity severity);

// The finding as one line in the form compilers use, so that editors can jump to its place:
// "FILE:LINE:COL: SEVERITY: SUBJECT: TEXT [NAME]" (the place shortened to what is known,
// "zel" in its stead when none is), with the hint after "; ". With a folder, the file is named
// by its path in that folder (a theme folder's files are where the editor opens them).
std::string FindingLine(const Finding& finding, const std::string& folder = "");
// The finding as a JSON object: severity, name, subject, text, and file, line, column and hint
// when they are known.
nlohmann::ordered_json FindingJson(const Finding& finding);
