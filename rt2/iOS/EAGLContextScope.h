// EAGLContextScope: keeps the runtime's EAGL context apart from the host's.
// Entering puts the runtime's context (the one current when it last exited)
// in place of whatever is current; exiting records what the runtime left
// current and puts the host's back. Pairs may nest; only the outermost swaps.
//
// The contexts are borrowed: the runtime's lives in its screen GL context and
// the host's with the host, both beyond every enter/exit pair.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class EAGLContext;

class EAGLContextScope {
public:
    EAGLContextScope();

    void enterNativeContext();
    void exitNativeContext();

    EAGLContext* otherContext() const { return m_otherContext; }
    EAGLContext* myContext() const { return m_myContext; }

private:
    EAGLContext* m_otherContext;
    EAGLContext* m_myContext { nullptr };
    int m_depth { 0 };
};

} // namespace vorel
