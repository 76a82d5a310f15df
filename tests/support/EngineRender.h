#pragma once

// The engine played as a host plays it: block after block, the left channel
// kept (the tests that use it listen to one voice, centred).

#include "engine/SynthEngine.h"

#include <vector>

namespace plumora::test
{

inline std::vector<float> renderLeft (SynthEngine& engine, double seconds, double rate, int blockSize)
{
    std::vector<float> left, right (static_cast<std::size_t> (blockSize)), block (static_cast<std::size_t> (blockSize));
    float* channels[] = { block.data(), right.data() };
    for (int b = 0; b < static_cast<int> (seconds * rate / blockSize); ++b)
    {
        engine.render (channels, 2, blockSize);
        left.insert (left.end(), block.begin(), block.end());
    }
    return left;
}

} // namespace plumora::test
