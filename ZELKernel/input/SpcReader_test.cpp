// Tests of reading "config.spc": elements, labels, resources, settings, encodings, hostile input.
#include "input/SpcReader.h"

#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "input/InputTheme.h"
#include "input/XmlEncodings.h"
#include "platform/HostPath.h"
#include "testing/TempFolder.h"

namespace {

using Getter = std::string (CTheme::*)() const;

// The header declares UTF-8, so a body must hold valid UTF-8 bytes. Bodies in other encodings
// build their own document instead.
std::string Wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n" + body + "\n</theme>\n";
}

// Parses the document into a fresh theme whose folder is "/theme".
struct Parsed {
  bool ok = false;
  CInputTheme theme;
};

// Fills the caller's struct in place with a reader that ends with the call. A test that needs the
// reader afterwards, to ask for Problem() or recorded places, has to run its own.
void ParseInto(Parsed& parsed, const std::string& document) {
  // Set before parsing, because resource paths are expected to come out joined to this folder.
  parsed.theme.SetFolder("/theme");
  CSpcReader reader;
  parsed.ok = reader.ParseBytes(document, parsed.theme);
}

// Every text property of the theme, one after the other, for "does not appear anywhere" checks.
std::string AllTexts(const CInputTheme& theme) {
  std::string all;
  // The pointers name members of CTheme and are called on the derived CInputTheme.
  for (Getter getter :
       {&CTheme::GetWatermark, &CTheme::GetHeadline, &CTheme::GetAuthor, &CTheme::GetTitle,
        &CTheme::GetPublished, &CTheme::GetVersion, &CTheme::GetResolution, &CTheme::GetVendor,
        &CTheme::GetPrice, &CTheme::GetUrl, &CTheme::GetDescription, &CTheme::GetModel}) {
    // The bar keeps two neighbouring values from running together into the text a test searches
    // for. A theme with nothing set still yields twelve bars, which matters to checks on the size
    // of the result.
    all += (theme.*getter)() + "|";
  }
  // Resource keys and paths are included, but setting values are not, so a check through this
  // function says nothing about settings.
  for (int32_t i = 0; i < theme.m_resourceCount; ++i) {
    all += theme.GetResource(i)->GetKey() + "|" + theme.GetResource(i)->GetPath() + "|";
  }
  return all;
}

}  // namespace

