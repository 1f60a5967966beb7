// The page's graphics screen: two canvases, the frame and above it the mouse
// cursor, scaled to the room the page leaves them, and the blits of the
// program's frames at the browser's animation frames.
var PageScreen = (function () {
  'use strict';

  var kWidth = 640;
  var kHeight = 480;
  // Whole device pixels per screen pixel keep the screen sharp; they are
  // taken while they fill at least this share of the width or height that a
  // fractional scale would.
  var kSharpShare = 0.8;

  var element = document.getElementById('screen');
  var frameContext = null;
  var cursorContext = null;
  // The mouse cursor, as the program's host hands it over: its hotspot the
  // top-left pixel.
  var cursorImage = null;
  var open = false;

  // The frame in the module's memory and the box of it that changed since
  // the last blit, as the host has it; the cursor to draw.
  var framePointer = 0;
  var dirty = null;
  var cursor = {visible: false, x: 0, y: 0};
  var drawnCursor = {visible: false, x: 0, y: 0};
  var frameRequested = false;
  var image = null;
  var imagePointer = 0;
  var shown = null;

  // What the screen has done, for tests: frames blitted, and when the first
  // was, by the page's clock (ms).
  var counts = {blits: 0, firstFrameMs: null};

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
    if (!open) return;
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
      if (shown) shown();
      counts.blits++;
      if (counts.firstFrameMs === null) counts.firstFrameMs = performance.now();
    }
    drawCursor();
  }

  return {
    counts: counts,
    element: element,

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

    // onShown: called once the changes handed over so far are on the canvas.
    open: function (onShown) {
      frameContext = document.getElementById('frame').getContext('2d', {alpha: false});
      cursorContext = document.getElementById('pointer').getContext('2d');
      if (!frameContext || !cursorContext) return false;
      shown = onShown;
      frameContext.fillStyle = '#000';
      frameContext.fillRect(0, 0, kWidth, kHeight);
      cursorContext.clearRect(0, 0, kWidth, kHeight);
      drawnCursor = {visible: false, x: 0, y: 0};
      element.hidden = false;
      open = true;
      return true;
    },

    close: function () {
      open = false;
      dirty = null;
      element.hidden = true;
    },

    isOpen: function () { return open; },

    // The box of the frame that changed since the last blit, both corners
    // included, as the host has gathered it (x1 > x2: none), and the cursor.
    queueFrame: function (pointer, x1, y1, x2, y2, cursorVisible, cursorX, cursorY) {
      framePointer = pointer;
      if (x1 <= x2 && y1 <= y2) dirty = {x1: x1, y1: y1, x2: x2, y2: y2};
      cursor = {visible: cursorVisible, x: cursorX, y: cursorY};
      if (!frameRequested) {
        frameRequested = true;
        requestAnimationFrame(blit);
      }
    },

    hideCursor: function () {
      if (!open) return;
      cursor = {visible: false, x: 0, y: 0};
      drawCursor();
      element.style.cursor = 'auto';
    },

    // The screen as large as the room allows: whole device pixels per
    // screen pixel where they fill most of it, a fractional scale where they
    // would leave much of it empty (a phone) or where even one device pixel
    // per screen pixel would not fit (a narrow window).
    fit: function (width, height) {
      if (!open) return;
      var ratio = window.devicePixelRatio || 1;
      var fractional = Math.max(0, Math.min(width / kWidth, height / kHeight));
      var whole = Math.floor(fractional * ratio) / ratio;
      var scale = whole >= kSharpShare * fractional ? whole : fractional;
      element.style.width = (kWidth * scale) + 'px';
      element.style.height = (kHeight * scale) + 'px';
    },

    // A page point in screen pixels, clamped; inside tells whether it lies
    // over the shown screen.
    toScreen: function (clientX, clientY) {
      var rect = element.getBoundingClientRect();
      if (!open || rect.width === 0 || rect.height === 0) return {x: 0, y: 0, inside: false};
      var x = Math.floor((clientX - rect.left) * kWidth / rect.width);
      var y = Math.floor((clientY - rect.top) * kHeight / rect.height);
      var inside = x >= 0 && y >= 0 && x < kWidth && y < kHeight;
      return {
        x: Math.min(kWidth - 1, Math.max(0, x)),
        y: Math.min(kHeight - 1, Math.max(0, y)),
        inside: inside,
      };
    },
  };
})();
