#pragma once

#include <PromptResponder.h>

// With LOOMWRIGHT_UNATTENDED=1 in the environment (scripted runs, the
// start-up checks) no dialog waits for a user: each question is written to
// the log and answered with OK, or refused where OK is not offered.
class UnattendedPrompts : public PromptResponder
{
public:
    PromptAnswer answer(const PromptRequest& request) override;
};
