# JUCE's plug-in wrappers (module juce_audio_plugin_client) with three mends,
# each a fault of JUCE 7.0.5 that hosts showed:
#
# VST3: after the host restores the plug-in's state (IComponent::setState),
# the edit controller takes every parameter value from the processor again
# and tells the host to read them. JUCE 7.0.5's wrapper does not pass parameter changes on to its edit controller
# while the component restores a state, and nothing updates it afterwards unless
# the host also calls IEditController::setComponentState. Hosts that do not
# (Ardour) then read the values from before the restore, and write them back
# through setParamNormalized: a project whose program was edited after choosing
# it came back as the unedited program. The processor's queue of changes for
# the host held the same stale values.
#
# VST3: a host that sizes the window asks the plug-in which size it may
# have (IPlugView::checkSizeConstraint). JUCE 7.0.5 works out the side the
# editor's proportions fix in floats and takes the smallest whole size that
# contains it: 1200 / (1200 / 860.0f) is 860.00006, so a window of 1200 x 860
# was told to be 1200 x 861, a pixel more than the editor's layout. The
# nearest whole size is meant.
#
# LV2: the scale points of a stepped parameter (its list of choices) carry
# values in the parameter's own range, as its default, minimum and maximum
# do. JUCE 7.0.5 wrote them normalised (0, 0.125 ... 1 for an octave switch
# of -4 to 4), so a host's generic controls labelled the value 0 as "-4" and
# choosing "4" sent 1.
#
# The wrappers are compiled from a copy of the module in the build folder with
# the mends applied; each format's wrapper library then lists the copy's
# source instead of the original. A JUCE whose wrapper differs (another
# version) stops the configure step here, so a mend is looked at again rather
# than silently dropped.

