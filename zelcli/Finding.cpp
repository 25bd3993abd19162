// The table of findings.
#include "Finding.h"

#include "platform/HostPath.h"

const std::vector<FindingRow>& FindingTable() {
  static const std::vector<FindingRow> table = {
      {FindingKind::NoTagFile, Severity::Error, "no-tag-file",
       "the handset model has no tag file: the conversion fails"},
      {FindingKind::NoFileBaseName, Severity::Error, "no-file-name",
       "the title leaves nothing to name files by: the skin is named \"-skin.bar\""},
      {FindingKind::UnknownThemeType, Severity::Error, "theme-type",
       "\"theme_type\" is neither \"standard\" nor \"normal\": content files are named without "
       "a prefix"},
      {FindingKind::MissingFile, Severity::Error, "missing-file",
       "a file that a resource names is not in the package: the conversion fails"},
      {FindingKind::SameOutputName, Severity::Error, "same-name",
       "two files would end with one name: one replaces the other"},
      {FindingKind::NotWellFormed, Severity::Error, "not-well-formed",
       "\"config.spc\" is not well-formed XML: the package cannot be read"},
      {FindingKind::SpcEncoding, Severity::Error, "encoding",
       "a byte of \"config.spc\" that the encoding it is read in cannot decode: the package "
       "cannot be read"},
      {FindingKind::DescriptionName, Severity::Error, "description-name",
       "no \"config.spc\" at the top of the package, but a file of a near name: the package "
       "cannot be read"},
      {FindingKind::FolderZipped, Severity::Error, "zipped-folder",
       "the package holds a folder with \"config.spc\" in it, not its files: the package "
       "cannot be read"},
      {FindingKind::EncryptedZip, Severity::Error, "encrypted-zip",
       "the archive's entries are encrypted (a password): the package cannot be read"},
      {FindingKind::SchemeExtension, Severity::Error, "scheme-extension",
       "no skin scheme ends in \".col\", but one ends in \".COL\" or the like: the package "
       "cannot be read"},
      {FindingKind::DuplicateKey, Severity::Error, "duplicate-key",
       "one key declared twice with two files: the earlier file does not reach the output"},
      {FindingKind::EmptyFile, Severity::Error, "empty-file",
       "a resource's file is empty: it reaches the output as a file that shows or plays nothing"},
      {FindingKind::SchemeLine, Severity::Error, "scheme-line",
       "a colour line that is not four whole numbers separated by spaces: the colour is read "
       "as other numbers than written"},
      {FindingKind::ImageMisnamed, Severity::Error, "image-name",
       "an image whose bytes are of another format than its name says"},
      {FindingKind::UnsupportedImage, Severity::Error, "image-format",
       "a skin image of a format a skin cannot hold (WebP, TIFF): the handset draws nothing"},
      {FindingKind::DamagedImage, Severity::Error, "damaged-image",
       "an image that does not decode (truncated or damaged): the handset shows nothing or "
       "garbage"},
      {FindingKind::UnknownLabel, Severity::Warning, "label",
       "a \"txt\" or \"url\" label that is not one of the labels: its text is ignored"},
      {FindingKind::KeyCase, Severity::Warning, "key-case",
       "a key that differs from a known key only in letter case: the file is left out"},
      {FindingKind::UnknownKey, Severity::Warning, "unknown-key",
       "a key that no tag and no content kind uses: the file is left out"},
      {FindingKind::ExtensionNotInTable, Severity::Warning, "mime-type",
       "a content file whose extension is not in the MIME table: it gets an empty MIME type"},
      {FindingKind::MissingColor, Severity::Warning, "missing-colour",
       "a colour number of the tag file that the skin scheme lacks: it becomes Color.none"},
      {FindingKind::MissingSkinImage, Severity::Warning, "missing-skin-image",
       "a skin image key of the tag file that the package does not declare"},
      {FindingKind::UnusedFile, Severity::Warning, "unused-file",
       "a file of the package that no resource names: it is left out"},
      {FindingKind::IgnoredResource, Severity::Warning, "outside-package",
       "a resource whose file lies outside the package: the element declares nothing"},
      {FindingKind::SwappedAttributes, Severity::Warning, "swapped-attributes",
       "an element whose two values stand in the wrong order (\"file\" before \"key\"): "
       "values are taken by position"},
      {FindingKind::ColorRange, Severity::Warning, "colour-range",
       "a colour's red, green or blue outside 0 to 255: the theme compiler clamps it"},
      {FindingKind::ImageTooLarge, Severity::Warning, "image-too-large",
       "an image far larger than its place on the model's screen"},
      {FindingKind::ImageTooSmall, Severity::Warning, "image-too-small",
       "an image far smaller than its place on the model's screen"},
  };
  return table;
}

const FindingRow& RowOf(FindingKind kind) {
  // Searches by kind and not by position, so the rows need not follow the order of the enum.
  for (const FindingRow& row : FindingTable()) {
    if (row.kind == kind) return row;
  }
  // Reached only for a kind without a row; a reference has to refer to something, so the first row
  // is returned.
  return FindingTable().front();
}

// These words appear in printed lines, in JSON and in the manual, so changing one changes the
// output that callers read.
std::string_view SeverityWord(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

std::string FindingLine(const Finding& finding, const std::string& folder) {
  const FindingRow& row = RowOf(finding.kind);
  std::string line = finding.file.empty()  ? std::string("zel")
                     : folder.empty()      ? finding.file
                                           : HostPath::Join(folder, finding.file);
  if (!finding.file.empty() && finding.line > 0) {
    line.append(":").append(std::to_string(finding.line));
    if (finding.column > 0) line.append(":").append(std::to_string(finding.column));
  }
  line += ": " + std::string(SeverityWord(row.severity)) + ": " + finding.subject + ": " +
          finding.text;
  if (!finding.hint.empty()) line += "; " + finding.hint;
  line += " [" + std::string(row.name) + "]";
  return line;
}

nlohmann::ordered_json FindingJson(const Finding& finding) {
  const FindingRow& row = RowOf(finding.kind);
  nlohmann::ordered_json object = {{"severity", SeverityWord(row.severity)},
                                   {"name", row.name},
                                   {"subject", finding.subject},
                                   {"text", finding.text}};
  if (!finding.file.empty()) object["file"] = finding.file;
  if (!finding.file.empty() && finding.line > 0) object["line"] = finding.line;
  if (!finding.file.empty() && finding.column > 0) object["column"] = finding.column;
  if (!finding.hint.empty()) object["hint"] = finding.hint;
  return object;
}
