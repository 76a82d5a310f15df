/*
 * Makes message boxes match the editor window they open over, in look and in size. The editor
 * stores the user's scale as a property on its own component. scaleOf multiplies that by the
 * host's scale for the window, and EditorBox multiplies the framework's desktop scale by the
 * result.
 */
#include "EditorBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace plumora
{
namespace
{
const juce::Identifier userScaleProperty { "plumoraUserScale" };

float scaleOf (juce::Component* over)
{
    if (over == nullptr)
        return 1.0f;
    auto& window = editorWindowOf (*over);
    // A window that never published a user scale counts as 1.
    const auto user = static_cast<float> (static_cast<double> (window.getProperties().getWithDefault (userScaleProperty, 1.0)));
    const float scale = juce::Component::getApproximateScaleFactorForComponent (&window) * user;
    // A non-finite or non-positive product falls back to 1; others are held within 0.25 ... 8, so
    // 10 becomes 8.
    return std::isfinite (scale) && scale > 0.0f ? juce::jlimit (0.25f, 8.0f, scale) : 1.0f;
}
} // namespace

juce::Component& editorWindowOf (juce::Component& part)
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&part))
        return *editor;
    if (auto* editor = part.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;
    return *part.getTopLevelComponent();
}

void publishUserScale (juce::Component& editor, float scale) { editor.getProperties().set (userScaleProperty, scale); }

EditorBox::EditorBox (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon, juce::Component* over)
    : juce::AlertWindow (title, message, icon, over != nullptr ? &editorWindowOf (*over) : nullptr), scale (scaleOf (over))
{
    // With no component to open over, the box keeps the framework's default look and a scale of 1.
    if (over != nullptr)
        setLookAndFeel (&editorWindowOf (*over).getLookAndFeel());
}

float EditorBox::getDesktopScaleFactor() const { return juce::AlertWindow::getDesktopScaleFactor() * scale; }

} // namespace plumora
