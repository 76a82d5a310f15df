# The VST3 wrapper with one mend: after the host restores the plug-in's state
# (IComponent::setState), its edit controller takes every parameter value from
# the processor again and tells the host to read them.
#
# JUCE 7.0.5's wrapper does not pass parameter changes on to its edit controller
# while the component restores a state, and nothing updates it afterwards unless
# the host also calls IEditController::setComponentState. Hosts that do not
# (Ardour) then read the values from before the restore, and write them back
# through setParamNormalized: a project whose program was edited after choosing
# it came back as the unedited program. The processor's queue of changes for
# the host held the same stale values.
#
# The wrapper is compiled from a copy of JUCE's juce_audio_plugin_client module
# in the build folder with the change applied; the VST3 format's wrapper
# library then lists the copy's source instead of the original. A JUCE whose
# wrapper differs (another version) stops the configure step here, so the mend
# is looked at again rather than silently dropped.

function(plumora_mend_juce_vst3_state_restore)
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH sources found)
    if(NOT found EQUAL 1)
        message(FATAL_ERROR "JUCE's VST3 wrapper source was not found in juce_audio_plugin_client_VST3")
    endif()
    get_filename_component(module "${sources}" DIRECTORY)
    set(copy "${CMAKE_BINARY_DIR}/juce-mended/juce_audio_plugin_client")
    set(wrapper "VST3/juce_VST3_Wrapper.cpp")

    file(COPY "${module}/" DESTINATION "${copy}" PATTERN "${wrapper}" EXCLUDE)
    file(READ "${module}/${wrapper}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module}/${wrapper}")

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

    foreach(anchor IN ITEMS controllerAnchor setStateOriginal)
        string(FIND "${text}" "${${anchor}}" first)
        string(FIND "${text}" "${${anchor}}" last REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL last)
            message(FATAL_ERROR "JUCE ${JUCE_VERSION}: its VST3 wrapper (${module}/${wrapper}) is not the one "
                                "cmake/JuceVST3StateRestore.cmake mends (7.0.5). Check whether this JUCE updates "
                                "the edit controller after setState, then adapt or drop the mend.")
        endif()
    endforeach()
    string(REPLACE "${controllerAnchor}" "${controllerMember}${controllerAnchor}" text "${text}")
    string(REPLACE "${setStateOriginal}" "${setStateMended}" text "${text}")

    # Written only when it changes, so a configure step does not rebuild the wrapper.
    file(WRITE "${copy}/${wrapper}.new" "${text}")
    configure_file("${copy}/${wrapper}.new" "${copy}/${wrapper}" COPYONLY)
    file(REMOVE "${copy}/${wrapper}.new")

    get_target_property(allSources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND allSources "${sources}" index)
    list(REMOVE_AT allSources ${index})
    list(INSERT allSources ${index} "${copy}/juce_audio_plugin_client_VST3.cpp")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${allSources}")
endfunction()
