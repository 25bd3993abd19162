// The English text of every message key, read from the messages file of the runnable tree.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class CMessageTexts {
 public:
  // Reads a JSON object from keys to texts; none when the file cannot be read or has another form.
  static std::optional<CMessageTexts> Load(const std::string& path);
  static std::optional<CMessageTexts> Parse(std::string_view json);

  // The text of the key; the key itself when the file has no text for it.
  std::string Text(std::string_view key) const;
  bool Has(std::string_view key) const;
  // The text with the id and the key after it: "text (17 ZEL_MSG_Spc_file_not_found)".
  std::string Describe(std::optional<int64_t> id, std::string_view key) const;
  const std::map<std::string, std::string, std::less<>>& All() const { return m_texts; }

 private:
  std::map<std::string, std::string, std::less<>> m_texts;
};

// Keys of zel's own messages, beside the keys of ZEL in the same file.
namespace ZelMessage {
inline constexpr std::string_view kConverterNotFound = "ZEL_CMD_Converter_not_found";
inline constexpr std::string_view kConverterNotStarted = "ZEL_CMD_Converter_not_started";
inline constexpr std::string_view kConverterEndedEarly = "ZEL_CMD_Converter_ended_early";
inline constexpr std::string_view kTempNotCreated = "ZEL_CMD_Temp_folder_not_created";
inline constexpr std::string_view kOutputFolderMissing = "ZEL_CMD_Output_folder_not_found";
inline constexpr std::string_view kOutputNotWritten = "ZEL_CMD_Output_not_written";
inline constexpr std::string_view kCancelled = "ZEL_CMD_Conversion_cancelled";
inline constexpr std::string_view kConvTagsUnreadable = "ZEL_CMD_Convtag_folder_not_readable";
inline constexpr std::string_view kPreviewFailed = "ZEL_CMD_Preview_failed";
inline constexpr std::string_view kOutputOverwritesInput = "ZEL_CMD_Output_overwrites_input";
inline constexpr std::string_view kThemeFolderNotPacked = "ZEL_CMD_Theme_folder_not_packed";
// A catalog (zel convert --output-dir).
inline constexpr std::string_view kInputNotFound = "ZEL_CMD_Input_not_found";
inline constexpr std::string_view kNoPackages = "ZEL_CMD_No_packages_found";
inline constexpr std::string_view kOutputsClash = "ZEL_CMD_Outputs_clash";
inline constexpr std::string_view kReportNotWritten = "ZEL_CMD_Report_not_written";
inline constexpr std::string_view kCatalogInterrupted = "ZEL_CMD_Catalog_interrupted";
inline constexpr std::string_view kConvertedPackage = "ZEL_CMD_Converted_package_skipped";
// The check of packages (zel check).
inline constexpr std::string_view kCheckInterrupted = "ZEL_CMD_Check_interrupted";
// The live page of a theme (zel serve).
inline constexpr std::string_view kNotATheme = "ZEL_CMD_Not_a_theme";
// A package converted with an error finding the user did not accept.
inline constexpr std::string_view kErrorsNotAccepted = "ZEL_CMD_Errors_not_accepted";
}  // namespace ZelMessage
