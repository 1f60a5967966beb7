// The page's side of the browser host: the text panel that stands for the
// PC's text screen, the screen's two canvases (the frame and, above it, the
// mouse cursor), where the pointer lies on them, and Web Audio for the
// speaker and the sound card. The C++ host calls in through Page.
var Page = (function () {
  'use strict';

  var kWidth = 640;
  var kHeight = 480;
  // The text screen: 80 columns, 25 rows, scrolling up past the last row.
  var kColumns = 80;
  var kRows = 25;
  // Room left around the screen, in CSS pixels.
  var kMargin = 8;
  // How far ahead of the audio clock a speaker tone is placed, so that a
  // tone's start and stop keep their distance whatever the timers do.
  var kToneLeadS = 0.02;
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

  // The largest whole number of device pixels per screen pixel that fits the
  // window below the text panel; 1 at least.
  function fit() {
    var screen = byId('screen');
    var ratio = window.devicePixelRatio || 1;
    var panelHeight = byId('console').getBoundingClientRect().height;
    var width = document.documentElement.clientWidth - 2 * kMargin;
    var height = window.innerHeight - panelHeight - 3 * kMargin;
    var scale = Math.max(1, Math.floor(Math.min(width * ratio / kWidth, height * ratio / kHeight)));
    screen.style.width = (kWidth * scale / ratio) + 'px';
    screen.style.height = (kHeight * scale / ratio) + 'px';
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
    }
    drawCursor();
  }

  // --- Audio ---------------------------------------------------------------

  var audio;  // undefined until asked, null when the browser has none
  var speakerGain = null;
  var cardGain = null;
  var oscillator = null;
  var toneOffset = null;  // audio clock minus host clock, in seconds
  var source = null;
  var gestureSeen = false;

  // Browsers start audio only after a gesture: the first one resumes it.
  function onGesture() {
    gestureSeen = true;
    if (audio && audio.state === 'suspended') audio.resume().catch(function () {});
  }

  function stopOscillator(at) {
    if (!oscillator) return;
    oscillator.stop(at);
    oscillator = null;
  }

  // --- What the host calls -------------------------------------------------

  var api = {
    // What the page has done, for tests: frames blitted, tones started and
    // sample buffers played, and the program's exit code once it ended.
    blits: 0,
    tones: 0,
    samples: 0,
    exitCode: null,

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
      return true;
    },

    // Back to text mode: the text screen cleared, the cursor at the top left.
    closeScreen: function () {
      screenOpen = false;
      dirty = null;
      byId('screen').hidden = true;
      document.body.classList.remove('graphics');
      clearConsole();
    },

    consoleWrite: function (bytes) {
      for (var i = 0; i < bytes.length; i++) writeByte(bytes[i]);
      renderConsole();
      if (screenOpen) fit();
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
      } else if (oscillator) {
        stopOscillator(Math.max(now, timeS + toneOffset));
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
    },

    audioState: function () { return audio ? audio.state : 'none'; },

    // The program has ended; what it started playing may still sound.
    shutdown: function (exitCode) {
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

  window.addEventListener('pointerdown', onGesture, true);
  window.addEventListener('keydown', onGesture, true);
  window.addEventListener('resize', function () { if (screenOpen) fit(); });
  // The right button is the PC's, not the browser's menu.
  byId('screen').addEventListener('contextmenu', function (event) { event.preventDefault(); });
  byId('again').addEventListener('click', function () { location.reload(); });
  renderConsole();

  // Tests and the curious look in here.
  window.pulvaneta = api;
  return api;
})();

Module['onAbort'] = function (what) {
  var status = document.getElementById('status');
  status.textContent = 'Program zlyhal: ' + what;
  status.hidden = false;
};
