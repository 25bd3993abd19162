// Bytes like those of each kind of theme content, made from a seed.
#include "testing/ContentSamples.h"

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace ContentSamples {

std::string Noise(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // A seed gives the same bytes on every system, as the C++ standard fixes the sequence of
  // mt19937.
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string Text(size_t size, unsigned seed) {
  static const char* kSyllables[] = {"ka", "lo", "mi", "ne", "ra", "to", "su", "vi", "de", "po",
                                     "an", "el", "is", "or", "un", "th", "ch", "st", "er", "in"};
  static const char* kEnds[] = {". ", ", ", "! ", "? ", ".\n", ".\n\n"};
  std::mt19937 generator(seed);
  std::vector<std::string> words(3000);
  std::vector<double> weights;
  for (std::string& word : words) {
    for (unsigned n = 1 + generator() % 3; n > 0; --n) word += kSyllables[generator() % 20];
    // The nth word weighs 1/n: the first 1, the second 0.5, the last 1/3000, so a few words make
    // up much of the text.
    weights.push_back(1.0 / static_cast<double>(weights.size() + 1));
  }
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::string text;
  while (text.size() < size) {
    for (unsigned n = 4 + generator() % 14; n > 0; --n) text += words[pick(generator)] + " ";
    text.pop_back();
    text += kEnds[generator() % std::size(kEnds)];
  }
  // The last sentence usually runs past the size, so this cut may fall inside a word.
  text.resize(size);
  return text;
}

std::string Sound(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Each sample has its low byte first: noise of 0 to 15, then the sine between -100 and 100. An
  // odd size leaves the last byte zero.
  for (size_t i = 0; i + 1 < size; i += 2) {
    bytes[i] = static_cast<char>(generator() & 0x0F);
    bytes[i + 1] = static_cast<char>(100 * std::sin(static_cast<double>(i) / 40.0));
  }
  return bytes;
}

std::string Bitmap(size_t size, unsigned seed) {
  constexpr size_t kRow = 1024 * 3;
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    size_t x = i % kRow;
    size_t y = i / kRow;
    // The sum stays within 0 to 240 and so fits a byte. At i = 4000, x is 928 and y is 1, which
    // gives 60 + 0, plus 0 or 1 of noise.
    bytes[i] = static_cast<char>((x * 200 / kRow + y / 4) % 240 + (generator() & 1));
  }
  return bytes;
}

}  // namespace ContentSamples