TEST(SpcReader, SetsThePropertiesOfTheTheme) {
  struct Case {
    const char* name;
    const char* body;
    Getter getter;
    const char* expected;
  };
  // The cases expect values to be taken by position, whatever the attributes are called:
  // a="Author:" b="A" means the same as label= and text=. Labels must match exactly, including
  // case and spaces. References are expanded once: in "&amp;#38;" the first five characters become
  // "&", and the resulting "&#38;" is not read again as a reference.
  const Case cases[] = {
      {"watermark", "<watermark text=\"W\"/>", &CTheme::GetWatermark, "W"},
      {"headline", "<headline title=\"H\"/>", &CTheme::GetHeadline, "H"},
      {"headline named otherwise", "<headline text=\"H2\"/>", &CTheme::GetHeadline, "H2"},
      {"description", "<description text=\"D\">ignored text</description>", &CTheme::GetDescription,
       "D"},
      {"text between tags sets nothing", "<description>only text</description>",
       &CTheme::GetDescription, ""},
      {"model", "<model name=\"N95\"/>", &CTheme::GetModel, "N95"},
      {"first model counts", "<model name=\"M1\"/><model name=\"M2\"/>", &CTheme::GetModel, "M1"},
      {"title", "<txt label=\"Title:\" text=\"Sunset\"/>", &CTheme::GetTitle, "Sunset"},
      {"label with a trailing space", "<txt label=\"Title: \" text=\"Sunset\"/>", &CTheme::GetTitle,
       ""},
      {"label in another case", "<txt label=\"title:\" text=\"Sunset\"/>", &CTheme::GetTitle, ""},
      {"url element", "<url label=\"Title:\" text=\"Sunset\"/>", &CTheme::GetTitle, "Sunset"},
      {"later author wins", "<txt a=\"Author:\" b=\"A\"/><txt a=\"Author:\" b=\"B\"/>",
       &CTheme::GetAuthor, "B"},
      {"published", "<txt a=\"Published:\" b=\"2008-01-02\"/>", &CTheme::GetPublished,
       "2008-01-02"},
      {"version", "<txt a=\"Version:\" b=\"1.2\"/>", &CTheme::GetVersion, "1.2"},
      {"resolution", "<txt a=\"Resolution:\" b=\"240x320\"/>", &CTheme::GetResolution, "240x320"},
      {"vendor", "<txt a=\"Vendor:\" b=\"Acme\"/>", &CTheme::GetVendor, "Acme"},
      {"price", "<txt a=\"Price:\" b=\"1 EUR\"/>", &CTheme::GetPrice, "1 EUR"},
      {"url label", "<url a=\"URL:\" b=\"http://x.example/\"/>", &CTheme::GetUrl,
       "http://x.example/"},
      {"element name in another case", "<Headline text=\"H\"/>", &CTheme::GetHeadline, ""},
      {"nested anywhere", "<a><b><c><headline t=\"deep\"/></c></b></a>", &CTheme::GetHeadline,
       "deep"},
      {"ampersand entity", "<headline t=\"Rock &amp; Roll\"/>", &CTheme::GetHeadline,
       "Rock & Roll"},
      {"ampersand character reference", "<headline t=\"R&#38;B\"/>", &CTheme::GetHeadline, "R&B"},
      {"escaped reference text", "<headline t=\"&amp;#38;\"/>", &CTheme::GetHeadline, "&#38;"},
      {"other predefined entities", "<headline t=\"&lt;&gt;&quot;&apos;\"/>", &CTheme::GetHeadline,
       "<>\"'"},
      {"character reference", "<headline t=\"caf&#233;\"/>", &CTheme::GetHeadline, "caf\xC3\xA9"},
      {"utf-8 text", "<headline t=\"\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9\"/>", &CTheme::GetHeadline,
       "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"},
      {"attribute white space normalised", "<headline t=\"a\tb\nc\"/>", &CTheme::GetHeadline,
       "a b c"},
      {"second value of a one-value element ignored", "<headline t=\"one\" u=\"two\"/>",
       &CTheme::GetHeadline, "one"},
      {"comments and instructions ignored", "<!-- <headline t=\"no\"/> --><?pi x?>",
       &CTheme::GetHeadline, ""},
  };
  // A new theme for each row, so that a row expecting an empty value cannot pass or fail because
  // of what an earlier row set.
  for (const Case& c : cases) {
    Parsed parsed;
    ParseInto(parsed, Wrap(c.body));
    // Checked for the rows expecting an empty value too: an unknown label or element name is
    // skipped and does not fail the parse.
    EXPECT_TRUE(parsed.ok) << c.name;
    EXPECT_EQ((parsed.theme.*c.getter)(), c.expected) << c.name;
  }
}

TEST(SpcReader, IgnoresElementsWithoutTheValuesTheyNeed) {
  Parsed parsed;
  // The first four elements carry no value, and the two-value elements carry just their first one.
  // None of them may fail the parse or leave a half-filled resource or setting behind.
  ParseInto(parsed, Wrap("<watermark/><headline/><description/><model/>"
                         "<txt label=\"Title:\"/><url label=\"Author:\"/>"
                         "<res key=\"Idle_Wallpaper\"/><set name=\"theme_type\"/>"
                         "<model name=\"Later\"/>"));
  EXPECT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.theme.GetTitle(), "");
  EXPECT_EQ(parsed.theme.GetAuthor(), "");
  EXPECT_EQ(parsed.theme.m_resourceCount, 0);
  EXPECT_EQ(parsed.theme.SettingCount(), 0);
  // A model element without its value does not use up the one model that counts.
  EXPECT_EQ(parsed.theme.GetModel(), "Later");
}

