/*
 * Shared support for the fuzz targets: fail aborts the process so libFuzzer reports the input as a
 * crash, and initialise gives the process an empty home folder and the JUCE GUI layer once.
 * ProcessorRig prepares one processor, records its parameters, routings, tables and settings, and
 * reset puts back only what has since changed. Player feeds note events through processBlock and
 * hashes every block into a Fingerprint. isResetCheckInput picks the inputs that also run on a new
 * rig, and checkResetLeftNothing requires both runs to give the same hash.
 */
#include "FuzzSupport.h"

#include "dsp/FactoryWavetables.h"
#include "presets/HostParameters.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plumora::fuzz
{

// Aborting, rather than returning, makes libFuzzer treat the failure as a crash and keep the
// input; the leading newline starts the message on a line of its own.
void fail (const char* what)
{
    std::fprintf (stderr, "\nfuzz check failed: %s\n", what);
    std::abort();
}

ScratchFolder::ScratchFolder()
{
    const juce::File memory ("/dev/shm");
    // Falls back to the temporary folder when /dev/shm is missing or not writable.
    const auto parent = memory.isDirectory() && memory.hasWriteAccess() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A random 64-bit name keeps parallel jobs apart, and getNonexistentChildFile picks another
    // name if that one is already taken.
    root = parent.getNonexistentChildFile ("plumora-fuzz-" + juce::String::toHexString (juce::Random().nextInt64()), "", false);
    root.createDirectory();
}

juce::File ScratchFolder::write (const juce::String& relativePath, const std::uint8_t* data, std::size_t size) const
{
    const auto file = root.getChildFile (relativePath);
    // Zero bytes delete the file, so a reader sees a missing file rather than an empty one.
    if (size == 0)
    {
        file.deleteFile();
        return file;
    }
    // Overwritten where it is: no temporary file and rename per input.
    file.getParentDirectory().createDirectory();
    std::FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    check (out != nullptr, "the scratch file cannot be opened");
    // The write result is kept and checked together with fclose, so the file is closed even after
    // a short write.
    const bool written = std::fwrite (data, 1, size, out) == size;
    check (std::fclose (out) == 0 && written, "the scratch file cannot be written");
    return file;
}

void initialise()
{
    // Built on the first call and destroyed at exit, which deletes the folder; the done flag makes
    // every later call, such as one from each new ProcessorRig, do nothing.
    static ScratchFolder home;
    static bool done = false;
    if (done)
        return;
    done = true;
    // With HOME replaced and XDG_CONFIG_HOME unset, the user preset folder the processor reads
    // lies inside the scratch folder.
    setenv ("HOME", home.root.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    // Lives as long as the process, never torn down: libFuzzer ends the
    // process from inside its loop.
    static auto* const juceLayer = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceLayer);
}

void Fingerprint::add (const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // FNV-1a: XOR each byte into the hash, then multiply by the 64-bit FNV prime; unsigned
    // overflow wraps modulo 2^64, and the same bytes in another order give another hash.
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

void Fingerprint::add (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Hashes the raw float bytes channel by channel, so 0.0 and -0.0, or two NaNs with different
    // bits, give different hashes.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        add (buffer.getReadPointer (channel), static_cast<std::size_t> (buffer.getNumSamples()) * sizeof (float));
}

bool isResetCheckInput()
{
    static const long long interval = []
    {
        const char* every = std::getenv ("PLUMORA_FUZZ_RESET_CHECK_EVERY");
        // A missing, non-numeric, zero or negative value falls back to 256; "1" checks every
        // input.
        const long long count = every != nullptr ? std::atoll (every) : 0;
        return count > 0 ? count : 256LL;
    }();
    static long long inputs = 0;
    // The counter starts at 0, so the first input is a check input; with 256 the checks fall on
    // inputs 0, 256, 512 and so on.
    return inputs++ % interval == 0;
}

void checkResetLeftNothing (const Fingerprint& afterOthers, const Fingerprint& alone)
{
    check (afterOthers.value() == alone.value(),
           "the input led elsewhere after other inputs than on objects made for it alone: the reset leaves something behind");
}

bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

ProcessorRig::ProcessorRig (int maximumBlockSize)
{
    initialise();
    plugin.prepareToPlay (kRate, maximumBlockSize);

    auto& parameters = plugin.parameters();
    madeTree = parameters.copyState();
    madeProgram = plugin.getCurrentProgram();
    const auto& startup = plugin.presets().getFactoryPresets().at (static_cast<std::size_t> (madeProgram));
    // The startup preset's values laid over a default document, which is what loading that preset
    // writes.
    madePresetValues = presetValuesOver (presetValuesOver ({}, PresetDocument {}), startup);
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto id = parameterCatalogue()[row].id;
        const auto* parameter = parameters.getParameter (id);
        values[static_cast<std::size_t> (row)] = parameters.getRawParameterValue (id);
        check (parameter != nullptr && values[static_cast<std::size_t> (row)] != nullptr, "a catalogue parameter has no host parameter");
        madeValues[static_cast<std::size_t> (row)] = values[static_cast<std::size_t> (row)]->load();
        // Reset writes the preset value, not the stored one, so clamping it and converting it to
        // 0..1 and back must give exactly the value loaded here, or the reset would drift.
        const float written = parameterSpec (static_cast<ParamID> (row)).clamp (madePresetValues[static_cast<std::size_t> (row)]);
        check (parameter->convertFrom0to1 (parameter->convertTo0to1 (written)) == madeValues[static_cast<std::size_t> (row)],
               "writing the startup preset's values again would not give the values it loaded");
    }

    auto& engine = plugin.engine();
    madeRoutings = engine.modMatrix().routings();
    madeTables = { engine.wavetableId (0), engine.wavetableId (1) };
    madeMpe = engine.isMpeEnabled();
    madeName = plugin.getCurrentPresetName();
    madeUiMode = plugin.uiMode();
    madeQuality = plugin.quality();
    madeKeyboardOctave = plugin.keyboardOctave();
    madeOwnTempo = plugin.ownTempo();
    // Added after everything is recorded; the watcher's flag tells reset that the state tree was
    // swapped.
    parameters.state.addListener (&treeWatcher);
}

ProcessorRig::~ProcessorRig()
{
    plugin.parameters().state.removeListener (&treeWatcher);
}

namespace
{
bool sameRoutings (const std::vector<ModRouting>& a, const std::vector<ModRouting>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const ModRouting& x, const ModRouting& y)
    {
        return x.source == y.source && x.target == y.target && x.depth == y.depth && x.scope == y.scope && x.audioRate == y.audioRate;
    });
}
} // namespace

