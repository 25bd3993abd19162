// Stands in for a newer theme compiler: writes "upgraded skin" as the skin that "-o PATH" names.
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-o") != 0) continue;
    std::ofstream skin(argv[i + 1], std::ios::binary | std::ios::trunc);
    skin << "upgraded skin";
    return skin.flush() ? 0 : 1;
  }
  return 2;
}
