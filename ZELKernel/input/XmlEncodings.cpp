// Document encodings libxml2 lacks, and where a document breaks the encoding it is read in.
#include "input/XmlEncodings.h"

#include <libxml/encoding.h>

#include <optional>

#include "platform/TextCodec.h"

namespace XmlEncodings {
namespace {

// The five bytes the code page leaves without a character.
bool IsUndefinedInWindows1252(unsigned char byte) {
  // Relies on the codec returning an undefined byte unchanged: 0x81 stays 0x81, while 0x80 becomes
  // U+20AC. The range test is needed because ordinary bytes such as 0x41 and 0xE9 map to
  // themselves as well.
  return byte >= 0x80 && byte <= 0x9F && TextCodec::FromWindows1252(byte) == byte;
}

// libxml2's decoder contract: converts as much as fits, tells how much was read and written;
// -2 at a byte that has no character.
int Windows1252ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
  int read = 0;
  int written = 0;
  int result = 0;
  while (read < *inLength) {
    unsigned char byte = in[read];
    char16_t code = TextCodec::FromWindows1252(byte);
    if (IsUndefinedInWindows1252(byte)) {
      result = -2;
      break;
    }
    // Three bytes are enough, since no character of this code page lies above U+FFFF. The euro
    // sign U+20AC becomes E2 82 AC.
    int size = code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
    // Stops before a sequence that does not fit whole. The byte is not counted as read, so the
    // next call starts with it again.
    if (written + size > *outLength) break;
    if (size == 1) {
      out[written] = static_cast<unsigned char>(code);
    } else if (size == 2) {
      out[written] = static_cast<unsigned char>(0xC0 | (code >> 6));
      out[written + 1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
      out[written] = static_cast<unsigned char>(0xE0 | (code >> 12));
      out[written + 1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
      out[written + 2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    }
    written += size;
    ++read;
  }
  *inLength = read;
  *outLength = written;
  // The two lengths are set on failure too, so the caller knows how much was converted before the
  // bad byte.
  return result == 0 ? written : result;
}

// The length of the UTF-8 sequence at the offset, or 0 when it is not one (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), as the parser judges it.
size_t Utf8SequenceAt(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they count
  // as no lead byte at all.
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  // The general check above lets through second bytes that are wrong for certain leads. ED A0 80,
  // for example, has the right shape but encodes the surrogate U+D800.
  unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second > 0x9F) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second > 0x8F) return 0;
  return length;
}

}  // namespace

std::string DeclaredEncoding(std::string_view document) {
  if (document.rfind("\xEF\xBB\xBF", 0) == 0) document.remove_prefix(3);
  if (document.rfind("<?xml", 0) != 0) return {};
  // Ends the search at the close of the declaration. Without a "?>" the whole document is
  // searched.
  std::string_view declaration = document.substr(0, document.find("?>"));
  size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return {};
  // Skips the eight letters of "encoding", then blanks and the equals sign, to reach the opening
  // quote.
  size_t at = name + 8;
  while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '=' ||
                                     declaration[at] == '\t' || declaration[at] == '\r' ||
                                     declaration[at] == '\n'))
    ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  // Looks for the same kind of quote that opened the value.
  size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return {};
  return std::string(declaration.substr(at + 1, end - at - 1));
}

std::string EncodingOf(std::string_view document) {
  // Byte-order marks are tested first, so they outrank whatever the declaration says.
  if (document.rfind("\xFF\xFE", 0) == 0 || document.rfind("\xFE\xFF", 0) == 0) return "UTF-16";
  // The length is given explicitly because the mark begins with zero bytes, which would otherwise
  // end the literal at once.
  if (document.rfind(std::string_view("\0\0\xFE\xFF", 4), 0) == 0) return "UTF-32";
  if (document.rfind("\xEF\xBB\xBF", 0) == 0) return "UTF-8";
  std::string declared = DeclaredEncoding(document);
  return declared.empty() ? "UTF-8" : declared;
}

std::optional<size_t> FirstUndecodableByte(std::string_view document, std::string_view encoding) {
  std::string name = TextCodec::AsciiLower(encoding);
  if (name == "utf-8" || name == "utf8") {
    for (size_t at = 0; at < document.size();) {
      size_t length = Utf8SequenceAt(document, at);
      if (length == 0) return at;
      at += length;
    }
    return std::nullopt;
  }
  if (name == "windows-1252" || name == "cp1252") {
    for (size_t at = 0; at < document.size(); ++at) {
      if (IsUndefinedInWindows1252(static_cast<unsigned char>(document[at]))) return at;
    }
  }
  // Also the answer for encodings this function does not check, so no value does not prove that
  // the document decodes.
  return std::nullopt;
}

void EnsureWindows1252() {
  // Registers the decoder just where libxml2 finds none, which also makes repeated calls harmless.
  // A handler that was found may hold iconv resources, so it is closed again.
  if (xmlCharEncodingHandlerPtr known = xmlFindCharEncodingHandler("windows-1252")) {
    xmlCharEncCloseFunc(known);
    return;
  }
  // No encoder is given, so the handler serves for reading documents and not for writing them.
  xmlNewCharEncodingHandler("windows-1252", Windows1252ToUtf8, nullptr);
}

}  // namespace XmlEncodings
