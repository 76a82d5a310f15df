/*
 * Shows one of two modulation envelopes at a time. Each envelope has a curve editor, a drag handle
 * for its modulation source and a tab button. Curves and handles start hidden, and showEnvelope
 * makes only the chosen pair visible and styles the tabs to match. showValues pushes the current
 * parameter values into both curves, so the hidden one stays current too.
 */
#include "EnvelopeSection.h"

#include "editor/look/PlumoraLookAndFeel.h"

namespace plumora
{

EnvelopeSection::EnvelopeSection (EditorContext& context) : SectionPanel ("ENV")
{
    for (int i = 0; i < 2; ++i)
    {
        const auto slot = static_cast<std::size_t> (i);
        curves[slot] = std::make_unique<EnvelopeCurveEditor> (context, i);
        handles[slot] = std::make_unique<ModSourceDragHandle> (i == 0 ? ModSourceID::modenv1 : ModSourceID::modenv2);
        tabs[slot].onClick = [this, i] { showEnvelope (i); };
        addAndMakeVisible (tabs[slot]);
        // These are added hidden, so the constructor's showEnvelope(0) decides which pair appears.
        addChildComponent (*curves[slot]);
        addChildComponent (*handles[slot]);
    }
    showEnvelope (0);
}

void EnvelopeSection::showEnvelope (int envelope)
{
    // Any value other than 1 falls back to envelope 0.
    shown = envelope == 1 ? 1 : 0;
    for (int i = 0; i < 2; ++i)
    {
        const auto slot = static_cast<std::size_t> (i);
        curves[slot]->setVisible (i == shown);
        handles[slot]->setVisible (i == shown);
        PlumoraLookAndFeel::styleTab (tabs[slot], i == shown);
    }
    resized();
    repaint();
}

void EnvelopeSection::showValues (const EditorContext& context)
{
    // Each row is in attack, decay, sustain, release order, which is the argument order of
    // setValues.
    const ParamID ids[2][4] = {
        { ParamID::modenv1_attack, ParamID::modenv1_decay, ParamID::modenv1_sustain, ParamID::modenv1_release },
        { ParamID::modenv2_attack, ParamID::modenv2_decay, ParamID::modenv2_sustain, ParamID::modenv2_release },
    };
    for (int i = 0; i < 2; ++i)
        curves[static_cast<std::size_t> (i)]->setValues (context.parameterValue (ids[i][0]), context.parameterValue (ids[i][1]),
                                                         context.parameterValue (ids[i][2]), context.parameterValue (ids[i][3]));
}

void EnvelopeSection::resized()
{
    // The body is the height minus a 14-pixel header and a 4-pixel margin. The left 38-pixel
    // column is split into thirds for the two tabs and the handle. For example, a height of 100
    // gives body 82 and third 27: tabs at y 17 and 44, each 25 high, and the handle at y 71, 26
    // high.
    const int body = std::max (getHeight() - 4 - 14, 0), inner = std::max (getWidth() - 4, 0);
    const int third = body / 3;
    tabs[0].setBounds (3, 17, 38, std::max (third - 2, 0));
    tabs[1].setBounds (3, 17 + third, 38, std::max (third - 2, 0));
    for (int i = 0; i < 2; ++i)
    {
        const auto slot = static_cast<std::size_t> (i);
        handles[slot]->setBounds (3, 17 + 2 * third, 38, std::max (body - 2 * third - 2, 0));
        // Both curves get the same bounds, so switching envelopes only changes visibility.
        curves[slot]->setBounds (42, 16, std::max (inner - 40, 0), body);
    }
}

} // namespace plumora
