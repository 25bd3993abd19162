// Tests of the failure table: the id and message key that callers and calling applications
// see for each failure, and the pair set whole from one row.
#include "theme/Failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins the numeric ids and key strings that Failure.h gives out, written here as literals so that
// renumbering an enumerator or rewording a key breaks a test. One test walks a list of expected
// rows, setting a new ErrorPair from each failure; the other sets a single pair several times to
// show what a later failure replaces and what it keeps.
struct Row {
  Failure failure;
  int id;
  std::string key;
};

// FunctionNotImplemented has no row here because its table row carries ErrorNone, so it has no id
// of its own to expect; the next test covers it. The order of the rows is free, since Set finds
// its table row by the failure.
TEST(Failure, EachFailureGivesItsIdAndKey) {
  const std::vector<Row> rows = {
      {Failure::NdtFileNotExist, 1, "ZEL_MSG_Ndt_file_not_exist"},
      {Failure::NTempNotCreated, 3, "ZEL_MSG_NTemp_not_created"},
      {Failure::InitializationFailed, 6, "ZEL_MSG_MFC_initialization_failed"},
      {Failure::FewNumberOfParameters, 4, "ZEL_MSG_Few_number_of_parameters"},
      {Failure::UnrecognizedCommandParameter, 5, "ZEL_MSG_Unrecognized_command_parameter"},
      {Failure::ResCompilationProblemLog, 7, "ZEL_MSG_Res_compilation_problem_log"},
      {Failure::QTempNotCreated, 8, "ZEL_MSG_QTemp_not_created"},
      {Failure::PointerToResourceIsNull, 9, "ZEL_MSG_Pointer_to_resource_is_NULL"},
      {Failure::BarConverterError, 10, "ZEL_MSG_Bar_converter_error"},
      {Failure::ConvtagReadingFailed, 11, "ZEL_MSG_Convtag_reading_failed"},
      {Failure::NdtNotUnzipped, 12, "ZEL_MSG_NDT_not_unziped"},
      {Failure::ResourceNotCopied, 13, "ZEL_MSG_Resource_not_copied"},
      {Failure::ThemeCdfNotCreated, 14, "ZEL_MSG_CDF_could_not_be_created"},
      {Failure::ResourceCdfNotCreated, 15, "ZEL_MSG_CDF_could_not_be_created"},
      {Failure::ResCompilationProblem, 16, "ZEL_MSG_Res_compilation_problem"},
      {Failure::SpcFileNotFound, 17, "ZEL_MSG_Spc_file_not_found"},
      {Failure::SpcFileReadingProblem, 17, "ZEL_MSG_Spc_file_reading_problem"},
      {Failure::SkinSchemeFileNotFound, 17, "ZEL_MSG_SkinScheme_file_not_found"},
      {Failure::SkinSchemeFileReadingProblem, 17, "ZEL_MSG_SkinScheme_file_reading_problem"},
      {Failure::FileNotAddedToZip, 19, "ZEL_MSG_File_not_added_to_zip_package"},
      {Failure::ZipProblem, 20, "ZEL_MSG_Zip_problem"},
      {Failure::ZipClosingProblem, 21, "ZEL_MSG_Zip_archive_closing_problem"},
      {Failure::CompilerOrPathInvalid, 22, "ZEL_MSG_Compiler_or_path_invalid"},
      {Failure::PackageNotCreated, 23, "ZEL_MSG_Package_not_created"},
      {Failure::ConvtagDoesNotExist, 24, "ZEL_MSG_Convtag_does_not_exists"},
      {Failure::ConversionFailed, 24, "ZEL_MSG_Conversion_failed"},
  };
  for (const Row& row : rows) {
    // A new pair for each row, so an id left over from the row before cannot pass for this one.
    ErrorPair pair;
    pair.Set(row.failure);
    EXPECT_EQ(pair.id, row.id) << row.key;
    EXPECT_EQ(pair.text, row.key) << row.id;
  }
}

TEST(Failure, APairIsReplacedWholeAndAKeyAloneKeepsTheId) {
  ErrorPair pair;
  pair.Set(Failure::ZipProblem);
  // The second Set overwrites both members: the id goes from 20 to 21 and the text follows.
  pair.Set(Failure::ZipClosingProblem);
  EXPECT_EQ(pair.id, ErrorZipClosingProblem);
  EXPECT_EQ(pair.text, "ZEL_MSG_Zip_archive_closing_problem");
  // The ErrorNone in this row makes Set skip the id, so 21 stays while the text changes.
  pair.Set(Failure::FunctionNotImplemented);
  EXPECT_EQ(pair.id, ErrorZipClosingProblem);
  EXPECT_EQ(pair.text, "ZEL_MSG_Function_not_implemented");
}

}  // namespace
