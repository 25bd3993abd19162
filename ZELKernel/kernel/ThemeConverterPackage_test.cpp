// Tests of the converter's descriptor and package steps, run through whole conversions: final
// content names, descriptor bytes, the package as other readers see it, and each failure id.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/ThemeConverter.h"
#include "package/ExternalZipCheck_test.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for the theme compiler: writes a small skin to the -o path.
const char* const kCompiler =
    "#!/bin/sh\n"
    "[ \"$1\" = -o ] || exit 2\n"
    "printf 'BAR-SKIN\\000\\001' > \"$2\"\n";

// The first key belongs to a resource and the second, which begins with a digit, to a colour.
// "Idle_Wallpaper" has no tag here, so a wallpaper never enters the script and reaches the package
// only as a file of its own.
const char* const kTags =
    "idle_background : Idle.Screen.back.Image\n"
    "7 : Idle.Screen.text\n";

// The tag key "7" takes its colour from the seventh line.
const char* const kSkinScheme = "Blue\n2\n3\n4\n5\n6\n10 20 30 1\n";
// The bytes kCompiler prints. The length is given because the text holds a zero byte, at which a
// plain literal would end: 8 letters and signs plus 2 bytes make 10.
const std::string kSkinBytes("BAR-SKIN\0\x01", 10);

// The file name serves both as the entry name in the input package and as the path in the
// description, so the two cannot drift apart.
struct Resource {
  std::string key;
  std::string file;
  std::string bytes;
};