TEST(SpcReader, DeclaresResourcesInDocumentOrder) {
  Parsed parsed;
  // The repeated key must give two resources and the unknown key must be kept, hence a count of 4.
  // The second file uses a backslash, which has to come out as a forward slash in the path.
  ParseInto(parsed, Wrap("<res key=\"Idle_Wallpaper\" file=\"wall.jpg\"/>"
                         "<res key=\"Skin\" file=\"skin\\scheme.col\"/>"
                         "<res key=\"Idle_Wallpaper\" file=\"images/wall2.jpg\"/>"
                         "<res key=\"Unknown_Key\" file=\"x.bin\"/>"));
  ASSERT_TRUE(parsed.ok);
  // Has to stop the test on a mismatch, because the lines below dereference resources 0 to 3.
  ASSERT_EQ(parsed.theme.m_resourceCount, 4);
  const CThemeResource* wall = parsed.theme.GetResource(0);
  EXPECT_EQ(wall->GetKey(), "Idle_Wallpaper");
  EXPECT_EQ(wall->GetPath(), HostPath::Join("/theme", "wall.jpg"));
  EXPECT_EQ(wall->GetRelativePath(), "wall.jpg");
  EXPECT_EQ(wall->GetFileName(), "wall.jpg");
  EXPECT_EQ(parsed.theme.GetResource(1)->GetPath(), HostPath::Join("/theme", "skin/scheme.col"));
  EXPECT_EQ(parsed.theme.GetResource(1)->GetFileName(), "scheme.col");
  EXPECT_EQ(parsed.theme.GetResource(2)->GetPath(),
            HostPath::Join("/theme", "images/wall2.jpg"));
  EXPECT_EQ(parsed.theme.GetResource(3)->GetKey(), "Unknown_Key");
}

TEST(SpcReader, IgnoresResourcesOutsideThePackage) {
  // Windows forms such as drive letters and backslashes are refused on every host. A ".." part is
  // enough for refusal: "a\..\wall.jpg" would resolve to a file inside the folder and is still
  // dropped, while "a/../../wall.jpg" really climbs one level above it.
  const char* files[] = {"../wall.jpg",          "..\\wall.jpg", "a/../../wall.jpg",
                         "a\\..\\wall.jpg",      "..",           "/etc/passwd",
                         "\\wall.jpg",           "C:\\wall.jpg", "C:wall.jpg",
                         "//host/share/wall.jpg"};
  for (const char* file : files) {
    Parsed parsed;
    ParseInto(parsed, Wrap(std::string("<res key=\"Idle_Wallpaper\" file=\"") + file + "\"/>"));
    // A refused path costs the document that one resource; the parse itself still succeeds.
    EXPECT_TRUE(parsed.ok) << file;
    EXPECT_EQ(parsed.theme.m_resourceCount, 0) << file;
  }
}

TEST(SpcReader, AddsEverySetting) {
  Parsed parsed;
  ParseInto(parsed, Wrap("<set name=\"theme_type\" value=\"standard\"/>"
                         "<set name=\"theme_type\" value=\"normal\"/>"
                         "<set name=\"other\" value=\"x\"/>"));
  ASSERT_TRUE(parsed.ok);
  // Duplicates are stored, so two theme_type entries plus one other make 3. A lookup by name gives
  // the first, "standard", unlike the author label, where the later value wins.
  EXPECT_EQ(parsed.theme.SettingCount(), 3);
  EXPECT_EQ(parsed.theme.GetSetting("theme_type"), "standard");
  EXPECT_EQ(parsed.theme.GetSetting("other"), "x");
}

