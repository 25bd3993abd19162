// The fixture of the tests of the converter's descriptor and package steps, run through whole
// conversions with a stand-in compiler, and the descriptor bytes they expect.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "testing/EntryMethod.h"
#include "testing/ExternalZipCheck.h"
#include "testing/ScopedEnvironment.h"
#include "testing/StandIn.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

// The helpers live in a namespace of their own: other fixtures of the same test program
// have helpers of the same names.
namespace PackageConversion {

// Supplies tests with a small theme package, a folder of tools to convert it with and the
// descriptor texts to compare the result against. The fixture first sets up folders, environment
// and current folder; a test then makes an input, converts it and hands the output to
// ExpectPackage with the bytes wanted for each name. ConfigSpc and MakeInput work from the same
// resource list, so the description and the archive's entries agree. The skin's length is given as
// 10 because the text holds a zero byte, at which a plain literal would be cut.
inline const std::string kSkinBytes("BAR-SKIN\0\x01", 10);

// A stand-in for the theme compiler: writes a small skin to the -o path, then does the rest of
// the script.
inline std::string Compiler(const std::vector<std::string>& rest = {}) {
  std::vector<std::string> script = {"same", "$1", "-o", "write", "$2", kSkinBytes};
  script.insert(script.end(), rest.begin(), rest.end());
  return StandInBytes(script);
}

// The fixture writes these lines to convtags/convtag_M1.zel; the M1 in that name is also the model
// name that ConfigSpc writes.
inline const char* const kTags =
    "idle_background : Idle.Screen.back.Image\n"
    "7 : Idle.Screen.text\n";

// Becomes the package's skin.col, the file that ConfigSpc names under text_colors.
inline const char* const kSkinScheme = "Blue\n2\n3\n4\n5\n6\n10 20 30 1\n";
// The key and file make a res element in config.spc; the file and bytes make the archive entry of
// the same name.
struct Resource {
  std::string key;
  std::string file;
  std::string bytes;
};

// The values go into the XML as they are, so a title or file name with a quote, "&" or "<" must be
// given already escaped.
inline std::string ConfigSpc(const std::string& title, const std::string& themeType,
                             const std::vector<Resource>& resources) {
  std::string spc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n<model name=\"M1\"/>\n"
      "<txt label=\"Title:\" value=\"" +
      title +
      "\"/>\n"
      "<url label=\"URL:\" value=\"U\"/>\n"
      "<set name=\"theme_type\" value=\"" +
      themeType +
      "\"/>\n"
      "<res key=\"text_colors\" file=\"skin.col\"/>\n";
  for (const auto& resource : resources) {
    spc += "<res key=\"" + resource.key + "\" file=\"" + resource.file + "\"/>\n";
  }
  return spc + "</theme>\n";
}

// The bytes of a descriptor file whose one line is given.
inline std::string Cdf(std::string_view line) {
  // The two leading bytes are the byte order mark of little-endian UTF-16.
  return std::string("\xFF\xFE", 2) + TextCodec::ToUtf16LeBytes(line);
}

// Spaces count in this text, since ExpectPackage compares whole contents byte by byte. The one
// MIME type fills both the plain and the storage element.
inline std::string ResourceCdfLine(const std::string& uri, const std::string& name,
                                   const std::string& mime, const std::string& categories,
                                   const std::string& preferred, const std::string& related,
                                   const std::string& usage) {
  std::string line = "<content-descriptor> <content-data>  <content-uri>" + uri +
                     "</content-uri>  <content-name>" + name +
                     "</content-name>  <content-mime-type>" + mime +
                     "</content-mime-type>  <content-storage-mime-type>" + mime +
                     "</content-storage-mime-type> </content-data> <content-attributes>  "
                     "<content-categories>" +
                     categories + "</content-categories>  <content-preferred-url>" + preferred +
                     "</content-preferred-url>  <content-network-url>U</content-network-url>  "
                     "<content-related-uris>" +
                     related + "</content-related-uris>  ";
  // An empty usage leaves the element out altogether: kWallpaperLine has one with "wallpaper",
  // kUserSkinLine has none.
  if (!usage.empty()) line += "<content-usage>" + usage + "</content-usage>  ";
  return line +
         "<content-browsable>false</content-browsable> </content-attributes>"
         "</content-descriptor>";
}

class PackageConversionTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the three folders lie in the caller's
  // temporary directory, and the current folder is saved before it changes.
  PackageConversionTest() : m_savedFolder(FileSystem::CurrentFolder()) {
    // With TMP and TMPDIR removed, TEMP is the one of the three still set; QTheme() counts on
    // temporary files landing under m_base.
    m_environment.Set("TEMP", m_base.Path());
    m_environment.Unset("TMP");
    m_environment.Unset("TMPDIR");
    m_tools.WriteFile("convtags/convtag_M1.zel", kTags);
    // Comes before the change of current folder below, because Compiler() may read the child
    // program from a relative path.
    WriteProgram(m_tools, "themec.exe", Compiler());
    m_tools.WriteFile("themec.lua", "-- companion\n");
    std::filesystem::create_directories(m_packages / "out");
    FileSystem::SetCurrentFolder(m_tools.Path());
  }
  ~PackageConversionTest() override {
    // This runs before the members are destroyed, so the process has left m_tools by the time that
    // folder is removed; Windows does not remove a process's current folder.
    if (m_savedFolder) FileSystem::SetCurrentFolder(*m_savedFolder);
  }

