#include "document/OutputRenderingScope.h"

#include "document/CEnvParam.h"

OutputRenderingScope::OutputRenderingScope()
{
    ++Env().m_outputRendering;
}

OutputRenderingScope::~OutputRenderingScope()
{
    --Env().m_outputRendering;
}
