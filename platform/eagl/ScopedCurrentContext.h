// ScopedCurrentContext: makes a context current for one scope and puts the
// context that was current before (or none) back when the scope ends.
#pragma once

#include "platform/eagl/EAGLContext.h"

namespace vorel {

class ScopedCurrentContext {
public:
    // REQUIRES: the previously current context outlives the scope.
    explicit ScopedCurrentContext(EAGLContext* context)
        : m_previous(EAGLContext::currentContext())
        , m_isCurrent(EAGLContext::setCurrentContext(context))
    {
    }
    ~ScopedCurrentContext() { EAGLContext::setCurrentContext(m_previous); }
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

    // Whether the context given to the constructor became current.
    bool isCurrent() const { return m_isCurrent; }

private:
    EAGLContext* m_previous;
    bool m_isCurrent;
};

} // namespace vorel
