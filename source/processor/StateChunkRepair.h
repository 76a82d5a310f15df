#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Mends what JUCE's XML reader would stumble over in a host's state chunk
// before it is read: a damaged chunk gives a safe state, never a crash or a
// hang.
namespace plumora::stateChunk
{

// Each byte of an invalid UTF-8 sequence becomes '?'.
void replaceInvalidUtf8 (char* text, std::size_t size) noexcept;
// Every processing instruction ("<?...?>") becomes spaces.
void blankProcessingInstructions (char* text, std::size_t size) noexcept;
// An attribute given twice keeps its first value only.
void dropRepeatedProperties (const juce::ValueTree& root);

} // namespace plumora::stateChunk
