// The fixed tables behind content descriptors: naming by resource kind, MIME type by
// extension, and the values that depend on the theme kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Skin images are inside the compiled skin and unconverted files stay behind: a resource of any
// other kind gets a final name and a descriptor of its own.
bool GetsDescriptor(int32_t kind);

// How a resource of one kind is named and used.
struct ResourceNaming {
  int32_t kind;
  std::string_view nameSuffix;     // appended to the URI prefix to form the resource URI
  std::string_view usageWord;      // "content-usage"; empty leaves the element out
  std::string_view displaySuffix;  // appended to the theme title
  bool hasDisplayName;             // false: the display name is empty
};
// The row of the kind; kinds not in the table share the row without suffix and with "Default".
const ResourceNaming& NamingOfKind(int32_t kind);

struct ContentType {
  std::string_view extension;  // lower case, dot included
  std::string_view mimeType;
  std::string_view contentGroup;  // first word of "content-categories"
};
// The type of a lower-cased extension, compared whole; empty texts for any other.
ContentType ContentTypeOfExtension(std::string_view lowerExtension);

// What a resource descriptor takes from the theme kind.
struct ResourceThemeValues {
  std::string uriPrefix;
  std::string categoriesSuffix;
  std::string relatedThemeUri;
};
// 0 (user theme) names by the file base name, 1 (system theme) by "standard-theme"; any
// other kind gives empty texts.
ResourceThemeValues ResourceValuesOfThemeKind(int32_t themeKind, std::string_view fileBaseName);

// What the theme's own descriptor takes from the theme kind.
struct ThemeDescriptorValues {
  std::string categories;
  std::string themeUri;
  std::string browsable;
};
// Only 0 is a user theme; every other kind, 1 included, is filed as a system theme.
ThemeDescriptorValues ThemeValuesOfThemeKind(int32_t themeKind, std::string_view fileBaseName);

inline constexpr std::string_view kThemeMimeType = "binary/x-qcom-theme";

// Every value of one resource's descriptor, derived from the tables.
struct ResourceDescriptorValues {
  std::string extension;  // of the resource's file, lower-cased, dot included
  std::string uri;        // names the final content file and the descriptor file
  std::string displayName;
  std::string mimeType;
  std::string categories;
  std::string contentFileName;  // "content-preferred-url"
  std::string usageWord;
  std::string relatedThemeUri;
};
ResourceDescriptorValues DescribeResource(int32_t kind, std::string_view path, int32_t themeKind,
                                          std::string_view title, std::string_view fileBaseName);
