// DisplayNodeHandle: what a node needs of the script handle that owns it.
// The handle owns its node; when the node is deleted by id (a delete command or
// a queued deletion) the handle is told to forget it without deleting it.
#pragma once

namespace vorel {

class DisplayNodeHandle {
public:
    // The node is being deleted by someone else: drop the pointer, delete nothing.
    virtual void forgetNode() = 0;

protected:
    ~DisplayNodeHandle() = default;
};

} // namespace vorel
