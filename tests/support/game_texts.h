// The program's console texts, byte for byte, as the tests expect them.
#pragma once

#include <string>

namespace game_texts {

// With a sound output the card answers the probe.
inline constexpr char kCardLine[] = " Zvukova karta bola uspesne zavedena.\r\n";
// Without one, the prompt; the cursor stays after its last line.
inline constexpr char kPrompt[] =
    " Zvukova karta nie je zavedena.\r\n"
    "  K = koniec\r\n"
    "  P = pokracovat";
inline constexpr char kQuitAnswer[] = "\r\n\n Ukoncujem Pulvanetu for DOS 0.9...\r\n";
inline constexpr char kSpeakerAnswer[] = "\r\n\n Zavadzam PC speaker...\r\n";
inline constexpr char kExitLines[] =
    "Pulvaneta for DOS 0.9\r\n"
    "Naprogramovali K.O.V.programs v roku 1996 [http://kovprograms.sk]\r\n";
inline constexpr char kBreak[] = "^C\r\n";

// Whether the console's bytes end with these.
inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace game_texts
