// What zel check can find in a package: each kind of finding with its severity and name.
#pragma once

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
  UnknownLabel,         // a "txt" or "url" label the reader ignores ("Title" for "Title:")
  KeyCase,              // a key that differs from a known key only in letter case
  UnknownKey,           // a key that no tag and no content kind uses
  ExtensionNotInTable,  // a content file whose extension gets an empty MIME type
  MissingColor,         // a colour number of the tag file that the skin scheme lacks
  MissingSkinImage,     // a skin image key of the tag file that the package lacks
  UnusedFile,           // a file of the package that no resource names
  IgnoredResource,      // a resource outside the package, which the reader ignores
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

// One finding in one package: the key, label or file it is about and what will happen.
struct Finding {
  FindingKind kind;
  std::string subject;
  std::string text;
};

std::string_view SeverityWord(Severity severity);