# Replaces each ANCHOR in TEXT_VARIABLE by its REPLACEMENT, each found exactly once.
function(plumora_mend text_variable file)
    set(text "${${text_variable}}")
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs anchor replacement)
        string(FIND "${text}" "${${anchor}}" first)
        string(FIND "${text}" "${${anchor}}" last REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL last)
            message(FATAL_ERROR "JUCE ${JUCE_VERSION}: ${file} is not the one cmake/JucePluginClientMends.cmake "
                                "mends (7.0.5). Check whether this JUCE has the fault the mend is for, then "
                                "adapt or drop the mend.")
        endif()
        string(REPLACE "${${anchor}}" "${${replacement}}" text "${text}")
    endwhile()
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes the mended file (only when it changes, so a configure step does not
# rebuild the wrapper) and points the format's wrapper library at the copy.
function(plumora_use_mended format module copy wrapper text)
    file(WRITE "${copy}/${wrapper}.new" "${text}")
    configure_file("${copy}/${wrapper}.new" "${copy}/${wrapper}" COPYONLY)
    file(REMOVE "${copy}/${wrapper}.new")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module}/${wrapper}")

    set(library juce_audio_plugin_client_${format})
    set(original "${module}/juce_audio_plugin_client_${format}.cpp")
    get_target_property(sources ${library} INTERFACE_SOURCES)
    list(FIND sources "${original}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "JUCE's ${format} wrapper source ${original} is not in ${library}")
    endif()
    list(REMOVE_AT sources ${index})
    list(INSERT sources ${index} "${copy}/juce_audio_plugin_client_${format}.cpp")
    set_property(TARGET ${library} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

function(plumora_mend_juce_plugin_client)
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH sources found)
    if(NOT found EQUAL 1)
        message(FATAL_ERROR "JUCE's VST3 wrapper source was not found in juce_audio_plugin_client_VST3")
    endif()
    get_filename_component(module "${sources}" DIRECTORY)
    set(copy "${CMAKE_BINARY_DIR}/juce-mended/juce_audio_plugin_client")
    set(vst3Wrapper "VST3/juce_VST3_Wrapper.cpp")
    set(lv2Wrapper "LV2/juce_LV2_Client.cpp")
    # Only the two wrappers and the files that include them are copied: every
    # header they use comes from JUCE's module, by one path, so a header is
    # never included twice under two names (clang's #pragma once goes by path).
    file(GLOB stale LIST_DIRECTORIES true "${copy}/*")
    list(REMOVE_ITEM stale "${copy}/VST3" "${copy}/LV2" "${copy}/juce_audio_plugin_client_VST3.cpp" "${copy}/juce_audio_plugin_client_LV2.cpp")
    if(stale)
        file(REMOVE_RECURSE ${stale})
    endif()
    foreach(format VST3 LV2)
        configure_file("${module}/juce_audio_plugin_client_${format}.cpp" "${copy}/juce_audio_plugin_client_${format}.cpp" COPYONLY)
    endforeach()

    # --- VST3 --------------------------------------------------------------
    file(READ "${module}/${vst3Wrapper}" text)

    # The edit controller's new member, placed before setAudioProcessor.
    set(controllerAnchor "    void setAudioProcessor (JuceAudioProcessor* audioProc)\n")
    set(controllerMember [=[
    // Plumora: the component has restored a state. The parameter changes it
    // made then were not passed on here (inSetState), so this controller's
    // values, and the changes queued in the processor's cache for the host,
    // are from before the restore; a host reading them, or writing them back,
    // would undo the restored sound. Take every value from the processor.
    void takeValuesFromRestoredComponent()
    {
        auto* pluginInstance = getPluginInstance();

        if (pluginInstance == nullptr || audioProcessor == nullptr)
            return;

        for (auto vstParamId : audioProcessor->getParamIDs())
        {
            if (vstParamId == audioProcessor->getProgramParamID())
            {
                EditController::setParamNormalized (vstParamId, EditController::plainParamToNormalized (vstParamId, pluginInstance->getCurrentProgram()));
                continue;
            }

            const auto value = audioProcessor->getParamForVSTParamID (vstParamId)->getValue();
            EditController::setParamNormalized (vstParamId, (double) value);
            audioProcessor->setParameterValue (audioProcessor->findCacheIndexForParamID (vstParamId), value);
        }

        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);
    }

]=])

    # The component's setState calls it once the state is restored.
    set(setStateOriginal [=[
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;
]=])
    set(setStateMended [=[
            if ((! getHostType().isFruityLoops() && readFromMemoryStream (state)) || readFromUnknownStream (state))
            {
                // Plumora: see JuceVST3EditController::takeValuesFromRestoredComponent
                if (juceVST3EditController != nullptr)
                    juceVST3EditController->takeValuesFromRestoredComponent();

                return kResultTrue;
            }
]=])

    # The size a host may give the window: the nearest whole one.
    set(sizeConstraintOriginal [=[
                        auto constrainedRect = component->getLocalArea (editor, Rectangle<float> (width, height))
                                                  .getSmallestIntegerContainer();
]=])
    set(sizeConstraintMended [=[
                        // Plumora: the nearest whole size (a side worked out in floats from the
                        // aspect ratio lands a hair above a whole number).
                        auto constrainedRect = component->getLocalArea (editor, Rectangle<float> (width, height))
                                                  .toNearestInt();
]=])

    set(controllerMended "${controllerMember}${controllerAnchor}")
    plumora_mend(text "${module}/${vst3Wrapper}" controllerAnchor controllerMended setStateOriginal setStateMended
                 sizeConstraintOriginal sizeConstraintMended)
    string(REPLACE "#include \"../utility/" "#include <juce_audio_plugin_client/utility/" text "${text}")
    string(REGEX REPLACE "(#include <juce_audio_plugin_client/utility/[A-Za-z_]+\\.h)\"" "\\1>" text "${text}")
    plumora_use_mended(VST3 "${module}" "${copy}" "${vst3Wrapper}" "${text}")

    # --- LV2 ---------------------------------------------------------------
    file(READ "${module}/${lv2Wrapper}" text)
    set(scalePointOriginal [=[
                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << value << " ;\n"
]=])
    set(scalePointMended [=[
                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);
                    // Plumora: in the parameter's own range, like its default, minimum and maximum.
                    const auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param);
                    const auto plainValue = ranged != nullptr ? ranged->convertFrom0to1 (value) : value;

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << plainValue << " ;\n"
]=])
    plumora_mend(text "${module}/${lv2Wrapper}" scalePointOriginal scalePointMended)
    if(TARGET juce_audio_plugin_client_LV2)
        plumora_use_mended(LV2 "${module}" "${copy}" "${lv2Wrapper}" "${text}")
    endif()
endfunction()
