/*
 * Defines the interface's virtual destructor out of line, in this library.
 */
#include "PreviewHost.h"

PreviewHost::~PreviewHost() = default;
