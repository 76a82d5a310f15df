// The S!MPLE page's choices on a real processor and editor: a timbre keeps
// the chosen Tone step's values, the strip's table-position marker follows
// the sound map, and a preset saved there brings back its map point and its
// animations (older and malformed presets load as the sound they hold).

#include "EditorTestSupport.h"

#include "editor/look/Palette.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/SoundMap.h"
#include "editor/simple/TimbreLibrary.h"
#include "simple/SimpleChoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

using namespace plumora;

namespace
{
enum Block : std::size_t { tone, punch, movement, space, density };

struct SimplePage : testing::Test
{
    test::EditorFixture f { 1 };
    SimpleEditorContent* page = dynamic_cast<SimpleEditorContent*> (f.editor->page());

    void SetUp() override
    {
        ASSERT_NE (page, nullptr);
        ASSERT_EQ (page->characterBlocks().size(), 5u);
    }
    ~SimplePage() override { PresetManager::getUserPresetFolder().deleteRecursively(); }

    CharacterBlockComponent& block (Block b) const { return *page->characterBlocks()[b]; }
    float hostValue (ParamID id) { return f.processor.parameters().getRawParameterValue (parameterSpec (id).id)->load(); }
    const std::vector<ModRouting>& routings() { return f.processor.engine().modMatrix().routings(); }

