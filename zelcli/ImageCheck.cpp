// The images of a package held to their names, their decoders and their places.
#include "ImageCheck.h"

#include "ImageDecoding.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

namespace ImageCheck {
namespace {

// A text shorter than the prefix gives a shorter piece that compares unequal, so empty or cut-off
// bytes need no length check first.
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::string SizeText(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

class CImageRun {
 public:
  // Keeps a reference, so the image must outlive the run; Check builds and runs this object in one
  // expression.
  explicit CImageRun(const Image& image) : m_image(image) {}

  // Compares the name's format with the bytes' format, and goes on to decode only bytes that a
  // decoder here reads. The findings are moved out at the end, so an object is good for one run.
  std::vector<Finding> Run() {
    const std::string named = FormatOfName(m_image.file);
    const std::string held = FormatOfBytes(m_image.bytes);
    const ImageFormat decodable = SniffImageFormat(m_image.bytes);
    // Both sides must name a format: an unknown extension over PNG bytes is not misnamed and goes
    // on to decoding. The comparison needs ImageFormatName to spell the formats as FormatOfName
    // does.
    if (!held.empty() && !named.empty() && held != named) {
      Add(FindingKind::ImageMisnamed,
          "the name says " + named + " but the bytes are " + held +
              ": a handset that goes by the name (and the MIME type made from it) cannot show it",
          "save it as " + named + ", or name it ." +
              TextCodec::AsciiLower(held == "JPEG" ? "jpg" : held) + " in config.spc and the package");
      // WebP bytes named .png stop here with one finding. JPEG bytes named .png go on, and may get
      // a second finding about their size or damage.
      if (decodable == ImageFormat::Unknown) return std::move(m_findings);
    } else if (decodable == ImageFormat::Unknown) {
      if (!held.empty()) {
        // WebP or TIFF under its own name: content a handset may read, but no skin image.
        if (m_image.skinImage)
          Add(FindingKind::UnsupportedImage,
              "the image is " + held + ", which a skin cannot hold: the handset draws PNG, GIF, "
              "JPEG and BMP only",
              "save it as PNG");
      } else if (!named.empty() || m_image.skinImage) {
        std::string says = named.empty() ? "a skin image" : "the name says " + named;
        Add(FindingKind::DamagedImage,
            says + " but the bytes are no image of any format (they begin with none of the "
            "marks of PNG, GIF, JPEG, BMP, WebP or TIFF)",
            "export the image again");
      }
      return std::move(m_findings);
    }
    CheckDecoding();
    return std::move(m_findings);
  }

 private:
  // Each step needs the one before it, and the first that fails is the only one reported: header,
  // pixel count, full decoding, then the fit to the place.
  void CheckDecoding() {
    ImageSize size;
    std::string error;
    if (!ReadImageSize(m_image.bytes, size, error)) {
      Add(FindingKind::DamagedImage, "the image's header cannot be read: " + error,
          "export the image again");
      return;
    }
    std::string refused;
    // Judged from the header alone, before DecodeImage, so that an oversized image is reported
    // without being decoded.
    if (!ImageSizeAllowed(size.width, size.height, kMaxImagePixels, refused)) {
      Add(FindingKind::ImageTooLarge,
          "the image is " + SizeText(size.width, size.height) +
              ", more than any handset screen holds (at most 4096 x 4096 pixels in all)" +
              (m_image.place ? " for " + m_image.place->what : std::string()),
          SizeHint());
      return;
    }
    DecodedImage decoded;
    if (!DecodeImage(m_image.bytes, decoded, error)) {
      Add(FindingKind::DamagedImage, "the image does not decode: " + error,
          "export the image again");
      return;
    }
    CheckPlace(size);
  }

  void CheckPlace(const ImageSize& size) {
    if (!m_image.place || m_image.place->width <= 0 || m_image.place->height <= 0) return;
    const Place& place = *m_image.place;
    const uint64_t width = size.width;
    const uint64_t height = size.height;
    // One side is enough to be too large, while too small needs both. For a place of 64 x 64, 129
    // x 10 is too large and 128 x 128 is not; 15 x 15 is too small (60 < 64), but 15 x 16 is not
    // (64 is not below 64). The 64-bit sides keep the products from wrapping.
    if (width > uint64_t{kFarLarger} * place.width || height > uint64_t{kFarLarger} * place.height) {
      Add(FindingKind::ImageTooLarge,
          "the image is " + SizeText(size.width, size.height) + ", far larger than " + place.what +
              " it fills (more than twice its width or height)",
          SizeHint());
    } else if (m_image.mayBeSmall && width * kFarSmaller < uint64_t(place.width) &&
               height * kFarSmaller < uint64_t(place.height)) {
      Add(FindingKind::ImageTooSmall,
          "the image is " + SizeText(size.width, size.height) + ", far smaller than " + place.what +
              " it fills (less than a quarter of its width and of its height)",
          SizeHint());
    }
  }

  std::string SizeHint() const {
    if (!m_image.place) return {};
    return "make it " + SizeText(m_image.place->width, m_image.place->height);
  }

  void Add(FindingKind kind, std::string text, std::string hint) {
    m_findings.push_back(
        Finding{kind, m_image.file, std::move(text), m_image.file, 0, 0, std::move(hint)});
  }

  const Image& m_image;
  std::vector<Finding> m_findings;
};

}  // namespace

// An empty result means that the name promises nothing, so Run cannot call the image misnamed.
std::string FormatOfName(std::string_view file) {
  std::string extension = TextCodec::AsciiLower(HostPath::ExtensionOf(std::string(file)));
  if (extension == ".png") return "PNG";
  if (extension == ".gif") return "GIF";
  if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe") return "JPEG";
  if (extension == ".bmp") return "BMP";
  if (extension == ".webp") return "WebP";
  if (extension == ".tif" || extension == ".tiff") return "TIFF";
  return {};
}

std::string FormatOfBytes(std::string_view bytes) {
  ImageFormat format = SniffImageFormat(bytes);
  if (format != ImageFormat::Unknown) return ImageFormatName(format);
  // Bytes 4 to 7 lie between the two marks and are not compared; the size test comes first because
  // substr throws when it starts past the end.
  if (StartsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") return "WebP";
  // The explicit length 4 keeps the zero byte in the mark. Without it the second mark would end at
  // "MM", and any text beginning so would pass for TIFF.
  if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
    return "TIFF";
  return {};
}

std::vector<Finding> Check(const Image& image) { return CImageRun(image).Run(); }

}  // namespace ImageCheck
