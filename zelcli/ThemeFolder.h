// An unpacked theme folder packed into a private temporary zip, as a zip of its contents is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A folder that holds the description file at its top is a theme as the designer keeps it,
// unpacked. ZEL converts zips only, so the folder is packed first into a private temporary
// folder; the zip is the one a zip tool makes of the folder's contents: every file and folder
// below it under its relative name with "/", in byte order of the names, each folder before
// what it holds, each entry stamped with its file's last-write time as a local MS-DOS
// date-time (seconds rounded down to even, as minizip, 7-Zip and Python's zipfile do; Info-ZIP
// rounds odd seconds up). ZEL's output depends on those times (they become the unpacked files'
// times and, through the newest of them, SOURCE_DATE_EPOCH), so a folder and a zip of it made
// this way convert into the same bytes.
//
// The folder is only read. A link is taken as what it leads to, as zip tools take it, but only
// when that lies inside the folder: a link that leads out of it (which would pack a file the
// designer never put into the theme), or to a folder that holds the link, either in the folder
// or on the way the walk took to it through other links (a loop), is refused.
class CThemeFolder {
 public:
  static constexpr std::string_view kDescriptionFile = "config.spc";

  // A real folder, or a link to one, that holds the description file at its top.
  static bool IsTheme(const std::string& path);

  CThemeFolder() = default;
  // Removes the temporary folder with the zip.
  ~CThemeFolder();
  CThemeFolder(const CThemeFolder&) = delete;
  CThemeFolder& operator=(const CThemeFolder&) = delete;

  // Packs the folder into "<folder's name>.zip" in a new private folder below the temporary
  // base that ZEL would choose (or below tempBase when given). False, with the reason in
  // Error() and nothing left behind, when the folder cannot be read, a link is refused or the
  // files pass the unpacking limit of a conversion.
  bool Pack(const std::string& folder, std::optional<std::string> tempBase = std::nullopt);

  // The zip of the last successful Pack.
  const std::string& Package() const { return m_package; }
  const std::string& Error() const { return m_error; }

 private:
  bool Fail(std::string error);
  void RemoveTemp();

  std::optional<std::string> m_temp;
  std::string m_package;
  std::string m_error;
};

// Whether writing at the path would change the input: the path is the input itself, by any
// name, or lies in the input's theme folder (which is only ever read).
bool WouldChangeInput(const std::string& input, const std::string& path);

// The package zel gives ZEL for what the user named: a theme folder packed into the holder, or
// the path itself. False, with the holder's Error(), when a theme folder cannot be packed.
bool PackageOf(const std::string& input, CThemeFolder& holder, std::string& package);

// The SHA-256 of what ZEL converts for the input, as PackageOf gives it: of a theme folder the zip
// it packs into (the same bytes while its files stay as they are), of anything else the file.
// `packed` is a holder that PackageOf already packed the input into, so that it is not packed
// again. None when it cannot be packed or read.
std::optional<std::string> ConvertsFromSha256(const std::string& input,
                                              const CThemeFolder* packed = nullptr);
