// The sound probe and the start-up dialogue on the text console.
#pragma once

#include <cstdint>

// The key last read at the K/P prompt.
extern uint8_t PromptKey;

void ProbeSound();