    // What a listener hears: every parameter's plain value and the routing list.
    auto sound()
    {
        std::vector<float> values;
        for (auto* parameter : f.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        std::multiset<std::tuple<int, int, float, int>> list;
        for (const auto& r : routings())
            list.insert ({ static_cast<int> (r.source), r.target, r.depth, static_cast<int> (r.scope) });
        return std::make_pair (values, list);
    }

    int routingsOnto (ParamID target, std::initializer_list<ModSourceID> sources)
    {
        int n = 0;
        for (const auto& r : routings())
            for (const auto source : sources)
                n += r.source == source && r.target == index (target) ? 1 : 0;
        return n;
    }

    // The column of the strip's marker in a picture of the library.
    int markerColumn()
    {
        auto& library = page->timbreLibrary();
        const auto strip = library.currentLayout().strip.getSmallestIntegerContainer();
        const auto picture = library.createComponentSnapshot (library.getLocalBounds(), true, 1.0f);
        int best = -1;
        float bestGreen = 0.0f;
        for (int x = strip.getX(); x < strip.getRight(); ++x)
        {
            const float green = picture.getPixelAt (x, strip.getBottom() - 3).getFloatGreen();
            if (green > bestGreen)
                std::tie (best, bestGreen) = std::pair (x, green);
        }
        return best;
    }

    void writeUserPreset (const juce::String& fileName, const juce::String& json)
    {
        PresetManager::getUserPresetFolder().createDirectory();
        ASSERT_TRUE (PresetManager::getUserPresetFolder().getChildFile (fileName).replaceWithText (json));
        f.processor.presets().rescan();
    }
};
} // namespace

// "Open" sets 16 kHz; a timbre then re-applies the sound map, which must not
// put back its own cutoff under the lit step. A drag on the map afterwards
// is the newer choice, and stays through the next timbre.
TEST_F (SimplePage, ATimbreKeepsTheChosenToneStepsValues)
{
    const auto& open = block (tone).map().steps[0];
    ASSERT_EQ (open.label, "Open");
    const std::pair<const char*, const char*> timbres[] = { { "Analog", "Stack" }, { "Bass", "Sub Bass" }, { "Texture", "Shimmer" } };
    for (const auto& [category, timbre] : timbres)
    {
        SCOPED_TRACE (timbre);
        block (tone).setStep (0);
        page->soundMap().setPosition (0.5f, 0.5f);
        block (tone).setStep (0); // chosen after the map's last move
        page->timbreLibrary().selectByNames (category, timbre);
        ASSERT_NE (page->timbreLibrary().selectedTimbre(), nullptr);

        EXPECT_EQ (block (tone).getCurrentStep(), 0);
        for (const auto& setting : open.params)
            EXPECT_FLOAT_EQ (hostValue (setting.id), setting.value) << parameterSpec (setting.id).id;
        EXPECT_FLOAT_EQ (hostValue (ParamID::dist_drive), 0.4f) << "the map's value where no step sets one";
    }

    page->soundMap().setPosition (0.9f, 0.5f);
    const float dragged = hostValue (ParamID::filt_cutoff);
    EXPECT_NEAR (dragged, 200.0f * std::pow (90.0f, 0.9f), 10.0f);
    page->timbreLibrary().selectByNames ("Analog", "Saw");
    EXPECT_EQ (hostValue (ParamID::filt_cutoff), dragged) << "the drag came after the step";

    block (tone).setStep (0);
    page->timbreLibrary().selectByNames ("Analog", "Stack");
    block (tone).reset();
    EXPECT_NEAR (hostValue (ParamID::filt_cutoff), dragged, 1.0f) << "the dot's cutoff shows again, not the default";
}

TEST_F (SimplePage, TheStripsMarkerFollowsTheTablePositionTheMapSets)
{
    auto& library = page->timbreLibrary();
    auto& map = page->soundMap();
    library.selectByNames ("Analog", "Stack"); // starts at 0.3; its brightness map reads 0.5 at the centre
    EXPECT_FLOAT_EQ (library.wtPosition(), 0.5f);

    const auto innerX = [&library] (float position)
    {
        const auto strip = library.currentLayout().strip;
        return strip.getX() + 2.0f + position * (strip.getWidth() - 4.0f);
    };
    struct Case
    {
        float x;
        float position; // Stack's map: 0, 0.2, ... 1 over six entries
    };
    for (const auto& c : { Case { 0.9f, 0.9f }, Case { 0.1f, 0.1f }, Case { 1.0f, 1.0f } })
    {
        map.setPosition (c.x, 0.5f);
        EXPECT_NEAR (library.wtPosition(), c.position, 1e-4) << c.x;
        EXPECT_NEAR (hostValue (ParamID::osc1_wt_pos), c.position, 1e-4);
        EXPECT_NEAR (markerColumn(), innerX (c.position), 1.5) << "drawn where the sound is";
    }

    // A drag with the mouse, and the host moving it: the marker follows too.
    const auto bounds = map.getLocalBounds().toFloat();
    const auto from = soundmap::pixelFor ({ 1.0f, 0.5f }, bounds), to = soundmap::pixelFor ({ 0.3f, 0.5f }, bounds);
    map.mouseDown (test::mouseEvent (map, from, juce::ModifierKeys::leftButtonModifier, from));
    map.mouseDrag (test::mouseEvent (map, to, juce::ModifierKeys::leftButtonModifier, from, 1, true));
    EXPECT_NEAR (library.wtPosition(), 0.3f, 1e-3);
    f.processor.parameters().getParameter ("osc1_wt_pos")->setValueNotifyingHost (0.75f);
    page->tick();
    EXPECT_NEAR (library.wtPosition(), 0.75f, 1e-3);
}

// Saved with Tone and Space animating and the dot in the "Aggressive"
// corner; loaded after another sound, the page shows all of it again, and
// the animate button then stops the restored animation rather than adding
// a second LFO on top.
TEST_F (SimplePage, APresetSavedWhileAnimatingComesBackWithItsAnimationsAndMapPoint)
{
    page->saveConversation().showMessage = [] (const juce::String& title, const juce::String&, std::function<void()>) { ADD_FAILURE() << title; };
    page->timbreLibrary().selectByNames ("Analog", "Stack");
    page->soundMap().setPosition (0.9f, 0.85f);
    ASSERT_EQ (page->soundMap().label(), "Aggressive");
    for (const auto& [b, step] : { std::pair { tone, 1 }, { punch, 2 }, { movement, 3 } })
        block (b).setStep (step);
    block (tone).toggleAnimation();
    block (space).toggleAnimation();
    ASSERT_TRUE (block (tone).isAnimating() && block (space).isAnimating());
    const auto toneAnimation = *page->choices().block (tone).animation;
    const auto saved = sound();

    page->recordSimpleMeta();
    page->finishSave (1, "Kept Moving", "Pad");
    const auto file = PresetManager::userPresetFile ("Kept Moving", PresetScope::complete);
    const auto json = juce::JSON::parse (file.loadFileAsString())["simpleMeta"];
    EXPECT_EQ (json["blockAnimations"].size(), 2);
    EXPECT_TRUE (json["mapPosition"].isObject());

    // A preset's block saved with no step keeps the one the page showed
    // (Warm Pad's); a project shows exactly what was shown when it was saved.
    struct Path
    {
        const char* what;
        std::function<void()> restore;
        int spaceStep, densityStep;
    };
    juce::MemoryBlock project;
    f.processor.getStateInformation (project);
    const Path paths[] = {
        { "loaded from the preset list", [this] { ASSERT_TRUE (f.processor.presets().loadPresetByName ("Kept Moving")); }, 2, 3 },
        { "a host reopening the project", [this, &project]
          { f.processor.setStateInformation (project.getData(), static_cast<int> (project.getSize())); }, -1, -1 },
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.what);
        ASSERT_TRUE (f.processor.presets().loadPresetByName ("Warm Pad"));
        EXPECT_FALSE (block (tone).isAnimating()) << "Warm Pad does not hold the animation's routing";
        EXPECT_EQ (page->soundMap().label(), "Warm") << "saved without a point: the dot where a new page starts it";
        path.restore();

        EXPECT_EQ (sound(), saved) << "showing the choices wrote nothing";
        for (const auto& [b, step, animating] : { std::tuple { tone, 1, true }, { punch, 2, false }, { movement, 3, false },
                                                  { space, path.spaceStep, true }, { density, path.densityStep, false } })
        {
            EXPECT_EQ (block (b).getCurrentStep(), step) << b;
            EXPECT_EQ (block (b).isAnimating(), animating) << b;
        }
        EXPECT_FLOAT_EQ (page->soundMap().brightness(), 0.9f);
        EXPECT_FLOAT_EQ (page->soundMap().harshness(), 0.85f);
        EXPECT_EQ (page->soundMap().label(), "Aggressive");
        EXPECT_NEAR (page->timbreLibrary().wtPosition(), hostValue (ParamID::osc1_wt_pos), 1e-4);
    }

