#include "graphics/RenderContext.h"

#include "core/System.h"

#include <cstdarg>

namespace qb2xxemu {

void RenderContext::logError(const char* format, ...) const
{
    if (!system_)
        return;
    va_list arguments;
    va_start(arguments, format);
    system_->logv(LOG_ERROR, format, arguments);
    va_end(arguments);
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
