// Tests of the message texts: every key has a text, and messages read "text (id key)".
#include "MessageTexts.h"

#include <gtest/gtest.h>

#include "testing/TempFolder.h"
#include "theme/Failure.h"

namespace {

// EXPECT rather than ASSERT, since ASSERT can only leave a function that returns void. When
// loading fails, the empty texts let the callers go on and fail on their own checks.
CMessageTexts ShippedTexts() {
  std::optional<CMessageTexts> texts = CMessageTexts::Load(ZEL_MESSAGES_SOURCE);
  EXPECT_TRUE(texts) << ZEL_MESSAGES_SOURCE;
  return texts.value_or(CMessageTexts{});
}

// Kept by hand beside the constants of ZelMessage: a key added there and to the messages file but
// not here fails the test below as one that no code uses.
const std::vector<std::string_view> kZelKeys = {
    ZelMessage::kConverterNotFound,    ZelMessage::kConverterNotStarted,
    ZelMessage::kConverterEndedEarly,  ZelMessage::kTempNotCreated,
    ZelMessage::kOutputFolderMissing,  ZelMessage::kCancelled,
    ZelMessage::kConvTagsUnreadable,   ZelMessage::kPreviewFailed,
    ZelMessage::kInputNotFound,        ZelMessage::kNoPackages,
    ZelMessage::kOutputsClash,         ZelMessage::kOutputOverwritesInput,
    ZelMessage::kReportNotWritten,     ZelMessage::kCatalogInterrupted,
    ZelMessage::kOutputNotWritten,     ZelMessage::kConvertedPackage,
    ZelMessage::kCheckInterrupted,     ZelMessage::kErrorsNotAccepted,
    ZelMessage::kThemeFolderNotPacked, ZelMessage::kNotATheme,
};

// Checks both directions: each key gathered here has a text, and each text in the file belongs to
// one of those keys.
TEST(MessageTexts, EveryKeyOfZelAndOfTheKernelHasAText) {
  CMessageTexts texts = ShippedTexts();
  std::set<std::string> known;
  // These two keys are added by hand, beside those taken from the failure table.
  std::vector<std::string_view> keys = {kStartedKey, kConversionSuccessfulKey};
  for (const FailureRow& row : kFailureTable) keys.push_back(row.key);
  for (std::string_view key : keys) {
    ASSERT_TRUE(key.starts_with("ZEL_MSG_")) << key;
    known.emplace(key);
    EXPECT_TRUE(texts.Has(key)) << key;
  }
  for (std::string_view key : kZelKeys) {
    known.emplace(key);
    EXPECT_TRUE(texts.Has(key)) << key;
  }
  for (const auto& [key, text] : texts.All()) {
    EXPECT_TRUE(known.count(key)) << "no code uses " << key;
    EXPECT_FALSE(text.empty()) << key;
    // Text gives back the key when it finds no text, so a text equal to its key would look just
    // like a missing one.
    EXPECT_NE(text, key);
  }
}

TEST(MessageTexts, AMessageSaysTheTextThenTheIdAndTheKey) {
  CMessageTexts texts = ShippedTexts();
  EXPECT_EQ(texts.Describe(17, "ZEL_MSG_Spc_file_not_found"),
            "the package has no description file \"config.spc\" (17 ZEL_MSG_Spc_file_not_found)");
  EXPECT_EQ(texts.Describe(std::nullopt, ZelMessage::kCancelled),
            "the conversion was cancelled (ZEL_CMD_Conversion_cancelled)");
  // With no text for the key, the key stands in for it and so appears twice.
  EXPECT_EQ(texts.Describe(99, "ZEL_MSG_Unknown"), "ZEL_MSG_Unknown (99 ZEL_MSG_Unknown)");
}

TEST(MessageTexts, OnlyAnObjectOfTextsIsAMessagesFile) {
  // In turn: nothing at all, an array, a value that is no text, an object left unclosed, and a
  // bare text.
  for (std::string_view bad : {"", "[]", "{\"a\": 1}", "{\"a\": \"b\"", "\"text\""})
    EXPECT_FALSE(CMessageTexts::Parse(bad)) << bad;
  // The doubled backslash leaves the escape for the JSON parser to resolve; U+00E9 comes out as
  // the two UTF-8 bytes c3 a9.
  std::optional<CMessageTexts> one = CMessageTexts::Parse("{\"K\": \"t \\u00e9\"}");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Text("K"), "t \xc3\xa9");
  CTempFolder temp;
  EXPECT_FALSE(CMessageTexts::Load(temp / "missing.json"));
}

}  // namespace
