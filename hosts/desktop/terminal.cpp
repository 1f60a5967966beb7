#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace hosts::desktop {
namespace {

bool started = false;
bool input_is_terminal = false;
termios original_settings{};
// Raw mode is wanted now: after a stop (Ctrl-Z) and continue it is set again.
volatile sig_atomic_t raw_wanted = 0;
volatile sig_atomic_t raw_active = 0;
// Raw mode on a terminal that is not our controlling one (under setsid, a
// supervisor): its interrupt key would signal nobody, so it comes as a byte.
volatile sig_atomic_t interrupt_key_as_byte = 0;
// Lock-free, so that a handler on any thread may count.
std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The self-pipe: a signal handler writes a byte, so a wait in poll wakes.
int wake_read_fd = -1;
int wake_write_fd = -1;

termios RawSettings(bool controlling) {
  termios raw = original_settings;
  // Keys one by one, no echo, nothing taken by the line editor or flow
  // control; Ctrl-C still raises SIGINT, output is processed as before.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON));
  // Without a controlling terminal the kernel would swallow Ctrl-C, raising
  // nothing for us; it is read as a byte and taken as the interrupt.
  if (!controlling) raw.c_lflag &= static_cast<tcflag_t>(~ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Async-signal-safe: only terminal calls and plain stores.
void ApplyRaw() {
  pid_t foreground = tcgetpgrp(STDIN_FILENO);
  // No controlling terminal, or not this one: nobody can stop us for
  // touching it, and nobody else reads it as our job.
  bool controlling = foreground >= 0 || errno != ENOTTY;
  // From the background it would stop us (SIGTTOU) and take the shell's keys.
  if (controlling && foreground != getpgrp()) return;
  termios raw = RawSettings(controlling);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    interrupt_key_as_byte = controlling ? 0 : 1;
    raw_active = 1;
  }
}

void ApplyOriginal() {
  if (!input_is_terminal || !raw_active) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
  raw_active = 0;
  interrupt_key_as_byte = 0;
}

// Takes the interrupt key out of bytes read with signals off, counting each
// as an interrupt; gives how many bytes are left.
size_t TakeInterruptKeys(uint8_t* bytes, size_t count) {
  if (!interrupt_key_as_byte) return count;
  const cc_t interrupt_key = original_settings.c_cc[VINTR];
  if (interrupt_key == _POSIX_VDISABLE) return count;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == interrupt_key) {
      interrupts.fetch_add(1);
    } else {
      bytes[kept++] = bytes[i];
    }
  }
  return kept;
}

void Wake() {
  if (wake_write_fd < 0) return;
  int saved = errno;
  char byte = 1;
  ssize_t ignored = write(wake_write_fd, &byte, 1);
  (void)ignored;
  errno = saved;
}

void DrainWake() {
  char bytes[64];
  while (read(wake_read_fd, bytes, sizeof bytes) > 0) {
  }
}

// Sleeps until fd (none when negative) is readable, a signal wakes the
// self-pipe, or timeout_us pass; gives fd's poll events, 0 when it has none.
short SleepUntilReadable(int fd, uint64_t timeout_us) {
  pollfd fds[2] = {};
  nfds_t count = 0;
  if (wake_read_fd >= 0) {
    fds[count].fd = wake_read_fd;
    fds[count].events = POLLIN;
    ++count;
  }
  int fd_slot = -1;
  if (fd >= 0) {
    fd_slot = static_cast<int>(count);
    fds[count].fd = fd;
    fds[count].events = POLLIN;
    ++count;
  }
  timespec timeout{static_cast<time_t>(timeout_us / 1'000'000),
                   static_cast<long>(timeout_us % 1'000'000) * 1000};
  int ready = ppoll(fds, count, &timeout, nullptr);
  if (ready <= 0) return 0;
  // The wake bytes have done their work; the interrupt count tells what came.
  if (wake_read_fd >= 0 && (fds[0].revents & POLLIN)) DrainWake();
  return fd_slot < 0 ? 0 : fds[fd_slot].revents;
}

void OnInterrupt(int) {
  interrupts.fetch_add(1);
  Wake();
}

