#pragma once

// The editor in a real top-level window on the test's private X display,
// used with the X server's pointer and keys as a user would: what the editor
// tests share when a fault lives in real input, focus or the message loop.

#include "EditorTestSupport.h"
#include "host/XServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace plumora::test
{

struct EditorInAWindow : testing::Test
{
    std::unique_ptr<EditorFixture> f;
    unsigned long window = 0;

    // The page to open (0 PRO, 1 S!MPLE), and whether the editor sits in a
    // window of a host's (a plain top-level window holding it, as a DAW's)
    // rather than being the window itself; a test may change them before SetUp.
    int pageShown = 0;
    bool insideAHostWindow = false;
    juce::Point<int> screenSize { 1600, 1000 };
    std::unique_ptr<juce::Component> hostWindow;

    void SetUp() override
    {
        if (const auto problem = xserver::startPrivateDisplay (screenSize.x, screenSize.y); ! problem.empty())
            GTEST_SKIP() << problem;
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "JUCE's windowing started without a display earlier in this process; run this test alone";
        f = std::make_unique<EditorFixture> (pageShown);
        juce::Component* top = f->editor.get();
        if (insideAHostWindow)
        {
            hostWindow = std::make_unique<juce::Component> ("A host's window");
            hostWindow->setSize (f->editor->getWidth(), f->editor->getHeight());
            hostWindow->addAndMakeVisible (*f->editor);
            top = hostWindow.get();
        }
        top->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        top->setTopLeftPosition (40, 40);
        top->setVisible (true);
        ASSERT_TRUE (deliverMessagesUntil ([this] { return f->editor->isShowing() && f->editor->getPeer() != nullptr; }));
        window = reinterpret_cast<unsigned long> (f->editor->getPeer()->getNativeHandle());
    }

    void TearDown() override
    {
        if (hostWindow != nullptr && f != nullptr)
            hostWindow->removeChildComponent (f->editor.get());
        f.reset();
        hostWindow.reset();
    }

    // A point of a component in the window's (physical) pixels.
    juce::Point<int> pointIn (juce::Component& component, juce::Point<int> local) const
    {
        auto* top = component.getTopLevelComponent();
        const auto inEditor = top->getLocalPoint (&component, local.toFloat());
        const float scale = static_cast<float> (f->editor->getPeer()->getPlatformScaleFactor());
        return (inEditor * scale).roundToInt();
    }
    juce::Point<int> centreOf (juce::Component& component) const { return pointIn (component, component.getLocalBounds().getCentre()); }

    // A left click at the centre of a component, through the X server.
    std::string click (juce::Component& component) const
    {
        const auto at = centreOf (component);
        return xserver::click (window, at.x, at.y);
    }

    // The keys given to the window as a user has them: with no window
    // manager as one would give them, with one once it has.
    std::string giveKeys() const { return giveKeysTo (window); }
    static std::string giveKeysTo (unsigned long x)
    {
        if (! xserver::windowManagerRuns())
            return xserver::focusWindow (x);
        return until ([x] { return xserver::hasFocus (x); }) ? "" : "the window manager gave the window no focus";
    }
    static unsigned long nativeWindowOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr ? reinterpret_cast<unsigned long> (peer->getNativeHandle()) : 0;
    }

    // The message loop runs until the condition holds (at most 20 s).
    static bool until (const std::function<bool()>& condition) { return deliverMessagesUntil (condition); }

    // The first component under root of type T that passes a test.
    template <typename T>
    static T* find (juce::Component& root, const std::function<bool (T&)>& wanted = {})
    {
        for (auto* child : root.getChildren())
        {
            if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && (! wanted || wanted (*typed)))
                return typed;
            if (auto* below = find<T> (*child, wanted))
                return below;
        }
        return nullptr;
    }
};

} // namespace plumora::test
