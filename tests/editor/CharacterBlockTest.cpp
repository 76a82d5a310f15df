// The character blocks on the shipped maps: layout, what a click on a step,
// the animate and the reset buttons do to the sound, their tooltips, the
// drawn state, and "Reset All" on the S!MPLE page.

#include "SectionTestSupport.h"

#include "editor/look/Palette.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/CharacterGlyphs.h"
#include "simple/CharacterMap.h"
#include "../simple/SimpleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace plumora;
using Rect = juce::Rectangle<int>;

namespace
{
// Every test in this fixture builds its blocks from the maps loaded from the shipped resources, so
// the step names, values and tooltips it expects come from those files.
struct CharacterBlocks : test::SectionFixture
{
    std::vector<CharacterMap> maps = loadCharacterMaps (test::shippedResources());

    // Makes a block for the first map with the given name and sizes it to 1184 by 78, the size the
    // layout expectations below are worked out for; when no map has that name it records a failure
    // and returns null.
    std::unique_ptr<CharacterBlockComponent> block (const char* name)
    {
        for (const auto& map : maps)
            if (map.name == name)
            {
                auto made = std::make_unique<CharacterBlockComponent> (context, map);
                made->setBounds (0, 0, 1184, 78);
                return made;
            }
        ADD_FAILURE() << "no map " << name;
        return nullptr;
    }

    // True when any routing in the context targets the parameter, whatever its source, depth or
    // scope.
    bool routingOnto (ParamID target)
    {
        for (const auto& routing : context.routings())
            if (routing.target == index (target))
                return true;
        return false;
    }
};
} // namespace

TEST_F (CharacterBlocks, LayOutNameStepsAndButtons)
{
    // The Tone map is expected to have five steps; the rectangles below follow from the 1184 by 78
    // bounds set in block().
    auto tone = block ("Tone");
    const auto l = tone->layout();
    EXPECT_EQ (l.name, Rect (0, 0, 70, 78));
    // The buttons share the last 30 px column: animate takes the top 37 px, reset starts 4 px
    // lower at 41 and ends at 78, the block's height.
    EXPECT_EQ (l.animate, Rect (1154, 0, 30, 37));
    EXPECT_EQ (l.reset, Rect (1154, 41, 30, 37));
    ASSERT_EQ (l.steps.size(), 5u);
    // The name's 70 px, a 6 px gap, the 30 px button column, another 6 px gap and four 5 px gaps
    // between five boxes leave 1052 px, so each box is 210 px (1052 / 5 = 210.4, truncated); step
    // 0 starts at 76 and step 4 at 76 + 4 * 215 = 936.
    const int boxWidth = (1184 - 70 - 6 - 30 - 6 - 4 * 5) / 5;
    EXPECT_EQ (l.steps[0], Rect (76, 0, boxWidth, 78));
    EXPECT_EQ (l.steps[4].getX(), 76 + 4 * (boxWidth + 5));

    // A map with a name but no steps: the layout has no step boxes, and a click in the middle of
    // the block changes no parameter.
    CharacterMap empty;
    empty.name = "Tone";
    CharacterBlockComponent none (context, empty);
    none.setBounds (0, 0, 400, 78);
    EXPECT_TRUE (none.layout().steps.empty());
    const auto before = normalisedValues();
    click (none, { 200.0f, 40.0f });
    EXPECT_EQ (changedBetween (before, normalisedValues()), std::vector<juce::String>()) << "a map without steps: clicks do nothing";
}

