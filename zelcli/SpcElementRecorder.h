// The description reader of the converter, also keeping every element it sees, so that what it
// ignores can be shown.
#pragma once

#include <string>
#include <vector>

#include "input/SpcReader.h"

struct SpcElement {
  std::string name;
  std::vector<std::string> values;  // the attribute values in the order written
};

class CSpcElementRecorder : public CSpcReader {
 public:
  void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) override;
  const std::vector<SpcElement>& Elements() const { return m_elements; }

 private:
  std::vector<SpcElement> m_elements;
};