// The skin scheme is declared ahead of the given resources, since an input theme without one is
// refused. The URL "U" comes back as the network URL of the descriptors. Title, type and resource
// values go in unescaped, so they must not hold characters such as '&', '<' or a double quote.
std::string ConfigSpc(const std::string& title, const std::string& themeType,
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
std::string Cdf(std::string_view line) {
  // A byte order mark followed by UTF-16 little endian. No line end is added, so a descriptor that
  // closes with one does not match.
  return std::string("\xFF\xFE", 2) + TextCodec::ToUtf16LeBytes(line);
}

// The expected text is compared byte for byte, so the single and double blanks between the
// elements matter. The one type given fills both the mime type and the storage mime type.
std::string ResourceCdfLine(const std::string& uri, const std::string& name,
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
  // An empty usage leaves the whole element out, unlike an empty name or mime type, which stays as
  // an empty element.
  if (!usage.empty()) line += "<content-usage>" + usage + "</content-usage>  ";
  return line +
         "<content-browsable>false</content-browsable> </content-attributes>"
         "</content-descriptor>";
}

// Sets up everything a whole conversion looks for outside the input package: the temporary folder
// named by the environment, and the tag file and compiler in the current folder.
class PackageConversionTest : public ::testing::Test {
 protected:
  // The current folder is noted in the initializer list, before the body moves it to m_tools.
  PackageConversionTest() : m_savedFolder(FileSystem::CurrentFolder()) {
    m_environment.Set("TEMP", m_base.Path());
    m_environment.Unset("TMP");
    m_environment.Unset("TMPDIR");
    // The name carries the model "M1", which ConfigSpc writes into each description; LocateConvTag
    // looks for the file below the current folder.
    m_tools.WriteFile("convtags/convtag_M1.zel", kTags);
    std::string compiler = m_tools.WriteFile("themec.exe", kCompiler);
    fs::permissions(compiler, fs::perms::owner_all);
    m_tools.WriteFile("themec.lua", "-- companion\n");
    // The folder of the package has to exist beforehand, because a conversion does not create it.
    fs::create_directories(m_packages / "out");
    FileSystem::SetCurrentFolder(m_tools.Path());
  }
  // The body runs before the members are destroyed, so the process has left m_tools by the time
  // that folder object goes.
  ~PackageConversionTest() override {
    if (m_savedFolder) FileSystem::SetCurrentFolder(*m_savedFolder);
  }

  // The input is rewritten under the same name on each call, so a test that converts in a loop
  // works with the latest one only.
  std::string MakeInput(const std::string& title, const std::string& themeType,
                        const std::vector<Resource>& resources) {
    std::vector<ZipFixtureEntry> entries = {{"config.spc", ConfigSpc(title, themeType, resources)},
                                            {"skin.col", kSkinScheme}};
    // The order of the resources is kept in both the description and the archive; the order of the
    // related URIs follows from it.
    for (const auto& resource : resources) entries.push_back({resource.file, resource.bytes});
    std::string path = m_packages / "input.nth";
    EXPECT_TRUE(WriteZipFixture(path, entries));
    return path;
  }

  // Loading is only expected, not asserted. If it fails, the conversion still starts and returns
  // false for want of an input theme.
  bool Convert(CThemeConverter& converter, const std::string& input, const std::string& output,
               bool remove = false) {
    EXPECT_EQ(converter.SetInputPackage(input), 1) << converter.GetErrorText();
    converter.SetOutputFileName(output);
    return converter.ConvertTheme(remove);
  }

  std::string QTheme() const { return m_base / "ZEL-Temp/QTheme"; }
  // The base name "MyBlue" names the theme's own descriptor, MyBlue.cdf. The other packed files
  // take their names from the title or the theme type.
  std::string Output() const { return m_packages / "out/MyBlue.zip"; }

  // Checks the package with other readers: exactly these entries, flat, deflated, with
  // these bytes.
  void ExpectPackage(const std::string& package,
                     const std::map<std::string, std::string>& expected) {
    EXPECT_EQ(ExternalZipCheck::UnzipTestStatus(package), 0) << "unzip -t " << package;
    ExternalZipCheck::Archive archive = ExternalZipCheck::ReadWithPython(package);
    // Leaves this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(archive.opened) << "python zipfile " << package;
    EXPECT_TRUE(archive.crcsGood);
    std::set<std::string> names;
    for (const auto& entry : archive.entries) {
      // insert() reports false for a name already seen, which is how an entry stored twice is
      // noticed.
      EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
      // Both separators are refused, so an entry named "temp\x.png" counts as a path just as
      // "temp/x.png" does.
      EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
      EXPECT_FALSE(entry.name.ends_with(".lua") || entry.name.ends_with(".exe")) << entry.name;
      // Method 8 is deflate in the zip format.
      EXPECT_EQ(entry.method, 8) << entry.name;
      auto wanted = expected.find(entry.name);
      if (wanted == expected.end()) {
        ADD_FAILURE() << "unexpected entry " << entry.name;
        // There is nothing to compare the bytes with, and the end iterator must not be
        // dereferenced.
        continue;
      }
      // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
      EXPECT_TRUE(entry.bytes == wanted->second) << "bytes of " << entry.name;
    }
    // The loop above sees just the entries that are there; comparing the two sets of names also
    // finds those that are missing.
    std::set<std::string> wantedNames;
    for (const auto& [name, bytes] : expected) wantedNames.insert(name);
    EXPECT_EQ(names, wantedNames);
  }

  CTempFolder m_base;
  CTempFolder m_tools;
  CTempFolder m_packages;
  CScopedEnvironment m_environment;
  std::optional<std::string> m_savedFolder;
};

// The URI has no extension, while the preferred URL is the packed file's name with the extension
// in lower case: "Wall.JPG" becomes "mybluetheme-wallpaper.jpg".
const std::string kWallpaperLine =
    ResourceCdfLine("mybluetheme-wallpaper", "My Blue Theme Wallpaper", "image/jpeg",
                    "pictures,user", "mybluetheme-wallpaper.jpg", "mybluetheme-theme", "wallpaper");

// The URI ends in "-skin-bar" but the file in "-skin.bar". The descriptor file is named after the
// URI, so a skin's two entries differ in more than their extension.
const std::string kUserSkinLine =
    ResourceCdfLine("mybluetheme-skin-bar", "My Blue Theme Skin", "brew/bar", "resources,user",
                    "mybluetheme-skin.bar", "mybluetheme-theme", "");

// The theme's descriptor has no preferred URL and no usage, and it is the browsable one. Its
// related URIs list the skin first and then the resources, while their descriptors point back to
// "mybluetheme-theme".
const std::string kUserThemeLine =
    "<content-descriptor> <content-data>  <content-uri>mybluetheme</content-uri>  "
    "<content-name>My Blue Theme</content-name>  "
    "<content-mime-type>binary/x-qcom-theme</content-mime-type>  "
    "<content-storage-mime-type>binary/x-qcom-theme</content-storage-mime-type> </content-data> "
    "<content-attributes>  <content-categories>themes,user</content-categories>  "
    "<content-network-url>U</content-network-url>  "
    "<content-related-uris>mybluetheme-skin-bar,mybluetheme-wallpaper</content-related-uris>  "
    "<content-browsable>true</content-browsable> </content-attributes></content-descriptor>";

}  // namespace