TEST_F (CharacterBlocks, AStepClickAppliesTheStepAndShowsIt)
{
    auto tone = block ("Tone");
    // Step 3 of the shipped Tone map sets the cutoff to 1800 and the high shelf to -4; the block
    // then reports it as current.
    click (*tone, tone->layout().steps[3].getCentre().toFloat());
    EXPECT_EQ (tone->getCurrentStep(), 3);
    EXPECT_EQ (hostValue (ParamID::filt_cutoff), 1800.0f);
    EXPECT_EQ (hostValue (ParamID::eq_high_gain), -4.0f);

    // The chosen box is drawn lit.
    const auto picture = tone->createComponentSnapshot (tone->getLocalBounds(), true, 1.0f);
    // Samples a pixel 3 px inside each box's top-left corner; the snapshot is taken at scale 1, so
    // picture pixels line up with layout coordinates.
    const auto corner = [&] (int step) { return picture.getPixelAt (tone->layout().steps[static_cast<std::size_t> (step)].getX() + 3, 3); };
    EXPECT_EQ (corner (3), palette::selected);
    EXPECT_EQ (corner (2), palette::blockBox);

    // Clicking it again re-applies it without doubling its routings.
    auto movement = block ("Movement");
    // Three clicks on the same step must leave exactly one LFO1 routing onto the cutoff, not
    // three.
    for (int i = 0; i < 3; ++i)
        click (*movement, movement->layout().steps[2].getCentre().toFloat());
    int onto = 0;
    for (const auto& routing : context.routings())
        onto += routing.target == index (ParamID::filt_cutoff) && routing.source == ModSourceID::lfo1 ? 1 : 0;
    EXPECT_EQ (onto, 1);
}

TEST_F (CharacterBlocks, AnimateAndResetWorkFromTheirButtons)
{
    auto space = block ("Space");
    // Step 4 is chosen before animating; animating adds a routing onto the reverb mix and switches
    // the button's tooltip to "Stop animation".
    click (*space, space->layout().steps[4].getCentre().toFloat());
    click (*space, space->layout().animate.getCentre().toFloat());
    EXPECT_TRUE (space->isAnimating());
    EXPECT_TRUE (routingOnto (ParamID::reverb_mix));
    EXPECT_EQ (space->tooltipAt (space->layout().animate.getCentre()), "Stop animation");

    // Reset clears the step to -1, stops the animation, puts each Space parameter back at its
    // catalogue default and removes every routing onto them.
    click (*space, space->layout().reset.getCentre().toFloat());
    EXPECT_EQ (space->getCurrentStep(), -1);
    EXPECT_FALSE (space->isAnimating());
    for (const auto id : { ParamID::reverb_mix, ParamID::reverb_size, ParamID::delay_mix, ParamID::delay_feedback })
    {
        EXPECT_EQ (hostValue (id), parameterSpec (id).defaultValue) << parameterSpec (id).id;
        EXPECT_FALSE (routingOnto (id)) << parameterSpec (id).id;
    }

    // No LFO free: the animate button leaves the block still, and says why.
    for (const auto lfo : { ModSourceID::lfo1, ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 })
        context.addRouting (lfo, ParamID::osc1_pan, 0.1f, ModScope::global);
    auto density = block ("Density");
    juce::StringArray told;
    // showNotice is replaced so the notice's title is collected instead of a box being opened.
    density->showNotice = [&told] (const juce::String& title, const juce::String&) { told.add (title); };
    click (*density, density->layout().animate.getCentre().toFloat());
    EXPECT_FALSE (density->isAnimating());
    EXPECT_EQ (told, juce::StringArray ({ "No free LFO" }));
}

TEST_F (CharacterBlocks, TooltipsAndDescriptionsSayWhatEachStepDoes)
{
    auto tone = block ("Tone");
    const auto l = tone->layout();
    EXPECT_EQ (tone->tooltipAt (l.reset.getCentre()), "Reset Tone to default");
    EXPECT_EQ (tone->tooltipAt (l.animate.getCentre()), "Animate this dimension with an LFO");
    EXPECT_EQ (tone->tooltipAt (l.name.getCentre()), "Tone - Controls brightness and filter character");
    EXPECT_EQ (tone->tooltipAt (l.steps[2].getCentre()), "Warm - LP filter at 5 kHz with light saturation for analog character");
    EXPECT_EQ (tone->tooltipAt (l.steps[4].getCentre()), "Murky - Aggressive LP at 800 Hz with saturation, lo-fi underwater character");

    // A step that only sets the LFO1 rate and carries no routings: for the movement kind its
    // description reads as a static sound; the leading " - " matches the join seen in the step
    // tooltips above.
    CharacterStep rateOnly { "Odd", { { ParamID::lfo1_rate, 2.0f } }, {} };
    EXPECT_EQ (characterStepDescription (CharacterMapKind::movement, rateOnly), " - No modulation, the sound stays completely static");
    EXPECT_TRUE (characterGlyph (CharacterMapKind::none, rateOnly).isEmpty());
    for (const auto kind : { CharacterMapKind::tone, CharacterMapKind::punch, CharacterMapKind::movement, CharacterMapKind::space, CharacterMapKind::density })
    {
        const auto bounds = characterGlyph (kind, rateOnly).getBounds();
        // Fails only when the glyph has neither area nor width, so a flat horizontal stroke still
        // passes.
        EXPECT_FALSE (bounds.isEmpty() && bounds.getWidth() == 0.0f);
        // The glyph must fit the unit square, with 0.01 of slack on each side for stroke rounding.
        EXPECT_TRUE (juce::Rectangle<float> (-0.01f, -0.01f, 1.02f, 1.02f).contains (bounds)) << "in unit coordinates";
    }
}

