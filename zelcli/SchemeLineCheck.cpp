// The form of the colour lines of a skin scheme, held against what the converter read.
#include "SchemeLineCheck.h"

namespace SchemeLineCheck {
namespace {

// Splits each colour line at its spaces and tests it in turn for other white space, for four whole
// numbers and for the range of the first three. The text gives the form and the columns, while the
// values quoted in a finding come from the ColorEntry the scheme holds for that line number. Check
// makes one CLineCheck per line, and they all append to one vector, so the findings stand in line
// order. A line that breaks the form gets a single finding and no range check, because the ranges
// pair tokens with channels by position.
constexpr size_t kNumbersPerLine = 4;
constexpr size_t kShownTokenLength = 20;

struct Token {
  std::string_view text;
  size_t column;  // from 1
};

// A run of spaces makes no empty token: "255  0" gives "255" at column 1 and "0" at column 6. The
// tokens are views, so the text behind the line must outlive them.
std::vector<Token> SpaceSeparated(std::string_view line) {
  std::vector<Token> tokens;
  for (size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    tokens.push_back({line.substr(at, end - at), at + 1});
    at = end;
  }
  return tokens;
}

// One leading sign is allowed, so "-5" and "+5" pass while "-" and "--5" fail. Nothing is
// converted here, so the count of digits has no limit.
bool IsWholeNumber(std::string_view token) {
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
  if (token.empty()) return false;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Shown(std::string_view token) {
  std::string shown(token.substr(0, kShownTokenLength));
  if (token.size() > kShownTokenLength) shown += "...";
  return "\"" + shown + "\"";
}

std::string ReadAs(const ColorEntry* color) {
  if (color == nullptr) return "nothing";
  return std::to_string(color->red) + " " + std::to_string(color->green) + " " +
         std::to_string(color->blue) + " " + std::to_string(color->flag) +
         (color->flag == 0 ? " (an unset colour: Color.none)" : "");
}

class CLineCheck {
 public:
  CLineCheck(const std::string& file, int number, std::string_view line, const ColorEntry* color,
             std::vector<Finding>& findings)
      : m_file(file), m_number(number), m_line(line), m_color(color), m_findings(findings) {}

  void Run() {
    // An empty line is an unset colour, as a flag of 0 makes one: no break of the form.
    if (m_line.empty()) return;
    // This must come before the split: "1\t2" would otherwise be one token and be reported as a
    // bad number instead of a bad separator.
    if (FindOtherWhiteSpace()) return;
    std::vector<Token> tokens = SpaceSeparated(m_line);
    for (const Token& token : tokens) {
      if (IsWholeNumber(token.text)) continue;
      Broken(token.column, Shown(token.text) + " is not a whole number: the converter reads " +
                               ReadAs(m_color),
             "write four whole numbers: red green blue flag");
      return;
    }
    // A line of spaces alone is not empty, so it arrives here with 0 tokens and is reported.
    if (tokens.size() != kNumbersPerLine) {
      std::string text = "the line holds " + std::to_string(tokens.size()) +
                         (tokens.size() == 1 ? " number" : " numbers") +
                         " where a colour takes four (red green blue flag): ";
      text += tokens.size() < kNumbersPerLine ? "the missing ones count as 0, so the converter reads " +
                                                    ReadAs(m_color)
                                              : "the numbers after the fourth are ignored";
      // A short line is marked one past its end, so "255 0 0" gives column 8. A long one is marked
      // at its fifth number, so "1 2 3 4 5" gives column 9; equal counts never get here, so that
      // index exists.
      size_t column = tokens.size() < kNumbersPerLine ? m_line.size() + 1
                                                      : tokens[kNumbersPerLine].column;
      Broken(column, text, "write four whole numbers: red green blue flag");
      return;
    }
    CheckRanges(tokens);
  }

 private:
  bool FindOtherWhiteSpace() {
    for (size_t at = 0; at < m_line.size(); ++at) {
      char c = m_line[at];
      if (c != '\t' && c != '\r' && c != '\v' && c != '\f') continue;
      std::string what = c == '\t' ? "a tab" : "a control character";
      Broken(at + 1,
             "the numbers are separated by " + what +
                 ", and only spaces separate them: the converter reads " + ReadAs(m_color),
             "separate the numbers with spaces");
      return true;
    }
    return false;
  }

  // Relies on Run having found exactly four tokens. Each channel is judged alone, so read values
  // of 300, 0 and -1 give two findings, clamped to 255 and 0.
  void CheckRanges(const std::vector<Token>& tokens) {
    static const char* const kNames[] = {"red", "green", "blue"};
    for (size_t i = 0; i < 3; ++i) {
      // A missing entry counts as 0, which is in range and gives no finding.
      const int32_t values[] = {m_color ? m_color->red : 0, m_color ? m_color->green : 0,
                                m_color ? m_color->blue : 0};
      int32_t value = values[i];
      if (value >= 0 && value <= 255) continue;
      Finding finding{FindingKind::ColorRange, Subject(),
                      std::string(kNames[i]) + " " + std::to_string(value) +
                          " is outside 0 to 255: the theme compiler clamps it to " +
                          (value < 0 ? "0" : "255"),
                      m_file, m_number, static_cast<int>(tokens[i].column), {}};
      m_findings.push_back(std::move(finding));
    }
  }

  std::string Subject() const { return "colour " + std::to_string(m_number); }

  void Broken(size_t column, std::string text, std::string hint) {
    m_findings.push_back(Finding{FindingKind::SchemeLine, Subject(), std::move(text), m_file,
                                 m_number, static_cast<int>(column), std::move(hint)});
  }

  // The file name and the findings are held by reference, so both must outlive the object; Check
  // uses it only as a temporary within one statement.
  const std::string& m_file;
  int m_number;
  std::string_view m_line;
  const ColorEntry* m_color;
  std::vector<Finding>& m_findings;
};

}  // namespace

std::vector<Finding> Check(std::string_view text, const std::string& file,
                           const SkinScheme& scheme) {
  std::vector<Finding> findings;
  std::vector<std::string_view> lines = SkinScheme::Lines(text);
  // Colour numbers count from 1 and the index from 0. A text that ends before the first colour
  // line gives no findings.
  for (size_t index = SkinScheme::kFirstColorNumber - 1; index < lines.size(); ++index) {
    int number = static_cast<int>(index + 1);
    CLineCheck(file, number, lines[index], scheme.FindColor(number), findings).Run();
  }
  return findings;
}

}  // namespace SchemeLineCheck
