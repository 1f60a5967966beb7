// The page's sound: Web Audio for the PC speaker's square wave and the sound
// card's samples, and the output's rest while nothing sounds.
var PageAudio = (function () {
  'use strict';

  // The audio output rests after this long without a sound or a gesture.
  var kAudioRestMs = 3000;
  // What may still sound after the last sample: the output's own delay.
  var kAudioTailMs = 250;
  // How far ahead of the audio clock a speaker tone is placed, so that a
  // tone's start and stop keep their distance though the stop's timer may
  // come a few milliseconds late; short enough that a move's click starts
  // well within 20 ms of the release.
  var kToneLeadS = 0.01;
  // A start further ahead than this has lost its place on the audio clock.
  var kToneFarthestS = 0.25;
  // The lowest sample rate an AudioBuffer takes.
  var kLowestRate = 3000;
  // The highest sample rate an AudioBuffer takes.
  var kHighestRate = 384000;

  // The loudness of the speaker's square wave and of the card's loudest
  // sample, as the program's host hands them over: the window's.
  var speakerLevel = 0;
  var cardLevel = 0;

  var audio;  // undefined until asked, null when the browser has none
  var speakerGain = null;
  var cardGain = null;
  var oscillator = null;
  var toneOffset = null;  // audio clock minus host clock, in seconds
  var source = null;
  var gestureSeen = false;
  var ended = false;
  // When the last sound or gesture ends, by the page's clock (ms); an open
  // tone ends only when it is stopped.
  var busyUntilMs = 0;
  var samplesEndMs = 0;
  var restTimer = null;

  // What the page has played, for tests: tones started and sample buffers,
  // and the last tone's start: its place on the audio clock, that clock and
  // the page's at the call, and the audio's state then.
  var played = {tones: 0, samples: 0, lastTone: null};

  function stopRestTimer() {
    if (restTimer !== null) clearTimeout(restTimer);
    restTimer = null;
  }

  // A hidden tab's audio is suspended already: no timer to rest it then.
  function keepBusy(untilMs) {
    busyUntilMs = Math.max(busyUntilMs, untilMs);
    if (restTimer === null && !document.hidden) restTimer = setTimeout(rest, kAudioRestMs);
  }

  // A running context wakes the audio service for every buffer, silent or
  // not: it is suspended after a rest, while the tab is hidden and once the
  // program has ended, and resumed for the next gesture or sound.
  function rest() {
    restTimer = null;
    if (!audio || audio.state !== 'running') return;
    var left = busyUntilMs + kAudioRestMs - performance.now();
    if (oscillator) left = kAudioRestMs;
    if (left > 0) {
      restTimer = setTimeout(rest, left);
      return;
    }
    suspend();
  }

  function stopOscillator(at) {
    if (!oscillator) return;
    oscillator.stop(at);
    oscillator = null;
  }

  // The audio clock stands still while suspended: a tone still open stops
  // now, since a stop placed later would wait on that still clock, and the
  // next tone finds its place on it afresh.
  function suspend() {
    stopOscillator(audio.currentTime);
    toneOffset = null;
    audio.suspend().catch(function () {});
  }

  function wake() {
    if (!audio || audio.state !== 'suspended' || !gestureSeen || ended) return;
    if (document.hidden) return;
    audio.resume().catch(function () {});
  }

  function open() {
    var Context = window.AudioContext || window.webkitAudioContext;
    try {
      audio = Context ? new Context() : null;
    } catch (e) {
      audio = null;
    }
    if (!audio) return;
    speakerGain = audio.createGain();
    speakerGain.gain.value = speakerLevel;
    speakerGain.connect(audio.destination);
    cardGain = audio.createGain();
    cardGain.gain.value = cardLevel;
    cardGain.connect(audio.destination);
    // A context that may start without a gesture rests like any other.
    keepBusy(performance.now());
  }

  return {
    played: played,

    setLevels: function (speaker, card) {
      speakerLevel = speaker;
      cardLevel = card;
    },

    available: function () {
      if (audio === undefined) open();
      return !!audio;
    },

    // Browsers start audio only after a gesture. Each gesture also wakes a
    // resting context, so that it runs before the release that clicks.
    onGesture: function () {
      gestureSeen = true;
      if (!audio || ended) return;
      wake();
      keepBusy(performance.now());
    },

    // Hidden, the tab makes no sound and keeps no timer.
    onHidden: function () {
      stopRestTimer();
      if (audio && audio.state === 'running') suspend();
    },

    // The speaker: hz > 0 starts a square wave at host time timeS, 0 stops it.
    tone: function (hz, timeS) {
      if (!audio) return;
      var now = audio.currentTime;
      // Before the first gesture nothing may sound; after it the context may
      // still be resuming, and the tone sounds as soon as it runs.
      if (audio.state === 'closed' || (audio.state !== 'running' && !gestureSeen)) {
        stopOscillator(now);
        return;
      }
      wake();
      if (hz > 0) {
        var at = toneOffset === null ? -1 : timeS + toneOffset;
        // Only a start may move the clocks' offset, so a stop keeps the
        // tone's length.
        if (at < now || at > now + kToneFarthestS) {
          toneOffset = now + kToneLeadS - timeS;
          at = timeS + toneOffset;
        }
        stopOscillator(at);
        oscillator = audio.createOscillator();
        oscillator.type = 'square';
        oscillator.frequency.value = hz;
        oscillator.connect(speakerGain);
        oscillator.onended = function () { this.disconnect(); };
        oscillator.start(at);
        played.tones++;
        played.lastTone = {at: at, currentTime: now, calledAtMs: performance.now(),
                           state: audio.state};
        keepBusy(performance.now());
      } else if (oscillator) {
        // A tone with no place on the clock any more stops at once.
        var stop = toneOffset === null ? now : Math.max(now, timeS + toneOffset);
        stopOscillator(stop);
        keepBusy(performance.now() + (stop - now) * 1000);
      }
    },

    // The card: 8-bit unsigned mono samples, replacing what was playing.
    playSamples: function (bytes, rate) {
      if (!audio || audio.state === 'closed') return;
      if (source) {
        source.stop();
        source = null;
      }
      // Without a gesture yet the sound would come out late, at the first one.
      if (audio.state !== 'running' && !gestureSeen) return;
      if (bytes.length === 0 || rate > kHighestRate) return;
      wake();
      var repeat = rate < kLowestRate ? Math.ceil(kLowestRate / rate) : 1;
      var buffer = audio.createBuffer(1, bytes.length * repeat, rate * repeat);
      var data = buffer.getChannelData(0);
      for (var i = 0; i < bytes.length; i++) {
        var value = (bytes[i] - 128) / 128;
        for (var r = 0; r < repeat; r++) data[i * repeat + r] = value;
      }
      source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(cardGain);
      source.onended = function () { this.disconnect(); };
      source.start();
      played.samples++;
      samplesEndMs = performance.now() + bytes.length * 1000 / rate;
      keepBusy(samplesEndMs);
    },

    state: function () { return audio ? audio.state : 'none'; },

    // The audio clock against the page's, for tests: when a tone placed on
    // the audio clock comes out.
    clock: function () {
      if (!audio) return null;
      var stamp = audio.getOutputTimestamp();
      return {contextTime: stamp.contextTime, performanceTime: stamp.performanceTime,
              currentTime: audio.currentTime, now: performance.now()};
    },

    // The program has ended: what it started playing may still sound, and
    // then the output closes.
    end: function () {
      ended = true;
      stopRestTimer();
      if (!audio) return;
      var close = function () { audio.close().catch(function () {}); };
      setTimeout(close, Math.max(0, samplesEndMs - performance.now()) + kAudioTailMs);
    },
  };
})();
