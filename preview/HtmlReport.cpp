// Writes the report page section by section.
#include "HtmlReport.h"

#include <cairo.h>
#include <nettle/base64.h>

#include <algorithm>
#include <memory>

#include "DescriptorText.h"

namespace {

// Builds the report as one string that the section functions append to in page order: head,
// summary, theme, entries, descriptors, fields. Head leaves the body open and Build closes it, so
// a new section belongs between those two. Text from the facts, the package and the skin goes
// through Escape exactly once, at the point where it is joined to markup. Pictures from the
// package go through the shared image cache and are encoded again as PNG, so their original bytes
// do not reach the page.
constexpr const char* kStyle =
    "body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#222;background:#fafafa}"
    "h1{margin:0 0 4px}h2{margin-top:28px;border-bottom:1px solid #ccc}"
    ".facts{color:#555}.preview{image-rendering:pixelated;border:1px solid #999}"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:3px 8px;"
    "text-align:left;vertical-align:middle}td.n{text-align:right}"
    ".swatch{display:inline-block;width:28px;height:16px;border:1px solid #555;"
    "vertical-align:middle;margin-right:8px}"
    ".none{background:repeating-linear-gradient(45deg,#fff 0 4px,#bbb 4px 8px)}"
    ".thumb{max-width:96px;max-height:96px;image-rendering:pixelated;border:1px solid #ccc;"
    "background:repeating-conic-gradient(#ddd 0 25%,#fff 0 50%) 0 0/12px 12px;"
    "vertical-align:middle;margin-right:8px}"
    "pre{white-space:pre-wrap;word-break:break-all;background:#fff;border:1px solid #ddd;"
    "padding:8px}.warn{color:#a00}.own{outline:1px dashed #b90;outline-offset:1px}"
    ".old{opacity:.45;filter:grayscale(1)}.stale{color:#a00;font-weight:bold}";

// Lets the free functions below use the public member's escapes without naming its class.
std::string Escape(std::string_view text) { return CHtmlReport::Escape(text); }

}  // namespace

// Works in a single pass, so the ampersand of an entity it has just added is not escaped again.
// Calling it twice on the same text does damage: "&" becomes "&amp;" and then "&amp;amp;". Both
// kinds of quote are replaced, so the result also fits inside a quoted attribute. Other bytes pass
// unchanged, which keeps UTF-8 text whole.
std::string CHtmlReport::Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// The length macro rounds up to whole groups of four characters, padding included: 4 bytes need 8
// characters. The encoder writes no terminating zero, so the string is sized to exactly what is
// written.
std::string Base64(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  return out;
}

std::string DataUri(const std::string& png) { return "data:image/png;base64," + Base64(png); }

// Cairo's write callback, called with successive pieces of the PNG. The closure is the string
// whose address EncodePng passes; appending by length keeps the zero bytes that a PNG contains.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The decoded pixels as PNG; empty when cairo cannot encode them.
std::string EncodePng(const DecodedImage& image) {
  // The surface borrows the pixels and copies nothing, so the image must outlive it; here the
  // surface is destroyed on return. The const_cast only satisfies cairo's signature, as writing a
  // PNG just reads. Cairo takes each value as premultiplied ARGB in the host's byte order, with
  // rows packed at width * 4 bytes.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())),
          CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4),
      cairo_surface_destroy);
  std::string png;
  // Cairo returns an error surface rather than null when creation fails, and writing that surface
  // reports its status, so this one check covers both steps. A failure midway can leave part of a
  // PNG in the string, hence the clear.
  if (cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
    png.clear();
  }
  return png;
}

// Takes plain text and returns markup, so the result must not be escaped again.
std::string NotShown(const std::string& reason) {
  return "<span class=\"warn\">not shown: " + Escape(reason) + "</span>";
}

// An image as a thumbnail with its size and format, or the reason it cannot be shown.
std::string Thumbnail(const CImageCache::Decoded& decoded, const std::string& label) {
  // The error is tested first because a failed decoding leaves an image without pixels. The cache
  // saves only the decoding: the PNG is encoded anew on each call.
  if (!decoded.error.empty()) return NotShown(decoded.error);
  const DecodedImage& image = decoded.image;
  const std::string png = EncodePng(image);
  if (png.empty()) return NotShown("cannot encode it");
  // The size and format named here are those of the source image, not of the scaled PNG that is
  // shown: a JPEG of 3 by 2 still reads as JPEG.
  return "<img class=\"thumb\" alt=\"" + Escape(label) + "\" src=\"" + DataUri(png) + "\">" +
         std::to_string(image.width) + " &times; " + std::to_string(image.height) + " " +
         ImageFormatName(decoded.format);
}

