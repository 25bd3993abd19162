// The failures of the system: their ids, their message keys and the one table that pairs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

enum ErrorTypeEnum : int32_t {
  ErrorNone = 0,
  ErrorNdtFileNotExist = 1,
  ErrorNTempNotCreated = 3,
  ErrorResCompilationProblemLog = 7,
  ErrorQTempNotCreated = 8,
  ErrorPointerToResourceIsNull = 9,
  ErrorBarConverterError = 10,
  ErrorConvtagReadingFailed = 11,
  ErrorNdtNotUnzipped = 12,
  ErrorResourceNotCopied = 13,
  ErrorThemeCdfNotCreated = 14,
  ErrorResourceCdfNotCreated = 15,
  ErrorResCompilationProblem = 16,
  ErrorInputTheme = 17,
  ErrorFileNotAddedToZip = 19,
  ErrorZipProblem = 20,
  ErrorZipClosingProblem = 21,
  ErrorCompilerOrPathInvalid = 22,
  ErrorPackageNotCreated = 23,
  ErrorConvtagDoesNotExist = 24,
  // The codes of the console program's own error lines, and that of its end line after a
  // failure, which shares its value with the id above.
  ErrorFewNumberOfParameters = 4,
  ErrorUnrecognizedCommandParameter = 5,
  ErrorInitializationFailed = 6,
  ErrorConversionFailed = 24,
};

enum class MessageKey {
  NdtFileNotExist,
  NTempNotCreated,
  ResCompilationProblemLog,
  QTempNotCreated,
  PointerToResourceIsNull,
  BarConverterError,
  ConvtagReadingFailed,
  NdtNotUnzipped,
  ResourceNotCopied,
  CdfCouldNotBeCreated,
  ResCompilationProblem,
  SpcFileNotFound,
  SpcFileReadingProblem,
  SkinSchemeFileNotFound,
  SkinSchemeFileReadingProblem,
  FileNotAddedToZip,
  ZipProblem,
  ZipArchiveClosingProblem,
  CompilerOrPathInvalid,
  PackageNotCreated,
  ConvtagDoesNotExist,
  FunctionNotImplemented,
  // Keys of the console program.
  FewNumberOfParameters,
  UnrecognizedCommandParameter,
  InitializationFailed,
  Started,
  ConversionSuccessful,
  ConversionFailed,
};

// The "ZEL_MSG_" identifier of a key.
constexpr std::string_view MessageKeyText(MessageKey key) {
  switch (key) {
    case MessageKey::NdtFileNotExist: return "ZEL_MSG_Ndt_file_not_exist";
    case MessageKey::NTempNotCreated: return "ZEL_MSG_NTemp_not_created";
    case MessageKey::ResCompilationProblemLog: return "ZEL_MSG_Res_compilation_problem_log";
    case MessageKey::QTempNotCreated: return "ZEL_MSG_QTemp_not_created";
    case MessageKey::PointerToResourceIsNull: return "ZEL_MSG_Pointer_to_resource_is_NULL";
    case MessageKey::BarConverterError: return "ZEL_MSG_Bar_converter_error";
    case MessageKey::ConvtagReadingFailed: return "ZEL_MSG_Convtag_reading_failed";
    case MessageKey::NdtNotUnzipped: return "ZEL_MSG_NDT_not_unziped";
    case MessageKey::ResourceNotCopied: return "ZEL_MSG_Resource_not_copied";
    case MessageKey::CdfCouldNotBeCreated: return "ZEL_MSG_CDF_could_not_be_created";
    case MessageKey::ResCompilationProblem: return "ZEL_MSG_Res_compilation_problem";
    case MessageKey::SpcFileNotFound: return "ZEL_MSG_Spc_file_not_found";
    case MessageKey::SpcFileReadingProblem: return "ZEL_MSG_Spc_file_reading_problem";
    case MessageKey::SkinSchemeFileNotFound: return "ZEL_MSG_SkinScheme_file_not_found";
    case MessageKey::SkinSchemeFileReadingProblem: return "ZEL_MSG_SkinScheme_file_reading_problem";
    case MessageKey::FileNotAddedToZip: return "ZEL_MSG_File_not_added_to_zip_package";
    case MessageKey::ZipProblem: return "ZEL_MSG_Zip_problem";
    case MessageKey::ZipArchiveClosingProblem: return "ZEL_MSG_Zip_archive_closing_problem";
    case MessageKey::CompilerOrPathInvalid: return "ZEL_MSG_Compiler_or_path_invalid";
    case MessageKey::PackageNotCreated: return "ZEL_MSG_Package_not_created";
    case MessageKey::ConvtagDoesNotExist: return "ZEL_MSG_Convtag_does_not_exists";
    case MessageKey::FunctionNotImplemented: return "ZEL_MSG_Function_not_implemented";
    case MessageKey::FewNumberOfParameters: return "ZEL_MSG_Few_number_of_parameters";
    case MessageKey::UnrecognizedCommandParameter: return "ZEL_MSG_Unrecognized_command_parameter";
    case MessageKey::InitializationFailed: return "ZEL_MSG_MFC_initialization_failed";
    case MessageKey::Started: return "ZEL_MSG_Started";
    case MessageKey::ConversionSuccessful: return "ZEL_MSG_Conversion_succesful";
    case MessageKey::ConversionFailed: return "ZEL_MSG_Conversion_failed";
  }
  return "";
}

