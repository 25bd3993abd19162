// Tests that the user's manual says what the code does: the message texts and the findings.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "Finding.h"
#include "MessageTexts.h"

namespace {

// Compares tables in the manual with the data the program uses, so that neither changes alone.
// ReadManual loads a chapter, TableRows cuts its table lines into cells, and each test picks its
// rows by cell count and content. Whole containers are compared, so a missing, extra or altered
// entry fails.
std::string ReadManual(const std::string& chapter) {
  std::ifstream file(std::string(ZEL_SOURCE_DIR) + "/docs/" + chapter);
  std::ostringstream text;
  text << file.rdbuf();
  // A chapter that cannot be opened also reads as empty, so this names it.
  EXPECT_FALSE(text.str().empty()) << chapter;
  return text.str();
}

// The cells of every table row of the text whose first cell matches.
std::vector<std::vector<std::string>> TableRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| ", 0) != 0 || line.rfind("|---", 0) == 0) continue;
    std::vector<std::string> cells;
    std::string cell;
    // Starts behind the opening bar; each later bar closes a cell.
    for (size_t i = 1; i < line.size(); ++i) {
      // An escaped bar belongs to the text: "| a \| b | c |" gives the cells "a | b" and "c".
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
        cell += '|';
        ++i;
      } else if (line[i] == '|') {
        // Takes off the one blank on either side: " error " has 7 characters, and the 5 from
        // position 1 are "error".
        cells.push_back(cell.substr(1, cell.size() - 2));
        cell.clear();
      } else {
        cell += line[i];
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

std::string Unquoted(const std::string& cell) {
  return cell.size() > 2 && cell.front() == '`' ? cell.substr(1, cell.size() - 2) : cell;
}

TEST(Manual, TheMessageChapterListsEveryTextOfTheMessagesFile) {
  std::optional<CMessageTexts> texts = CMessageTexts::Load(ZEL_MESSAGES_SOURCE);
  ASSERT_TRUE(texts);
  std::map<std::string, std::string> listed;
  for (const auto& cells : TableRows(ReadManual("messages.md"))) {
    // The chapter has two table layouts: the key stands second of three cells or first of two,
    // with the text after it.
    if (cells.size() == 3 && cells[1].rfind("`ZEL_", 0) == 0) listed[Unquoted(cells[1])] = cells[2];
    if (cells.size() == 2 && cells[0].rfind("`ZEL_", 0) == 0) listed[Unquoted(cells[0])] = cells[1];
  }
  std::map<std::string, std::string> shipped(texts->All().begin(), texts->All().end());
  EXPECT_EQ(listed, shipped);
}

TEST(Manual, TheCheckChapterListsEveryFindingWithItsSeverity) {
  // A vector keeps the order, so the chapter must list the findings as the table does; the
  // messages above are compared as maps, in any order.
  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& cells : TableRows(ReadManual("checks.md"))) {
    if (cells.size() == 4 && (cells[0] == "error" || cells[0] == "warning"))
      listed.emplace_back(cells[0], Unquoted(cells[1]));
  }
  std::vector<std::pair<std::string, std::string>> table;
  for (const FindingRow& row : FindingTable())
    table.emplace_back(std::string(SeverityWord(row.severity)), std::string(row.name));
  EXPECT_EQ(listed, table);
}

}  // namespace
