// Bytes like those of each kind of theme content, made from a seed: for tests and benchmarks of
// the deflate engines.
#pragma once

#include <cstddef>
#include <string>

namespace ContentSamples {

// Random bytes: compressed content such as JPEG, PNG, MP3 and video, which does not compress.
std::string Noise(size_t size, unsigned seed);
// Sentences of made-up words, the common ones far more frequent: compresses like prose.
std::string Text(size_t size, unsigned seed);
// 16-bit samples of a tone with noise in the low bits, like recorded sound.
std::string Sound(size_t size, unsigned seed);
// 24-bit rows of a smooth gradient with a little noise, like an uncompressed bitmap.
std::string Bitmap(size_t size, unsigned seed);

}  // namespace ContentSamples