// Three resources take three different ways: the wallpaper becomes a packed file with a
// descriptor, the background goes into the skin through its tag, and the one with an unknown key
// turns up nowhere in the package.
TEST_F(PackageConversionTest, UserThemeGetsItsFinalNamesDescriptorsAndPackage) {
  std::string wall = "\xFF\xD8\xFF\xE0 a wallpaper";
  std::string input = MakeInput("My Blue Theme", "normal",
                                {{"Idle_Wallpaper", "Wall.JPG", wall},
                                 {"idle_background", "bg.png", "PNG background"},
                                 {"unknown_key", "other.bin", "other"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();

  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.jpg"), wall);
  EXPECT_EQ(ReadFileBytes(QTheme() + "/temp/Wall.JPG"), wall) << "the staged copy stays";
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.cdf"), Cdf(kWallpaperLine));
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-skin-bar.cdf"), Cdf(kUserSkinLine));
  EXPECT_EQ(ReadFileBytes(QTheme() + "/MyBlue.cdf"), Cdf(kUserThemeLine));
  // The skin's file is "mybluetheme-skin.bar"; a second copy named after its URI must not appear.
  EXPECT_FALSE(fs::exists(QTheme() + "/mybluetheme-skin-bar.bar")) << "the skin is not staged";
  ExpectPackage(Output(), {{"mybluetheme-skin.bar", kSkinBytes},
                           {"mybluetheme-wallpaper.jpg", wall},
                           {"mybluetheme-wallpaper.cdf", Cdf(kWallpaperLine)},
                           {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)},
                           {"MyBlue.cdf", Cdf(kUserThemeLine)}});
  // A resource that could not be copied does not fail the run, so the success asserted above does
  // not rule this id out.
  EXPECT_NE(converter.GetErrorId(), ErrorResourceNotCopied);
}

// For the type "standard" the URIs start with "standard-theme" instead of the title, the category
// is "system" and the theme is not browsable. The display names still use the title.
TEST_F(PackageConversionTest, SystemThemeIsNamedAndFiledAsStandardTheme) {
  std::string song = "ID3 a song";
  std::string input =
      MakeInput("My Blue Theme", "standard", {{"standard_msg_ringtone", "song.MP3", song}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();

  std::string songLine =
      ResourceCdfLine("standard-theme-msg-snd", "My Blue Theme Message Sound", "audio/mp3",
                      "sounds,system", "standard-theme-msg-snd.mp3", "standard-theme", "messaging");
  // Only the URI changes for a standard theme: the skin file itself keeps its name from the title.
  std::string skinLine =
      ResourceCdfLine("standard-theme-skin-bar", "My Blue Theme Skin", "brew/bar",
                      "resources,system", "mybluetheme-skin.bar", "standard-theme", "");
  std::string themeLine =
      "<content-descriptor> <content-data>  <content-uri>standard-theme</content-uri>  "
      "<content-name>My Blue Theme</content-name>  "
      "<content-mime-type>binary/x-qcom-theme</content-mime-type>  "
      "<content-storage-mime-type>binary/x-qcom-theme</content-storage-mime-type> "
      "</content-data> <content-attributes>  "
      "<content-categories>themes,system</content-categories>  "
      "<content-network-url>U</content-network-url>  "
      "<content-related-uris>standard-theme-skin-bar,standard-theme-msg-snd"
      "</content-related-uris>  <content-browsable>false</content-browsable> "
      "</content-attributes></content-descriptor>";
  ExpectPackage(Output(), {{"mybluetheme-skin.bar", kSkinBytes},
                           {"standard-theme-msg-snd.mp3", song},
                           {"standard-theme-msg-snd.cdf", Cdf(songLine)},
                           {"standard-theme-skin-bar.cdf", Cdf(skinLine)},
                           {"MyBlue.cdf", Cdf(themeLine)}});
}

// The ringtone and the wallpaper have name suffixes of their own; the two animations have none and
// both get the plain URI "mybluetheme", which is therefore listed twice.
TEST_F(PackageConversionTest, RelatedUrisListEveryDescriptorWithTheSkinFirst) {
  std::string input = MakeInput("My Blue Theme", "normal",
                                {{"standard_ringtone", "ring.mid", "MThd ring"},
                                 {"Idle_Wallpaper", "w.png", "PNG wall"},
                                 {"preview_animation", "prev.gif", "GIF89a"},
                                 {"wait_animation", "wait.3gp", "3gp wait"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();

  std::string theme = ReadFileBytes(QTheme() + "/MyBlue.cdf");
  std::string related =
      "<content-related-uris>mybluetheme-skin-bar,mybluetheme-incomingcall-snd,"
      "mybluetheme-wallpaper,mybluetheme,mybluetheme</content-related-uris>";
  EXPECT_NE(theme.find(TextCodec::ToUtf16LeBytes(related)), std::string::npos);
  std::string preview = ResourceCdfLine("mybluetheme", "", "image/gif", "pictures,user",
                                        "mybluetheme.gif", "mybluetheme-theme", "Default");
  // For the .3gp file the mime type stays empty and the categories shrink to "user".
  std::string wait = ResourceCdfLine("mybluetheme", "", "", "user", "mybluetheme.3gp",
                                     "mybluetheme-theme", "Default");
  // Both resources without a name suffix share one descriptor name; the later one wins.
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme.cdf"), Cdf(wait));
  // Guards the check above: if both expected texts were equal, it could not tell which descriptor
  // was written last.
  EXPECT_NE(Cdf(preview), Cdf(wait));
  // The two animations share a descriptor but not an extension, so both media files are packed.
  // For the entries whose bytes are read from the work folder, this shows only that packing left
  // them unchanged.
  ExpectPackage(Output(), {{"mybluetheme-skin.bar", kSkinBytes},
                           {"mybluetheme-incomingcall-snd.mid", "MThd ring"},
                           {"mybluetheme-incomingcall-snd.cdf",
                            ReadFileBytes(QTheme() + "/mybluetheme-incomingcall-snd.cdf")},
                           {"mybluetheme-wallpaper.png", "PNG wall"},
                           {"mybluetheme-wallpaper.cdf",
                            ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.cdf")},
                           {"mybluetheme.gif", "GIF89a"},
                           {"mybluetheme.3gp", "3gp wait"},
                           {"mybluetheme.cdf", Cdf(wait)},
                           {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)},
                           {"MyBlue.cdf", theme}});
}

TEST_F(PackageConversionTest, NonAsciiTitleReachesDescriptorsAndEntryNamesUnchanged) {
  std::string input =
      MakeInput("Th\xC3\xA8me \xC3\x89t\xC3\xA9", "normal", {{"Idle_Wallpaper", "w.png", "PNG"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  // Blanks are dropped and only ASCII letters become lower case: "T" turns into "t", but the
  // capital letter stored as C3 89 stays as it is.
  std::string base = "th\xC3\xA8me\xC3\x89t\xC3\xA9";
  std::string descriptor = ReadFileBytes(QTheme() + "/" + base + "-wallpaper.cdf");
  // Nine characters of two bytes each make the 18 given as length; without it the text would end
  // at the first zero byte.
  EXPECT_NE(descriptor.find(std::string("T\0h\0\xE8\0m\0e\0 \0\xC9\0t\0\xE9\0", 18)),
            std::string::npos);
  // None of the expected characters contains the byte 0x0D, so finding one would mean that a line
  // end was added.
  EXPECT_EQ(descriptor.find('\r'), std::string::npos);
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadWithPython(Output());
  std::set<std::string> names;
  for (const auto& entry : archive.entries) names.insert(entry.name);
  EXPECT_TRUE(names.count(base + "-wallpaper.png")) << "entry names keep their bytes";
  EXPECT_TRUE(names.count(base + "-skin.bar"));
}

// The files are placed after the converter is built and before ConvertTheme, which clears out what
// would be packed before it puts its own files there.
TEST_F(PackageConversionTest, FilesLeftByAnEarlierRunAreNotPacked) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  FileSystem::CreateFolderPath(QTheme());
  m_base.WriteFile("ZEL-Temp/QTheme/left-over.png", "earlier");
  m_base.WriteFile("ZEL-Temp/QTheme/earlier-skin-bar.cdf", "earlier");
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  std::set<std::string> names;
  for (const auto& entry : ReadZipFixture(Output())) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{"mybluetheme-skin.bar", "mybluetheme-wallpaper.jpg",
                                          "mybluetheme-wallpaper.cdf", "mybluetheme-skin-bar.cdf",
                                          "MyBlue.cdf"}));
  // The file is gone from the folder too, not merely passed over while packing.
  EXPECT_FALSE(fs::exists(QTheme() + "/left-over.png"));
}

TEST_F(PackageConversionTest, FinalNameThatCannotBeWrittenIsRecordedAs13AndTheRunGoesOn) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // A folder at the final name makes the copy fail. It has to outlast the removal of leftovers, or
  // the copy would succeed and no error would be recorded.
  fs::create_directories(QTheme() + "/mybluetheme-wallpaper.jpg");
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  EXPECT_EQ(converter.GetErrorId(), ErrorResourceNotCopied);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Resource_not_copied");
  // The descriptor is written all the same and still names the file that is absent from the
  // package.
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.cdf"), Cdf(kWallpaperLine));
  std::set<std::string> names;
  for (const auto& entry : ReadZipFixture(Output())) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{"mybluetheme-skin.bar", "mybluetheme-wallpaper.cdf",
                                          "mybluetheme-skin-bar.cdf", "MyBlue.cdf"}));
}

TEST_F(PackageConversionTest, ResourceDescriptorThatCannotBeCreatedGives15AndNoPackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The same means as for a blocked resource file, but here the failure ends the run: ConvertTheme
  // returns before CreatePackage.
  fs::create_directories(QTheme() + "/mybluetheme-wallpaper.cdf");
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResourceCdfNotCreated);
  // The theme's own descriptor fails with this same text, so only the id tells the two failures
  // apart.
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_CDF_could_not_be_created");
  EXPECT_FALSE(fs::exists(QTheme() + "/MyBlue.cdf")) << "later descriptors are not written";
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PackageConversionTest, ThemeDescriptorThatCannotBeCreatedGives14AndNoPackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // Named after the output file, so this folder blocks the theme's descriptor and leaves those of
  // the resources alone.
  fs::create_directories(QTheme() + "/MyBlue.cdf");
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorThemeCdfNotCreated);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_CDF_could_not_be_created");
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PackageConversionTest, CompilerMissingFromTheCurrentFolderGives22BeforeAnyArchive) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The tools already in the output folder let the compiler run without the current folder's.
  FileSystem::CreateFolderPath(QTheme());
  // Both tools must be copied before the one in m_tools is removed. They survive the start of the
  // run because the removal of leftovers keeps the compiler and its companion.
  ASSERT_TRUE(FileSystem::CopyFile(m_tools / "themec.exe", QTheme() + "/themec.exe"));
  ASSERT_TRUE(FileSystem::CopyFile(m_tools / "themec.lua", QTheme() + "/themec.lua"));
  fs::remove(m_tools / "themec.exe");
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorCompilerOrPathInvalid);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Compiler_or_path_invalid");
  // Shows that the failure came after compilation and not from a compiler that could not be
  // started.
  EXPECT_TRUE(fs::exists(QTheme() + "/mybluetheme-skin.bar")) << "the skin was compiled";
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PackageConversionTest, OutputPathInAMissingFolderGives20AndKeepsTheWorkTree) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // Removal is asked for here, yet the work tree must stay: RemoveWorkFolders is the last step and
  // is reached only when the steps before it succeed.
  EXPECT_FALSE(Convert(converter, input, m_packages / "missing/MyBlue.zip", true));
  EXPECT_EQ(converter.GetErrorId(), ErrorZipProblem);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Zip_problem");
  EXPECT_FALSE(fs::exists(m_packages / "missing"));
  // ConvertTheme gives the same id at its very start for an output inside the work tree. The
  // written descriptor shows that this run got as far as packaging.
  EXPECT_TRUE(fs::exists(QTheme() + "/MyBlue.cdf")) << "a failed run removes nothing";
}

