// The S!MPLE page's choices on a real processor and editor: a timbre keeps
// the chosen Tone step's values, and the strip's table-position marker
// follows the sound map.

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
