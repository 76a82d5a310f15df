// The engine's MIDI entry points: notes, the sustain pedal, controllers,
// pressure and pitch bend, with the MPE rule for per-note messages.
#include "SynthEngine.h"

#include "RealtimeLog.h"

#include <algorithm>
#include <cstdio>

namespace plumora
{
namespace
{
// Glide times at or below this count as off, and the new note then has no pitch to slide from.
constexpr float kGlideOffTime = 0.0001f;
// In mono mode, a reused voice quieter than this does not lend its pitch to the glide.
constexpr float kAudibleLevel = 0.001f;

// Controller numbers the engine acts on; controller ignores every other number.
constexpr int kModWheel = 1;
constexpr int kSustainPedal = 64;
constexpr int kMpeSlide = 74;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

bool isMidiNote (int note) noexcept { return note >= 0 && note <= 127; }

// Controller-style values arrive as 0..1; anything else (NaN included) is pulled in.
float unitRange (float value) noexcept { return value >= 0.0f ? std::min (value, 1.0f) : 0.0f; }
// Values in -1..1 pass through. Values above 1 become 1 and values below -1 become -1, while NaN
// fails both tests and becomes 0.
float bipolarRange (float value) noexcept { return value >= -1.0f ? std::min (value, 1.0f) : (value < -1.0f ? -1.0f : 0.0f); }

// Any state other than Attack or Sustain is logged as Release.
const char* stateName (Voice::State state) noexcept
{
    switch (state)
    {
        case Voice::Attack:  return "Attack";
        case Voice::Sustain: return "Sustain";
        default:             return "Release";
    }
}
} // namespace

// MIDI entry points ---------------------------------------------------------

void SynthEngine::noteOn (int channel, int note, float velocity) noexcept
{
    // A new press clears a pending pedal release of this key, so lifting the pedal later does not
    // end the new note.
    if (isMidiNote (note))
        sustainedNotes[static_cast<std::size_t> (note)] = false;

    // With the arpeggiator on, keys only change its held set; no voice starts here.
    if (isArpeggiatorOn())
    {
        noticeArpeggiatorSwitchedOn();
        arpeggiator.hold (note, unitRange (velocity));
        return;
    }

    // A tuning published since the last block applies from this note on.
    renderEpoch.enter();
    takePublishedTuning();
    renderEpoch.leave();
    // Empty for keys the tuning leaves unmapped, and under a non-standard tuning for notes outside
    // 0..127.
    const auto key = activeTuning.key (note);
    if (! key)
        return; // a key the tuning leaves silent

    const bool glideOn = target (ParamID::glide_time) > kGlideOffTime;
    // By default the glide starts from the first audible frequency in the pool.
    float glideSourceHz = glideOn ? voices.firstAudibleFrequency() : 0.0f;

    int chosen = -1;
    // Mono mode reuses the loudest voice and kills all the others, so one voice sounds.
    if (target (ParamID::voice_mode) > 0.5f)
    {
        chosen = voices.loudest();
        if (chosen >= 0)
        {
            // The reused voice's own pitch becomes the glide source only while it is still
            // audible.
            if (glideOn && voices[chosen].amplitudeLevel() > kAudibleLevel)
                glideSourceHz = voices[chosen].noteFrequency();
            for (int i = 0; i < VoicePool::kSize; ++i)
                if (i != chosen && ! voices[i].isIdle())
                    voices[i].kill();
            // Unlike startVoice, a take-over sets neither the quality nor the oscillator random
            // state.
            takeOverVoice (chosen, channel, note, *key, unitRange (velocity), glideSourceHz);
            countRepetition (note);
            return;
        }
    }
    if (chosen < 0)
        chosen = voices.chooseForNewNote();

    startVoice (chosen, channel, note, *key, unitRange (velocity), glideSourceHz, false);
    countRepetition (note);
}

void SynthEngine::startVoice (int voiceIndex, int channel, int note, TunedKey key, float velocity, float glideSourceHz,
                              bool byArpeggiator) noexcept
{
    voices[voiceIndex].setQuality (quality()); // a sounding note keeps the quality it started in
    voices[voiceIndex].start (note, key, velocity, channel, oscillatorRandomState, glideSourceHz);
    startedByArpeggiator[static_cast<std::size_t> (voiceIndex)] = byArpeggiator;
    // The counter only grows, so the voice with the highest number is the newest.
    voiceStartOrder[static_cast<std::size_t> (voiceIndex)] = ++voicesStarted;
}

void SynthEngine::takeOverVoice (int voiceIndex, int channel, int note, TunedKey key, float velocity, float glideSourceHz) noexcept
{
    voices[voiceIndex].takeOver (note, key, velocity, channel, glideSourceHz);
    startedByArpeggiator[static_cast<std::size_t> (voiceIndex)] = false;
    voiceStartOrder[static_cast<std::size_t> (voiceIndex)] = ++voicesStarted;
}

// The count stops at 255, because a uint8_t would otherwise wrap to 0.
void SynthEngine::countRepetition (int note) noexcept
{
    auto& count = repetitionCounts[static_cast<std::size_t> (pitchClassOf (note))];
    if (count < 255)
        ++count;
}

void SynthEngine::noteOff (int channel, int note) noexcept
{
    if (isArpeggiatorOn())
    {
        noticeArpeggiatorSwitchedOn();
        arpeggiator.unhold (note);
        // A note played before the arpeggiator came on still ends with its key.
        for (int i = 0; i < VoicePool::kSize; ++i)
            if (voices[i].isHeld() && voices[i].note() == note && ! startedByArpeggiator[static_cast<std::size_t> (i)])
            {
                voices[i].release();
                // One note-off releases only the first matching key-owned voice in index order.
                break;
            }
        return;
    }

    // With the pedal down the release waits for the pedal; a note outside 0..127 has no flag, so
    // it is released at once.
    if (sustainPedalDown && isMidiNote (note))
        sustainedNotes[static_cast<std::size_t> (note)] = true;
    else
        releaseNote (channel, note);
}

void SynthEngine::releaseNote (int channel, int note) noexcept
{
    // The voice is matched by note alone; the channel only appears in the log line.
    const int matched = voices.findHeld (note);

    char line[RealtimeLog::kLineBytes];
    // The line is formatted into a fixed stack buffer, and snprintf truncates anything longer.
    std::snprintf (line, sizeof (line),
                   "[pm-midi] engine.noteOff ch=%d note=%d matched_voice=%d matched_state=%s active_on_note=%d",
                   channel, note, matched, matched >= 0 ? stateName (voices[matched].state()) : "none",
                   voices.countPlaying (note));
    RealtimeLog::instance().post (line);

    if (matched >= 0)
        voices[matched].release();
}

void SynthEngine::controller (int channel, int number, float value) noexcept
{
    // Every controller value is clamped to 0..1 first, including the pedal and the panic messages.
    value = unitRange (value);

    if (number == kModWheel)
    {
        modWheel.store (value, std::memory_order_relaxed);
    }
    else if (number == kSustainPedal)
    {
        const bool wasDown = sustainPedalDown;
        sustainPedalDown = value > 0.5f;

        // Only a down-to-up change releases notes; a second pedal-down such as 0.8 then 0.9 does
        // nothing. The releases are sent on the channel of the pedal message.
        if (wasDown && ! sustainPedalDown)
            for (int note = 0; note < 128; ++note)
                if (sustainedNotes[static_cast<std::size_t> (note)])
                {
                    sustainedNotes[static_cast<std::size_t> (note)] = false;
                    releaseNote (channel, note);
                }
    }
    else if (number == kAllNotesOff || number == kAllSoundOff)
    {
        // Panic messages from hosts and controllers: every note ends, on any
        // channel (note-offs match by note alone, too), and the sound stops
        // at once for all-sound-off.
        sustainedNotes.fill (false);
        // Unholding every note empties the arpeggiator's held set.
        for (int note = 0; note < 128; ++note)
            arpeggiator.unhold (note);
        // All-sound-off kills every voice, release tails included; all-notes-off releases held
        // voices and lets their releases ring.
        for (int i = 0; i < VoicePool::kSize; ++i)
            if (number == kAllSoundOff)
                voices[i].kill();
            else if (voices[i].isHeld())
                voices[i].release();
    }
    else if (number == kMpeSlide && isPerNote (channel))
    {
        // Slide reaches only the voice found on this channel; with MPE off, or on channel 1, CC74
        // is ignored.
        const int voice = voices.findOnChannel (channel);
        if (voice >= 0)
            voices[voice].expression.mpeSlide = value;
    }
}

void SynthEngine::channelPressure (int channel, float value) noexcept
{
    value = unitRange (value);

    // Channel 1, or any channel with MPE off, sets the global value. Otherwise the value goes to
    // the voice on that channel, and to nothing if no voice is there.
    if (! isPerNote (channel))
        pressure.store (value, std::memory_order_relaxed);
    else if (const int voice = voices.findOnChannel (channel); voice >= 0)
        voices[voice].expression.mpePressure = value;
}

void SynthEngine::pitchBend (int channel, float value) noexcept
{
    value = bipolarRange (value);

    if (! isPerNote (channel))
        bend.store (value, std::memory_order_relaxed);
    else if (const int voice = voices.findOnChannel (channel); voice >= 0)
        voices[voice].expression.mpePitch = value;
}

void SynthEngine::polyAftertouch (int /*channel*/, int note, float value) noexcept
{
    // The channel is ignored; the first held voice on this note takes the pressure.
    if (const int voice = voices.findHeld (note); voice >= 0)
        voices[voice].expression.polyPressure = unitRange (value);
}

} // namespace plumora