  // Puts config.spc first, then skin.col, then the resources in the order given. The file name is
  // fixed, so a second call in one test replaces the first package.
  std::string MakeInput(const std::string& title, const std::string& themeType,
                        const std::vector<Resource>& resources) {
    std::vector<ZipFixtureEntry> entries = {{"config.spc", ConfigSpc(title, themeType, resources)},
                                            {"skin.col", kSkinScheme}};
    for (const auto& resource : resources) entries.push_back({resource.file, resource.bytes});
    std::string path = m_packages / "input.nth";
    EXPECT_TRUE(WriteZipFixture(path, entries));
    return path;
  }

  bool Convert(CThemeConverter& converter, const std::string& input, const std::string& output,
               bool remove = false) {
    // A refused input is recorded as a failure but does not stop the conversion. The conversion's
    // own result is returned unchecked, so a test can also expect false.
    EXPECT_EQ(converter.SetInputPackage(input), 1) << converter.GetErrorText();
    converter.SetOutputFileName(output);
    return converter.ConvertTheme(remove);
  }

  std::string QTheme() const { return m_base / "ZEL-Temp/QTheme"; }
  std::string Output() const { return m_packages / "out/MyBlue.zip"; }

  // Checks the package with other readers: exactly these entries, flat, deflated, with
  // these bytes.
  void ExpectPackage(const std::string& package,
                     const std::map<std::string, std::string>& expected) {
    EXPECT_EQ(ExternalZipCheck::TestStatus(package), 0) << "unzip -t " << package;
    ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
    // Ends only this helper, not the calling test; without an open archive the checks below would
    // have nothing to read.
    ASSERT_TRUE(archive.opened) << "python zipfile " << package;
    EXPECT_TRUE(archive.crcsGood);
    std::set<std::string> names;
    for (const auto& entry : archive.entries) {
      // The set comparison at the end cannot see a name that occurs twice, so repeats are caught
      // at insertion.
      EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
      EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
      // The fixture's tool folder holds themec.exe and themec.lua; neither kind of file belongs in
      // a package.
      EXPECT_FALSE(entry.name.ends_with(".lua") || entry.name.ends_with(".exe")) << entry.name;
      auto wanted = expected.find(entry.name);
      if (wanted == expected.end()) {
        ADD_FAILURE() << "unexpected entry " << entry.name;
        // There is no expected content to compare with, and wanted must not be dereferenced.
        continue;
      }
      EXPECT_EQ(entry.method, ExpectedEntryMethod(wanted->second)) << entry.name;
      // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary contents.
      EXPECT_TRUE(entry.bytes == wanted->second) << "bytes of " << entry.name;
    }
    std::set<std::string> wantedNames;
    for (const auto& [name, bytes] : expected) wantedNames.insert(name);
    // The loop sees only entries that are present; a missing one shows up here.
    EXPECT_EQ(names, wantedNames);
  }

  // Members are destroyed in reverse order, so the environment is put back before the three
  // folders are removed.
  CTempFolder m_base;
  CTempFolder m_tools;
  CTempFolder m_packages;
  CScopedEnvironment m_environment;
  std::optional<std::string> m_savedFolder;
};

inline const std::string kWallpaperLine =
    ResourceCdfLine("mybluetheme-wallpaper", "My Blue Theme Wallpaper", "image/jpeg",
                    "pictures,user", "mybluetheme-wallpaper.jpg", "mybluetheme-theme", "wallpaper");

inline const std::string kUserSkinLine =
    ResourceCdfLine("mybluetheme-skin-bar", "My Blue Theme Skin", "brew/bar", "resources,user",
                    "mybluetheme-skin.bar", "mybluetheme-theme", "");

// Spelled out in full because it differs from ResourceCdfLine's form: it has no preferred URL and
// is browsable. Its related URIs are those of the skin and wallpaper lines above.
inline const std::string kUserThemeLine =
    "<content-descriptor> <content-data>  <content-uri>mybluetheme</content-uri>  "
    "<content-name>My Blue Theme</content-name>  "
    "<content-mime-type>binary/x-qcom-theme</content-mime-type>  "
    "<content-storage-mime-type>binary/x-qcom-theme</content-storage-mime-type> </content-data> "
    "<content-attributes>  <content-categories>themes,user</content-categories>  "
    "<content-network-url>U</content-network-url>  "
    "<content-related-uris>mybluetheme-skin-bar,mybluetheme-wallpaper</content-related-uris>  "
    "<content-browsable>true</content-browsable> </content-attributes></content-descriptor>";

}  // namespace PackageConversion
