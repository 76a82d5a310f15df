// The editor's displays with no audio running (a standalone app without an
// audio device, a host that has not started processing): the engine has
// played no block, so it still holds the catalogue's defaults. The displays
// show the loaded sound, from the host parameters.

#include "editor/sections/EnvelopeSection.h"
#include "editor/sections/FxSection.h"
#include "editor/sections/SubNoisePanel.h"
#include "editor/shell/AdvancedEditorContent.h"
#include "editor/shell/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace plumora;

TEST (DisplaysWithoutAudio, ShowTheLoadedSoundBeforeAnyBlock)
{
    PlumoraAudioProcessor processor; // never prepared, no block played
    ASSERT_EQ (processor.getCurrentPresetName(), "First Light");
    processor.setUiMode (0);
    std::unique_ptr<PlumoraAudioProcessorEditor> editor (static_cast<PlumoraAudioProcessorEditor*> (processor.createEditor()));
    auto* page = dynamic_cast<AdvancedEditorContent*> (editor->page());
    ASSERT_NE (page, nullptr);
    page->tick();

    EXPECT_EQ (page->subNoiseSection().barText (ParamID::sub_level), "Level 18%");
    EXPECT_EQ (page->envelopeSection().curve (0).labelTexts(),
               (std::array<juce::String, 4> { "Attack: 1.0 ms", "Decay: 380 ms", "Sustain: 0%", "Release: 200 ms" }));
    EXPECT_EQ (page->effectsSection().tabRecord (2).summary, "42%  0.4Hz") << "the chorus tab";

    processor.editorBeingDeleted (editor.get());
}
