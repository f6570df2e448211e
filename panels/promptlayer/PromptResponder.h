#pragma once

#include "PromptRequest.h"
#include "promptlayer_export.h"

// Answers prompts in place of the user. Tests install one with
// Prompt::setResponder; without one the real dialogs are shown.
class PROMPTLAYER_EXPORT PromptResponder
{
public:
    virtual ~PromptResponder();
    virtual PromptAnswer answer(const PromptRequest& request) = 0;
};