TEST_F(PackageConversionTest, FileThatCannotBeAddedGives19AndTheArchiveIsStillReadable) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  // The compiler leaves a file whose name holds a separator, which no flat entry can carry.
  m_tools.WriteFile("themec.exe",
                    std::string(kCompiler) + "printf x > \"$(dirname \"$2\")/a\\\\b.png\"\n");
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorFileNotAddedToZip);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_File_not_added_to_zip_package");
  // A zip reader needs the directory at the end of the archive, which is written on closing, so
  // being able to open it proves that the failed run still finished the file.
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadWithPython(Output());
  EXPECT_TRUE(archive.opened) << "the archive was closed";
  EXPECT_TRUE(archive.crcsGood);
}

TEST_F(PackageConversionTest, RemovalAfterSuccessTakesTheWorkTreeAndKeepsThePackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output(), true)) << converter.GetErrorText();
  // The package survives because it lies in m_packages, outside the removed tree; ConvertTheme
  // refuses an output path inside the work tree.
  EXPECT_FALSE(fs::exists(m_base / "ZEL-Temp"));
  // The skin, the wallpaper and three descriptors: one for each of these two and one for the
  // theme.
  EXPECT_EQ(ReadZipFixture(Output()).size(), 5u);
}

TEST_F(PackageConversionTest, ExistingPackageIsReplaced) {
  ASSERT_TRUE(WriteZipFixture(Output(), {{"stale.txt", std::string(10000, 's')}}));
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  // Adding to the existing archive instead of replacing it would keep this entry.
  for (const auto& entry : ReadZipFixture(Output())) EXPECT_NE(entry.name, "stale.txt");
}