    // A new instance opening the project before it has read the user's
    // presets: its page shows the choices as soon as they are read.
    {
        test::EditorFixture reopened { 1 };
        auto* reopenedPage = dynamic_cast<SimpleEditorContent*> (reopened.editor->page());
        ASSERT_NE (reopenedPage, nullptr);
        auto& presets = reopened.processor.presets();
        ASSERT_FALSE (presets.userPresetsRead());
        reopened.processor.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        ASSERT_TRUE (test::deliverMessagesUntil ([&] { return presets.userPresetsRead(); }));
        EXPECT_EQ (json["blockSteps"][3].toString(), "-1") << "Space and Density were never chosen here";
        for (const auto& [b, step] : { std::pair { tone, 1 }, { punch, 2 }, { movement, 3 } })
            EXPECT_EQ (reopenedPage->characterBlocks()[b]->getCurrentStep(), step) << b;
        EXPECT_TRUE (reopenedPage->characterBlocks()[tone]->isAnimating());
        EXPECT_TRUE (reopenedPage->characterBlocks()[space]->isAnimating());
        EXPECT_EQ (reopenedPage->soundMap().label(), "Aggressive");
    }

    // Stop: the restored routing goes. Start: one animation, not two.
    const auto lfos = { ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 };
    ASSERT_EQ (routingsOnto (toneAnimation.target, lfos), 1);
    block (tone).toggleAnimation();
    EXPECT_FALSE (block (tone).isAnimating());
    EXPECT_EQ (routingsOnto (toneAnimation.target, lfos), 0);
    EXPECT_EQ (routingsOnto (ParamID::filt_cutoff, { ModSourceID::lfo1, ModSourceID::modenv1 }), 2) << "Wobble's and Pluck's stay";
    block (tone).toggleAnimation();
    EXPECT_TRUE (block (tone).isAnimating());
    EXPECT_EQ (routingsOnto (toneAnimation.target, lfos), 1);