// One element a line: a line break before every run of spaces that comes before a tag.
std::string DescriptorLines(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the first space of a run gets here, so a run yields at most one break. The break goes
    // before the run, whose spaces then indent the tag: two spaces before a tag become a new line
    // indented by two. Runs before plain text, or at the end of the text, stay as they are.
    if (text[i] == ' ' && (i == 0 || text[i - 1] != ' ')) {
      size_t end = text.find_first_not_of(' ', i);
      if (end != std::string::npos && text[end] == '<') out += '\n';
    }
    out += text[i];
  }
  return out;
}

// The length is compared first because the unsigned subtraction would wrap for a text shorter than
// the suffix, and substr would then throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Writes the high four bits of each channel and then the low four, so there are always two digits:
// 255, 16, 1 gives #ff1001.
std::string Hex(const std::array<uint8_t, 3>& rgb) {
  static const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (uint8_t c : rgb) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string LinesText(const std::vector<int32_t>& lines) {
  std::string text = lines.size() == 1 ? ".col line " : ".col lines ";
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
  return text;
}

// Returns an empty string for a field without colour lines, so callers can append the result
// without a test. Otherwise it starts with its own space.
std::string ColourLinesOf(const CHtmlReport::Facts& facts, const std::string& path) {
  auto found = facts.colourLines.find(path);
  if (found == facts.colourLines.end()) return "";
  return " <span class=\"colline\">&middot; " + LinesText(found->second) + "</span>";
}

std::string Rgb(const std::array<uint8_t, 3>& rgb) {
  return "rgb(" + std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " +
         std::to_string(rgb[2]) + ")";
}

// Returns finished markup for a table cell. The path is also the key into the colour lines and the
// own colours, so it must be spelt there as ForEachField gives it.
std::string FieldValue(const CHtmlReport::Facts& facts, const CSkin& skin,
                       const COutputPackage::Entry& skinEntry, CImageCache& images,
                       const std::string& path, const CSkin::Node& node) {
  switch (node.kind) {
    case CSkin::Kind::Rgb:
      return "<span class=\"swatch\" style=\"background:" + Hex(node.rgb) + "\"></span>" +
             Rgb(node.rgb) + ColourLinesOf(facts, path);
    case CSkin::Kind::None: {
      // A field without a colour shows the colour the picture used for it, if it is listed here;
      // the first entry with the same path wins. Otherwise the loop ends and the hatched swatch
      // below is used.
      for (const auto& own : facts.ownColours) {
        if (own.field != path) continue;
        return "<span class=\"swatch own\" style=\"background:" + Hex(own.rgb) +
               "\"></span>none: the handset's own colour, drawn as " + Rgb(own.rgb) +
               ColourLinesOf(facts, path);
      }
      return "<span class=\"swatch none\"></span>none (the handset's own colour)" +
             ColourLinesOf(facts, path);
    }
    case CSkin::Kind::Image: {
      std::string_view bytes;
      std::string error;
      // This call checks the image index, so it must come before skin.images is indexed below. The
      // view it returns points into the skin entry's bytes and becomes a key of the cache, so
      // those bytes must stay in place as long as the cache lives.
      if (!SkinImageBytes(skin, skinEntry.bytes, node.image, bytes, error)) return NotShown(error);
      const CSkin::Image& image = skin.images[node.image];
      return Thumbnail(images.Decode(bytes), path) + "<br>" + Escape(image.path) + ", " +
             std::to_string(image.size) + " bytes";
    }
    case CSkin::Kind::Int: return std::to_string(node.integer);
    case CSkin::Kind::String: return "&quot;" + Escape(node.text) + "&quot;";
    // Booleans are held in the integer member; a value other than zero reads as true.
    case CSkin::Kind::Bool: return node.integer ? "true" : "false";
    case CSkin::Kind::Table: break;
  }
  return "";
}

const char* KindName(CSkin::Kind kind) {
  switch (kind) {
    case CSkin::Kind::Image: return "image";
    case CSkin::Kind::Rgb: return "colour";
    case CSkin::Kind::None: return "no colour";
    case CSkin::Kind::Int: return "integer";
    case CSkin::Kind::String: return "text";
    case CSkin::Kind::Bool: return "boolean";
    case CSkin::Kind::Table: break;
  }
  return "table";
}

void Head(std::string& page, const CHtmlReport::Facts& facts) {
  // A theme with an empty title falls back to the package name here, whereas the heading in
  // Summary then says that the title is not given.
  const std::string title =
      facts.theme && !facts.theme->title.empty() ? facts.theme->title : facts.packageName;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The live page runs its one script and reaches its own server; the page written to a file
  // loads nothing.
  page += facts.liveScript.empty()
              ? "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                "img-src data:; style-src 'unsafe-inline'\">\n"
              : "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                "img-src 'self' data:; style-src 'unsafe-inline'; script-src 'self'; "
                "connect-src 'self'\">\n";
  page += "<title>" + Escape(title) + " - ZEL preview</title>\n";
  page += std::string("<style>") + kStyle + "</style>\n";
  // The deferred script runs after the page has been parsed, so elements such as "state" and
  // "preview" already exist for it.
  if (!facts.liveScript.empty()) {
    page += "<script src=\"" + Escape(facts.liveScript) + "\" defer></script>\n";
  }
  page += "</head>\n<body>\n";
}

// Returns markup, either the escaped text or an italic placeholder, so it suits element content
// but not an attribute.
std::string Known(const std::string& text) {
  return text.empty() ? "<i>not given</i>" : Escape(text);
}

void Summary(std::string& page, const CHtmlReport::Facts& facts, const COutputPackage& package,
             const COutputPackage::Entry& skinEntry) {
  if (facts.theme) {
    page += "<h1>" + Known(facts.theme->title) + "</h1>\n<p class=\"facts\">by " +
            Known(facts.theme->author) + " &middot; version " + Known(facts.theme->version) +
            " &middot; model " + Escape(facts.model) + "</p>\n";
  } else {
    page += "<h1>" + Escape(facts.packageName) +
            "</h1>\n<p class=\"facts\">author and version: <i>not in a converted package</i> "
            "&middot; model " +
            Escape(facts.model) + "</p>\n";
  }
  page += "<p class=\"facts\">" + Escape(facts.packageName) + " &middot; " +
          std::to_string(package.Entries().size()) + " entries &middot; skin " +
          Escape(skinEntry.name);
  if (!facts.downloadLink.empty()) {
    page += " &middot; <a id=\"download\" href=\"" + Escape(facts.downloadLink) +
            "\" download>download the converted package</a>";
  }
  // This paragraph is written even when the state is empty, so the "state" element is always on
  // the page.
  page += "</p>\n<p id=\"state\" class=\"" + std::string(facts.stale ? "stale" : "facts") + "\">" +
          Escape(facts.state) + "</p>\n";
  // A stale picture gets the class list "preview old"; the closing quote of the attribute comes
  // with the next literal.
  if (!facts.previewPng.empty()) {
    page += std::string("<h2>Preview</h2>\n<img class=\"preview") + (facts.stale ? " old" : "") +
            "\" id=\"preview\" alt=\"The screens of " + Escape(facts.model) + "\" src=\"" +
            DataUri(facts.previewPng) + "\">\n";
  }
  if (!facts.ownColours.empty()) {
    page += "<h2>The handset's own colours</h2>\n<ul id=\"own-colours\">\n";
    for (const auto& own : facts.ownColours) {
      page += "<li>" + Escape(own.field) + ColourLinesOf(facts, own.field) +
              ": none in the skin, so the handset keeps its own colour; drawn as " + Rgb(own.rgb) +
              ", the colour the layout of " + Escape(facts.model) +
              " gives it, and marked in the picture with a hatched outline</li>\n";
    }
    page += "</ul>\n";
  }
  if (!facts.warnings.empty()) {
    page += "<h2>Warnings</h2>\n<ul class=\"warn\">\n";
    for (const std::string& warning : facts.warnings) page += "<li>" + Escape(warning) + "</li>\n";
    page += "</ul>\n";
  }
}

// The findings heading appears even without findings, with "none" below it, unlike the warnings,
// whose whole section is left out when empty.
void Theme(std::string& page, const ThemeFacts& theme) {
  page += "<h2>Findings</h2>\n<ul id=\"findings\">\n";
  if (theme.findings.empty()) page += "<li>none</li>\n";
  for (const std::string& finding : theme.findings) page += "<li>" + Escape(finding) + "</li>\n";
  page += "</ul>\n<h2>Texts</h2>\n<table id=\"texts\">\n";
  for (const auto& [label, value] : theme.texts) {
    page += "<tr><th>" + Escape(label) + "</th><td>" + Escape(value) + "</td></tr>\n";
  }
  page +=
      "</table>\n<h2>Colours of " + Escape(theme.schemeFile) +
      "</h2>\n<table id=\"colours\">\n<tr><th>Line</th><th>Colour</th><th>R G B flag</th></tr>\n";
  for (const ThemeFacts::ColourLine& colour : theme.colours) {
    // A flag of zero means no colour, whatever the three numbers say: 1 2 3 0 gets the hatched
    // swatch, and the last column still prints all four.
    const bool set = colour.flag != 0;
    std::array<uint8_t, 3> rgb{};
    const int32_t values[3] = {colour.red, colour.green, colour.blue};
    // The swatch needs values of one byte, and a bare cast would wrap 300 to 44; clamped, it
    // becomes 255. The last column prints the unclamped numbers.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(std::clamp(values[i], 0, 255));
    page += "<tr><td class=\"n\">" + std::to_string(colour.line) + "</td><td>" +
            (set ? "<span class=\"swatch\" style=\"background:" + Hex(rgb) + "\"></span>" + Rgb(rgb)
                 : std::string("<span class=\"swatch none\"></span>none")) +
            "</td><td>" + std::to_string(colour.red) + " " + std::to_string(colour.green) + " " +
            std::to_string(colour.blue) + " " + std::to_string(colour.flag) + "</td></tr>\n";
  }
  page += "</table>\n";
}

void Entries(std::string& page, const COutputPackage& package, CImageCache& images) {
  page +=
      "<h2>Package entries</h2>\n<table>\n<tr><th>Entry</th><th>Size</th><th>Stored</th>"
      "<th>Content</th></tr>\n";
  for (const COutputPackage::Entry& entry : package.Entries()) {
    // Sniffing looks only at the leading bytes, so an entry that starts like an image but is
    // damaged still gets a row with the reason. Other entries get an empty cell and never reach
    // the cache.
    const bool picture = SniffImageFormat(entry.bytes) != ImageFormat::Unknown;
    page += "<tr><td>" + Escape(entry.name) + "</td><td class=\"n\">" +
            std::to_string(entry.bytes.size()) + "</td><td class=\"n\">" +
            std::to_string(entry.compressedSize) + "</td><td>" +
            (picture ? Thumbnail(images.Decode(entry.bytes), entry.name) : "") + "</td></tr>\n";
  }
  page += "</table>\n";
}

void Descriptors(std::string& page, const COutputPackage& package) {
  page += "<h2>Content descriptors</h2>\n";
  for (const COutputPackage::Entry& entry : package.Entries()) {
    // The comparison is case-sensitive.
    if (!EndsWith(entry.name, ".cdf")) continue;
    // The lines must be broken before escaping, because DescriptorLines looks for the opening
    // bracket of a tag, which Escape replaces.
    page += "<h3>" + Escape(entry.name) + "</h3>\n<pre>" +
            Escape(DescriptorLines(DescriptorText(entry.bytes))) + "</pre>\n";
  }
}

void Fields(std::string& page, const CHtmlReport::Facts& facts, const CSkin& skin,
            const COutputPackage::Entry& skinEntry, CImageCache& images) {
  page += "<h2>Skin fields</h2>\n<table>\n<tr><th>Field</th><th>Kind</th><th>Value</th></tr>\n";
  skin.ForEachField([&](const std::string& path, const CSkin::Node& node) {
    // The kind's name is a fixed word and FieldValue returns markup, so only the path is escaped
    // here.
    page += "<tr><td>" + Escape(path) + "</td><td>" + KindName(node.kind) + "</td><td>" +
            FieldValue(facts, skin, skinEntry, images, path, node) + "</td></tr>\n";
  });
  page += "</table>\n";
}

}  // namespace

// The skin must be the one read from skinEntry, since its image offsets are applied to that
// entry's bytes.
std::string CHtmlReport::Build(const Facts& facts, const COutputPackage& package,
                               const COutputPackage::Entry& skinEntry, const CSkin& skin,
                               CImageCache& images) {
  std::string page;
  Head(page, facts);
  Summary(page, facts, package, skinEntry);
  if (facts.theme) Theme(page, *facts.theme);
  // Entries decodes before Fields, so pictures stored as entries draw on the cache's pixel budget
  // ahead of skin images that are not yet decoded.
  Entries(page, package, images);
  Descriptors(page, package);
  Fields(page, facts, skin, skinEntry, images);
  page += "</body>\n</html>\n";
  return page;
}