// On this platform a '\' is part of a file name and "C:" is no drive. A work tree below a
// folder "a\b" is that folder's own, even beside a real "a/b" holding files of the same
// names, and an output name "C:probe.zip" names a file of the current folder.
TEST_F(PackageConversionTest, BackslashesAndColonsArePartOfTheNamesOfThisPlatform) {
  if (HostPath::kNativeStyle != HostPath::PathStyle::Posix) GTEST_SKIP() << "POSIX paths only";
  std::string wall = "\xFF\xD8\xFF\xE0 a wallpaper";
  // The entries common to all cases. The theme's descriptor is left out because its name follows
  // the output file and is added for each case.
  const std::map<std::string, std::string> contents = {
      {"mybluetheme-skin.bar", kSkinBytes},
      {"mybluetheme-wallpaper.jpg", wall},
      {"mybluetheme-wallpaper.cdf", Cdf(kWallpaperLine)},
      {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)}};
  // An empty tempBelowBase uses m_base itself, an empty decoyBelowBase means no second folder, and
  // package is the base name expected for the theme's descriptor.
  struct Case {
    std::string label;
    std::string tempBelowBase;
    std::string decoyBelowBase;
    std::string output;
    std::string package;
  } cases[] = {
      {"temp folder a\\b", "a\\b", "", Output(), "MyBlue"},
      {"temp folder x\\y beside x/y", "x\\y", "x/y", Output(), "MyBlue"},
      {"output C:probe.zip", "", "", "C:probe.zip", "C:probe"},
  };
  for (const auto& c : cases) {
    std::string temp = m_base / c.tempBelowBase;
    fs::create_directories(temp);
    // Has to come before the converter is built, as its constructor chooses the work tree.
    m_environment.Set("TEMP", temp);
    std::map<std::string, std::string> expected = contents;
    // "C:probe.zip" gives "C:probe.cdf": the colon stays in the base name instead of being cut off
    // as a drive.
    expected[c.package + ".cdf"] = Cdf(kUserThemeLine);
    for (const auto& [name, bytes] : expected) {
      if (c.decoyBelowBase.empty()) break;
      // The decoys carry the very names the conversion writes, but other bytes. If "x\y" were
      // taken for "x/y", the package would differ from what is expected or the descriptor would be
      // missing from the real folder.
      m_base.WriteFile(c.decoyBelowBase + "/ZEL-Temp/QTheme/" + name, "another folder's file");
    }
    std::string input =
        MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", wall}});
    CThemeConverter converter;
    ASSERT_TRUE(Convert(converter, input, c.output)) << c.label << ": " << converter.GetErrorText();
    // The relative name is resolved against the current folder, which the fixture set to m_tools.
    std::string package = c.output == Output() ? Output() : m_tools / c.output;
    ExpectPackage(package, expected);
    EXPECT_TRUE(fs::is_regular_file(temp + "/ZEL-Temp/QTheme/" + c.package + ".cdf")) << c.label;
  }
  EXPECT_FALSE(fs::exists(m_tools / "C:")) << "no folder named by the colon";
}
