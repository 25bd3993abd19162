// The document encodings libxml2 reads beyond its built-in ones, the same on every system.
#pragma once

namespace XmlEncodings {

// Gives libxml2 a windows-1252 decoder when it has none (a build without iconv), so that a
// description file in that encoding reads the same everywhere. Bytes the code page leaves
// undefined fail the parse, as they do with iconv. Called before each parse: cleaning up the
// parser drops the decoder again.
void EnsureWindows1252();

}  // namespace XmlEncodings
