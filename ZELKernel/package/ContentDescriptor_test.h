// The small descriptor the tests of descriptor files write.
#pragma once

#include "package/ContentDescriptor.h"

// A descriptor of one content item with a few elements.
inline void AddSmallExample(CContentDescriptor& document) {
  CDescriptorElement* top = document.AddChild("content-descriptor", "");
  CDescriptorElement* data = top->AddChild("content-data", "");
  data->AddChild("content-uri", "abc");
  data->AddChild("content-name", "My Theme Wallpaper");
  top->AddChild("content-attributes", "")->AddChild("content-browsable", "false");
}