TEST(SpcReader, ReadsDocumentsInOtherEncodings) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, because the UTF-16 document contains zero bytes, at
    // which a C string would end.
    std::string document;
  };
  // The little-endian byte-order mark. This document has no XML declaration, so the mark is what
  // tells the parser the encoding.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<theme><headline t=\"caf\xE9\"/></theme>")) {
    // Low byte first, then a zero high byte. This is valid for the text used here because
    // characters up to 0xFF have the same number in Latin-1 and Unicode: 0xE9 becomes E9 00, which
    // is U+00E9.
    utf16 += c;
    utf16 += '\0';
  }
  const Case cases[] = {
      {"ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><theme><headline "
       "t=\"caf\xE9\"/></theme>"},
      {"windows-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><theme><headline "
       "t=\"caf\xE9\"/></theme>"},
      {"UTF-16 with a byte-order mark", utf16},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<theme><headline t=\"caf\xC3\xA9\"/></theme>"},
  };
  for (const Case& c : cases) {
    Parsed parsed;
    ParseInto(parsed, c.document);
    EXPECT_TRUE(parsed.ok) << c.name;
    // Whatever the source encoding, the theme holds UTF-8, so the single byte E9 comes out as C3
    // A9.
    EXPECT_EQ(parsed.theme.GetHeadline(), "caf\xC3\xA9") << c.name;
  }
}

TEST(SpcReader, ReadsEveryWindows1252CharacterTheSameOnEverySystem) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
  auto document = [&](const std::string& value) {
    return declaration + "<theme><headline t=\"" + value + "\"/></theme>";
  };
  // The euro sign, quotation marks, a letter with a caron and y with diaeresis; and a value long
  // enough to be decoded in several pieces.
  std::string longValue;
  std::string longExpected;
  // Both appends belong to the loop, joined by the comma operator. 20000 rounds give 40000 input
  // bytes and 100000 expected bytes, as the euro sign grows from one byte to three and the
  // accented letter from one to two.
  for (int i = 0; i < 20000; ++i) longValue += "\x80\xE9", longExpected += "\xE2\x82\xAC\xC3\xA9";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\x80 \x93q\x94 \x9A \x9F", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xA1 \xC5\xB8"},
      {longValue, longExpected},
  };
  for (const auto& [value, expected] : cases) {
    Parsed parsed;
    ParseInto(parsed, document(value));
    EXPECT_TRUE(parsed.ok) << value.size() << " bytes";
    EXPECT_EQ(parsed.theme.GetHeadline(), expected) << value.size() << " bytes";
  }
  // The five bytes the code page leaves undefined make the document unreadable.
  for (const char* undefined : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"}) {
    Parsed parsed;
    ParseInto(parsed, document(std::string("a") + undefined + "b"));
    // Cast to unsigned char first: where char is signed, the byte 0x81 would otherwise be printed
    // as -127 instead of 129.
    EXPECT_FALSE(parsed.ok) << "byte " << static_cast<int>(static_cast<unsigned char>(*undefined));
  }
}

TEST(SpcReader, ReportsDocumentsThatAreNotWellFormed) {
  // Covers input with no root element, input cut off inside or after a tag, a mismatched end tag,
  // a bare ampersand, a second root element and an entity that was not declared.
  const char* documents[] = {
      "",
      "   \n",
      "<theme><headline t=\"cut",
      "<theme><headline t=\"x\"/>",
      "<theme></other>",
      "<theme><headline t=\"a & b\"/></theme>",
      "<theme/><second/>",
      "not xml at all",
      "<theme><headline t=\"&undeclared;\"/></theme>",
  };
  for (const char* document : documents) {
    Parsed parsed;
    ParseInto(parsed, document);
    EXPECT_FALSE(parsed.ok) << document;
  }
}

