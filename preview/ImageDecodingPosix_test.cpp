// Tests of the decoders' memory, which need POSIX resource limits: each decoding runs in a child
// process whose address space may grow by a fixed budget only.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "ImageDecoding.h"
#include "ImageFixtures.h"

namespace {

// The size of the process's address space now (Linux).
size_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs the work with the address space held to what it is now and the budget, and ends the
// process: 0 when the work gave true, 1 when false, 2 when the limit could not be set.
template <typename Work>
[[noreturn]] void UnderBudget(size_t budget, Work work) {
  const size_t now = AddressSpace();
  const rlimit limit{now + budget, now + budget};
  if (now == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
  _exit(work() ? 0 : 1);
}

constexpr size_t kBudget = 16u << 20;

TEST(ImageDecodingMemory, APngWhoseDataInflatesFarPastItsRowsIsRefusedWithinABudget) {
  const std::string bomb = PngInflatingTo(64u << 20);
  EXPECT_EXIT(UnderBudget(kBudget,
                          [&] {
                            DecodedImage image;
                            return !DecodeWithStb(bomb, image);
                          }),
              ::testing::ExitedWithCode(0), "")
      << "the budget bites: a decoder that keeps the inflated data runs out of it";
  EXPECT_EXIT(UnderBudget(kBudget,
                          [&] {
                            DecodedImage image;
                            std::string error;
                            return !DecodeImage(bomb, image, error) &&
                                   error.find("inflates to more than") != std::string::npos;
                          }),
              ::testing::ExitedWithCode(0), "");
}

TEST(ImageDecodingMemory, AValidPngTakesLittleMoreThanItsPixels) {
  const std::string png = PatternPng({1024, 1024, 8, 6});
  const size_t pixels = 1024u * 1024u * 4u;
  EXPECT_EXIT(UnderBudget(pixels + (4u << 20),
                          [&] {
                            DecodedImage image;
                            std::string error;
                            return DecodeImage(png, image, error) && image.width == 1024;
                          }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
