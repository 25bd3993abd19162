// The description reader of the converter, also keeping every element it sees with its place,
// so that what it ignores can be shown where it stands.
#pragma once

#include <string>
#include <vector>

#include "input/SpcReader.h"

struct SpcElement {
  std::string name;
  std::vector<std::string> values;  // the attribute values in the order written
  std::vector<std::string> names;   // the attribute names, in the same order
  int line = 0;                     // where the start tag begins, from 1; 0 when unknown
  int column = 0;
  bool declaresResource = false;  // the reader declared a resource of the theme for it
};

class CSpcElementRecorder : public CSpcReader {
 public:
  void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) override;
  const std::vector<SpcElement>& Elements() const { return m_elements; }

 protected:
  void DeclaredResource() override;

 private:
  std::vector<SpcElement> m_elements;
};
