/*
 * Drives the engine's audio path. render cuts each host buffer into pieces that end on the
 * kControlInterval grid. Each piece computes global modulation and tempo, runs the arpeggiator,
 * renders the voices, then applies effects and output gain. Wavetables and tuning are published
 * from other threads through hand-over objects tied to renderEpoch, and each render call takes
 * them once. Arpeggiator events come back through ArpVoices, which renders the voices up to each
 * event's sample before the event acts. Each engine holds one claim on the shared realtime log's
 * drain thread from construction to destruction.
 */
#include "SynthEngine.h"

#include "RealtimeLog.h"
#include "dsp/FactoryWavetables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plumora
{
namespace
{
// memcpy copies the float's bits as they are, so the snapshot keeps the exact value; 1.0f becomes
// 0x3F800000.
std::uint32_t floatBits (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

SynthEngine::SynthEngine()
    : wavetable1 (renderEpoch, makeFactoryWavetable (wavetableIds[0])),
      wavetable2 (renderEpoch, makeFactoryWavetable (wavetableIds[1])),
      tuningHandOver (renderEpoch, Tuning::standard()),
      matrix (renderEpoch)
{
    // Started here, off the audio thread, so the first note off never has to.
    RealtimeLog::instance().startDrainThread();
    // Prepares with currentSampleRate and currentBlockSize as they stand, so everything has a rate
    // before the host calls prepare.
    prepare (currentSampleRate, currentBlockSize);
}

SynthEngine::~SynthEngine()
{
    RealtimeLog::instance().stopDrainThread();
}

void SynthEngine::prepare (double sampleRate, int maximumBlockSize)
{
    // A zero, negative, NaN or infinite rate keeps the previous one. prepare (0.0, 512) changes
    // only the block size.
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        currentSampleRate = sampleRate;
    if (maximumBlockSize > 0)
        currentBlockSize = maximumBlockSize;

    matrix.prepare (currentSampleRate);
    arpeggiator.prepare (currentSampleRate);
    // Hosts prepare again while playing: the arpeggiator's notes end (nothing
    // else would end them) and the keys still held go on from a new step.
    for (int i = 0; i < VoicePool::kSize; ++i)
        if (startedByArpeggiator[static_cast<std::size_t> (i)] && voices[i].isHeld())
            voices[i].release();
    arpeggiator.restartPattern();
    for (int i = 0; i < VoicePool::kSize; ++i)
    {
        voices[i].prepare (currentSampleRate, kControlInterval);
        voices[i].setRepetitionCounts (&repetitionCounts);
    }
    silentVoice.prepare (currentSampleRate, kControlInterval);
    silentVoice.setRepetitionCounts (&repetitionCounts);
    // The counts are cleared after every voice holds the pointer, so repetition counting starts
    // from zero.
    repetitionCounts.fill (0);

    effects.prepare (currentSampleRate);
    outputGain.prepare (currentSampleRate);
    slots.restartTraces();
    // The control grid starts again at its first sample.
    gridPosition = 0;
}

void SynthEngine::reset() noexcept
{
    // A voice not started since the last reset is still as prepare left it;
    // the copy keeps each buffer's size, so it allocates nothing.
    for (int i = 0; i < VoicePool::kSize; ++i)
        if (voiceStartOrder[static_cast<std::size_t> (i)] != 0 || ! voices[i].isIdle())
            voices[i] = silentVoice;
    // A start order of 0 marks a voice as untouched, and the next reset skips copying over it.
    voiceStartOrder.fill (0);
    voicesStarted = 0;
    startedByArpeggiator.fill (false);
    activeVoices.store (0, std::memory_order_relaxed);

    sustainPedalDown = false;
    sustainedNotes.fill (false);
    repetitionCounts.fill (0);
    // Restoring the seed makes oscillator randomness after a reset follow the same sequence again.
    oscillatorRandomState = kOscillatorSeed;
    for (auto* source : { &chordComplexity, &modWheel, &pressure, &bend })
        source->store (0.0f, std::memory_order_relaxed);

    arpeggiator.reset();
    arpeggiator.restartRandomSequence();
    arpeggiatorWasOn = false;
    lastArpFrequency = 0.0f;

    matrix.resetSources();
    effects.reset();
    outputGain.prepare (currentSampleRate);
    slots.restartTraces();
    gridPosition = 0;
    voicesRenderedTo = 0;
    newestVoiceValues = {};
    newestVoiceTraced = false;
}

void SynthEngine::setParameters (const std::vector<ParameterValue>& values) noexcept
{
    for (const auto& entry : values)
        setParameter (entry.id, entry.value);
}

void SynthEngine::setHostTempo (double bpm) noexcept
{
    arpeggiator.setHostTempo (bpm);
}

void SynthEngine::setWavetable (int slot, SharedWavetable table, std::string id)
{
    // A null table or a slot other than 0 or 1 is ignored, and the id is replaced only together
    // with its table.
    if (table == nullptr || slot < 0 || slot > 1)
        return;
    // The lock keeps a table and its id changing together, so wavetableWithId never pairs a new
    // table with an old id.
    const std::lock_guard<std::mutex> held (wavetableIdsLock);
    (slot == 0 ? wavetable1 : wavetable2).publish (std::move (table));
    wavetableIds[static_cast<std::size_t> (slot)] = std::move (id);
}

void SynthEngine::setTuning (SharedTuning newTuning)
{
    // A null tuning publishes the standard one, so acquire always finds a table.
    tuningHandOver.publish (newTuning != nullptr ? std::move (newTuning) : Tuning::standard());
}

// Audio thread, inside a render call or around a note on: copies the
// published tuning once per change (a fixed-size table, no allocation).
void SynthEngine::takePublishedTuning() noexcept
{
    const auto* published = tuningHandOver.acquire();
    // The table is copied only when the serial changed, so a second call with nothing new copies
    // nothing.
    if (published->serial() != activeTuningSerial)
    {
        activeTuning = published->table();
        activeTuningSerial = published->serial();
    }
}

std::string SynthEngine::wavetableId (int slot) const
{
    const std::lock_guard<std::mutex> held (wavetableIdsLock);
    // Any other slot gives an empty id.
    return slot == 0 || slot == 1 ? wavetableIds[static_cast<std::size_t> (slot)] : std::string();
}

SynthEngine::SlotTable SynthEngine::wavetableWithId (int slot) const
{
    if (slot != 0 && slot != 1)
        return {};
    const std::lock_guard<std::mutex> held (wavetableIdsLock);
    return { (slot == 0 ? wavetable1 : wavetable2).current(), wavetableIds[static_cast<std::size_t> (slot)] };
}

SharedWavetable SynthEngine::wavetable (int slot) const
{
    if (slot == 0)
        return wavetable1.current();
    if (slot == 1)
        return wavetable2.current();
    return nullptr;
}

SynthEngine::GlobalSources SynthEngine::globalSources() const noexcept
{
    return { chordComplexity.load (std::memory_order_relaxed), modWheel.load (std::memory_order_relaxed),
             pressure.load (std::memory_order_relaxed), bend.load (std::memory_order_relaxed) };
}

// Rendering -------------------------------------------------------------------

void SynthEngine::render (float* const* channels, int channelCount, int numSamples) noexcept
{
    // Null channels, no channels or an empty block render nothing and leave gridPosition
    // unchanged.
    if (channels == nullptr || channelCount <= 0 || numSamples <= 0)
        return;

    // Taken once per call: the message thread may publish new tables meanwhile.
    renderEpoch.enter();
    pieceTable1 = wavetable1.acquire();
    pieceTable2 = wavetable2.acquire();
    takePublishedTuning();

    for (int offset = 0; offset < numSamples;)
    {
        // Pieces end on the control grid. With an interval of 32 and gridPosition 20, a 100-sample
        // block renders pieces of 12, 32, 32 and 24, leaving gridPosition at 24.
        const int length = std::min (numSamples - offset, kControlInterval - gridPosition);
        renderPiece (length);
        gridPosition = (gridPosition + length) % kControlInterval;

        for (int c = 0; c < channelCount; ++c)
        {
            if (channels[c] == nullptr)
                continue;
            float* out = channels[c] + offset;
            // Only the first two channels get the stereo mix. Further channels are zeroed, and
            // null ones are passed over.
            if (c < 2)
                std::copy_n ((c == 0 ? mixLeft : mixRight).data(), length, out);
            else
                std::fill_n (out, length, 0.0f);
        }
        offset += length;
    }
    // Ends the span in which pieceTable1, pieceTable2 and the copied tuning are used for this
    // call.
    renderEpoch.leave();
}

void SynthEngine::renderPiece (int numSamples) noexcept
{
    std::fill_n (mixLeft.data(), numSamples, 0.0f);
    std::fill_n (mixRight.data(), numSamples, 0.0f);

    // The value is taken from the pitch classes the voices hold as the piece begins. It is also
    // stored so that globalSources can read it from another thread.
    const float complexity = ModMatrix::computeChordComplexity (voices.pitchClassMask());
    chordComplexity.store (complexity, std::memory_order_relaxed);

    slots.beginBlock();
    matrix.processGlobal (slots, { complexity, modWheel.load (std::memory_order_relaxed), pressure.load (std::memory_order_relaxed),
                                   bend.load (std::memory_order_relaxed) }, numSamples);
    // Tempo is read after processGlobal has filled this piece's block values, and is stored for
    // readers on other threads.
    const double tempoBpm = arpeggiator.tempo (slots);
    currentTempo.store (tempoBpm, std::memory_order_relaxed);

    // This is reset before the arpeggiator runs: its events render voices up to their own samples,
    // and renderVoicesUpTo (numSamples) then renders the rest of the piece.
    voicesRenderedTo = 0;
    newestVoiceTraced = false;
    runArpeggiator (numSamples);
    renderVoicesUpTo (numSamples);
    effects.setQuality (quality());
    effects.process (mixLeft.data(), mixRight.data(), numSamples, slots, tempoBpm);

    const int sounding = voices.activeCount();
    activeVoices.store (sounding, std::memory_order_relaxed);
    outputGain.process (mixLeft.data(), mixRight.data(), numSamples, sounding, slots.blockValue (ParamID::master_vol));

    // The newest voice's values are traced only when some voice rendered in this piece; otherwise
    // null is passed.
    slots.updateTraces (numSamples, currentSampleRate, newestVoiceTraced ? &newestVoiceValues : nullptr);
}

// Switching on starts from an empty pattern. Noticed at the first key as well
// as at render, so keys that arrive in the block that switches it on count.
void SynthEngine::noticeArpeggiatorSwitchedOn() noexcept
{
    if (arpeggiatorWasOn)
        return;
    arpeggiator.reset();
    lastArpFrequency = 0.0f;
    arpeggiatorWasOn = true;
}

void SynthEngine::runArpeggiator (int numSamples) noexcept
{
    const bool on = isArpeggiatorOn();
    if (on)
    {
        noticeArpeggiatorSwitchedOn();
        // With no keys held, lastArpFrequency is cleared, so a legato note after that gets 0 as
        // its previous frequency.
        if (! arpeggiator.isHoldingAnything())
            lastArpFrequency = 0.0f;
        arpeggiator.process (numSamples, slots, arpVoices);
    }
    else if (arpeggiatorWasOn)
    {
        // Switching off releases each note the arpeggiator still has sounding by finding the voice
        // that holds it. A note no voice holds is passed over.
        for (int i = 0; i < arpeggiator.soundingCount(); ++i)
            if (const int voice = voices.findHeld (arpeggiator.soundingNote (i)); voice >= 0)
                voices[voice].release();
        arpeggiator.reset();
        lastArpFrequency = 0.0f;
    }
    // Remembered for the next piece, so switching off is acted on only once.
    arpeggiatorWasOn = on;
}

void SynthEngine::ArpVoices::arpEvent (const ArpEvent& event, int sampleOffset) noexcept
{
    auto& e = engine;
    // The voices play up to the event's sample; the event takes effect there.
    e.renderVoicesUpTo (sampleOffset);
    if (! event.on)
    {
        if (const int voice = e.voices.findHeld (event.note); voice >= 0)
            e.voices[voice].release();
        return;
    }

    // A key the tuning leaves silent plays as a rest: the pattern keeps its steps.
    const auto key = e.activeTuning.key (event.note);
    if (! key)
        return;
    const int voice = e.voices.chooseForNewNote();
    // Legato needs the switch above one half and any pattern other than Chord.
    const bool legato = e.target (ParamID::arp_legato) > 0.5f
                        && static_cast<int> (e.target (ParamID::arp_pattern)) != Arpeggiator::Chord;
    e.startVoice (voice, 1, event.note, *key, event.velocity, legato ? e.lastArpFrequency : 0.0f, true);
    e.countRepetition (event.note);
    // The next legato note starts from this key's frequency.
    e.lastArpFrequency = key->frequencyHz;
}

int SynthEngine::newestVoice() const noexcept
{
    // Finds the highest start order among voices that are not idle, or -1 when every voice is
    // idle.
    int newest = -1;
    for (int i = 0; i < VoicePool::kSize; ++i)
        if (! voices[i].isIdle() && (newest < 0 || voiceStartOrder[static_cast<std::size_t> (i)] > voiceStartOrder[static_cast<std::size_t> (newest)]))
            newest = i;
    return newest;
}

// Renders the voices from where they stopped up to a sample of the piece. The
// piece's block values hold throughout; the voices' own LFOs and envelopes
// move on by the samples rendered.
void SynthEngine::renderVoicesUpTo (int sampleInPiece) noexcept
{
    const int length = sampleInPiece - voicesRenderedTo;
    // A repeated call for the same sample, or an event at sample 0, renders nothing.
    if (length <= 0)
        return;

    const int newest = newestVoice();
    for (int i = 0; i < VoicePool::kSize; ++i)
    {
        auto& voice = voices[i];
        if (voice.isIdle())
            continue;

        // Each voice works on its own copy, so per-voice modulation stays private.
        slots.copyBlockValues (voiceParameters);
        voice.updateLfos (length, voiceParameters);
        matrix.applyVoice (voiceParameters, slots, voice.modSources());
        if (i == newest)
        {
            // When a piece has several calls, the values of the last one that rendered the newest
            // voice are traced.
            newestVoiceValues = voiceParameters;
            newestVoiceTraced = true;
        }
        voice.render (mixLeft.data() + voicesRenderedTo, mixRight.data() + voicesRenderedTo, length, voiceParameters,
                      pieceTable1, pieceTable2);
    }
    // The next call, whether from an event or from renderPiece, continues from this sample.
    voicesRenderedTo = sampleInPiece;
}

double SynthEngine::tailLengthSeconds() const noexcept
{
    return tailLengthSeconds ([this] (ParamID id) { return target (id); });
}

EngineSnapshot SynthEngine::snapshot (const ParameterValues& values) const
{
    const auto& routings = matrix.routings();

    EngineSnapshot words;
    words.reserve (static_cast<std::size_t> (146 + 5 * routings.size()));
    // The layout is the parameter count, each clamped parameter as float bits, the routing count,
    // five words per routing, and the MPE flag.
    words.push_back (static_cast<std::uint32_t> (kNumParameters));
    for (int row = 0; row < kNumParameters; ++row)
        words.push_back (floatBits (parameterSpec (static_cast<ParamID> (row)).clamp (values[static_cast<std::size_t> (row)])));

    words.push_back (static_cast<std::uint32_t> (routings.size()));
    for (const auto& routing : routings)
    {
        words.push_back (static_cast<std::uint32_t> (routing.source));
        words.push_back (static_cast<std::uint32_t> (routing.target));
        words.push_back (floatBits (routing.depth));
        words.push_back (static_cast<std::uint32_t> (routing.scope));
        // A bool is stored as a whole word, 1 or 0.
        words.push_back (routing.audioRate ? 1u : 0u);
    }
    words.push_back (isMpeEnabled() ? 1u : 0u);
    return words;
}

} // namespace plumora
