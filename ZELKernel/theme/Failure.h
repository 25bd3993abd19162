// The error ids of the kernel and every message key, in one table.
#pragma once

#include <cstdint>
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

// The id and message key of an object's last failure.
struct ErrorPair {
  ErrorTypeEnum id = ErrorNone;
  std::string text;

  void Set(ErrorTypeEnum newId, MessageKey key) {
    id = newId;
    text = std::string(MessageKeyText(key));
  }
  void SetText(MessageKey key) { text = std::string(MessageKeyText(key)); }
};
