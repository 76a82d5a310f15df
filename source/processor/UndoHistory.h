#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace plumora
{

// A bounded list of undoable steps, each the state before and after one
// edit, with the step's name for the buttons' tooltips ("Filter Cutoff").
// Undo hands back the step undone and moves it to the redo side (redo the
// other way); a new step clears the redo side. The oldest steps go once there are more
// than maxSteps or they take more than maxBytes (State::bytes()), so a
// session of 10,000 edits holds a fixed amount of memory.
template <class State>
class UndoHistory
{
public:
    UndoHistory (std::size_t maxSteps, std::size_t maxBytes) : stepLimit (maxSteps), byteLimit (maxBytes) {}

    struct Step
    {
        std::string name;
        State before, after;
        // Names the state after the step for as long as the history lives.
        std::uint64_t serial = 0;
        std::size_t bytes() const { return name.size() + before.bytes() + after.bytes(); }
    };

    void push (std::string name, State before, State after)
    {
        for (const auto& undone : redoSide)
            used -= undone.bytes();
        redoSide.clear();
        undoSide.push_back ({ std::move (name), std::move (before), std::move (after), nextSerial++ });
        used += undoSide.back().bytes();
        while (! undoSide.empty() && (undoSide.size() > stepLimit || used > byteLimit))
            dropOldest();
    }

    bool canUndo() const noexcept { return ! undoSide.empty(); }
    bool canRedo() const noexcept { return ! redoSide.empty(); }
    const std::string& nextUndoName() const { return undoSide.back().name; }
    const std::string& nextRedoName() const { return redoSide.back().name; }

    // The step undone (redone), or nullptr when there is none. The pointer
    // holds until the history next changes.
    const Step* undo()
    {
        if (undoSide.empty())
            return nullptr;
        redoSide.push_back (std::move (undoSide.back()));
        undoSide.pop_back();
        return &redoSide.back();
    }

    const Step* redo()
    {
        if (redoSide.empty())
            return nullptr;
        undoSide.push_back (std::move (redoSide.back()));
        redoSide.pop_back();
        return &undoSide.back();
    }

    // Lets go of the oldest step (when what the steps share is counted
    // beside them and the whole passes a bound).
    void dropOldest()
    {
        if (undoSide.empty())
            return;
        used -= undoSide.front().bytes();
        baseSerial = undoSide.front().serial;
        undoSide.pop_front();
    }

    void clear()
    {
        undoSide.clear();
        redoSide.clear();
        used = 0;
        baseSerial = nextSerial++;
    }

    // Every state the steps keep, before and after, on both sides.
    template <class Visit>
    void forEachState (Visit&& visit) const
    {
        for (const auto* side : { &undoSide, &redoSide })
            for (const auto& kept : *side)
            {
                visit (kept.before);
                visit (kept.after);
            }
    }

    std::size_t undoCount() const noexcept { return undoSide.size(); }
    std::size_t redoCount() const noexcept { return redoSide.size(); }
    std::size_t bytesUsed() const noexcept { return used; }
    // Names the state the history is at: the last step done's, or, with
    // none to undo, the state before the oldest kept (a new one after clear).
    std::uint64_t currentSerial() const noexcept { return undoSide.empty() ? baseSerial : undoSide.back().serial; }

private:
    const std::size_t stepLimit, byteLimit;
    std::uint64_t nextSerial = 1, baseSerial = 0;
    std::deque<Step> undoSide, redoSide;
    std::size_t used = 0;
};

} // namespace plumora
