// What holds after any game on the scripted host, whatever its input: shared
// by the random-stream tests, the fuzz target of the whole game and the soak.
// The move rule itself is followed by RuleWatchingHost, at every poll.
// Each check gives an empty text when it holds, else what is wrong.
#pragma once

#include <string>

#include "support/move_model.h"
#include "support/scripted_host.h"

namespace testing_host {

// The hole and the 88 tiles stand on 89 different cells, each a cell of the
// grid or the extra cell.
std::string BoardFault();

// Every accepted move was counted and clicked once: the counter, a signed
// 16-bit number, shows the clicks heard.
std::string MoveCountFault(long clicks_heard);

// The 3000 Hz clicks that reached the host's audio output.
long ClicksHeard(const ScriptedHost& host);

// After the main loop ended: every hide of the cursor had its show, and the
// frames presented only where the framebuffer changed add up to it.
std::string EndOfGameFault(const ScriptedHost& host);

// All of the above that apply to a finished run with this exit code: the
// board once it was laid out, the clicks when the host had an audio output,
// the end of the game when the main loop quit.
std::string WholeGameFault(const ScriptedHost& host, int exit_code, long clicks_heard);

// Follows every move against the move rule (tests/move_model.h), for the
// point the main loop's tile tests read, at each of the program's polls.
class RuleWatchingHost : public ScriptedHost {
 public:
  move_model::MoveFollower follower{move_model::StartBoard()};
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override;
};

}  // namespace testing_host
