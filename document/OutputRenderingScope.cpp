#include "document/OutputRenderingScope.h"

#include "document/CEnvParam.h"

OutputRenderingScope::OutputRenderingScope()
{
    Env().m_outputRendering = 1;
}

OutputRenderingScope::~OutputRenderingScope()
{
    Env().m_outputRendering = 0;
}
