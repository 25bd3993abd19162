// Paints each screen item by item into one cairo image surface and writes it as PNG.
#include "PreviewRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Draws the screens of a layout side by side on one cairo surface, using the skin's images and
// colours, and encodes the result into a string. RenderPng resets the results of the last run,
// then calls DrawScreen and DrawCaption for each screen; items are painted in layout order, later
// ones over earlier ones. The drawing methods look fields up by name in the skin. A field that is
// missing or of the wrong kind does not fail the run: it adds a warning and leaves a placeholder
// for an image, or nothing for a colour or text.
struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

// Cairo takes colour parts from 0 to 1, so the byte 0x2B (43) becomes about 0.169.
constexpr double kPictureGrey = 0x2B / 255.0;
constexpr double kCaptionGrey = 0xC8 / 255.0;

// Cairo delivers the PNG in several pieces; closure is the string that collects them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void Rectangle(cairo_t* cr, const CScreenLayout::Rect& rect) {
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

// The font may be null: RenderPng then warns, and sample texts and captions are skipped.
CPreviewRenderer::CPreviewRenderer(const CScreenLayout& layout, const CSkin& skin,
                                   std::string_view skinBytes, CImageCache& images,
                                   cairo_font_face_t* font)
    : m_layout(layout), m_skin(skin), m_skinBytes(skinBytes), m_images(images), m_font(font) {}

// The size before scaling. Each screen has a margin on its left and the last one also on its
// right: two screens of width 128 need 256 + 3 * kMargin.
CPreviewRenderer::Point CPreviewRenderer::PictureSize(const CScreenLayout& layout) {
  const int screens = static_cast<int>(layout.Screens().size());
  return {kMargin + screens * (layout.Width() + kMargin),
          kMargin + layout.Height() + kCaptionHeight};
}

// Must use the same spacing as PictureSize, or the last screen would not fit: screen 2 starts at 2
// * Width() + 3 * kMargin.
CPreviewRenderer::Point CPreviewRenderer::ScreenOrigin(const CScreenLayout& layout, size_t screen) {
  return {kMargin + static_cast<int>(screen) * (layout.Width() + kMargin), kMargin};
}

bool CPreviewRenderer::RenderPng(int scale, std::string& png, std::string& error) {
  // Cleared before the scale check, so even a refused call leaves no results of an earlier one.
  m_warnings.clear();
  m_ownColourFields.clear();
  png.clear();
  if (scale < 1 || scale > kMaxScale) {
    error = "the scale must be 1 to " + std::to_string(kMaxScale);
    return false;
  }
  if (!m_font) Warn("no font for the sample texts: they are left out");
  const Point size = PictureSize(m_layout);
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x * scale, size.y * scale));
  Context cr(cairo_create(surface.get()));
  // From here on coordinates are layout pixels: at scale 2 a 300 x 200 picture has a 600 x 400
  // surface, and a 1 x 1 rectangle covers four of its pixels.
  cairo_scale(cr.get(), scale, scale);
  cairo_set_source_rgb(cr.get(), kPictureGrey, kPictureGrey, kPictureGrey);
  cairo_paint(cr.get());
  if (m_font) {
    cairo_set_font_face(cr.get(), m_font);
    // Fixed rendering options, so that no local font configuration changes a pixel.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr.get(), options);
    // cairo_set_font_options keeps its own copy, so the options can be freed at once.
    cairo_font_options_destroy(options);
  }
  const auto& screens = m_layout.Screens();
  for (size_t i = 0; i < screens.size(); ++i) {
    const Point origin = ScreenOrigin(m_layout, i);
    DrawScreen(cr.get(), screens[i], origin);
    DrawCaption(cr.get(), screens[i].name, origin);
  }
  cairo_surface_flush(surface.get());
  // A cairo context keeps its first error and ignores later drawing, so this one check covers all
  // screens, and a surface that could not be created.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
    error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get()));
    // AppendBytes may already have stored part of the file.
    png.clear();
    return false;
  }
  return true;
}

void CPreviewRenderer::DrawScreen(cairo_t* cr, const CScreenLayout::Screen& screen, Point origin) {
  // The save and restore pair keeps the translation and the clip from reaching the caption and the
  // next screen; the clip cuts off items that stick out of the screen.
  cairo_save(cr);
  cairo_translate(cr, origin.x, origin.y);
  cairo_rectangle(cr, 0, 0, m_layout.Width(), m_layout.Height());
  cairo_clip(cr);
  // The glass of the screen, under everything the skin paints.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  for (const CScreenLayout::Item& item : screen.items) {
    switch (item.kind) {
      case CScreenLayout::ItemKind::Image: DrawImage(cr, item); break;
      case CScreenLayout::ItemKind::Color: DrawColor(cr, item); break;
      case CScreenLayout::ItemKind::Text: DrawText(cr, item); break;
    }
  }
  cairo_restore(cr);
}