TEST(SpcReader, SaysWhereTheDocumentBroke) {
  struct Case {
    const char* name;
    std::string document;
    // Lines and columns count from 1. For a mismatched end tag the column lies just past the tag:
    // "</theme>" fills columns 1 to 8, so 9 is expected. For the byte that is not UTF-8 it is the
    // byte itself: <t a="Caf takes nine columns, so 10 is expected.
    int line;
    int column;
    const char* words;  // part of the parser's message
  };
  const Case cases[] = {
      {"tag left open", "<theme>\n  <headline t=\"x\">\n</theme>\n", 3, 9,
       "mismatch: headline line 2 and theme"},
      {"tag left open at the end", "<theme>\n<a>\n  <headline t=\"x\">\n</a>", 4, 5,
       "mismatch: headline line 3 and a"},
      {"attribute without a value", "<theme>\n<txt a=Title:/>\n</theme>", 2, 14, "attribute"},
      {"byte that is not UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t a=\"Caf\xE9\"/>", 2,
       10, "UTF-8"},
  };
  for (const Case& c : cases) {
    Parsed parsed;
    parsed.theme.SetFolder("/theme");
    // A reader of its own instead of ParseInto, since the problem is read from the reader after
    // the parse.
    CSpcReader reader;
    EXPECT_FALSE(reader.ParseBytes(c.document, parsed.theme)) << c.name;
    EXPECT_EQ(reader.Problem().line, c.line) << c.name;
    EXPECT_EQ(reader.Problem().column, c.column) << c.name;
    EXPECT_NE(reader.Problem().code, 0) << c.name;
    EXPECT_NE(reader.Problem().message.find(c.words), std::string::npos)
        << c.name << ": " << reader.Problem().message;
    // libxml2 ends its messages with a line break; the reader has to hand them on as a single
    // line.
    EXPECT_EQ(reader.Problem().message.find('\n'), std::string::npos) << c.name;
  }
  CInputTheme theme;
  CSpcReader reader;
  EXPECT_FALSE(reader.Parse("/no/such/config.spc", theme));
  // A file that cannot be opened has no place inside a document, so the line is 0, but a message
  // must still explain the failure.
  EXPECT_EQ(reader.Problem().line, 0);
  EXPECT_FALSE(reader.Problem().message.empty());
}

// Records where each start tag begins.
class CPlaceRecorder : public CSpcReader {
 public:
  // Runs in place of the reader's own start-tag handler. It notes the place while the parser is at
  // this tag, then passes the call on so that the theme is filled as usual.
  void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) override {
    SpcPlace place = ElementPlace();
    places.emplace_back(place.line, place.column);
    CSpcReader::StartElement(context, name, attributes);
  }
  std::vector<std::pair<int, int>> places;
};

TEST(SpcReader, TellsWhereEachStartTagBegins) {
  const std::string document =
      "<theme>\n  <txt a=\"Title:\" b=\"x\"/><res k=\"a\" f=\"b\"/>\n\t<set\n  n=\"v\"\n  v=\"w\"/>\n"
      "</theme>";
  Parsed parsed;
  parsed.theme.SetFolder("/theme");
  CPlaceRecorder reader;
  ASSERT_TRUE(reader.ParseBytes(document, parsed.theme));
  EXPECT_EQ(reader.places, (std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {2, 26}, {3, 2}}));
  // Columns count characters, not bytes.
  CPlaceRecorder wide;
  // The first tag starts in column 3 and has 11 characters, which puts the next one in column 14.
  // Counted in bytes it would be 16, as both accented letters take two.
  std::string utf8 = "<t>\n  <a v=\"\xC3\xA9\xC3\xA9\"/><b/>\n</t>";
  ASSERT_TRUE(wide.ParseBytes(utf8, parsed.theme));
  EXPECT_EQ(wide.places, (std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {2, 14}}));
}

