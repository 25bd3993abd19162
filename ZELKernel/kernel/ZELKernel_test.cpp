// Tests of the exported kernel class: the input check, the calling order and the last error.
#include "kernel/ZELKernel.h"

#include <gtest/gtest.h>

#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

// GoogleTest builds a new fixture for each test, so the variables are set before the test body
// constructs its kernel. m_base is declared first because the constructor needs its path, and it
// is destroyed last.
class ZELKernelTest : public ::testing::Test {
 protected:
  ZELKernelTest() {
    m_environment.Set("TEMP", m_base.Path());
    m_environment.Unset("TMP");
    m_environment.Unset("TMPDIR");
  }
  CTempFolder m_base;
  CScopedEnvironment m_environment;
};

}  // namespace

TEST_F(ZELKernelTest, StartsWithoutAnError) {
  CZELKernel kernel;
  EXPECT_EQ(kernel.GetLastErrorID(), ErrorNone);
  EXPECT_EQ(kernel.GetLastErrorAsString(), "");
}

TEST_F(ZELKernelTest, MissingInputGivesId1) {
  // The two paths fail in different halves of the input check, the empty one before the file
  // system is asked.
  for (const std::string& path : {std::string(), m_base / "no-such.zip"}) {
    CZELKernel kernel;
    EXPECT_EQ(kernel.SetNorvekInputPkg(path), 0) << path;
    EXPECT_EQ(kernel.GetLastErrorID(), ErrorNdtFileNotExist) << path;
    EXPECT_EQ(kernel.GetLastErrorAsString(), "ZEL_MSG_Ndt_file_not_exist") << path;
  }
}

TEST_F(ZELKernelTest, ConvertingWithoutALoadedInputFailsWithId1) {
  CZELKernel kernel;
  kernel.SetQualcommOutputFilename("");
  EXPECT_FALSE(kernel.ConvertTheme(1, 1));
  EXPECT_EQ(kernel.GetLastErrorID(), ErrorNdtFileNotExist);
  EXPECT_EQ(kernel.GetLastErrorAsString(), "ZEL_MSG_Ndt_file_not_exist");
}

// The existence check accepts a folder, so this error arises in the converter and is copied into
// the kernel.
TEST_F(ZELKernelTest, FolderAsInputPassesTheExistenceCheckAndFailsToUnpack) {
  CZELKernel kernel;
  EXPECT_EQ(kernel.SetNorvekInputPkg(m_base.Path()), 0);
  EXPECT_EQ(kernel.GetLastErrorID(), ErrorNdtNotUnzipped);
  EXPECT_EQ(kernel.GetLastErrorAsString(), "ZEL_MSG_NDT_not_unziped");
}

TEST_F(ZELKernelTest, UnusableWorkTreeStopsTheInputWithId3) {
  // This must come before the kernel is constructed, since its converter member makes the work
  // tree then.
  m_environment.Set("TEMP", m_base / "missing");
  // The file exists but cannot be unpacked. Getting id 3 and not the unpacking error shows that
  // the package never reached the converter.
  std::string package = m_base.WriteFile("in.zip", "not even a zip");
  CZELKernel kernel;
  EXPECT_EQ(kernel.SetNorvekInputPkg(package), 0);
  EXPECT_EQ(kernel.GetLastErrorID(), ErrorNTempNotCreated);
  EXPECT_EQ(kernel.GetLastErrorAsString(), "ZEL_MSG_NTemp_not_created");
}
