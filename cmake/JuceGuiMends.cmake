# JUCE's module juce_gui_basics with two mends, each a fault of JUCE 7.0.5
# that the editor's windows showed on Linux:
#
# A window whose system focus comes back gives the keyboard focus back to the
# component that had it when the focus went. Under a window manager a click
# first moves the system's focus away (to the frame, or to the host's window
# holding a plug-in's) and the window takes it back (JUCE does on every
# press): a component the click gave the keys to in between (the on-screen
# keyboard after a click on a knob, a value's text field after a
# double-click) then lost them again to the control Tab had left them on,
# and typing went there. A component of the window that holds the focus when
# the system's focus arrives keeps it.
#
# Each window's peer runs a timer at the display's refresh rate (100 Hz when
# the display gives none) for as long as the window exists. It calls the
# window's vertical-blank listeners and paints the areas marked for repaint,
# so an editor that draws nothing still woke the message thread, and JUCE's
# timer thread, a hundred times a second: most of the standalone's idle cost.
# Mended, the timer rests once nobody listens and nothing waits to be painted
# (and the paint buffer, which JUCE drops after 3 s unused, is gone); a
# repaint, an expose or a new listener starts it again, so what is marked is
# still painted at the next refresh.
#
# The module is compiled from a copy of its one source file in the build
# folder, which includes every file from JUCE's module but the mended ones.
# A JUCE whose files differ stops the configure step (plumora_mend).

function(plumora_mend_juce_gui_basics)
    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/juce_gui_basics/juce_gui_basics\\.cpp$")
    list(LENGTH sources found)
    if(NOT found EQUAL 1)
        message(FATAL_ERROR "JUCE's juce_gui_basics.cpp was not found in juce_gui_basics")
    endif()
    set(original "${sources}")
    get_filename_component(module "${original}" DIRECTORY)
    set(copy "${CMAKE_BINARY_DIR}/juce-mended/juce_gui_basics")
    set(windowing "native/juce_linux_Windowing.cpp")
    set(attachment "windows/juce_VBlankAttachement.cpp")
    set(peer "windows/juce_ComponentPeer.cpp")

    # --- the window's peer ---------------------------------------------------
    file(READ "${module}/${windowing}" text)

    set(repaintOriginal [=[
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }
]=])
    set(repaintMended [=[
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

        // Plumora: the timer that paints it may be resting.
        wakeVBlankTimer();
    }
]=])

    set(repainterOriginal [=[
    private:
        LinuxComponentPeer& peer;
        const bool isSemiTransparentWindow;
]=])
    set(repainterMended [=[
        // Plumora: nothing marked, nothing in flight, and the buffer dropped.
        bool hasNothingToDo() const
        {
            return regionsNeedingRepaint.isEmpty() && image.isNull()
                && XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) == 0;
        }

    private:
        LinuxComponentPeer& peer;
        const bool isSemiTransparentWindow;
]=])

    set(onVBlankOriginal [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]=])
    set(onVBlankMended [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        // Plumora: rest until a repaint or a listener needs the next refresh.
        if (vBlankListeners.isEmpty() && (repainter == nullptr || repainter->hasNothingToDo()))
            vBlankManager.stopTimer();
    }

    void wakeVBlankTimer()
    {
        if (! vBlankManager.isTimerRunning())
            updateVBlankTimer();
    }
]=])
    plumora_mend(text "${module}/${windowing}" repaintOriginal repaintMended repainterOriginal repainterMended
                 onVBlankOriginal onVBlankMended)
    file(WRITE "${copy}/${windowing}.new" "${text}")
    configure_file("${copy}/${windowing}.new" "${copy}/${windowing}" COPYONLY)
    file(REMOVE "${copy}/${windowing}.new")

    # --- a listener joining a resting window -----------------------------------
    file(READ "${module}/${attachment}" text)
    set(addOriginal [=[
            peer->addVBlankListener (this);
]=])
    set(addMended [=[
            peer->addVBlankListener (this);

           #if JUCE_LINUX || JUCE_BSD
            // Plumora: an empty repaint wakes the window's resting refresh timer.
            peer->repaint ({});
           #endif
]=])
    plumora_mend(text "${module}/${attachment}" addOriginal addMended)
    file(WRITE "${copy}/${attachment}.new" "${text}")
    configure_file("${copy}/${attachment}.new" "${copy}/${attachment}" COPYONLY)
    file(REMOVE "${copy}/${attachment}.new")

    # --- the focus coming back to a window --------------------------------------
    file(READ "${module}/${peer}" text)
    set(focusGainOriginal [=[
void ComponentPeer::handleFocusGain()
{
]=])
    set(focusGainMended [=[
void ComponentPeer::handleFocusGain()
{
    // Plumora: a component that took the keys while the system's focus was
    // on its way back (a click) keeps them.
    if (component.hasKeyboardFocus (true))
        return;

]=])
    plumora_mend(text "${module}/${peer}" focusGainOriginal focusGainMended)
    file(WRITE "${copy}/${peer}.new" "${text}")
    configure_file("${copy}/${peer}.new" "${copy}/${peer}" COPYONLY)
    file(REMOVE "${copy}/${peer}.new")

    # --- the module's source: JUCE's files by their module path, the mended
    # ones from the copy ---------------------------------------------------------
    set(mended "${windowing}" "${attachment}" "${peer}")
    file(READ "${original}" text)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    list(REMOVE_DUPLICATES includes)
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\"$" "\\1" included "${include}")
        if(EXISTS "${module}/${included}" AND NOT included IN_LIST mended)
            string(REPLACE "${include}" "#include <juce_gui_basics/${included}>" text "${text}")
        endif()
    endforeach()
    file(WRITE "${copy}/juce_gui_basics.cpp.new" "${text}")
    configure_file("${copy}/juce_gui_basics.cpp.new" "${copy}/juce_gui_basics.cpp" COPYONLY)
    file(REMOVE "${copy}/juce_gui_basics.cpp.new")
    list(TRANSFORM mended PREPEND "${module}/" OUTPUT_VARIABLE mendedOriginals)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" ${mendedOriginals})

    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    list(FIND sources "${original}" index)
    list(REMOVE_AT sources ${index})
    list(INSERT sources ${index} "${copy}/juce_gui_basics.cpp")
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
