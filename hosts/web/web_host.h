// The host of the browser build: the page's canvas, its text panel, its
// pointer and keyboard, and Web Audio. The program's blocking loops run under
// ASYNCIFY: every wait hands the browser its turn until the next input or the
// wait's deadline, whichever comes first, and the browser's event callbacks,
// which run only while the program waits, just queue events and end the wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/input_journal.h"
#include "platform/event_ring.h"
#include "platform/host.h"

namespace hosts::web {

class WebHost : public platform::Host {
 public:
  // Hooks the page's mouse, keyboard and focus events, and takes the journal
  // of the game the page kept, if any, to play it again before the first
  // frame.
  void Start();

  uint64_t NowUs() override;
  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override;
  bool OpenWindow() override;
  void CloseWindow() override;
  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override;
  uint32_t FrameIntervalUs() override { return kFrameIntervalUs; }
  bool OpenAudio() override;
  void SpeakerTone(uint16_t hz, uint64_t time_us) override;
  void PlaySamples(const uint8_t* samples, size_t count, double rate_hz) override;
  bool ConsoleOut(const char* bytes, size_t count) override;
  void Shutdown(int exit_code) override;

  // Called by the page's event callbacks.
  void Queue(const platform::HostEvent& event);
  // A press of the screen: a move to the point first when the pointer was
  // elsewhere, as a touch or a pen comes down where the pointer was not.
  void Press(platform::MouseButton button, int16_t x, int16_t y);
  void PointerAt(int16_t x, int16_t y) { pointer_x_ = x, pointer_y_ = y; }
  int16_t pointer_x() const { return pointer_x_; }
  int16_t pointer_y() const { return pointer_y_; }
  bool AnyButtonDown() const { return buttons_down_ != 0; }
  bool ButtonDown(int button_bit) const { return (buttons_down_ & button_bit) != 0; }
  void SetButtonDown(int button_bit, bool down);
  // The page has blitted every change handed over so far.
  void FrameShown();

 private:
  // The page's animation frames come at the display's rate; 60 Hz is the
  // common one, and the page never blits more often than its frames anyway.
  static constexpr uint32_t kFrameIntervalUs = 16667;

  // Lets the browser run until the next input or for ms milliseconds.
  void Sleep(uint32_t ms);
  // The next event for the PC, if one may go now.
  bool TakeEvent(platform::HostEvent& event);
  // Whether a press queued right behind a move still waits for the PC to
  // have read the move (see WaitEvent).
  bool PressHeld();
  // An input for the PC, after those queued.
  void QueueForPc(const platform::HostEvent& event);
  // The page's journal of this game, read and checked.
  void LoadJournal();
  // While the journal plays: its inputs due by the host's clock queued, a
  // wait passed at once. False once the journal has played.
  bool ReplayWaitEvent(platform::HostEvent& event, uint32_t timeout_us, bool& taken);
  void QueueDueInputs();
  // The journal has played: the clock goes on from its time, the frame is
  // shown, and the page's input comes.
  void EndReplay();

  // What changed since the page's last blit.
  platform::DirtyRegion unshown_;
  // Input from the page's callbacks, waiting for the PC to take it.
  platform::HostEventQueue events_;
  uint64_t last_sleep_us_ = 0;
  // A move went to the PC, and the polls since that found nothing more.
  bool move_taken_ = false;
  int empty_polls_since_move_ = 0;
  int16_t pointer_x_ = 0;
  int16_t pointer_y_ = 0;
  int buttons_down_ = 0;
  // The game's input, into the page's journal.
  common::JournalWriter journal_;
  // The journal being played, and the next of its inputs.
  std::vector<common::JournalEntry> replay_;
  size_t replay_next_ = 0;
  uint64_t replay_next_us_ = 0;
  // When the last input played came, and the polls in a row without a wait.
  uint64_t replay_last_us_ = 0;
  int replay_busy_polls_ = 0;
  double replay_began_ms_ = 0;
  // The game's start on the host's clock, as the journal has it.
  uint64_t journal_start_us_ = 0;
  bool replaying_ = false;
  // The host's clock while the journal plays; then the page's clock plus
  // clock_offset_us_, so that it goes on from there.
  uint64_t replay_now_us_ = 0;
  int64_t clock_offset_us_ = 0;
  // What the frames presented while the journal played changed, shown once.
  platform::DirtyRegion replay_dirty_;
  const uint8_t* replay_framebuffer_ = nullptr;
  platform::CursorState replay_cursor_;
  bool audio_asked_ = false;
  bool audio_available_ = false;
  bool window_open_ = false;
};

}  // namespace hosts::web