TEST(XmlEncodings, FindsTheDeclaredEncodingAndTheFirstByteItCannotDecode) {
  EXPECT_EQ(XmlEncodings::DeclaredEncoding("<?xml version=\"1.0\" encoding=\"UTF-8\"?><t/>"), "UTF-8");
  EXPECT_EQ(XmlEncodings::DeclaredEncoding("<?xml version='1.0' encoding = 'cp1252'?>"), "cp1252");
  // An attribute called encoding on the root element must not be mistaken for the declaration's;
  // the search ends at "?>".
  EXPECT_EQ(XmlEncodings::DeclaredEncoding("<?xml version=\"1.0\"?><t encoding=\"x\"/>"), "");
  EXPECT_EQ(XmlEncodings::DeclaredEncoding("<t/>"), "");
  EXPECT_EQ(XmlEncodings::EncodingOf("<t/>"), "UTF-8");
  // The view made from this literal ends at its first zero byte, so three bytes are passed in. The
  // byte-order mark alone settles the answer.
  EXPECT_EQ(XmlEncodings::EncodingOf("\xFF\xFE<\0t\0/\0>\0"), "UTF-16");
  EXPECT_EQ(XmlEncodings::EncodingOf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
            "ISO-8859-1");
  struct Case {
    std::string document;
    std::string encoding;
    // Optional, so that a bad byte at offset 0 can be told from a document with no bad byte.
    std::optional<size_t> first;
  };
  // Offsets count bytes from 0 and point at the start of a broken sequence: "ab" followed by a
  // lone lead byte gives 2. Encoding names are matched without regard to case. In the last row
  // 0x81 is accepted, because ISO-8859-1 is not checked byte by byte.
  const Case cases[] = {
      {"plain", "UTF-8", std::nullopt},
      {"Caf\xC3\xA9", "utf-8", std::nullopt},
      {"Caf\xE9 au lait", "UTF-8", 3},
      {"ab\xC3", "UTF-8", 2},                 // cut short
      {"a\xC0\xAF", "UTF-8", 1},             // overlong
      {"a\xED\xA0\x80", "UTF-8", 1},         // surrogate
      {"\xF0\x9F\x98\x80 ok", "UTF8", std::nullopt},
      {"Caf\xE9 \x80", "windows-1252", std::nullopt},
      {"ok \x81", "windows-1252", 3},
      {"ok \x9D", "CP1252", 3},
      {"\xE9\x81", "ISO-8859-1", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XmlEncodings::FirstUndecodableByte(c.document, c.encoding), c.first)
        << c.document << " in " << c.encoding;
}

TEST(SpcReader, KeepsWhatWasAppliedBeforeTheDocumentBroke) {
  Parsed parsed;
  // The end tag of theme does not match the open oops element, so the error comes after the
  // headline was applied. Nothing is rolled back, so a caller that wants no partial theme has to
  // discard it, as the converter's input step does.
  ParseInto(parsed, "<theme><headline t=\"before\"/><oops></theme>");
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.theme.GetHeadline(), "before");
}

TEST(SpcReader, ParsesAFile) {
  CTempFolder temp;
  std::string path = temp.WriteFile("config.spc", Wrap("<txt a=\"Title:\" b=\"From file\"/>"));
  CInputTheme theme;
  CSpcReader reader;
  EXPECT_TRUE(reader.Parse(path, theme));
  EXPECT_EQ(theme.GetTitle(), "From file");
  EXPECT_FALSE(reader.Parse(temp / "missing.spc", theme));
}

TEST(SpcReader, RefusesAFileLargerThanItsLimit) {
  CTempFolder temp;
  // The filler alone is as large as the limit, so the tags around it push the file over. White
  // space inside the root element is well-formed, which leaves size as the reason for the refusal.
  std::string filler(CSpcReader::kMaxFileBytes, ' ');
  std::string big = temp.WriteFile("big.spc", "<theme><headline t=\"big\"/>" + filler + "</theme>");
  std::string small = temp.WriteFile(
      "small.spc", "<theme><headline t=\"small\"/>" + filler.substr(0, 1024) + "</theme>");

  CInputTheme theme;
  CSpcReader reader;
  EXPECT_FALSE(reader.Parse(big, theme));
  // An empty headline shows that the file was refused before parsing began. Had parsing started,
  // the headline at the front would have been applied, as it is for a document that breaks later.
  EXPECT_EQ(theme.GetHeadline(), "");
  // The same reader must still work after a refusal.
  EXPECT_TRUE(reader.Parse(small, theme));
  EXPECT_EQ(theme.GetHeadline(), "small");
}

