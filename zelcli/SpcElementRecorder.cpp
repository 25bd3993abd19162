// The description reader that keeps every element.
#include "SpcElementRecorder.h"

// The element is stored before the base reader runs, so that a DeclaredResource call made while it
// handles this tag finds the right element at the back.
void CSpcElementRecorder::StartElement(void* context, const xmlChar* name,
                                       const xmlChar** attributes) {
  SpcElement element;
  element.name = name ? reinterpret_cast<const char*>(name) : "";
  // Names and values alternate up to a null name; a null list gives no attributes.
  for (const xmlChar** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
    element.names.emplace_back(reinterpret_cast<const char*>(pair[0]));
    element.values.emplace_back(pair[1] ? reinterpret_cast<const char*>(pair[1]) : "");
  }
  SpcPlace place = ElementPlace();
  element.line = place.line;
  element.column = place.column;
  m_elements.push_back(std::move(element));
  CSpcReader::StartElement(context, name, attributes);
}

void CSpcElementRecorder::DeclaredResource() { m_elements.back().declaresResource = true; }