    // Resetting Tone leaves Movement's and Punch's routings onto its cutoff.
    block (tone).reset();
    EXPECT_EQ (routingsOnto (ParamID::filt_cutoff, { ModSourceID::lfo1, ModSourceID::modenv1 }), 2);
    EXPECT_TRUE (block (space).isAnimating());
    EXPECT_EQ (routingsOnto (ParamID::reverb_mix, lfos), 1);
}

// Presets written before the map point and the animations were kept, and
// mangled ones: each loads as the sound it holds; what the metadata cannot
// say is left as a new page has it, what it says wrong is clamped or ignored.
TEST_F (SimplePage, OlderAndMalformedSimplePresetsLoadAsTheSoundTheyHold)
{
    const juce::String body = R"({"name": "NAME", "version": 1, "scope": "complete", "tags": {"category": "Pad", "complexity": "Simple", "character": []},
        "wavetable1": "factory:analog_stack", "wavetable2": "", "parameters": {"filt_cutoff": 9000, "eq_high_gain": 1, "lfo2_depth": 1},
        "modRoutings": [{"source": "lfo2", "target": "filt_cutoff", "depth": 0.5, "scope": "global", "audioRate": false}],
        "macros": [0, 0], "mpeEnabled": false, "savedFromMode": "beginner",
        "simpleMeta": {"timbreName": "Stack", "timbreCategory": "Analog", "blockSteps": [1, -1, -1, -1, -1] META}})";
    struct Case
    {
        const char* name;
        const char* meta;
        bool toneAnimates;
        float x, y;
    };
    const Case cases[] = {
        { "Older", "", false, 0.5f, 0.5f },
        { "Clamped", R"(, "mapPosition": {"x": 3, "y": -1}, "blockAnimations": [{"block": 0, "source": "lfo2", "target": "filt_cutoff"}])",
          true, 1.0f, 0.0f },
        { "Mangled", R"(, "mapPosition": {"x": "left", "y": null}, "blockAnimations": [{"block": 9, "source": "lfo2", "target": "filt_cutoff"},
             {"block": 0, "source": "lfo3", "target": "filt_cutoff"}, {"block": 3, "source": "warp", "target": "reverb_mix"}, "junk", 7])",
          false, 0.5f, 0.5f },
        { "Wrong types", R"(, "mapPosition": [0.2, 0.8], "blockAnimations": {"block": 0})", false, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeUserPreset (juce::String (c.name) + ".pmpreset", body.replace ("NAME", c.name).replace (" META", c.meta));
        const auto* document = [&]() -> const PresetDocument*
        {
            for (const auto& d : f.processor.presets().getUserPresets())
                if (d.name == c.name)
                    return &d;
            return nullptr;
        }();
        ASSERT_NE (document, nullptr);

        // What the sound is, loaded with no page to show it.
        PlumoraAudioProcessor plain;
        plain.presets().loadPreset (*document);
        std::vector<float> expected;
        for (auto* parameter : plain.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                expected.push_back (ranged->convertFrom0to1 (ranged->getValue()));

        page->soundMap().setPosition (0.95f, 0.95f);
        ASSERT_TRUE (f.processor.presets().loadPresetByName (c.name));
        EXPECT_EQ (sound().first, expected);
        EXPECT_EQ (routings().size(), 1u);
        EXPECT_EQ (block (tone).getCurrentStep(), 1);
        EXPECT_EQ (block (tone).isAnimating(), c.toneAnimates);
        EXPECT_FALSE (block (space).isAnimating());
        EXPECT_FLOAT_EQ (page->soundMap().brightness(), c.x);
        EXPECT_FLOAT_EQ (page->soundMap().harshness(), c.y);

        // Pressed twice from where it was: back there, with the preset's
        // routing (restored as the animation's or left as the sound's) once.
        block (tone).toggleAnimation();
        block (tone).toggleAnimation();
        EXPECT_EQ (block (tone).isAnimating(), c.toneAnimates);
        EXPECT_EQ (routingsOnto (ParamID::filt_cutoff, { ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 }), 1);
    }
}