TEST(SpcReader, NeverLoadsAnExternalEntity) {
  CTempFolder temp;
  std::string secret = temp.WriteFile("secret.txt", "TOPSECRET");
  std::string uri = "file://" + secret;
  // Tries four routes to the file: a general entity given by URI and used in an attribute and in
  // text, one given by plain path, a parameter entity, and an external subset.
  const std::string documents[] = {
      "<!DOCTYPE theme [<!ENTITY x SYSTEM \"" + uri +
          "\">]>"
          "<theme><headline t=\"&x;\"/><description t=\"d\">&x;</description></theme>",
      "<!DOCTYPE theme [<!ENTITY x SYSTEM \"" + secret +
          "\">]><theme>&x;<headline t=\"h\"/></theme>",
      "<!DOCTYPE theme [<!ENTITY % p SYSTEM \"" + uri +
          "\"> %p;]><theme><headline t=\"h\"/></theme>",
      "<!DOCTYPE theme SYSTEM \"" + uri + "\"><theme><headline t=\"&x;\"/></theme>",
  };
  for (const std::string& document : documents) {
    Parsed parsed;
    ParseInto(parsed, document);
    // Whether the parse succeeds is deliberately not checked; what counts is that the file's
    // content reaches no text or resource of the theme.
    EXPECT_EQ(AllTexts(parsed.theme).find("TOPSECRET"), std::string::npos) << document;
  }
}

TEST(SpcReader, NeverReadsAnExternalSubset) {
  CTempFolder temp;
  // Two ways for the external subset to show: a default value for an attribute the document leaves
  // out, and the text of an entity it uses.
  std::string dtd = temp.WriteFile("theme.dtd",
                                   "<!ATTLIST headline t CDATA \"FROM-THE-DTD\">\n"
                                   "<!ENTITY x \"FROM-THE-DTD\">\n");
  Parsed parsed;
  ParseInto(parsed, "<!DOCTYPE theme SYSTEM \"file://" + dtd +
                        "\"><theme><headline/><watermark t=\"&x;\"/></theme>");
  EXPECT_EQ(AllTexts(parsed.theme).find("FROM-THE-DTD"), std::string::npos);
}

TEST(SpcReader, DeclarationsAreReadWithoutLeaks) {
  Parsed parsed;
  // Puts element, attribute, notation and entity declarations in the internal subset, so that the
  // parser has to build and release each kind. A leak would show when the test runs under a leak
  // checker; the assertions check just the result.
  ParseInto(parsed,
            "<!DOCTYPE theme [<!ELEMENT theme ANY><!ATTLIST theme kind (a|b|c) \"a\">"
            "<!NOTATION n SYSTEM \"n\"><!ENTITY e \"v\">]>"
            "<theme><headline t=\"h\"/></theme>");
  EXPECT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.theme.GetHeadline(), "h");
}