TEST (SimplePageBlocks, ResetAllResetsEveryBlock)
{
    // The fixture's argument of 1 opens the page the cast below expects.
    test::EditorFixture f (1);
    auto* page = dynamic_cast<SimpleEditorContent*> (f.editor->page());
    ASSERT_NE (page, nullptr);
    ASSERT_EQ (page->characterBlocks().size(), 5u);
    EXPECT_FALSE (page->dataNote().isVisible()) << "all five maps were found";
    for (auto& block : page->characterBlocks())
        block->setStep (4);
    // onClick is called directly, without a mouse event, after every block was put on step 4.
    page->resetAllButton().onClick();
    for (auto& block : page->characterBlocks())
        EXPECT_EQ (block->getCurrentStep(), -1) << block->map().name;
    // Checked on the processor's raw parameter, so the reset has reached the host value and not
    // only the blocks' state.
    EXPECT_EQ (f.processor.parameters().getRawParameterValue ("filt_cutoff")->load(), parameterSpec (ParamID::filt_cutoff).defaultValue);
}

// Steps clicked as fast as a hand can while the audio thread renders: each
// click applies a whole step, so what stays is exactly the last one, its
// routings once, and the sound stays finite.
TEST_F (CharacterBlocks, RapidStepClicksWhileRenderingLeaveExactlyTheLastStep)
{
    auto movement = block ("Movement");
    std::atomic<bool> running { true }, finite { true };
    // The audio thread sends a note-on for middle C in its first block so a voice sounds, then
    // renders empty blocks until stopped, clearing finite on any non-finite sample of channel 0.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer chord;
        chord.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        processor.processBlock (buffer, chord);
        while (running)
        {
            juce::MidiBuffer none;
            processor.processBlock (buffer, none);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (0, i));
        }
    });
    // Seed 7 makes the 300 steps the same on each run; last keeps the index of the final click.
    juce::Random random (7);
    int last = 0;
    for (int click = 0; click < 300; ++click)
    {
        last = random.nextInt (5);
        // Qualified because the loop variable named click hides the fixture's click member.
        CharacterBlocks::click (*movement, movement->layout().steps[static_cast<std::size_t> (last)].getCentre().toFloat());
    }
    // The audio thread is stopped and joined before anything is checked, so nothing is read while
    // a block renders.
    running = false;
    audio.join();
    pushToEngine();

    EXPECT_TRUE (finite);
    EXPECT_EQ (movement->getCurrentStep(), last);
    const auto& step = movement->map().steps[static_cast<std::size_t> (last)];
    for (const auto& setting : step.params)
    {
        EXPECT_FLOAT_EQ (hostValue (setting.id), setting.value) << parameterSpec (setting.id).id;
        EXPECT_FLOAT_EQ (processor.engine().parameterValue (setting.id), setting.value) << parameterSpec (setting.id).id;
    }
    // Counts routings from LFO1 only, which equals the step's routing count when each of the
    // step's routings comes from LFO1 and no other LFO1 routing remains.
    std::size_t fromSteps = 0;
    for (const auto& routing : context.routings())
        fromSteps += routing.source == ModSourceID::lfo1 ? 1u : 0u;
    EXPECT_EQ (fromSteps, step.routings.size()) << "the last step's routings, each once";
}
