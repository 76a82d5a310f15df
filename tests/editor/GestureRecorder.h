#pragma once

// What a host hears from the plug-in's parameters, in order: the begin and
// end of every change gesture and every value change, as lines
// "begin Attack", "value Attack", "end Attack". The VST3 and LV2 wrappers
// pass exactly these on to the host.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace plumora::test
{

struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessor& processor;
    std::vector<std::string> events;

    explicit GestureRecorder (juce::AudioProcessor& watched) : processor (watched)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // The events with each run of value changes of one parameter as one
    // line: a drag reads "begin X", "value X", "end X".
    std::vector<std::string> touches() const
    {
        std::vector<std::string> merged;
        for (const auto& event : events)
            if (merged.empty() || event != merged.back() || event.rfind ("value ", 0) != 0)
                merged.push_back (event);
        return merged;
    }

    // Gestures begun and not ended.
    int openGestures() const
    {
        int open = 0;
        for (const auto& event : events)
            open += event.rfind ("begin ", 0) == 0 ? 1 : event.rfind ("end ", 0) == 0 ? -1 : 0;
        return open;
    }

    // The value changes heard outside a gesture of their own parameter:
    // none when every change came inside a touch.
    std::vector<std::string> changesOutsideGestures() const
    {
        std::map<std::string, int> open;
        std::vector<std::string> outside;
        for (const auto& event : events)
        {
            const auto space = event.find (' ');
            const auto kind = event.substr (0, space), name = event.substr (space + 1);
            if (kind == "begin" || kind == "end")
                open[name] += kind == "begin" ? 1 : -1;
            else if (open[name] <= 0)
                outside.push_back (event);
        }
        return outside;
    }

    std::size_t count (const std::string& event) const { return static_cast<std::size_t> (std::count (events.begin(), events.end(), event)); }

    void parameterValueChanged (int index, float) override { events.push_back ("value " + nameOf (index)); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ((starting ? "begin " : "end ") + nameOf (index)); }

private:
    std::string nameOf (int index) const { return processor.getParameters()[index]->getName (64).toStdString(); }
};

} // namespace plumora::test
