#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumora
{

// Shows a file in the system's file manager (on Linux its folder, through
// xdg-open). Where nothing can (no opener installed, no file manager for
// it to start), onNotShown hears of it, so the user can be told where the
// file is. The opener is waited for on the message thread, so it leaves no
// defunct process behind.
class FileShower : private juce::Timer
{
public:
    FileShower() = default;
    ~FileShower() override;

    void show (const juce::File& file);
    std::function<void (const juce::File&)> onNotShown;
    // Openers started and not yet ended.
    int openersRunning() const noexcept { return static_cast<int> (openers.size()); }

private:
    void timerCallback() override;

    struct Opener
    {
        std::unique_ptr<juce::ChildProcess> process;
        juce::File file;
    };
    std::vector<Opener> openers;

    JUCE_DECLARE_NON_COPYABLE (FileShower)
};

} // namespace plumora
