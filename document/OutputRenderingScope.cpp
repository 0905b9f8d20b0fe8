/*
 * Keeps counts instead of flags, so with nested scopes Active() stays true on the thread until the
 * outermost one ends.
 */
#include "document/OutputRenderingScope.h"

#include "document/CEnvParam.h"

namespace {

thread_local int t_outputScopes = 0;

} // namespace

OutputRenderingScope::OutputRenderingScope()
{
    ++t_outputScopes;
    ++Env().m_outputRendering;
}

OutputRenderingScope::~OutputRenderingScope()
{
    --Env().m_outputRendering;
    --t_outputScopes;
}

bool OutputRenderingScope::Active()
{
    return t_outputScopes > 0;
}
