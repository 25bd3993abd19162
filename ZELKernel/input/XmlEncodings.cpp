// A windows-1252 decoder for libxml2 builds without iconv.
#include "input/XmlEncodings.h"

#include <libxml/encoding.h>

#include "platform/TextCodec.h"

namespace XmlEncodings {
namespace {

// libxml2's decoder contract: converts as much as fits, tells how much was read and written;
// -2 at a byte that has no character.
int Windows1252ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
  int read = 0;
  int written = 0;
  int result = 0;
  while (read < *inLength) {
    unsigned char byte = in[read];
    char16_t code = TextCodec::FromWindows1252(byte);
    if (byte >= 0x80 && byte <= 0x9F && code == byte) {
      result = -2;
      break;
    }
    int size = code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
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
  return result == 0 ? written : result;
}

}  // namespace

void EnsureWindows1252() {
  if (xmlCharEncodingHandlerPtr known = xmlFindCharEncodingHandler("windows-1252")) {
    xmlCharEncCloseFunc(known);
    return;
  }
  xmlNewCharEncodingHandler("windows-1252", Windows1252ToUtf8, nullptr);
}

}  // namespace XmlEncodings
