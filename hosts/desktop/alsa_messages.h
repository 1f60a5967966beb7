// ALSA's library writes its own complaints to standard error: on a machine
// without a sound card, eight "ALSA lib ..." lines as SDL tries it and
// before the game asks its start-up question. The game says what it found
// in its own words, so they are silenced.
#pragma once

namespace hosts::desktop {

// Loads the library, when SDL may use it, before SDL does (SDL then gets
// this copy) and gives it a handler that drops its messages. Any thread,
// before SDL's audio starts; does nothing where the library is missing.
void SilenceAlsaMessages();

}  // namespace hosts::desktop
