#include "graphics/RenderContext.h"

#include "core/System.h"

namespace qb2xxemu {

void RenderContext::logError(const char* message) const
{
    if (system_)
        system_->log(LOG_ERROR, "%s", message);
}

void RenderContext::logErrorIndexOpcode(const char* format, int index, int opcode) const
{
    if (system_)
        system_->log(LOG_ERROR, format, index, opcode);
}

void RenderContext::beginTrace(int32_t* result, int32_t* size, int32_t x)
{
    traceX_ = x;
    traceResult_ = result;
    traceCapacity_ = *size;
    *size = 0;
    traceCount_ = size;
}

void RenderContext::endTrace()
{
    traceX_ = -1;
    traceResult_ = nullptr;
    traceCapacity_ = 0;
    idleCount_ = 0;
    traceCount_ = &idleCount_;
}

} // namespace qb2xxemu
