/*
 * Holds the shared host-test helpers: loading the built bundle, a desktop window that carries the
 * editor, and checks on pictures of that window. awaitEditor repeatedly runs the message loop,
 * captures the window and checks the picture with missingFromShot. It returns once two captures in
 * a row pass, the second taken after a longer pause. pluginStateXml unwraps the host's saved
 * state, which holds the plug-in's own chunk as base64 inside an IComponent element;
 * pluginStateAttribute reads one attribute from the result.
 */
#include "host/HostedEditorWindow.h"

#include "host/ScreenCapture.h"

#include <cmath>
#include <initializer_list>

namespace plumora::test
{
namespace
{
// In logical pixels; missingFromShot scans this band of the top bar for the title's accent colour.
constexpr int kTopBarHeight = 44;
const juce::Colour kPanel { 0xff1e1e1a };
const juce::Colour kAccent { 0xff8dc63f };
const juce::Colour kWhiteKey { 0xfff0eed8 };

// What a picture of the window lacks to be the editor painted at a scale:
// its size, the top bar's panel colour around the controls, the title's
// accent colour in the middle of the bar, the white keys along the bottom.
// Empty when nothing is missing.
juce::String missingFromShot (const juce::Image& shot, float scale)
{
    // Converts logical to physical pixels, so at scale 1.5 the 1200 x 860 editor is expected as
    // 1800 x 1290.
    const auto physical = [scale] (int logical) { return juce::roundToInt (static_cast<float> (logical) * scale); };
    if (! shot.isValid())
        return "no picture";
    // The size must match exactly; a picture one pixel off fails.
    if (shot.getWidth() != physical (kEditorWidth) || shot.getHeight() != physical (kEditorHeight))
        return "the window is " + juce::String (shot.getWidth()) + " x " + juce::String (shot.getHeight()) + " pixels, not "
             + juce::String (physical (kEditorWidth)) + " x " + juce::String (physical (kEditorHeight));

    // Above the size menu, between the preset controls and the title,
    // between the title and the tuning button, above the title.
    for (const auto [x, y] : { std::pair { 50, 4 }, { 510, 22 }, { 720, 22 }, { 830, 22 }, { 600, 3 } })
    {
        const auto colour = shot.getPixelAt (physical (x), physical (y));
        // Each channel may differ from the panel colour by at most 2.
        if (! similarColours (colour, kPanel, 2))
            return "the top bar at (" + juce::String (x) + ", " + juce::String (y) + ") is #" + colour.toDisplayString (false)
                 + ", not the panel colour #" + kPanel.toDisplayString (false);
    }

    // Counts accent pixels in the strip from x 500 to 700 of the top bar. The threshold grows with
    // the scale but not with the area: 20 pixels are needed at scale 1 and 40 at scale 2.
    int accent = 0;
    for (int y = 0; y < physical (kTopBarHeight); ++y)
        for (int x = physical (500); x < physical (700); ++x)
            accent += similarColours (shot.getPixelAt (x, y), kAccent, 6) ? 1 : 0;
    if (accent < physical (20))
        return "the title shows " + juce::String (accent) + " pixels in the accent colour";

    int white = 0;
    // The row 10 logical pixels above the bottom edge: row 850 at scale 1.
    const int row = physical (kEditorHeight - 10);
    for (int x = 0; x < shot.getWidth(); ++x)
        white += similarColours (shot.getPixelAt (x, row), kWhiteKey, 6) ? 1 : 0;
    // At least three quarters of the row must match; 900 of 1200 pixels at scale 1.
    if (white < shot.getWidth() * 3 / 4)
        return "the keyboard's bottom row is only " + juce::String (white) + " of " + juce::String (shot.getWidth()) + " pixels white keys";

    return {};
}

} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlumora (juce::VST3PluginFormat& format, double sampleRate, int blockSize,
                                                             juce::String& problem)
{
    // The bundle path comes from the PLUMORA_VST3_BUNDLE preprocessor macro.
    const juce::File bundle (PLUMORA_VST3_BUNDLE);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    // Both no description and several descriptions count as failure.
    if (found.size() != 1)
    {
        problem = "expected one plug-in in " + bundle.getFullPathName() + ", found " + juce::String (found.size());
        return nullptr;
    }
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, problem);
}

HostWindow::HostWindow (juce::Component& content) : editor (content)
{
    // Opaque is correct because paint fills every pixel.
    setOpaque (true);
    addAndMakeVisible (editor);
    editor.setTopLeftPosition (0, 0);
    // Listening lets the window follow the editor's later resizes.
    editor.addComponentListener (this);
    setBounds (0, 0, editor.getWidth(), editor.getHeight());
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
}

HostWindow::~HostWindow()
{
    // Only detaches the editor, which is held by reference; whoever created it still owns it.
    editor.removeComponentListener (this);
    removeChildComponent (&editor);
}

bool similarColours (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is not compared.
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Magenta shows wherever the editor leaves the window uncovered, which makes the colour checks in
// missingFromShot fail.
void HostWindow::paint (juce::Graphics& g) { g.fillAll (juce::Colours::magenta); }

void HostWindow::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves are ignored; only size changes are copied.
    if (wasResized)
        setSize (component.getWidth(), component.getHeight());
}

// Runs the message loop (the host's and, through its run loop, the
// plug-in's) until the window shows the editor painted at the scale, then a
// little longer for late repaints, and takes the picture. At most 20 s.
Shot awaitEditor (juce::Component& window, float scale)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    Shot shot;
    // A first passing capture sets settling. The next pass then waits 300 ms and captures again,
    // breaking out if that capture also passes. If it fails, settling resets and waits drop back
    // to 50 ms.
    bool settling = false;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (settling ? 300 : 50);
        juce::String problem;
        shot.image = captureWindow (window, problem);
        shot.missing = problem.isNotEmpty() ? problem : missingFromShot (shot.image, scale);
        if (shot.missing.isEmpty() && settling)
            break;
        settling = shot.missing.isEmpty();
    }
    // On timeout the last shot is returned, with missing still set.
    return shot;
}

bool awaitCondition (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // The condition is checked before the loop runs, so one that already holds returns true at
    // once.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return true;
}

std::uintptr_t nativeWindowOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    // Gives 0 when the component is not on the desktop.
    return peer != nullptr ? reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()) : 0;
}

std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    const auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    // Returns null when the host state has no IComponent element.
    if (component == nullptr)
        return {};
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (component->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

juce::String pluginStateAttribute (juce::AudioPluginInstance& plugin, const juce::String& attribute)
{
    const auto state = pluginStateXml (plugin);
    // An absent attribute also gives an empty string.
    return state != nullptr ? state->getStringAttribute (attribute) : juce::String();
}

bool savePicture (const juce::Image& image, const juce::String& name)
{
    if (! image.isValid())
        return false;
    const auto file = juce::File (PLUMORA_SCREENSHOT_FOLDER).getChildFile (name);
    // Deleted first because JUCE's FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace plumora::test
