#include "FileShower.h"

namespace plumora
{

FileShower::~FileShower()
{
    // An opener still running (a file manager that stays in the
    // foreground) is let go; the rest were waited for already.
    stopTimer();
}

void FileShower::show (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    auto process = std::make_unique<juce::ChildProcess>();
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    if (! process->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
    {
        if (onNotShown)
            onNotShown (file);
        return;
    }
    openers.push_back ({ std::move (process), file });
    // Often a few milliseconds: the opener hands the folder to the file
    // manager and ends; a missing program ends at once.
    startTimer (50);
#else
    file.revealToUser();
#endif
}

void FileShower::timerCallback()
{
    for (auto it = openers.begin(); it != openers.end();)
    {
        if (it->process->isRunning()) // reaps it once it has ended
        {
            ++it;
            continue;
        }
        const auto failed = it->process->getExitCode() != 0;
        const auto file = it->file;
        it = openers.erase (it);
        if (failed && onNotShown)
            onNotShown (file);
    }
    if (openers.empty())
        stopTimer();
    else if (getTimerInterval() < 1000)
        startTimer (getTimerInterval() * 2); // a file manager that stays: look less often
}

} // namespace plumora
