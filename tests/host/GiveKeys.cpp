// The keys given to a window as a user has them (X only: the Windows host
// test has no private X display).

#include "host/HostedEditorWindow.h"
#include "host/XServer.h"

namespace plumora::test
{

std::string giveKeysTo (unsigned long window)
{
    if (! xserver::windowManagerRuns())
        return xserver::focusWindow (window);
    return awaitCondition ([window] { return xserver::hasFocus (window); }) ? "" : "the window manager gave the window no focus within 10 s";
}

} // namespace plumora::test
