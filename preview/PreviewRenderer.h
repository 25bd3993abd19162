// Draws the screens of a layout side by side with the images and colours of a skin, and
// encodes the picture as PNG. The same layout, skin and font always give the same bytes.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "ImageCache.h"
#include "ScreenLayout.h"
#include "Skin.h"

class CPreviewRenderer {
 public:
  static constexpr int kMargin = 8;          // around and between the screens
  static constexpr int kCaptionHeight = 18;  // below the screens, for their names
  static constexpr int kMaxScale = 4;

  struct Point {
    int x = 0, y = 0;
  };

  // The skin's image bytes lie at their offsets in skinBytes; they are decoded through the
  // cache, which the report page of the same run shares. The font may be none: the sample
  // texts are then left out, with a warning. The renderer keeps references to its arguments.
  CPreviewRenderer(const CScreenLayout& layout, const CSkin& skin, std::string_view skinBytes,
                   CImageCache& images, cairo_font_face_t* font);

  // The picture as PNG bytes at scale 1 to kMaxScale; false with a message only when cairo
  // itself fails. A field that cannot be drawn as the skin holds it gives a warning, and an
  // image field a marked placeholder.
  bool RenderPng(int scale, std::string& png, std::string& error);

  // The picture's size and where a screen's top-left pixel lies in it, at scale 1.
  static Point PictureSize(const CScreenLayout& layout);
  static Point ScreenOrigin(const CScreenLayout& layout, size_t screen);

  const std::vector<std::string>& Warnings() const { return m_warnings; }
  // The fields left to the handset's own colour (Color.none) that were drawn in the colour the
  // layout gives the model, each once, in the order first drawn; each is marked in the picture.
  struct OwnColourField {
    std::string field;
    std::array<uint8_t, 3> rgb;
  };
  const std::vector<OwnColourField>& OwnColourFields() const { return m_ownColourFields; }

 private:
  void DrawScreen(cairo_t* cr, const CScreenLayout::Screen& screen, Point origin);
  void DrawImage(cairo_t* cr, const CScreenLayout::Item& item);
  void DrawColor(cairo_t* cr, const CScreenLayout::Item& item);
  void DrawText(cairo_t* cr, const CScreenLayout::Item& item);
  void DrawCaption(cairo_t* cr, const std::string& text, Point origin);
  void DrawPlaceholder(cairo_t* cr, const CScreenLayout::Rect& rect);
  // The colour of a colour field: false when nothing is to be painted (Color.none, or a field
  // that is missing or no colour, which also warns).
  // A Color.none field takes the model's own colour from the layout; it is then marked, as the
  // skin does not say it (*own set).
  bool FieldColor(const CScreenLayout::Item& item, double rgb[3], bool* own = nullptr);
  void DrawOwnColourMark(cairo_t* cr, double x, double y, double width, double height);
  // The decoded image of the skin's image list, or none with a warning's text.
  const DecodedImage* DecodedImageOf(uint32_t index, std::string& error);
  void Warn(const std::string& warning);

  const CScreenLayout& m_layout;
  const CSkin& m_skin;
  std::string_view m_skinBytes;
  CImageCache& m_images;
  cairo_font_face_t* m_font;
  std::vector<std::string> m_warnings;
  std::vector<OwnColourField> m_ownColourFields;
};
