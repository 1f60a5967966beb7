// The page's side of the browser host: the text panel that stands for the
// PC's text screen, the screen's two canvases (the frame and, above it, the
// mouse cursor) and their fit to the window, the pointer on them, the waits
// of the program, and Web Audio for the speaker and the sound card. The C++
// host calls in through Page.
var Page = (function () {
  'use strict';

  var kWidth = 640;
  var kHeight = 480;
  // The text screen: 80 columns, 25 rows, scrolling up past the last row.
  var kColumns = 80;
  var kRows = 25;
  // Room left around the screen, in CSS pixels.
  var kMargin = 8;
  // The text panel's font size where 80 columns fit; narrower windows get a
  // smaller font instead of a sideways scroll.
  var kPanelFontPx = 16;
  // Whole device pixels per screen pixel keep the screen sharp; they are
  // taken while they fill at least this share of the width or height that a
  // fractional scale would.
  var kSharpShare = 0.8;
  // The audio output rests after this long without a sound or a gesture.
  var kAudioRestMs = 3000;
  // What may still sound after the last sample: the output's own delay.
  var kAudioTailMs = 250;
  // How far ahead of the audio clock a speaker tone is placed, so that a
  // tone's start and stop keep their distance though the stop's timer may
  // come a few milliseconds late; short enough that a move's click starts
  // well within 20 ms of the release.
  var kToneLeadS = 0.01;
  // The loudness of the speaker's square wave and of the card's loudest
  // sample, as the program's host hands them over: the window's.
  var speakerLevel = 0;
  var cardLevel = 0;
  // The lowest sample rate an AudioBuffer takes.
  var kLowestRate = 3000;

  function byId(id) { return document.getElementById(id); }

  // --- The text panel -----------------------------------------------------

  var lines = [[]];
  var row = 0;
  var column = 0;

  function newLine() {
    row++;
    if (row >= kRows) {
      lines.shift();
      row = kRows - 1;
    }
    while (lines.length <= row) lines.push([]);
  }

  function putCharacter(code) {
    var line = lines[row];
    while (line.length < column) line.push(' ');
    line[column] = String.fromCharCode(code);
    column++;
    if (column === kColumns) {
      column = 0;
      newLine();
    }
  }

  function writeByte(code) {
    if (code === 13) {
      column = 0;
    } else if (code === 10) {
      newLine();  // one line down, same column
    } else if (code === 8) {
      if (column > 0) column--;
    } else if (code === 9) {
      column = Math.min(kColumns - 1, (column + 8) & ~7);
    } else if (code >= 32) {
      putCharacter(code);  // bytes as Latin-1
    }
  }

  function lineText(line) { return line.join(''); }

  // The panel's text, the cursor (drawn by the style sheet) at its place.
  function renderConsole() {
    var panel = byId('console');
    var before = lines.slice(0, row).map(lineText);
    var current = lines[row];
    var head = lineText(current.slice(0, column));
    while (head.length < column) head += ' ';
    before.push(head);
    var after = [lineText(current.slice(column))].concat(lines.slice(row + 1).map(lineText));
    var cursor = document.createElement('span');
    cursor.className = 'cursor';
    panel.replaceChildren(document.createTextNode(before.join('\n')), cursor,
                          document.createTextNode(after.join('\n')));
  }

  function clearConsole() {
    lines = [[]];
    row = 0;
    column = 0;
    renderConsole();
  }

  // --- The screen ----------------------------------------------------------

  var frameContext = null;
  var cursorContext = null;
  // The mouse cursor, as the program's host hands it over: its hotspot the
  // top-left pixel.
  var cursorImage = null;
  var screenOpen = false;

  // Dirty area and cursor waiting for the next animation frame.
  var framePointer = 0;
  var dirty = null;
  var cursor = {visible: false, x: 0, y: 0};
  var drawnCursor = {visible: false, x: 0, y: 0};
  var frameRequested = false;
  var image = null;
  var imagePointer = 0;

  // 80 columns within the page's width: the font shrinks when they do not fit.
  function fitPanel() {
    var panel = byId('console');
    panel.style.fontSize = '';
    var room = document.documentElement.clientWidth - 2 * kMargin;
    var width = panel.getBoundingClientRect().width;
    if (width > room && width > 0) {
      // Tenths of a pixel, rounded down: glyph widths do not scale exactly.
      var size = Math.floor(kPanelFontPx * room / width * 10) / 10;
      panel.style.fontSize = size + 'px';
    }
  }

  function shownHeight(id) {
    var element = byId(id);
    if (getComputedStyle(element).display === 'none') return 0;
    return element.getBoundingClientRect().height + kMargin;
  }

  // The screen as large as the window allows below the panel and above the
  // buttons: whole device pixels per screen pixel where they fill most of
  // that room, a fractional scale where they would leave much of it empty
  // (a phone).
  function fit() {
    fitPanel();
    if (!screenOpen) return;
    var screen = byId('screen');
    var ratio = window.devicePixelRatio || 1;
    var width = document.documentElement.clientWidth - 2 * kMargin;
    var height = window.innerHeight - shownHeight('console') - shownHeight('bar') - 2 * kMargin;
    var fractional = Math.max(1 / ratio, Math.min(width / kWidth, height / kHeight));
    var whole = Math.floor(fractional * ratio) / ratio;
    var scale = whole >= kSharpShare * fractional ? whole : fractional;
    screen.style.width = (kWidth * scale) + 'px';
    screen.style.height = (kHeight * scale) + 'px';
  }

  function drawCursor() {
    if (cursor.visible === drawnCursor.visible && cursor.x === drawnCursor.x &&
        cursor.y === drawnCursor.y) {
      return;
    }
    if (drawnCursor.visible) {
      cursorContext.clearRect(drawnCursor.x, drawnCursor.y, cursorImage.width, cursorImage.height);
    }
    if (cursor.visible) cursorContext.drawImage(cursorImage, cursor.x, cursor.y);
    drawnCursor = {visible: cursor.visible, x: cursor.x, y: cursor.y};
  }

  function blit() {
    frameRequested = false;
    if (!screenOpen) return;
    if (dirty) {
      // A view of the host's frame in the module's memory: no copy.
      if (!image || image.data.buffer !== HEAPU8.buffer || imagePointer !== framePointer) {
        image = new ImageData(
            new Uint8ClampedArray(HEAPU8.buffer, framePointer, kWidth * kHeight * 4), kWidth,
            kHeight);
        imagePointer = framePointer;
      }
      frameContext.putImageData(image, 0, 0, dirty.x1, dirty.y1, dirty.x2 - dirty.x1 + 1,
                                dirty.y2 - dirty.y1 + 1);
      dirty = null;
      api.blits++;
      if (api.firstFrameMs === null) api.firstFrameMs = performance.now();
    }
    drawCursor();
  }

  // --- The program's waits -------------------------------------------------

  // The program waits through waitInput; the next input, the deadline or the
  // tab coming back ends the wait. While the tab is hidden no timer runs, so
  // the page costs nothing then and the game goes on once it shows again.
  var endWait = null;
  var waitTimer = null;

  function stopWaitTimer() {
    if (waitTimer === null) return;
    clearTimeout(waitTimer);
    waitTimer = null;
  }

  function finishWait() {
    stopWaitTimer();
    var resolve = endWait;
    endWait = null;
    if (resolve) resolve();
  }

  // --- Audio ---------------------------------------------------------------

  var audio;  // undefined until asked, null when the browser has none
  var speakerGain = null;
  var cardGain = null;
  var oscillator = null;
  var toneOffset = null;  // audio clock minus host clock, in seconds
  var source = null;
  var gestureSeen = false;
  var programEnded = false;
  // When the last sound or gesture ends, by the page's clock (ms); an open
  // tone ends only when it is stopped.
  var busyUntilMs = 0;
  var samplesEndMs = 0;
  var restTimer = null;

  function stopRestTimer() {
    if (restTimer !== null) clearTimeout(restTimer);
    restTimer = null;
  }

  // A hidden tab's audio is suspended already: no timer to rest it then.
  function keepAudioBusy(untilMs) {
    busyUntilMs = Math.max(busyUntilMs, untilMs);
    if (restTimer === null && !document.hidden) restTimer = setTimeout(restAudio, kAudioRestMs);
  }

  // A running context wakes the audio service for every buffer, silent or
  // not: it is suspended after a rest, while the tab is hidden and once the
  // program has ended, and resumed for the next gesture or sound.
  function restAudio() {
    restTimer = null;
    if (!audio || audio.state !== 'running') return;
    var left = busyUntilMs + kAudioRestMs - performance.now();
    if (oscillator) left = kAudioRestMs;
    if (left > 0) {
      restTimer = setTimeout(restAudio, left);
      return;
    }
    suspendAudio();
  }

  // The audio clock stands still while suspended: the next tone finds its
  // place on it afresh.
  function suspendAudio() {
    toneOffset = null;
    audio.suspend().catch(function () {});
  }

  function wakeAudio() {
    if (!audio || audio.state !== 'suspended' || !gestureSeen || programEnded) return;
    if (document.hidden) return;
    audio.resume().catch(function () {});
  }

  // Browsers start audio only after a gesture. Each gesture also wakes a
  // resting context, so that it runs before the release that clicks.
  function onGesture() {
    gestureSeen = true;
    if (!audio || programEnded) return;
    wakeAudio();
    keepAudioBusy(performance.now());
  }

  function stopOscillator(at) {
    if (!oscillator) return;
    oscillator.stop(at);
    oscillator = null;
  }

  // --- The pointer ---------------------------------------------------------

  // DOM buttons (0 left, 1 middle, 2 right) and their bits in `buttons`.
  var kButtonBits = [1, 4, 2];
  var buttonsDown = [false, false, false];

  // Mouse, touch and pen alike: the primary pointer's buttons as they change,
  // at the point where they change. A press takes the pointer, so that the
  // moves and the release are seen wherever they happen.
  function onPointer(event) {
    if (!screenOpen || programEnded || !event.isPrimary) return;
    var screen = byId('screen');
    var p = api.toScreen(event.clientX, event.clientY);
    var captured = screen.hasPointerCapture(event.pointerId);
    var anyDown = buttonsDown.indexOf(true) >= 0;
    if (event.type === 'pointerdown' && !p.inside) return;
    if (event.type === 'pointermove' && !p.inside && !captured && !anyDown) return;
    event.preventDefault();
    var buttons = event.type === 'pointercancel' ? 0 : event.buttons;
    var changed = false;
    for (var b = 0; b < kButtonBits.length; b++) {
      var down = (buttons & kButtonBits[b]) !== 0;
      if (down === buttonsDown[b]) continue;
      // A press only on the screen; a release wherever it comes.
      if (down && !p.inside) continue;
      buttonsDown[b] = down;
      changed = true;
      if (down) {
        if (!captured) {
          screen.setPointerCapture(event.pointerId);
          captured = true;
        }
        screen.focus({preventScroll: true});
      } else {
        api.releasedAtMs = event.timeStamp;
      }
      _WebPointerButton(b, down ? 1 : 0, p.x, p.y);
    }
    if (!changed) _WebPointerMove(p.x, p.y);
  }

  // --- What the host calls -------------------------------------------------

  var api = {
    // What the page has done, for tests: frames blitted, tones started and
    // sample buffers played, and the program's exit code once it ended.
    blits: 0,
    // When the first frame was blitted, by the page's clock (ms).
    firstFrameMs: null,
    tones: 0,
    samples: 0,
    exitCode: null,
    // When the last release was (page clock, ms), and for each tone started
    // its place on the audio clock, that clock and the page's at the call,
    // and the audio's state then: the click's delay after the release.
    releasedAtMs: null,
    toneStarts: [],

    // The mouse cursor's pixels, red, green, blue, alpha row by row.
    setCursor: function (rgba, width, height) {
      var canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.getContext('2d').putImageData(
          new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width,
                        height), 0, 0);
      cursorImage = canvas;
    },

    setAudioLevels: function (speaker, card) {
      speakerLevel = speaker;
      cardLevel = card;
    },

    openScreen: function () {
      var frame = byId('frame');
      frameContext = frame.getContext('2d', {alpha: false});
      cursorContext = byId('pointer').getContext('2d');
      if (!frameContext || !cursorContext) return false;
      frameContext.fillStyle = '#000';
      frameContext.fillRect(0, 0, kWidth, kHeight);
      cursorContext.clearRect(0, 0, kWidth, kHeight);
      drawnCursor = {visible: false, x: 0, y: 0};
      byId('screen').hidden = false;
      document.body.classList.add('graphics');
      screenOpen = true;
      fit();
      byId('screen').focus({preventScroll: true});
      return true;
    },

    // Back to text mode: the text screen cleared, the cursor at the top left.
    closeScreen: function () {
      screenOpen = false;
      dirty = null;
      byId('screen').hidden = true;
      document.body.classList.remove('graphics');
      buttonsDown = [false, false, false];
      clearConsole();
    },

    consoleWrite: function (bytes) {
      for (var i = 0; i < bytes.length; i++) writeByte(bytes[i]);
      renderConsole();
      fit();
    },

    // The text panel as lines, trailing empty lines left out.
    consoleText: function () {
      var text = lines.map(lineText);
      while (text.length > 1 && text[text.length - 1] === '') text.pop();
      return text;
    },

    queueFrame: function (pointer, x1, y1, x2, y2, cursorVisible, cursorX, cursorY) {
      framePointer = pointer;
      if (x1 <= x2 && y1 <= y2) {
        if (!dirty) {
          dirty = {x1: x1, y1: y1, x2: x2, y2: y2};
        } else {
          dirty.x1 = Math.min(dirty.x1, x1);
          dirty.y1 = Math.min(dirty.y1, y1);
          dirty.x2 = Math.max(dirty.x2, x2);
          dirty.y2 = Math.max(dirty.y2, y2);
        }
      }
      cursor = {visible: cursorVisible, x: cursorX, y: cursorY};
      if (!frameRequested) {
        frameRequested = true;
        requestAnimationFrame(blit);
      }
    },

    // A page point in screen pixels, clamped; inside tells whether it lies
    // over the shown screen.
    toScreen: function (clientX, clientY) {
      var rect = byId('screen').getBoundingClientRect();
      if (!screenOpen || rect.width === 0 || rect.height === 0) return {x: 0, y: 0, inside: false};
      var x = Math.floor((clientX - rect.left) * kWidth / rect.width);
      var y = Math.floor((clientY - rect.top) * kHeight / rect.height);
      var inside = x >= 0 && y >= 0 && x < kWidth && y < kHeight;
      return {
        x: Math.min(kWidth - 1, Math.max(0, x)),
        y: Math.min(kHeight - 1, Math.max(0, y)),
        inside: inside,
      };
    },

    hasSelection: function () {
      var selection = window.getSelection();
      return !!selection && !selection.isCollapsed && String(selection).length > 0;
    },

    audioAvailable: function () {
      if (audio === undefined) {
        var Context = window.AudioContext || window.webkitAudioContext;
        try {
          audio = Context ? new Context() : null;
        } catch (e) {
          audio = null;
        }
        if (audio) {
          speakerGain = audio.createGain();
          speakerGain.gain.value = speakerLevel;
          speakerGain.connect(audio.destination);
          cardGain = audio.createGain();
          cardGain.gain.value = cardLevel;
          cardGain.connect(audio.destination);
          // A context that may start without a gesture rests like any other.
          keepAudioBusy(performance.now());
        }
      }
      return !!audio;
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
      wakeAudio();
      if (hz > 0) {
        var at = toneOffset === null ? -1 : timeS + toneOffset;
        // Only a start may move the clocks' offset, so a stop keeps the
        // tone's length.
        if (at < now || at > now + 0.25) {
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
        api.tones++;
        api.toneStarts.push({at: at, currentTime: now, calledAtMs: performance.now(),
                             state: audio.state});
        keepAudioBusy(performance.now());
      } else if (oscillator) {
        var stop = Math.max(now, timeS + toneOffset);
        stopOscillator(stop);
        keepAudioBusy(performance.now() + (stop - now) * 1000);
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
      if (bytes.length === 0 || rate > 384000) return;
      wakeAudio();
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
      api.samples++;
      samplesEndMs = performance.now() + bytes.length * 1000 / rate;
      keepAudioBusy(samplesEndMs);
    },

    audioState: function () { return audio ? audio.state : 'none'; },

    // The audio clock against the page's, for tests: when a tone placed on
    // the audio clock comes out.
    audioClock: function () {
      if (!audio) return null;
      var stamp = audio.getOutputTimestamp();
      return {contextTime: stamp.contextTime, performanceTime: stamp.performanceTime,
              currentTime: audio.currentTime, now: performance.now()};
    },

    // The program's wait: until the next input or ms milliseconds.
    waitInput: function (ms) {
      return new Promise(function (resolve) {
        finishWait();
        endWait = resolve;
        if (!document.hidden) waitTimer = setTimeout(finishWait, ms);
      });
    },

    // New input for the program: its wait ends.
    wake: function () { finishWait(); },

    // The program has ended; what it started playing may still sound, and
    // then the audio output closes.
    shutdown: function (exitCode) {
      programEnded = true;
      finishWait();
      stopRestTimer();
      if (audio) {
        var closeAudio = function () { audio.close().catch(function () {}); };
        setTimeout(closeAudio, Math.max(0, samplesEndMs - performance.now()) + kAudioTailMs);
      }
      if (screenOpen) {
        cursor = {visible: false, x: 0, y: 0};
        drawCursor();
        byId('screen').style.cursor = 'auto';
      }
      api.exitCode = exitCode;
      document.body.dataset.exitCode = String(exitCode);
      document.body.classList.add('ended');
      byId('again').hidden = false;
    },
  };

  // --- Fullscreen, the tab, an update -------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function () {
      // Phones turn to the screen's shape where they let a page ask.
      var orientation = window.screen.orientation;
      if (orientation && orientation.lock) {
        orientation.lock('landscape').catch(function () {});
      }
    }).catch(function () {});
  }

  function onFullscreenChange() {
    var full = !!document.fullscreenElement;
    document.body.classList.toggle('fullscreen', full);
    byId('fullscreen').setAttribute('aria-pressed', full ? 'true' : 'false');
    fit();
  }

  // Hidden, the tab does nothing: no timer for the program's wait, the audio
  // suspended. Shown again, the program looks at its clock and goes on.
  function onVisibilityChange() {
    if (document.hidden) {
      stopWaitTimer();
      stopRestTimer();
      if (audio && audio.state === 'running') suspendAudio();
    } else {
      finishWait();
    }
  }

  // A new build waits in its service worker until no page of the old one
  // runs; "Znova" lets it take over before the page loads again.
  function again() {
    var workers = navigator.serviceWorker;
    if (!workers) {
      location.reload();
      return;
    }
    workers.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting) {
        location.reload();
        return;
      }
      workers.addEventListener('controllerchange', function () { location.reload(); });
      registration.waiting.postMessage('activate');
    }).catch(function () { location.reload(); });
  }

  // The page works offline once loaded: its service worker keeps the page,
  // the script and the module. Pages opened from files have none.
  function registerServiceWorker() {
    if (!navigator.serviceWorker || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }

  var screenElement = byId('screen');
  ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (type) {
    screenElement.addEventListener(type, onPointer);
  });
  window.addEventListener('pointerdown', onGesture, true);
  window.addEventListener('keydown', onGesture, true);
  window.addEventListener('resize', fit);
  document.addEventListener('visibilitychange', onVisibilityChange);
  document.addEventListener('fullscreenchange', onFullscreenChange);
  // The right button is the PC's, not the browser's menu.
  screenElement.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  byId('again').addEventListener('click', again);
  var fullscreenButton = byId('fullscreen');
  fullscreenButton.hidden = !document.fullscreenEnabled;
  fullscreenButton.addEventListener('click', toggleFullscreen);
  renderConsole();
  fit();
  registerServiceWorker();

  // Tests and the curious look in here.
  window.pulvaneta = api;
  return api;
})();

// The page says what went wrong rather than stay blank: the module missing
// or damaged, or the program stopped by a fault of its own.
Module['onRuntimeInitialized'] = function () {
  document.getElementById('status').hidden = true;
};
Module['onAbort'] = function (what) {
  var started = Module['calledRun'];
  var status = document.getElementById('status');
  status.textContent = (started ? 'Program zlyhal: ' : 'Hru sa nepodarilo spustit: ') + what;
  status.className = 'error';
  status.hidden = false;
  document.getElementById('again').hidden = false;
};