PlumoraAudioProcessor& ProcessorRig::reset()
{
    auto& parameters = plugin.parameters();
    if (treeWatcher.replaced) // by a restored state, with whatever else it held
    {
        // A copy, so madeTree stays untouched for later resets; the flag is cleared only after the
        // replace, which redirects the watched tree again.
        parameters.replaceState (madeTree.createCopy());
        treeWatcher.replaced = false;
    }
    // Setting the program loads its preset: every parameter, the routings,
    // tables, MPE flag and name. Only a restored state moves the program.
    if (plugin.getCurrentProgram() != madeProgram)
        plugin.setCurrentProgram (madeProgram);

    // Written as loading the preset wrote them, so each holds its made value exactly.
    for (int row = 0; row < kNumParameters; ++row)
        if (values[static_cast<std::size_t> (row)]->load() != madeValues[static_cast<std::size_t> (row)])
            HostParameters::write (parameters, static_cast<ParamID> (row), madePresetValues[static_cast<std::size_t> (row)]);

    auto& engine = plugin.engine();
    // Routings are compared on every field, so a change in depth, scope or audio rate alone also
    // restores the list.
    if (! sameRoutings (engine.modMatrix().routings(), madeRoutings))
        engine.modMatrix().replaceRoutings (madeRoutings);
    for (int slot = 0; slot < 2; ++slot)
        if (engine.wavetableId (slot) != madeTables[static_cast<std::size_t> (slot)] || engine.wavetable (slot)->sourceCycles != nullptr)
            engine.setWavetable (slot, makeFactoryWavetable (madeTables[static_cast<std::size_t> (slot)]), madeTables[static_cast<std::size_t> (slot)]);
    // These setters run unconditionally, unlike the compared restores above.
    engine.setMpeEnabled (madeMpe);
    if (plugin.getCurrentPresetName() != madeName)
        plugin.setCurrentPresetName (madeName);
    plugin.setUiMode (madeUiMode);
    plugin.setQuality (madeQuality);
    // Instance settings a state without them leaves as they are.
    plugin.setKeyboardOctave (madeKeyboardOctave);
    plugin.setOwnTempo (madeOwnTempo);
    // A preset or state may have set a tuning (or kept one that did not
    // read); every processor starts in 12-TET with none kept.
    plugin.tuning().reset();
    // Nor does any start with S!MPLE choices or a morph a state brought.
    plugin.pageChoices().setSimple (nullptr);
    plugin.pageChoices().setMorph ({});

    plugin.keyboardState().reset();
    engine.reset();
    return plugin;
}

Player::Player (PlumoraAudioProcessor& p, Fingerprint& f, int blockSize)
    : processor (p), fingerprint (f), buffer (2, blockSize)
{
}

void Player::press (std::initializer_list<int> notes)
{
    for (const int note : notes)
        events.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
}

void Player::release (std::initializer_list<int> notes)
{
    for (const int note : notes)
        events.addEvent (juce::MidiMessage::noteOff (1, note), 0);
}

void Player::playNewNote (int note, const char* failure)
{
    // The note-off of the previous note and the new note-on both sit at sample 0, so the old note
    // ends in the same block the new one starts.
    if (lastNote >= 0)
        events.addEvent (juce::MidiMessage::noteOff (1, lastNote), 0);
    events.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    lastNote = note;
    play (1, failure);
}

void Player::releaseLastNote (const char* failure)
{
    if (lastNote >= 0)
        events.addEvent (juce::MidiMessage::noteOff (1, lastNote), 0);
    lastNote = -1;
    play (1, failure);
}

void Player::play (int blocks, const char* failure)
{
    for (int block = 0; block < blocks; ++block)
    {
        processor.processBlock (buffer, events);
        // Events are cleared after the first block, so any later blocks play with nothing new
        // pressed or released.
        events.clear();
        // Each block is checked for finite samples before it is hashed; the buffer is reused, so
        // every block overwrites the last one's audio.
        check (isFinite (buffer), failure);
        fingerprint.add (buffer);
    }
}

} // namespace plumora::fuzz