void CPreviewRenderer::DrawImage(cairo_t* cr, const CScreenLayout::Item& item) {
  const CSkin::Node* node = m_skin.Find(item.field);
  if (!node || node->kind != CSkin::Kind::Image) {
    Warn("image field " + item.field + (node ? " is not an image" : " is not in the skin"));
    DrawPlaceholder(cr, item.rect);
    return;
  }
  std::string error;
  const DecodedImage* decoded = DecodedImageOf(node->image, error);
  if (!decoded) {
    Warn("image field " + item.field + ": " + error);
    DrawPlaceholder(cr, item.rect);
    return;
  }
  const DecodedImage& image = *decoded;
  // The surface borrows the decoded pixels without a copy, so they must outlive it. They are
  // already premultiplied words, as ARGB32 expects, with rows of four bytes per pixel. The surface
  // serves only as a source, so nothing is written through the const_cast.
  Surface source(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())),
      CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4));
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) {
    Warn("image field " + item.field + ": cairo cannot draw it");
    DrawPlaceholder(cr, item.rect);
    return;
  }
  cairo_save(cr);
  // The clip is set while coordinates are still layout pixels. It is needed because the padded
  // source below has no end, and painting it would fill the whole screen.
  Rectangle(cr, item.rect);
  cairo_clip(cr);
  cairo_translate(cr, item.rect.x, item.rect.y);
  const bool exact = image.width == item.rect.width && image.height == item.rect.height;
  // Width and height scale separately, without keeping proportions: a 16 x 16 image in a 32 x 8
  // rectangle is stretched by 2 across and 0.5 down.
  cairo_scale(cr, static_cast<double>(item.rect.width) / image.width,
              static_cast<double>(item.rect.height) / image.height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Smoothing reads beyond the image's border; repeating the edge pixels there keeps the
  // background from blending into the edges.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // An image at its own size keeps its pixels exactly, also when the picture is scaled up.
  cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CPreviewRenderer::DrawColor(cairo_t* cr, const CScreenLayout::Item& item) {
  double rgb[3];
  bool own = false;
  if (!FieldColor(item, rgb, &own)) return;
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
  Rectangle(cr, item.rect);
  cairo_fill(cr);
  if (own) DrawOwnColourMark(cr, item.rect.x, item.rect.y, item.rect.width, item.rect.height);
}

void CPreviewRenderer::DrawText(cairo_t* cr, const CScreenLayout::Item& item) {
  double rgb[3];
  bool own = false;
  // The font is tested first, so without one a text's field is not looked up and adds neither a
  // warning nor an own-colour entry.
  if (!m_font || !FieldColor(item, rgb, &own)) return;
  cairo_set_font_size(cr, item.size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, item.text.c_str(), &extents);
  // item.x is the start, middle or end of the text by its alignment: with x = 64 and an advance of
  // 30, centred text starts at 49 and right-aligned text at 34. item.y is the baseline.
  double x = item.x;
  if (item.align == CScreenLayout::Align::Center) x -= extents.x_advance / 2;
  if (item.align == CScreenLayout::Align::Right) x -= extents.x_advance;
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
  cairo_move_to(cr, x, item.y);
  cairo_show_text(cr, item.text.c_str());
  cairo_new_path(cr);
  if (own) {
    // The bearings lead from the text's origin to its inked box, which is widened by one on each
    // side: baseline 50, y_bearing -9 and height 11 give a mark from 40 to 53.
    DrawOwnColourMark(cr, x + extents.x_bearing - 1, item.y + extents.y_bearing - 1,
                      extents.width + 2, extents.height + 2);
  }
}

// A one-pixel outline hatched in two colours, two pixels each, which shows on any background
// and is never taken for a line of the theme. Whole pixels are filled, so that no edge is
// blended at any scale.
void CPreviewRenderer::DrawOwnColourMark(cairo_t* cr, double x, double y, double width,
                                         double height) {
  const int left = static_cast<int>(std::floor(x));
  const int top = static_cast<int>(std::floor(y));
  // Rounds outward to whole pixels, with the last one included: x = 10.3 and width 5.2 cover
  // columns 10 to 15. The max keeps an empty box at one pixel.
  const int right = std::max(left, static_cast<int>(std::ceil(x + width)) - 1);
  const int bottom = std::max(top, static_cast<int>(std::ceil(y + height)) - 1);
  auto pixel = [&](int px, int py) {
    // Sums 0 and 1 are yellow, 2 and 3 dark, 4 and 5 yellow again, so the colour changes every two
    // pixels along each side.
    if (((px + py) / 2) % 2 == 0) {
      cairo_set_source_rgb(cr, 1, 0.85, 0);
    } else {
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    }
    cairo_rectangle(cr, px, py, 1, 1);
    cairo_fill(cr);
  };
  for (int px = left; px <= right; ++px) {
    pixel(px, top);
    pixel(px, bottom);
  }
  // The corners belong to the rows drawn above, so the sides leave them out; a mark of one or two
  // rows has no sides.
  for (int py = top + 1; py < bottom; ++py) {
    pixel(left, py);
    pixel(right, py);
  }
}

// Runs after DrawScreen has restored the context, as the text lies below the screen and its clip
// would hide it. A name wider than the screen sticks out equally on both sides.
void CPreviewRenderer::DrawCaption(cairo_t* cr, const std::string& text, Point origin) {
  if (!m_font) return;
  cairo_set_font_size(cr, 11);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_set_source_rgb(cr, kCaptionGrey, kCaptionGrey, kCaptionGrey);
  cairo_move_to(cr, origin.x + (m_layout.Width() - extents.x_advance) / 2,
                origin.y + m_layout.Height() + 13);
  cairo_show_text(cr, text.c_str());
  cairo_new_path(cr);
}

// Magenta crossed out with a dark frame: no theme colour, so it is never taken for the skin's.
void CPreviewRenderer::DrawPlaceholder(cairo_t* cr, const CScreenLayout::Rect& rect) {
  cairo_save(cr);
  Rectangle(cr, rect);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 1, 0, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.15, 0, 0.15);
  cairo_set_line_width(cr, 1);
  // The half-pixel inset puts the one-wide line on whole pixels, so the frame stays sharp; it
  // shares one path and stroke with the diagonals.
  cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1);
  cairo_move_to(cr, rect.x, rect.y);
  cairo_line_to(cr, rect.x + rect.width, rect.y + rect.height);
  cairo_move_to(cr, rect.x + rect.width, rect.y);
  cairo_line_to(cr, rect.x, rect.y + rect.height);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Gives the skin's colour, or for a None field the layout's own colour with *own set to true. *own
