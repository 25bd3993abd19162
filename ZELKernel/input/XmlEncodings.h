// The document encodings libxml2 reads beyond its built-in ones, the same on every system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace XmlEncodings {

// Gives libxml2 a windows-1252 decoder when it has none (a build without iconv), so that a
// description file in that encoding reads the same everywhere. Bytes the code page leaves
// undefined fail the parse, as they do with iconv. Called before each parse: cleaning up the
// parser drops the decoder again.
void EnsureWindows1252();

// The encoding that the document's XML declaration names, as written; empty when the document
// has no declaration or the declaration names none.
std::string DeclaredEncoding(std::string_view document);

// The encoding the parser reads the document in, as far as these rules tell: a byte-order mark
// of UTF-16 or UTF-32 names that family ("UTF-16"), else the declared encoding, else "UTF-8".
std::string EncodingOf(std::string_view document);

// The offset of the first byte that the encoding cannot decode, for UTF-8 (also "utf8" in any
// letter case) and windows-1252 (and its alias "cp1252"); none when every byte decodes or the
// encoding is another one, which the parser alone judges.
std::optional<size_t> FirstUndecodableByte(std::string_view document, std::string_view encoding);

}  // namespace XmlEncodings
