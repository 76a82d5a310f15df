// plumora-saved-parameter FILE PARAMETER_ID: the value Plumora saved for a
// parameter in a DAW's project, read from the plug-in's own state in it:
//   - an Ardour session file (.ardour): the VST3 state, base64 in <chunk>;
//   - an LV2 state file (state.ttl): JUCE's "StateString" property.
// Prints "value=..." and the state's "program=" and "preset=", one per line,
// and the S!MPLE page's "simple_timbre=" and "simple_steps=" where it has them;
// exit 1 when the file holds no readable Plumora state, 2 on bad usage.

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
juce::MemoryBlock savedBytes (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    juce::MemoryBlock bytes;
    if (file.hasFileExtension ("ardour"))
    {
        const auto chunk = text.fromFirstOccurrenceOf ("<chunk>", false, false).upToFirstOccurrenceOf ("</chunk>", false, false).trim();
        juce::MemoryOutputStream decoded (bytes, false);
        if (! juce::Base64::convertFromBase64 (decoded, chunk))
            bytes.reset();
    }
    else
    {
        const auto encoded = text.fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        if (! bytes.fromBase64Encoding (encoded))
            bytes.reset();
    }
    return bytes;
}

// The processor's chunk starts with JUCE's binary-XML magic number.
std::unique_ptr<juce::XmlElement> stateIn (const juce::MemoryBlock& bytes)
{
    const char magic[] = { 'V', 'C', '2', '!' };
    const auto* data = static_cast<const char*> (bytes.getData());
    for (std::size_t i = 0; i + 8 <= bytes.getSize(); ++i)
        if (std::equal (magic, magic + 4, data + i))
            return juce::AudioProcessor::getXmlFromBinary (data + i, static_cast<int> (bytes.getSize() - i));
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: plumora-saved-parameter FILE PARAMETER_ID\n";
        return 2;
    }
    const auto state = stateIn (savedBytes (juce::File (juce::String (argv[1]))));
    if (state == nullptr)
    {
        std::cerr << "plumora-saved-parameter: no Plumora state in " << argv[1] << "\n";
        return 1;
    }
    for (auto* entry : state->getChildWithTagNameIterator ("PARAM"))
        if (entry->getStringAttribute ("id") == argv[2])
            std::cout << "value=" << entry->getStringAttribute ("value") << "\n";
    std::cout << "program=" << state->getStringAttribute ("program") << "\n"
              << "preset=" << state->getStringAttribute ("presetName") << "\n";
    // What the S!MPLE page shows chosen: its timbre and the five steps.
    if (auto* simple = state->getChildByName ("SIMPLECHOICES"))
    {
        const auto meta = juce::JSON::parse (simple->getStringAttribute ("json"));
        juce::StringArray steps;
        if (const auto* list = meta.getProperty ("blockSteps", {}).getArray())
            for (const auto& step : *list)
                steps.add (step.toString());
        std::cout << "simple_timbre=" << meta.getProperty ("timbreName", {}).toString() << "\n"
                  << "simple_steps=" << steps.joinIntoString (",") << "\n";
    }
    return 0;
}