// Every way a conversion fails, in the kernel and in the console program: one row each of
// kFailureTable, which gives its id and message key.
enum class Failure {
  NdtFileNotExist,
  NTempNotCreated,
  ResCompilationProblemLog,
  QTempNotCreated,
  PointerToResourceIsNull,
  BarConverterError,
  ConvtagReadingFailed,
  NdtNotUnzipped,
  ResourceNotCopied,
  ThemeCdfNotCreated,
  ResourceCdfNotCreated,
  ResCompilationProblem,
  SpcFileNotFound,
  SpcFileReadingProblem,
  SkinSchemeFileNotFound,
  SkinSchemeFileReadingProblem,
  FileNotAddedToZip,
  ZipProblem,
  ZipClosingProblem,
  CompilerOrPathInvalid,
  PackageNotCreated,
  ConvtagDoesNotExist,
  // The key alone, recorded by an operation that is never called.
  FunctionNotImplemented,
  // The console program's own, and the code of its end line after any failure.
  FewNumberOfParameters,
  UnrecognizedCommandParameter,
  InitializationFailed,
  ConversionFailed,
};

struct FailureRow {
  Failure failure;
  ErrorTypeEnum id;
  MessageKey key;
};

inline constexpr FailureRow kFailureTable[] = {
    {Failure::NdtFileNotExist, ErrorNdtFileNotExist, MessageKey::NdtFileNotExist},
    {Failure::NTempNotCreated, ErrorNTempNotCreated, MessageKey::NTempNotCreated},
    {Failure::ResCompilationProblemLog, ErrorResCompilationProblemLog,
     MessageKey::ResCompilationProblemLog},
    {Failure::QTempNotCreated, ErrorQTempNotCreated, MessageKey::QTempNotCreated},
    {Failure::PointerToResourceIsNull, ErrorPointerToResourceIsNull,
     MessageKey::PointerToResourceIsNull},
    {Failure::BarConverterError, ErrorBarConverterError, MessageKey::BarConverterError},
    {Failure::ConvtagReadingFailed, ErrorConvtagReadingFailed, MessageKey::ConvtagReadingFailed},
    {Failure::NdtNotUnzipped, ErrorNdtNotUnzipped, MessageKey::NdtNotUnzipped},
    {Failure::ResourceNotCopied, ErrorResourceNotCopied, MessageKey::ResourceNotCopied},
    {Failure::ThemeCdfNotCreated, ErrorThemeCdfNotCreated, MessageKey::CdfCouldNotBeCreated},
    {Failure::ResourceCdfNotCreated, ErrorResourceCdfNotCreated, MessageKey::CdfCouldNotBeCreated},
    {Failure::ResCompilationProblem, ErrorResCompilationProblem, MessageKey::ResCompilationProblem},
    {Failure::SpcFileNotFound, ErrorInputTheme, MessageKey::SpcFileNotFound},
    {Failure::SpcFileReadingProblem, ErrorInputTheme, MessageKey::SpcFileReadingProblem},
    {Failure::SkinSchemeFileNotFound, ErrorInputTheme, MessageKey::SkinSchemeFileNotFound},
    {Failure::SkinSchemeFileReadingProblem, ErrorInputTheme,
     MessageKey::SkinSchemeFileReadingProblem},
    {Failure::FileNotAddedToZip, ErrorFileNotAddedToZip, MessageKey::FileNotAddedToZip},
    {Failure::ZipProblem, ErrorZipProblem, MessageKey::ZipProblem},
    {Failure::ZipClosingProblem, ErrorZipClosingProblem, MessageKey::ZipArchiveClosingProblem},
    {Failure::CompilerOrPathInvalid, ErrorCompilerOrPathInvalid, MessageKey::CompilerOrPathInvalid},
    {Failure::PackageNotCreated, ErrorPackageNotCreated, MessageKey::PackageNotCreated},
    {Failure::ConvtagDoesNotExist, ErrorConvtagDoesNotExist, MessageKey::ConvtagDoesNotExist},
    {Failure::FunctionNotImplemented, ErrorNone, MessageKey::FunctionNotImplemented},
    {Failure::FewNumberOfParameters, ErrorFewNumberOfParameters, MessageKey::FewNumberOfParameters},
    {Failure::UnrecognizedCommandParameter, ErrorUnrecognizedCommandParameter,
     MessageKey::UnrecognizedCommandParameter},
    {Failure::InitializationFailed, ErrorInitializationFailed, MessageKey::InitializationFailed},
    {Failure::ConversionFailed, ErrorConversionFailed, MessageKey::ConversionFailed},
};

// The row of a failure.
constexpr const FailureRow& RowOf(Failure failure) {
  return kFailureTable[static_cast<size_t>(failure)];
}

// The rows stand in the order of the failures, so that RowOf is an index.
constexpr bool TableIsInOrder() {
  for (size_t i = 0; i < std::size(kFailureTable); ++i) {
    if (static_cast<size_t>(kFailureTable[i].failure) != i) return false;
  }
  return std::size(kFailureTable) == static_cast<size_t>(Failure::ConversionFailed) + 1;
}
static_assert(TableIsInOrder(), "one row per failure, in the order of the failures");

// The id and message key of an object's last failure; set from one row and copied whole.
struct ErrorPair {
  std::string text;
  ErrorTypeEnum id = ErrorNone;

  // A row without an id gives the key alone and leaves the id as it was.
  void Set(Failure failure) {
    const FailureRow& row = RowOf(failure);
    if (row.id != ErrorNone) id = row.id;
    text = std::string(MessageKeyText(row.key));
  }
};
