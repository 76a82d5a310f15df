#include "UserFiles.h"

namespace plumora::UserFiles
{

juce::File folder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoth").getChildFile ("Plumora");
}

bool replaceWithText (const juce::File& target, const juce::String& text, const char* lineEnding)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;
    // juce::File::replaceWithText ignores a failed write and would put a cut
    // file in place: every step is checked here.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    juce::int64 written = 0;
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.writeText (text, false, false, lineEnding))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
        written = out.getPosition();
    }
    // A flush that writes only part of the buffer (a disk filling up) sets
    // no error on the stream: the file's size tells.
    return temporary.getFile().getSize() == written && temporary.overwriteTargetFileWithTemporary();
}

} // namespace plumora::UserFiles
