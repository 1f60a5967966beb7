// The modal About box.
#pragma once

#include <cstdint>

inline constexpr uint16_t AboutSaveSize = 30000;
extern uint8_t AboutSave[AboutSaveSize];
extern bool AboutClosed;

void ShowAbout();