// SIGTERM, SIGHUP, SIGQUIT, SIGABRT: the terminal back as it was, then the signal's
// own end.
void OnEndingSignal(int signal_number) {
  ApplyOriginal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void InstallHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait interrupted by a signal returns and looks again.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it was; on continuing, raw
// again if the program was reading keys.
void OnStop(int) {
  int saved = errno;
  ApplyOriginal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  // The thread's own mask: sigprocmask is unspecified once other threads run.
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued here.
  InstallHandler(SIGTSTP, OnStop);
  if (raw_wanted) ApplyRaw();
  errno = saved;
}

void RestoreAtExit() {
  ApplyOriginal();
}

// A standard stream closed at the start keeps its number taken, so that no
// pipe, socket or file opened later becomes it: writes to a closed standard
// output still fail, and a closed standard input still reads as ended.
void ReserveClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Read-only for standard output: a write to it fails as to a closed one.
    int reserved = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (reserved >= 0 && reserved != fd) {
      dup2(reserved, fd);
      close(reserved);
    }
  }
}

}  // namespace

void TerminalStart() {
  if (started) return;
  started = true;
  ReserveClosedStandardStreams();
  input_is_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original_settings) == 0;

  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_fd = fds[0];
    wake_write_fd = fds[1];
  }
  signal(SIGPIPE, SIG_IGN);
  InstallHandler(SIGINT, OnInterrupt);
  InstallHandler(SIGTERM, OnEndingSignal);
  InstallHandler(SIGHUP, OnEndingSignal);
  InstallHandler(SIGQUIT, OnEndingSignal);
  InstallHandler(SIGABRT, OnEndingSignal);
  if (input_is_terminal) InstallHandler(SIGTSTP, OnStop);
  std::atexit(RestoreAtExit);
}

void TerminalSetRaw(bool raw) {
  raw_wanted = raw ? 1 : 0;
  if (!input_is_terminal) return;
  if (raw) {
    ApplyRaw();
  } else {
    ApplyOriginal();
  }
}

void TerminalRestore() {
  raw_wanted = 0;
  ApplyOriginal();
}

bool InterruptPending() {
  return interrupts.load() != 0;
}

bool TakeInterrupt() {
  int count = interrupts.load();
  while (count > 0 && !interrupts.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0;
}

SignalsBlockedForNewThreads::SignalsBlockedForNewThreads() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
    sigaddset(&set, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalsBlockedForNewThreads::~SignalsBlockedForNewThreads() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

TerminalWaitResult TerminalWait(uint64_t timeout_us, bool read_input, uint8_t* buffer,
                                size_t capacity, size_t& got) {
  got = 0;
  if (InterruptPending()) return TerminalWaitResult::Interrupt;
  short input_events = SleepUntilReadable(read_input ? STDIN_FILENO : -1, timeout_us);
  if (InterruptPending()) return TerminalWaitResult::Interrupt;
  if (input_events & POLLNVAL) return TerminalWaitResult::End;  // no standard input at all
  if (input_events & (POLLIN | POLLHUP | POLLERR)) {
    ssize_t n = read(STDIN_FILENO, buffer, capacity);
    if (n > 0) {
      got = TakeInterruptKeys(buffer, static_cast<size_t>(n));
      if (got > 0) return TerminalWaitResult::Bytes;
      return TerminalWaitResult::Interrupt;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return TerminalWaitResult::Timeout;
    return TerminalWaitResult::End;
  }
  return TerminalWaitResult::Timeout;  // a signal's EINTR counts as a short wait
}

void InterruptibleSleep(uint64_t timeout_us) {
  if (InterruptPending()) return;
  SleepUntilReadable(-1, timeout_us);
}

bool WaitReadable(int fd, uint64_t timeout_us) {
  if (InterruptPending()) return false;
  // A hang-up or an error is news to read as well: the read tells what it is.
  return (SleepUntilReadable(fd, timeout_us) & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

bool StdinIsTerminal() {
  return input_is_terminal;
}

bool WriteStdout(const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(STDOUT_FILENO, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace hosts::desktop
