// Keys of the messages of a catalog conversion, beside zel's other keys in the messages file.
#pragma once

#include <string_view>

namespace CatalogMessage {
inline constexpr std::string_view kInputNotFound = "ZEL_CMD_Input_not_found";
inline constexpr std::string_view kNoPackages = "ZEL_CMD_No_packages_found";
inline constexpr std::string_view kOutputClash = "ZEL_CMD_Outputs_clash";
inline constexpr std::string_view kOutputIsInput = "ZEL_CMD_Output_overwrites_input";
inline constexpr std::string_view kReportNotWritten = "ZEL_CMD_Report_not_written";
inline constexpr std::string_view kInterrupted = "ZEL_CMD_Catalog_interrupted";
}  // namespace CatalogMessage
