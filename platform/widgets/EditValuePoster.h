// Editors that keep typed text apart from their value until they post it, so that a command can
// commit the focused editor's pending input before it runs.
#pragma once

namespace bcv {

/// Implemented by an editor widget (or the widget that owns an inner edit). Main thread.
class IEditValuePoster
{
public:
    virtual ~IEditValuePoster() = default;
    /// Makes the typed text the editor's value unless it already is; answers whether the value is now
    /// validated. An editor that refuses the text shows its own message and answers false.
    virtual bool PostEditValue() = 0;
};

} // namespace bcv
