#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumora
{

// The window a box opens over: the plug-in's editor that holds part (in a
// host the top-level window is the host's, with the host's look), else
// part's top-level window.
juce::Component& editorWindowOf (juce::Component& part);

// The editor says the size the user chose (1 draws its layout at 1200 x 860)
// so the boxes it opens take it too.
void publishUserScale (juce::Component& editor, float scale);

// A message box or dialog over the editor, drawn with the editor's look and
// at the editor's size (the user's size times the host's scale): the
// framework draws boxes at the desktop's scale alone, so at 200 % they came
// out half the size of the window.
class EditorBox : public juce::AlertWindow
{
public:
    EditorBox (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon, juce::Component* over);
    float getDesktopScaleFactor() const override;
    float sizeOverDesktop() const noexcept { return scale; }

private:
    float scale = 1.0f;
};

} // namespace plumora
