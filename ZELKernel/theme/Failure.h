// The failures of the system: their ids, their message keys and the one table that pairs them.
#pragma once

#include <cstddef>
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
  // The codes of the console program's own error lines, and that of its end line after a
  // failure, which shares its value with the id above.
  ErrorFewNumberOfParameters = 4,
  ErrorUnrecognizedCommandParameter = 5,
  ErrorInitializationFailed = 6,
  ErrorConversionFailed = 24,
};

// Every way a conversion fails, in the kernel and in the console program, each once: its name,
// its id and its message key. A row without an id (ErrorNone) gives its key alone.
#define ZEL_FAILURES(X)                                                                      \
  X(NdtFileNotExist, ErrorNdtFileNotExist, "ZEL_MSG_Ndt_file_not_exist")                     \
  X(NTempNotCreated, ErrorNTempNotCreated, "ZEL_MSG_NTemp_not_created")                      \
  X(ResCompilationProblemLog, ErrorResCompilationProblemLog,                                 \
    "ZEL_MSG_Res_compilation_problem_log")                                                   \
  X(QTempNotCreated, ErrorQTempNotCreated, "ZEL_MSG_QTemp_not_created")                      \
  X(PointerToResourceIsNull, ErrorPointerToResourceIsNull,                                   \
    "ZEL_MSG_Pointer_to_resource_is_NULL")                                                   \
  X(BarConverterError, ErrorBarConverterError, "ZEL_MSG_Bar_converter_error")                \
  X(ConvtagReadingFailed, ErrorConvtagReadingFailed, "ZEL_MSG_Convtag_reading_failed")       \
  X(NdtNotUnzipped, ErrorNdtNotUnzipped, "ZEL_MSG_NDT_not_unziped")                          \
  X(NdtTooLarge, ErrorNdtNotUnzipped, "ZEL_MSG_NDT_too_large")                               \
  X(ResourceNotCopied, ErrorResourceNotCopied, "ZEL_MSG_Resource_not_copied")                \
  X(ThemeCdfNotCreated, ErrorThemeCdfNotCreated, "ZEL_MSG_CDF_could_not_be_created")         \
  X(ResourceCdfNotCreated, ErrorResourceCdfNotCreated, "ZEL_MSG_CDF_could_not_be_created")   \
  X(ResCompilationProblem, ErrorResCompilationProblem, "ZEL_MSG_Res_compilation_problem")    \
  X(SpcFileNotFound, ErrorInputTheme, "ZEL_MSG_Spc_file_not_found")                          \
  X(SpcFileReadingProblem, ErrorInputTheme, "ZEL_MSG_Spc_file_reading_problem")              \
  X(SkinSchemeFileNotFound, ErrorInputTheme, "ZEL_MSG_SkinScheme_file_not_found")            \
  X(SkinSchemeFileReadingProblem, ErrorInputTheme, "ZEL_MSG_SkinScheme_file_reading_problem") \
  X(FileNotAddedToZip, ErrorFileNotAddedToZip, "ZEL_MSG_File_not_added_to_zip_package")      \
  X(ZipProblem, ErrorZipProblem, "ZEL_MSG_Zip_problem")                                      \
  X(ZipClosingProblem, ErrorZipClosingProblem, "ZEL_MSG_Zip_archive_closing_problem")        \
  X(CompilerOrPathInvalid, ErrorCompilerOrPathInvalid, "ZEL_MSG_Compiler_or_path_invalid")   \
  X(PackageNotCreated, ErrorPackageNotCreated, "ZEL_MSG_Package_not_created")                \
  X(ConvtagDoesNotExist, ErrorConvtagDoesNotExist, "ZEL_MSG_Convtag_does_not_exists")        \
  /* The key alone, recorded by an operation that is never called. */                       \
  X(FunctionNotImplemented, ErrorNone, "ZEL_MSG_Function_not_implemented")                   \
  /* The console program's own, and the code of its end line after any failure. */          \
  X(FewNumberOfParameters, ErrorFewNumberOfParameters, "ZEL_MSG_Few_number_of_parameters")   \
  X(UnrecognizedCommandParameter, ErrorUnrecognizedCommandParameter,                         \
    "ZEL_MSG_Unrecognized_command_parameter")                                                \
  X(InitializationFailed, ErrorInitializationFailed, "ZEL_MSG_MFC_initialization_failed")    \
  X(ConversionFailed, ErrorConversionFailed, "ZEL_MSG_Conversion_failed")

enum class Failure {
#define ZEL_FAILURE_NAME(name, id, key) name,
  ZEL_FAILURES(ZEL_FAILURE_NAME)
#undef ZEL_FAILURE_NAME
};

struct FailureRow {
  Failure failure;
  ErrorTypeEnum id;
  std::string_view key;  // the "ZEL_MSG_" identifier
};

inline constexpr FailureRow kFailureTable[] = {
#define ZEL_FAILURE_ROW(name, id, key) {Failure::name, id, key},
    ZEL_FAILURES(ZEL_FAILURE_ROW)
#undef ZEL_FAILURE_ROW
};

// The row of a failure: the rows stand in the order of the failures.
constexpr const FailureRow& RowOf(Failure failure) {
  return kFailureTable[static_cast<size_t>(failure)];
}

// The keys of the console program's lines that report no failure.
inline constexpr std::string_view kStartedKey = "ZEL_MSG_Started";
inline constexpr std::string_view kConversionSuccessfulKey = "ZEL_MSG_Conversion_succesful";

// The id and message key of an object's last failure; set from one row and copied whole.
struct ErrorPair {
  std::string text;
  ErrorTypeEnum id = ErrorNone;

  // A row without an id gives the key alone and leaves the id as it was.
  void Set(Failure failure) {
    const FailureRow& row = RowOf(failure);
    if (row.id != ErrorNone) id = row.id;
    text = std::string(row.key);
  }
};