// is never set to false, so callers must initialise it. On false the field was warned about and
// rgb is not filled.
bool CPreviewRenderer::FieldColor(const CScreenLayout::Item& item, double rgb[3], bool* own) {
  const CSkin::Node* node = m_skin.Find(item.field);
  if (node && node->kind == CSkin::Kind::None) {
    const std::array<uint8_t, 3>* ownRgb = m_layout.OwnColour(item.field);
    if (!ownRgb) {
      Warn("colour field " + item.field + " is the handset's own colour, which the layout of " +
           m_layout.Model() + " does not give: it is left out");
      return false;
    }
    for (int i = 0; i < 3; ++i) rgb[i] = (*ownRgb)[i] / 255.0;
    if (own) *own = true;
    // A field drawn by several items is recorded once, in order of first use.
    auto known = std::find_if(m_ownColourFields.begin(), m_ownColourFields.end(),
                              [&](const OwnColourField& f) { return f.field == item.field; });
    if (known == m_ownColourFields.end()) m_ownColourFields.push_back({item.field, *ownRgb});
    return true;
  }
  if (!node || node->kind != CSkin::Kind::Rgb) {
    Warn("colour field " + item.field + (node ? " is not a colour" : " is not in the skin"));
    return false;
  }
  for (int i = 0; i < 3; ++i) rgb[i] = node->rgb[i] / 255.0;
  return true;
}

// Returns a pointer to the image that the cache's result refers to, or null with error filled.
// decoded must stay a reference, as the address of a local copy would dangle.
const DecodedImage* CPreviewRenderer::DecodedImageOf(uint32_t index, std::string& error) {
  std::string_view bytes;
  if (!SkinImageBytes(m_skin, m_skinBytes, index, bytes, error)) return nullptr;
  const CImageCache::Decoded& decoded = m_images.Decode(bytes);
  if (!decoded.error.empty()) {
    error = m_skin.images[index].path + ": " + decoded.error;
    return nullptr;
  }
  return &decoded.image;
}

void CPreviewRenderer::Warn(const std::string& warning) {
  // The same problem can come up for several items or screens; it is kept once, at its first
  // place.
  if (std::find(m_warnings.begin(), m_warnings.end(), warning) == m_warnings.end()) {
    m_warnings.push_back(warning);
  }
}