namespace {

// Counts the bytes libxml2 holds through its allocator, and the most it held at once.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};

// Adds the change and raises the peak if needed, without a lock of its own. A failed exchange
// reloads the peak: if this thread holds 15 against a peak of 10 and another stores 20 first, the
// loop sees 20 and ends.
void NoteHeld(long long change) {
  long long now = g_held += change;
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
// The size of every block handed out while counting; blocks from before counting began are
// freed without being counted.
std::mutex g_blocksLock;
std::unordered_map<void*, size_t> g_blocks;

void Track(void* block, size_t size) {
  if (!block) return;
  std::lock_guard<std::mutex> hold(g_blocksLock);
  g_blocks[block] = size;
  NoteHeld(static_cast<long long>(size));
}
void Untrack(void* block) {
  std::lock_guard<std::mutex> hold(g_blocksLock);
  auto found = g_blocks.find(block);
  // An unknown block was allocated before counting began. Subtracting for it would push the held
  // total below the true change.
  if (found == g_blocks.end()) return;
  NoteHeld(-static_cast<long long>(found->second));
  g_blocks.erase(found);
}
void CountingFree(void* block) {
  if (!block) return;
  // Before the free: once the memory is released, another thread may receive the same address and
  // record it, and a later removal would erase that new entry.
  Untrack(block);
  std::free(block);
}
void* CountingMalloc(size_t size) {
  void* block = std::malloc(size);
  Track(block, size);
  return block;
}
void* CountingRealloc(void* block, size_t size) {
  // Counted as freed before it moves; a failed move keeps it, counted again.
  size_t before = 0;
  if (block) {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    auto found = g_blocks.find(block);
    if (found != g_blocks.end()) before = found->second;
  }
  // Removed before the move for the same reason as in CountingFree. Growing a block from 100 to
  // 200 bytes is counted as minus 100, then plus 200, so the two copies are not counted together.
  if (block) Untrack(block);
  void* moved = std::realloc(block, size);
  if (!moved) {
    // A failed realloc leaves the old block valid, so it goes back into the count. A size of 0
    // here means that it was not being tracked.
    if (block && before > 0) Track(block, before);
    return nullptr;
  }
  Track(moved, size);
  return moved;
}
char* CountingStrdup(const char* text) {
  size_t size = std::strlen(text) + 1;
  // Allocated through the counting function, so that a later CountingFree finds the block and
  // takes the same size off again.
  char* copy = static_cast<char*>(CountingMalloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

// Peak bytes libxml2 held above its starting level while parsing the document.
long long PeakParseMemory(const std::string& document, Parsed& parsed) {
  xmlFreeFunc oldFree;
  xmlMallocFunc oldMalloc;
  xmlReallocFunc oldRealloc;
  xmlStrdupFunc oldStrdup;
  xmlMemGet(&oldFree, &oldMalloc, &oldRealloc, &oldStrdup);
  // Blocks can be allocated under one set of functions and freed under the other, in both
  // directions. That works while the saved functions also rest on malloc and free, which are
  // libxml2's defaults.
  xmlMemSetup(CountingFree, CountingMalloc, CountingRealloc, CountingStrdup);
  // Zeroed after the swap, so that the peak measures what this parse adds and not what libxml2
  // held before.
  g_held = 0;
  g_peak = 0;
  ParseInto(parsed, document);
  xmlMemSetup(oldFree, oldMalloc, oldRealloc, oldStrdup);
  return g_peak.load();
}

std::string BillionLaughs(const std::string& use) {
  std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE theme [\n<!ENTITY l0 \"lol\">\n";
  // Each level repeats the one below it ten times, so l9 stands for 10^9 copies of "lol", about 3
  // GB, from a document of less than a kilobyte.
  for (int level = 1; level <= 9; ++level) {
    document += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) document += "&l" + std::to_string(level - 1) + ";";
    document += "\">\n";
  }
  return document + "]>\n" + use + "\n";
}

}  // namespace

TEST(SpcReader, EntityExpansionBombEndsWithSmallMemory) {
  // An entity in an attribute value and one in element text are expanded at different points of
  // the parse, so both are tried.
  const std::string uses[] = {
      "<theme><headline t=\"&l9;\"/></theme>",
      "<theme>&l9;<headline t=\"h\"/></theme>",
  };
  for (const std::string& use : uses) {
    Parsed parsed;
    long long peak = PeakParseMemory(BillionLaughs(use), parsed);
    // A thousand million "lol"s would be gigabytes; the parse never holds more than a little.
    EXPECT_LT(peak, 4LL * 1024 * 1024) << use;
    // The twelve separators are there even for an empty theme; the limit leaves room for them and
    // a short headline, but not for expanded text.
    EXPECT_LT(AllTexts(parsed.theme).size(), 100u) << use;
  }
  // The counter does see what libxml2 holds: a document with a large value needs that much.
  Parsed control;
  // The returned peak is not needed here, because g_peak keeps its value until the next
  // measurement resets it.
  PeakParseMemory(Wrap("<headline t=\"" + std::string(2 * 1024 * 1024, 'v') + "\"/>"), control);
  EXPECT_GT(g_peak.load(), 2LL * 1024 * 1024);
  EXPECT_EQ(control.theme.GetHeadline().size(), 2u * 1024 * 1024);
}
