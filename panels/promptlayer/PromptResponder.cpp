/*
 * Defines the virtual destructor, so a responder can be destroyed through a base pointer.
 */
#include "PromptResponder.h"

PromptResponder::~PromptResponder() = default;
