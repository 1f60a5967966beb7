// The modal About box.
#pragma once

#include <cstdint>

inline constexpr uint16_t AboutSaveSize = 30000;
extern uint8_t AboutSave[AboutSaveSize];
extern bool AboutClosed;

// The box's notice of rights, line by line, and the line that names the year
// and the holder of the rights.
inline constexpr int NoticeLineCount = 4;
extern const char* const NoticeLines[NoticeLineCount];
extern const char RightsLine[];

void ShowAbout();
