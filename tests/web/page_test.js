// The browser build played in headless Chromium, compared with what the
// desktop build's scripted host recorded for the same games; then the page as
// an app: its cost at rest, phones and taps, offline and installed, a hidden
// tab, and what it says when things go wrong.
// Usage: node page_test.js RECORDS_FOLDER PAGE_FOLDER STAGE_FOLDER
// (STAGE_FOLDER: the page's files before they are named by their content)
'use strict';

const {execFileSync} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const zlib = require('zlib');
const os = require('os');
const path = require('path');
const {chromium} = require('playwright-core');
const {serveFolder} = require('./serve');
const {journalRecords} = require('./journal_store');
const {chromiumPath, kChromiumArgs, countWakeUps, sleep, idleFigures} = require('./browser_figures');

const [records, pageFolder, stageFolder] = process.argv.slice(2);
// The page's address on a server of the test's own.
let pageUrl;
let pageServer;
const kWidth = 640;
const kHeight = 480;
const kClickMs = 100;

// At rest, with the pointer still: Chromium's processes together and the
// page's renderers, in percent of a core, and the page's wake-ups a second.
// The goals are 0.5 %, 0.3 % and 1; the limits leave room for a loaded
// machine and for the processes' CPU clocks, which count in 10 ms steps
// (0.2 % of a 5 s window).
const kIdleWindowS = 5;
const kIdleTotalLimit = 1.0;
const kIdleRendererLimit = 0.6;
const kIdleWakeLimit = 1.2;
const kSettleMs = 1000;
// The page's audio rests this long after the last sound (page_audio.js).
const kAudioRestMs = 3000;
const kAfterClipMs = 6000;
// A move's click after the release, in ms.
const kClickDelayLimitMs = 20;
// The gaps between taps, in ms.
const kTapGapsMs = [100, 300, 500, 700, 900];
// How long a tab stays hidden in the long hidden-tab test.
const kLongHiddenS = 60;

// The points the recorded games clicked, in screen pixels, as the recording
// names them.
const points = JSON.parse(fs.readFileSync(path.join(records, 'points.json'), 'latin1'));
const kTile88 = points.tile88;
const kAbout = points.about;
const kOk = points.ok;
const kAway = points.away;
const kQuit = points.quit;
// The cursor the window draws, and the PC codes the window gives some keys.
const windowRecord = JSON.parse(fs.readFileSync(path.join(records, 'window.json'), 'latin1'));
// Where the cursor test puts the pointer: on the board, clear of every edge.
const kCursorSpot = {x: 100, y: 100};
const kAboutRegion = {x1: 145, y1: 120, x2: 425, y2: 320};
const kExitLine = 'Pulvaneta for DOS 0.9\r\n';
// The start-up question when no card answers.
const kPrompt = [' Zvukova karta nie je zavedena.', '  K = koniec', '  P = pokracovat'];

// --- Records of the desktop build -------------------------------------------

function screenRecord(name) {
  const bytes = fs.readFileSync(path.join(records, name + '.idx'));
  return Array.from(bytes, (b) => b.toString(16)).join('');
}

function gameRecord(name) {
  return JSON.parse(fs.readFileSync(path.join(records, name + '.json'), 'latin1'));
}

// What a text screen shows after these bytes: a line end (CR) goes back to
// column 0, a line feed (LF) one line down in the same column.
function terminalLines(bytes) {
  const lines = [[]];
  let row = 0;
  let column = 0;
  for (const c of bytes) {
    if (c === '\r') {
      column = 0;
    } else if (c === '\n') {
      row++;
      while (lines.length <= row) lines.push([]);
    } else {
      while (lines[row].length < column) lines[row].push(' ');
      lines[row][column++] = c;
    }
  }
  return trimLines(lines.map((l) => l.join('')));
}

function trimLines(lines) {
  const out = lines.slice();
  while (out.length > 0 && out[out.length - 1] === '') out.pop();
  return out;
}

// A game's console output before and from the two exit lines.
function splitAtExit(consoleBytes) {
  const at = consoleBytes.lastIndexOf(kExitLine);
  if (at < 0) return {before: consoleBytes, exit: ''};
  return {before: consoleBytes.slice(0, at), exit: consoleBytes.slice(at)};
}

// --- The page ---------------------------------------------------------------

const problems = [];

// Makes the page believe its tab is hidden or shown: headless Chromium never
// hides a page, so the test sets what the page reads and fires its event.
async function setHidden(page, hidden) {
  await page.evaluate((hide) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hide});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                         get: () => (hide ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

function watch(page, into) {
  // A clean page says nothing in the console, not even a warning.
  // (Playwright's own word on a context that blocks service workers aside.)
  page.on('console', (message) => {
    if (message.text().startsWith('Service Worker registration blocked by Playwright')) return;
    into.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => into.push('page error: ' + error.message));
  page.on('request', (request) => {
    const where = new URL(request.url());
    if (where.protocol !== 'data:' && where.hostname !== '127.0.0.1') {
      into.push('request outside: ' + request.url());
    }
  });
}

const kDesktop = {viewport: {width: 1400, height: 1100}};

// How the test reads a canvas: through a copy of its own, so that the page's
// canvases see no readback (which Chromium would warn of).
function canvasReader() {
  window.readCanvas = (canvas, x, y, width, height) => {
    const copy = document.createElement('canvas');
    copy.width = width;
    copy.height = height;
    const context = copy.getContext('2d', {willReadFrequently: true});
    context.drawImage(canvas, x, y, width, height, 0, 0, width, height);
    return context.getImageData(0, 0, width, height).data;
  };
}

// A page in a context of its own. audio false: a browser without Web Audio;
// init: a script run before the page's own; errors: where its console messages
// go (the common list unless the test expects some).
async function openPage(browser, {audio = true, context = kDesktop, init = null,
                                  errors = problems, url = pageUrl} = {}) {
  const page = await browser.newPage(context);
  watch(page, errors);
  await page.addInitScript(countWakeUps);
  await page.addInitScript(canvasReader);
  if (!audio) {
    await page.addInitScript(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
  }
  if (init) await page.addInitScript(init);
  await page.goto(url);
  return page;
}

// The frame canvas as palette indices, one hex digit a pixel ('x': none).
async function readScreen(page) {
  return page.evaluate(() => {
    const palette = [
      [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170],
      [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
      [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
      [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
    ];
    const index = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i]));
    const canvas = document.getElementById('frame');
    const data = window.readCanvas(canvas, 0, 0, canvas.width, canvas.height);
    const digits = new Array(data.length / 4);
    for (let i = 0; i < digits.length; i++) {
      const i4 = i * 4;
      const found = index.get((data[i4] << 16) | (data[i4 + 1] << 8) | data[i4 + 2]);
      digits[i] = found === undefined ? 'x' : found.toString(16);
    }
    return digits.join('');
  });
}

async function until(what, condition, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until the canvas shows the expected screen; on a timeout, says how
// many pixels differ and where.
async function expectScreen(page, expected, what) {
  let last = '';
  try {
    await until(what, async () => (last = await readScreen(page)) === expected);
  } catch (e) {
    throw new Error(what + ': ' + describeDifference(last, expected));
  }
  return last;
}

function describeDifference(actual, expected) {
  if (actual.length !== expected.length) return 'the canvas has ' + actual.length + ' pixels';
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.length; i++) {
    if (actual[i] !== expected[i]) {
      if (first < 0) first = i;
      count++;
    }
  }
  return count + ' pixels differ, the first at (' + (first % kWidth) + ', ' +
         Math.floor(first / kWidth) + ')';
}

function region(screen, r) {
  const rows = [];
  for (let y = r.y1; y <= r.y2; y++) rows.push(screen.slice(y * kWidth + r.x1, y * kWidth + r.x2 + 1));
  return rows.join('\n');
}

function cell(x, y) { return {x1: x, y1: y, x2: x + 39, y2: y + 39}; }

// The pixels of a PNG, not interlaced, as red, green, blue (and alpha)
// bytes: truecolour of 8 bits a sample, or indexed colour of 1 to 8 bits.
function decodePng(png) {
  let header = null;
  let palette = null;
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = {width: data.readUInt32BE(0), height: data.readUInt32BE(4), depth: data[8],
                type: data[9], interlaced: data[12] !== 0};
    } else if (type === 'PLTE') {
      palette = data;
    } else if (type === 'IDAT') {
      chunks.push(data);
    }
    at += 12 + length;
  }
  const {width, height, depth, type} = header;
  const samples = {2: 3, 3: 1, 6: 4}[type];
  if (!samples || header.interlaced || (type !== 3 && depth !== 8)) throw new Error('an unread kind of PNG');
  const stride = Math.ceil(width * samples * depth / 8);
  const step = Math.max(1, samples * depth / 8);
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const lines = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= step ? lines[y * stride + x - step] : 0;
      const up = y > 0 ? lines[(y - 1) * stride + x] : 0;
      const upLeft = x >= step && y > 0 ? lines[(y - 1) * stride + x - step] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      lines[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  if (type !== 3) return {width, height, channels: samples, pixels: lines};
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const bit = x * depth;
      const index = (lines[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      palette.copy(pixels, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return {width, height, channels: 3, pixels};
}

// The colours of a picture that are none of the PC's 16.
const kPalette = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170],
  [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];
function foreignColours(picture) {
  const known = new Set(kPalette.map((c) => (c[0] << 16) | (c[1] << 8) | c[2]));
  const foreign = new Set();
  const {pixels, channels} = picture;
  for (let i = 0; i < pixels.length; i += channels) {
    const rgb = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    if (!known.has(rgb)) foreign.add(rgb.toString(16).padStart(6, '0'));
  }
  return [...foreign];
}

// A click as a hand makes it, the button held for a moment, as the recorded
// games hold it.
async function clickAt(page, point) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + (point.x + 0.5) * box.width / kWidth,
                         box.y + (point.y + 0.5) * box.height / kHeight, {delay: kClickMs});
}

// A page point of a screen point.
async function pagePoint(page, point) {
  const box = await page.locator('#screen').boundingBox();
  return {x: box.x + (point.x + 0.5) * box.width / kWidth,
          y: box.y + (point.y + 0.5) * box.height / kHeight};
}

// A tap of a finger on a touch screen: Chromium's touch start and end at
// once, which reach the page as a touch pointer's down and up.
async function tapAt(page, point) {
  const at = await pagePoint(page, point);
  await page.touchscreen.tap(at.x, at.y);
}

async function moveTo(page, point) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.move(box.x + (point.x + 0.5) * box.width / kWidth,
                        box.y + (point.y + 0.5) * box.height / kHeight);
}

// The text panel as a person reads it.
async function panelLines(page) {
  const text = await page.locator('#console').textContent();
  return trimLines(text.split('\n'));
}

async function expectPanel(page, expected, what) {
  let last = [];
  try {
    await until(what, async () => {
      last = await panelLines(page);
      return JSON.stringify(last) === JSON.stringify(expected);
    });
  } catch (e) {
    throw new Error(what + ': the panel shows ' + JSON.stringify(last) + ', not ' +
                    JSON.stringify(expected));
  }
}

// The program's exit code once it has ended (null if it goes on).
async function exitCode(page) {
  const ended = () => page.evaluate(() => window.pulvaneta.exitCode !== null);
  await until('the end of the program', ended).catch(() => {});
  return page.evaluate(() => window.pulvaneta.exitCode);
}

async function pageCounters(page) {
  return page.evaluate(() => ({tones: window.pulvaneta.tones, samples: window.pulvaneta.samples}));
}

// The audio output rests a few seconds after the last gesture or sound.
async function untilAudioRests(page) {
  await until('the audio to rest', () => page.evaluate(() => window.pulvaneta.audioState() !== 'running'),
              6000);
}

// The page at rest, window after window: it passes once one window is
// within the limits. A page that wakes or works for itself fails every
// window; the browser's own housekeeping (a background renderer starting, its
// interface following the tab's sound) passes within a few.
const kIdleTries = 3;

async function expectIdle(page, what) {
  // A moment for what the last change left to do (the audio output closing).
  await sleep(kSettleMs);
  let faults = [];
  for (let attempt = 1; attempt <= kIdleTries; ++attempt) {
    const f = await idleFigures(browserSession, page, kIdleWindowS);
    const types = Object.entries(f.byType).filter(([, v]) => v > 0)
                      .map(([t, v]) => `${t.replace(/\.mojom\..*/, '')} ${v.toFixed(2)}`).join(', ');
    const line = `${what}: all ${f.total.toFixed(2)} %, renderers ${f.renderer.toFixed(2)} %, ` +
                 `${f.wakesPerSecond.toFixed(2)} wake-ups/s (${types || 'none'})`;
    console.log('  ' + line);
    faults = [];
    if (f.total > kIdleTotalLimit) faults.push(`all processes ${f.total.toFixed(2)} %`);
    if (f.renderer > kIdleRendererLimit) faults.push(`renderers ${f.renderer.toFixed(2)} %`);
    if (f.wakesPerSecond > kIdleWakeLimit) faults.push(`${f.wakesPerSecond.toFixed(2)} wake-ups/s`);
    if (faults.length === 0) return;
  }
  throw new Error(`in each of ${kIdleTries} windows; the last: ${faults.join(', ')}`);
}

// The last tone's start after the last release, in ms, on the audio clock
// as the page saw it when it placed the tone.
async function clickDelayMs(page) {
  const {released, tone} = await page.evaluate(() => ({
    released: window.pulvaneta.releasedAtMs,
    tone: window.pulvaneta.lastTone,
  }));
  if (released === null || !tone) throw new Error('no release or no tone');
  if (tone.state !== 'running') throw new Error(`the audio was ${tone.state} when the tone started`);
  return tone.calledAtMs + (tone.at - tone.currentTime) * 1000 - released;
}

// The page's layout: no sideways scroll, the screen inside the window.
async function layout(page) {
  return page.evaluate(() => {
    const root = document.documentElement;
    const box = document.getElementById('screen').getBoundingClientRect();
    const panel = document.getElementById('console').getBoundingClientRect();
    return {scrollWidth: root.scrollWidth, width: root.clientWidth, height: window.innerHeight,
            ratio: window.devicePixelRatio, screen: {x: box.x, y: box.y, width: box.width,
                                                      height: box.height},
            panelRight: panel.right,
            panelFontPx: parseFloat(getComputedStyle(document.getElementById('console')).fontSize),
            buttons: [...document.querySelectorAll('#bar button')]
                .filter((b) => getComputedStyle(b).display !== 'none' &&
                               getComputedStyle(b).visibility !== 'hidden')
                .map((b) => ({id: b.id, width: b.getBoundingClientRect().width,
                              height: b.getBoundingClientRect().height}))};
  });
}

// Buttons a finger can hit: 44 x 44 CSS pixels at least.
function expectFingerSized(l, what) {
  for (const b of l.buttons) {
    if (b.width < 44 || b.height < 44) {
      throw new Error(`${what}: the button ${b.id} is ${b.width} x ${b.height} px`);
    }
  }
}

function expectFits(l, what) {
  if (l.scrollWidth > l.width) throw new Error(`${what}: scrolls sideways (${l.scrollWidth} > ${l.width})`);
  if (l.panelRight > l.width + 0.5) throw new Error(`${what}: the text panel ends at ${l.panelRight}`);
}

function expectScreenInside(l, what) {
  const s = l.screen;
  if (s.width <= 0 || s.x < 0 || s.y < 0 || s.x + s.width > l.width + 0.5 ||
      s.y + s.height > l.height + 0.5) {
    throw new Error(`${what}: the screen ${JSON.stringify(s)} is not inside ${l.width} x ${l.height}`);
  }
}

// --- The tests --------------------------------------------------------------

const tests = [];
function test(name, body) { tests.push({name, body}); }

const start = screenRecord('start');
const moved = screenRecord('moved');
let browser;
let browserSession;
let page;
// A second browser with a profile on disk, for the page installed and offline,
// serving the page from a server of its own that the test can stop.
let installed;
let appServer;
let hiddenPage;
let hiddenSince;

// The points where tile 88 lies after one move, and the extra cell.
const kTile88Moved = {x: 310, y: 430};
const kExtraCell = cell(330, 410);

test('the start screen equals the desktop build\'s, and the screen has the keys', async () => {
  page = await openPage(browser);
  await expectScreen(page, start, 'the start screen');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  if (focused !== 'screen') throw new Error(`the focus is on ${focused}, not the screen`);
  const l = await layout(page);
  // On a desktop the screen keeps whole device pixels per screen pixel.
  const scale = l.screen.width * l.ratio / kWidth;
  if (Math.abs(scale - Math.round(scale)) > 1e-6 || scale < 2) {
    throw new Error(`the screen is scaled by ${scale} device pixels`);
  }
});

// Where 80 columns fit, each of the panel's lines takes one line of the page.
async function expectUnwrapped(q, what) {
  const shown = await q.evaluate(() => {
    const panel = document.getElementById('console');
    const style = getComputedStyle(panel);
    const lines = panel.textContent.split('\n');
    while (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
    return {lines: lines.length, fontPx: parseFloat(style.fontSize),
            height: panel.getBoundingClientRect().height / parseFloat(style.lineHeight)};
  });
  if (Math.round(shown.height) !== shown.lines || shown.fontPx < 16) {
    throw new Error(`${what}: ${shown.lines} lines take ${shown.height.toFixed(1)} lines at ${shown.fontPx} px`);
  }
}

test('the text panel shows the start-up messages', async () => {
  const {before} = splitAtExit(gameRecord('start').console);
  await expectPanel(page, terminalLines(before), 'the start-up messages');
  await expectUnwrapped(page, 'the start-up messages');
});

// The arrow, row by row: '0' its black outline, 'f' its white body, '.'
// transparent; the tip at the top left is the hotspot.
const kArrow = [
  '0..........',
  '00.........',
  '0f0........',
  '0ff0.......',
  '0fff0......',
  '0ffff0.....',
  '0fffff0....',
  '0ffffff0...',
  '0fffffff0..',
  '0ffffffff0.',
  '0fffff00000',
  '0ff0ff0....',
  '0f0.0ff0...',
  '00..0ff0...',
  '0....0ff0..',
  '.....0ff0..',
  '......0ff0.',
  '......0ff0.',
  '.......00..',
];

test('the page\'s mouse cursor is the arrow, pixel for pixel, as the window draws it', async () => {
  if (JSON.stringify(windowRecord.cursor) !== JSON.stringify(kArrow)) {
    throw new Error('the window draws ' + JSON.stringify(windowRecord.cursor));
  }
  await moveTo(page, kCursorSpot);
  const expected = kArrow;
  let shown = [];
  try {
    await until('the cursor', async () => {
      shown = await page.evaluate(({x, y, width, height}) => {
        const palette = [
          [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170],
          [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
          [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
          [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
        ];
        const canvas = document.getElementById('pointer');
        const data = window.readCanvas(canvas, x, y, width, height);
        const rows = [];
        for (let row = 0; row < height; row++) {
          let text = '';
          for (let column = 0; column < width; column++) {
            const i = (row * width + column) * 4;
            if (data[i + 3] === 0) {
              text += '.';
              continue;
            }
            const found = palette.findIndex(
                (c) => c[0] === data[i] && c[1] === data[i + 1] && c[2] === data[i + 2]);
            text += found < 0 ? '?' : found.toString(16);
          }
          rows.push(text);
        }
        // One row and one column more than the shape: nothing drawn beyond it.
        return rows;
      }, {x: kCursorSpot.x, y: kCursorSpot.y, width: expected[0].length + 1,
          height: expected.length + 1});
      const want = expected.map((r) => r + '.').concat(['.'.repeat(expected[0].length + 1)]);
      return JSON.stringify(shown) === JSON.stringify(want);
    });
  } catch (e) {
    throw new Error('the pointer canvas shows ' + JSON.stringify(shown));
  }
});

// Keys as the keyboard handler sees them: the PC's codes it gives (the
// window's where the window has a record), and whether the page keeps the
// key from the browser. The browser keeps reloading, fullscreen, its
// developer tools, Control with a letter, and Tab for moving the focus.
const kKeys = [
  {code: 'KeyX', key: 'x', char: 0x78, scan: 45, kept: true},
  {code: 'ArrowLeft', key: 'ArrowLeft', ctrl: true, window: 'Control+ArrowLeft', kept: true},
  {code: 'ArrowDown', key: 'ArrowDown', alt: true, window: 'Alt+ArrowDown', kept: true},
  {code: 'F12', key: 'F12', window: 'F12', kept: false},
  {code: 'F5', key: 'F5', char: 0, scan: 63, kept: false},
  {code: 'F11', key: 'F11', char: 0, scan: 133, kept: false},
  {code: 'KeyR', key: 'r', ctrl: true, char: 18, scan: 19, kept: false},
  {code: 'Tab', key: 'Tab', char: 9, scan: 15, kept: false},
];

test('keys give the PC the window\'s codes, and the browser keeps its own', async () => {
  const windowCodes = new Map(windowRecord.keys.map((k) => [k.name, k]));
  const wrong = [];
  for (const k of kKeys) {
    const want = k.window ? windowCodes.get(k.window) : k;
    // The event as the browser would send it: the handler's answer to it
    // (WebKeyCodes, with the strings in the module's memory) and whether it
    // took the browser's default away.
    const seen = await page.evaluate((key) => {
      const text = (value) => {
        const size = value.length * 4 + 1;
        const at = Module._malloc(size);
        Module.stringToUTF8(value, at, size);
        return at;
      };
      const code = text(key.code);
      const name = text(key.key);
      const answer = Module._WebKeyCodes(code, name, 0, key.ctrl ? 1 : 0, key.alt ? 1 : 0);
      Module._free(code);
      Module._free(name);
      const event = new KeyboardEvent('keydown', {code: key.code, key: key.key, ctrlKey: !!key.ctrl,
                                                  altKey: !!key.alt, bubbles: true, cancelable: true});
      window.dispatchEvent(event);
      return {answer, prevented: event.defaultPrevented};
    }, k);
    const produced = (seen.answer & (1 << 16)) !== 0;
    const charCode = (seen.answer >> 8) & 0xFF;
    const scan = seen.answer & 0xFF;
    const kept = (seen.answer & (1 << 18)) !== 0;
    const name = (k.ctrl ? 'Control+' : '') + (k.alt ? 'Alt+' : '') + k.code;
    if (!produced || charCode !== want.char || scan !== want.scan) {
      wrong.push(`${name}: ${produced ? charCode + ',' + scan : 'nothing'}, not ${want.char},${want.scan}`);
    }
    if (kept !== k.kept || seen.prevented !== k.kept) {
      wrong.push(`${name}: ${kept ? 'kept' : 'left'} (default ${seen.prevented ? 'prevented' : 'left'}), ` +
                 `not ${k.kept ? 'kept' : 'left to the browser'}`);
    }
  }
  if (wrong.length > 0) throw new Error(wrong.join('; '));
});

test('a click on tile 88 moves it and counts the move', async () => {
  await clickAt(page, kTile88);
  const screen = await expectScreen(page, moved, 'the screen after the move');
  // Double-checked by what a player sees: the extra cell empty, tile 88's face
  // one cell left, the counter changed.
  if (!/^0+$/.test(region(screen, cell(330, 410)).replace(/\n/g, ''))) {
    throw new Error('the extra cell is not black');
  }
  if (region(screen, cell(290, 410)) !== region(start, cell(330, 410))) {
    throw new Error('tile 88 is not in the hole');
  }
  const counter = {x1: 500, y1: 40, x2: 539, y2: 47};
  if (region(screen, counter) === region(start, counter)) throw new Error('the counter is unchanged');
});

test('the move clicks the speaker', async () => {
  const {tones} = await pageCounters(page);
  if (gameRecord('moved').tones > 0 && tones === 0) throw new Error('no tone was started');
});

test('the about button opens the About box', async () => {
  await clickAt(page, kAbout);
  const screen = await expectScreen(page, screenRecord('about'), 'the About box');
  if (region(screen, kAboutRegion) === region(moved, kAboutRegion)) {
    throw new Error('the About box does not show');
  }
});

test('OK closes the About box and puts the board back', async () => {
  await clickAt(page, kOk);
  await moveTo(page, kAway);
  const screen = await expectScreen(page, screenRecord('closed'), 'the screen after the box');
  if (region(screen, kAboutRegion) !== region(moved, kAboutRegion)) {
    throw new Error('the region under the box was not restored');
  }
});

test('Escape quits with the two exit lines', async () => {
  await page.keyboard.press('Escape');
  const record = gameRecord('closed');
  const code = await exitCode(page);
  if (code !== record.exit) throw new Error(`exit code ${code}, not ${record.exit}`);
  await expectPanel(page, terminalLines(splitAtExit(record.console).exit), 'the exit lines');
  await expectUnwrapped(page, 'the exit lines');
  if (await page.locator('#screen').isVisible()) throw new Error('the screen is still shown');
  await page.close();
});

test('the quit button plays the clip and quits', async () => {
  page = await openPage(browser);
  await expectScreen(page, start, 'the start screen');
  await clickAt(page, kQuit);
  const record = gameRecord('quit');
  const code = await exitCode(page);
  if (code !== record.exit) throw new Error(`exit code ${code}, not ${record.exit}`);
  await expectPanel(page, terminalLines(splitAtExit(record.console).exit), 'the exit lines');
  const {samples} = await pageCounters(page);
  if (record.samples > 0 && samples === 0) throw new Error('no clip was played');
  await page.close();
});

test('without audio the page asks K or P, and P goes on', async () => {
  page = await openPage(browser, {audio: false});
  await expectPanel(page, kPrompt, 'the prompt');
  await page.keyboard.press('x');
  await new Promise((resolve) => setTimeout(resolve, 300));
  await expectPanel(page, kPrompt, 'the prompt after another key');
  await page.keyboard.press('p');
  const record = gameRecord('speaker');
  await expectPanel(page, terminalLines(splitAtExit(record.console).before), 'the answer');
  await expectScreen(page, screenRecord('speaker'), 'the start screen');
  await page.close();
});

test('K at the prompt ends the program', async () => {
  page = await openPage(browser, {audio: false});
  await expectPanel(page, kPrompt, 'the prompt');
  await page.keyboard.press('k');
  const record = gameRecord('declined');
  const code = await exitCode(page);
  if (code !== record.exit) throw new Error(`exit code ${code}, not ${record.exit}`);
  await expectPanel(page, terminalLines(record.console), 'the farewell');
  await page.close();
});

test('the Left arrow answers K at the prompt, as an extended key on the PC', async () => {
  page = await openPage(browser, {audio: false});
  await expectPanel(page, kPrompt, 'the prompt');
  await page.keyboard.press('ArrowLeft');
  const record = gameRecord('declined');
  const code = await exitCode(page);
  if (code !== record.exit) throw new Error(`exit code ${code}, not ${record.exit}`);
  await expectPanel(page, terminalLines(record.console), 'the farewell');
  await page.close();
});

// The right and the middle button do nothing, as on the desktop: clicked on
// tile 88 (next to the hole) and on both panel buttons, each time leaving
// the screen as it was; then a left click on tile 88, read after them, must
// give the screen of the first move, with the game still running.
async function clickWithButton(page, point, button) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + (point.x + 0.5) * box.width / kWidth,
                         box.y + (point.y + 0.5) * box.height / kHeight,
                         {button, delay: kClickMs});
}

test('the right and the middle button do nothing', async () => {
  page = await openPage(browser);
  await expectScreen(page, start, 'the start screen');
  for (const button of ['right', 'middle']) {
    for (const [name, point] of [['tile 88', kTile88], ['about', kAbout], ['quit', kQuit]]) {
      await clickWithButton(page, point, button);
      // Off the panel's buttons again, so that they are drawn plain.
      await moveTo(page, kAway);
      await new Promise((resolve) => setTimeout(resolve, 200));
      const screen = await readScreen(page);
      if (screen !== start) {
        throw new Error(`the ${button} button on ${name}: ` + describeDifference(screen, start));
      }
    }
  }
  await clickAt(page, kTile88);
  await expectScreen(page, moved, 'the screen after one move');
  const code = await page.evaluate(() => window.pulvaneta.exitCode);
  if (code !== null) throw new Error(`the game ended with ${code}`);
  await page.close();
});

// --- Phones and taps ---

// Seven phones, upright and turned; the last is the one the taps' gaps are
// tried on.
const kPhones = [
  {name: '320 x 568', viewport: {width: 320, height: 568}, deviceScaleFactor: 2},
  {name: '360 x 640', viewport: {width: 360, height: 640}, deviceScaleFactor: 3},
  {name: '375 x 667', viewport: {width: 375, height: 667}, deviceScaleFactor: 2},
  {name: '390 x 844', viewport: {width: 390, height: 844}, deviceScaleFactor: 3},
  {name: '412 x 915', viewport: {width: 412, height: 915}, deviceScaleFactor: 2.625},
  {name: '915 x 412', viewport: {width: 915, height: 412}, deviceScaleFactor: 2.625},
  {name: '844 x 390', viewport: {width: 844, height: 390}, deviceScaleFactor: 3},
];
const kTapPhone = kPhones[kPhones.length - 1];
// The text panel's smallest font, in CSS pixels.
const kSmallestFontPx = 12;

function phone(p) {
  return {viewport: p.viewport, deviceScaleFactor: p.deviceScaleFactor, isMobile: true, hasTouch: true};
}

test('on phones the page fits: no sideways scroll, the screen inside the window', async () => {
  for (const p of kPhones) {
    // The text panel first, at the start-up question, then the screen.
    const q = await openPage(browser, {audio: false, context: phone(p)});
    await expectPanel(q, kPrompt, 'the prompt');
    expectFits(await layout(q), p.name + ', the prompt');
    await q.keyboard.press('p');
    await expectScreen(q, screenRecord('speaker'), 'the start screen');
    const l = await layout(q);
    expectFits(l, p.name);
    expectScreenInside(l, p.name);
    expectFingerSized(l, p.name);
    if (l.panelFontPx < kSmallestFontPx) {
      throw new Error(`${p.name}: the text panel's font is ${l.panelFontPx} px`);
    }
    // Upright, the board takes the width: all of it, or most of it where
    // whole device pixels per screen pixel keep it sharp.
    if (p.viewport.width < p.viewport.height && l.screen.width < 0.8 * (p.viewport.width - 2 * 8)) {
      throw new Error(`${p.name}: the screen is only ${l.screen.width} px wide`);
    }
    await q.close();
  }
});

// Taps on a phone, each as soon as the gap after the last allows (or the
// last's effect, if that took longer): tiles, both buttons and OK each act
// at once.
async function tapThroughGame(context, gap, what) {
  const q = await openPage(browser, {context});
  await expectScreen(q, start, 'the start screen');
  let last = 0;
  const tap = async (point, effectName, effect) => {
    await sleep(Math.max(0, last + gap - Date.now()));
    last = Date.now();
    await tapAt(q, point);
    try {
      await until(effectName, effect, 3000);
    } catch (e) {
      throw new Error(`${what}, ${gap} ms after the last tap: ${effectName} did not happen`);
    }
  };
  const extraCell = async () => region(await readScreen(q), kExtraCell);
  const emptyCell = region(moved, kExtraCell);
  await tap(kTile88, 'the move of tile 88', async () => (await extraCell()) === emptyCell);
  await tap(kAbout, 'the About box', async () =>
    region(await readScreen(q), kAboutRegion) !== region(moved, kAboutRegion));
  await tap(kOk, 'the close of the box', async () =>
    region(await readScreen(q), kAboutRegion) === region(moved, kAboutRegion));
  await tap(kTile88Moved, 'the move back after the box', async () => (await extraCell()) !== emptyCell);
  await tap(kQuit, 'the quit', () => q.evaluate(() => window.pulvaneta.exitCode === 0));
  const tones = await q.evaluate(() => window.pulvaneta.tones);
  if (tones !== 2) throw new Error(`${what}, ${gap} ms apart: ${tones} clicks for two moves`);
  await q.close();
}

test('taps 100 to 900 ms apart act at the first try on tiles, buttons and OK', async () => {
  for (const gap of kTapGapsMs) await tapThroughGame(phone(kTapPhone), gap, kTapPhone.name);
});

test('on each phone taps act at the first try', async () => {
  for (const p of kPhones.slice(0, -1)) await tapThroughGame(phone(p), kTapGapsMs[1], p.name);
});

test('the fullscreen button gives the screen the whole display', async () => {
  const q = await openPage(browser, {context: phone(kTapPhone)});
  await expectScreen(q, start, 'the start screen');
  const before = await layout(q);
  await q.locator('#fullscreen').click();
  await until('fullscreen', () => q.evaluate(() => !!document.fullscreenElement));
  // The page lays itself out at the fullscreenchange event, which comes
  // after the element is already full.
  await until('the text panel to give way in fullscreen',
              async () => !(await q.locator('#console').isVisible()));
  // The screen takes the room the panel left, as large as the display allows.
  const grown = await until('the screen to grow into the panel\'s room', async () => {
    const l = await layout(q);
    return l.screen.height > before.screen.height + 1 && l;
  }).catch(() => null);
  if (!grown) {
    throw new Error(`the screen stays ${(await layout(q)).screen.height} px high in fullscreen, ` +
                    `as with the panel`);
  }
  expectScreenInside(grown, 'in fullscreen');
  await q.locator('#fullscreen').click();
  await until('the window again', () => q.evaluate(() => !document.fullscreenElement));
  await q.close();
});

// Below one CSS pixel per screen pixel the screen still shows whole,
// nearest-neighbour: each pixel one of the PC's 16 colours.
const kNarrowWidths = [320, 400, 500, 655];

test('in windows 320 to 655 px wide the whole screen shows, in the PC\'s 16 colours', async () => {
  for (const width of kNarrowWidths) {
    const q = await openPage(browser, {context: {viewport: {width, height: 700}}});
    await expectScreen(q, start, 'the start screen');
    const l = await layout(q);
    expectFits(l, `${width} px wide`);
    expectScreenInside(l, `${width} px wide`);
    if (l.screen.width < width - 2 * 8 - 1) {
      throw new Error(`${width} px wide: the screen is only ${l.screen.width} px wide`);
    }
    const shot = decodePng(await q.screenshot({clip: l.screen}));
    // The edges may lie across device pixels; what lies inside may not blend.
    const inner = {...shot, pixels: Buffer.concat(Array.from({length: shot.height - 4}, (_, y) =>
      shot.pixels.subarray((y + 2) * shot.width * shot.channels + 2 * shot.channels,
                           (y + 3) * shot.width * shot.channels - 2 * shot.channels)))};
    const foreign = foreignColours(inner);
    if (foreign.length > 0) {
      throw new Error(`${width} px wide: ${foreign.length} colours not the PC's, e.g. ${foreign.slice(0, 3)}`);
    }
    await q.close();
  }
});

// The same window at two device pixel ratios, as a fresh page fits it.
const kRatioWindow = {width: 1600, height: 1500};

async function screenWidthAtRatio(ratio) {
  const q = await openPage(browser, {context: {viewport: kRatioWindow, deviceScaleFactor: ratio}});
  await expectScreen(q, start, 'the start screen');
  const {width} = (await layout(q)).screen;
  await q.close();
  return width;
}

test('a new device pixel ratio without a resize refits the screen', async () => {
  const atOne = await screenWidthAtRatio(1);
  const atThree = await screenWidthAtRatio(3);
  if (atOne === atThree) throw new Error(`the window fits ${atOne} px at both ratios: no case`);
  // The media queries the page asks, so that the test can send them the
  // change that a display of another density sends, which Chromium's
  // emulation of the ratio does not.
  const keepQueries = () => {
    const matchMediaOf = window.matchMedia;
    window.mediaQueries = [];
    window.matchMedia = function (query) {
      const list = matchMediaOf.call(window, query);
      window.mediaQueries.push(list);
      return list;
    };
  };
  const q = await openPage(browser, {context: {viewport: kRatioWindow, deviceScaleFactor: 1},
                                     init: keepQueries});
  await expectScreen(q, start, 'the start screen');
  // The window moved to a display of three device pixels per CSS pixel.
  const cdp = await q.context().newCDPSession(q);
  const changeTo = async (ratio, width, what) => {
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   {...kRatioWindow, deviceScaleFactor: ratio, mobile: false});
    await q.evaluate(() => {
      for (const list of window.mediaQueries) {
        if (!list.matches) list.dispatchEvent(new Event('change'));
      }
    });
    await until(`the screen ${width} px wide`, async () => (await layout(q)).screen.width === width)
        .catch(async () => {
          throw new Error(`${what}: the screen stays ${(await layout(q)).screen.width} px wide, not ${width}`);
        });
  };
  await changeTo(3, atThree, 'to a display of ratio 3');
  // And back: the watch holds for every change, not only the first.
  await changeTo(1, atOne, 'back to a display of ratio 1');
  await q.close();
});

async function focusedId(q) {
  return q.evaluate(() => document.activeElement && document.activeElement.id);
}

// Whether the focused element shows a ring.
async function focusRing(q) {
  return q.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
  });
}

test('Tab moves between the screen and the buttons, Enter and Space press them, a ring on each', async () => {
  const q = await openPage(browser);
  await expectScreen(q, start, 'the start screen');
  if ((await focusedId(q)) !== 'screen') throw new Error(`the focus is on ${await focusedId(q)}`);
  const steps = [['Shift+Tab', 'again'], ['Shift+Tab', 'fullscreen'], ['Tab', 'again'],
                 ['Tab', 'screen'], ['Shift+Tab', 'again'], ['Shift+Tab', 'fullscreen']];
  for (const [key, id] of steps) {
    await q.keyboard.press(key);
    if ((await focusedId(q)) !== id) throw new Error(`${key} put the focus on ${await focusedId(q)}, not ${id}`);
    if (!(await focusRing(q))) throw new Error(`no focus ring on ${id}`);
  }
  await q.keyboard.press('Enter');
  await until('fullscreen by Enter', () => q.evaluate(() => !!document.fullscreenElement))
      .catch(() => { throw new Error('Enter on the fullscreen button did nothing'); });
  await q.keyboard.press(' ');
  await until('the window again by Space', () => q.evaluate(() => !document.fullscreenElement))
      .catch(() => { throw new Error('Space on the fullscreen button did nothing'); });
  // Back on the screen the game's keys are the game's.
  await q.keyboard.press('Tab');
  await q.keyboard.press('Tab');
  if ((await focusedId(q)) !== 'screen') throw new Error(`Tab put the focus on ${await focusedId(q)}`);
  await q.keyboard.press('Escape');
  if ((await exitCode(q)) !== 0) throw new Error('Escape on the screen did not quit');
  await q.close();
});

test('a press on the screen takes the focus from a page button', async () => {
  const q = await openPage(browser);
  await expectScreen(q, start, 'the start screen');
  await q.focus('#fullscreen');
  await clickAt(q, kAway);
  if ((await focusedId(q)) !== 'screen') {
    throw new Error(`after a press on the screen the focus is on ${await focusedId(q)}`);
  }
  await q.close();
});

// What moved on the page by itself, not right after an input.
async function layoutShifts(q) {
  return q.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((list) => {
      resolve(list.getEntries().filter((e) => !e.hadRecentInput).map((e) => e.value));
    }).observe({type: 'layout-shift', buffered: true});
    // An observer that has nothing buffered says nothing.
    setTimeout(() => resolve([]), 500);
  }));
}

test('nothing shifts as the page loads, the panel fills and the screen and buttons appear', async () => {
  for (const [what, options, answer] of [['the start', {}, null],
                                         ['the prompt', {audio: false}, 'p'],
                                         ['a phone', {context: phone(kPhones[1])}, null]]) {
    const q = await openPage(browser, options);
    if (answer) {
      await expectPanel(q, kPrompt, 'the prompt');
      await q.keyboard.press(answer);
    }
    await until('the screen', () => q.evaluate(() => window.pulvaneta.blits > 0));
    await sleep(300);
    const shifts = await layoutShifts(q);
    if (shifts.length > 0) throw new Error(`${what}: layout shifts ${shifts.map((v) => v.toFixed(4))}`);
    await q.close();
  }
});

// --- A good citizen ---

test('under reduced motion the text cursor does not blink', async () => {
  const q = await openPage(browser, {audio: false});
  await expectPanel(q, kPrompt, 'the prompt');
  const animation = () => q.evaluate(() =>
    getComputedStyle(document.querySelector('#console .cursor'), '::after').animationName);
  if ((await animation()) === 'none') throw new Error('the cursor does not blink at all');
  await q.emulateMedia({reducedMotion: 'reduce'});
  if ((await animation()) !== 'none') throw new Error('the cursor still blinks');
  await q.close();
});

test('a hidden tab does nothing and goes on when shown', async () => {
  const q = await openPage(browser);
  await expectScreen(q, start, 'the start screen');
  await clickAt(q, kAbout);
  await until('the About box', async () =>
    region(await readScreen(q), kAboutRegion) !== region(start, kAboutRegion));
  await setHidden(q, true);
  if ((await q.evaluate(() => window.pulvaneta.audioState())) === 'running') {
    await until('the audio to stop', () => q.evaluate(() => window.pulvaneta.audioState() !== 'running'));
  }
  const wakes = await q.evaluate(() => window.wakeUps);
  await sleep(3000);
  const woken = (await q.evaluate(() => window.wakeUps)) - wakes;
  if (woken > 0) throw new Error(`hidden, the page woke ${woken} times in 3 s`);
  await setHidden(q, false);
  await clickAt(q, kOk);
  await until('the box to close', async () =>
    region(await readScreen(q), kAboutRegion) === region(start, kAboutRegion));
  await clickAt(q, kTile88);
  await expectScreen(q, moved, 'the move after the tab came back');
  await q.close();
});

test('hidden, a sound the program plays sets no timer for the audio\'s rest', async () => {
  const q = await openPage(browser);
  await expectScreen(q, start, 'the start screen');
  // A gesture first: from then on the page plays what the program asks.
  await clickAt(q, kTile88);
  await expectScreen(q, moved, 'the move');
  await sleep(kSettleMs);
  await setHidden(q, true);
  const wakes = await q.evaluate(() => window.wakeUps);
  // The speaker and the card as the host hands them over while the tab is
  // hidden (a click's end, a clip that the program starts then).
  await q.evaluate(() => {
    const nowS = performance.now() / 1000;
    Page.tone(440, nowS);
    Page.tone(0, nowS + 0.01);
    Page.playSamples(new Uint8Array(800).fill(128), 8000);
  });
  await sleep(kAudioRestMs + kSettleMs);
  const woken = (await q.evaluate(() => window.wakeUps)) - wakes;
  if (woken > 0) throw new Error(`hidden, the page woke ${woken} times after a sound`);
  await q.close();
});

test('a tab shown again ends the program\'s wait without new input', async () => {
  const q = await openPage(browser);
  await expectScreen(q, start, 'the start screen');
  // The quit button's clip: the program waits on its clock, then quits.
  await clickAt(q, kQuit);
  await setHidden(q, true);
  await sleep(3000);
  if ((await q.evaluate(() => window.pulvaneta.exitCode)) !== null) {
    throw new Error('the program went on while the tab was hidden: no case');
  }
  await setHidden(q, false);
  const code = await exitCode(q);
  if (code !== gameRecord('quit').exit) throw new Error(`shown again, the program's exit code is ${code}`);
  await q.close();
});

// Every oscillator's start and stop, each with the audio clock at the call.
function recordOscillators() {
  window.oscillatorCalls = [];
  const startOf = OscillatorNode.prototype.start;
  const stopOf = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function (when) {
    this.calls = {start: when, startedAt: this.context.currentTime, stops: []};
    window.oscillatorCalls.push(this.calls);
    return startOf.apply(this, arguments);
  };
  OscillatorNode.prototype.stop = function (when) {
    if (this.calls) this.calls.stops.push({when, at: this.context.currentTime});
    return stopOf.apply(this, arguments);
  };
}

test('a click whose tab is hidden during its 10 ms stops at once when shown', async () => {
  const q = await openPage(browser, {init: recordOscillators});
  await expectScreen(q, start, 'the start screen');
  // A rested output: its clock stood still while the page's went on.
  await untilAudioRests(q);
  await sleep(2000);
  // Hidden right behind the click's start, within its 10 ms.
  await q.evaluate(() => {
    const startOf = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function () {
      setTimeout(() => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
        document.dispatchEvent(new Event('visibilitychange'));
      }, 0);
      OscillatorNode.prototype.start = startOf;
      return startOf.apply(this, arguments);
    };
  });
  await clickAt(q, kTile88);
  await until('the hidden tab', () => q.evaluate(() => document.hidden));
  await sleep(300);
  await setHidden(q, false);
  await expectScreen(q, moved, 'the move');
  const calls = await q.evaluate(() => window.oscillatorCalls);
  if (calls.length !== 1) throw new Error(`${calls.length} tones for one click`);
  const last = calls[0].stops[calls[0].stops.length - 1];
  if (!last) throw new Error('the tone was never stopped');
  // A stop placed on the clock a lead ahead at most.
  const ahead = last.when - last.at;
  if (ahead > 0.05) throw new Error(`the tone stops ${ahead.toFixed(2)} s ahead of the audio clock`);
  await q.close();
});

// WebKit's rule for audio: a context starts suspended and resumes only
// inside the handler of an event that activates the page (a key, a mouse's
// press, a touch's release), not from a timer or a promise after it.
function audioOnlyInGestures() {
  const Native = window.AudioContext;
  const activates = (e) => !!e && e.isTrusted &&
      (e.type === 'keydown' || e.type === 'touchend' || e.type === 'click' ||
       ((e.type === 'pointerdown' || e.type === 'mousedown') && e.pointerType !== 'touch') ||
       (e.type === 'pointerup' && e.pointerType !== 'mouse'));
  window.AudioContext = class extends Native {
    constructor(...options) {
      super(...options);
      Native.prototype.suspend.call(this);
    }
    resume() {
      return activates(window.event) ? super.resume() : Promise.resolve();
    }
  };
}

test('the first tap on a touch screen starts the audio, where audio starts only in a gesture', async () => {
  const q = await openPage(browser, {context: phone(kTapPhone), init: audioOnlyInGestures});
  await expectScreen(q, start, 'the start screen');
  await untilAudioRests(q);
  // A tap where the game makes no sound: the audio runs for the next.
  await tapAt(q, kAway);
  await until('the audio to run', () => q.evaluate(() => window.pulvaneta.audioState() === 'running'),
              2000).catch(async () => {
    throw new Error(`after the first tap the audio is ${await q.evaluate(() => window.pulvaneta.audioState())}`);
  });
  await tapAt(q, kTile88);
  await expectScreen(q, moved, 'the move');
  const tone = await q.evaluate(() => window.pulvaneta.lastTone);
  if (!tone || tone.state !== 'running') throw new Error(`the move's click found the audio ${tone && tone.state}`);
  await q.close();
});

// Play as a long session has it, compressed: moves one after the other,
// each as soon as the last has clicked.
const kLongPlayMoves = 1000;
const kSettlingMoves = 500;
// What the page's heap may grow by over them, after a collection: a few
// objects a move would pass it.
const kHeapGrowthLimit = 40 * 1024;

test(`the page's heap ends ${kLongPlayMoves} moves as it began them`, async () => {
  const q = await openPage(browser, {context: {...kDesktop, serviceWorkers: 'block'}});
  await expectScreen(q, start, 'the start screen');
  const cdp = await q.context().newCDPSession(q);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const points = [await pagePoint(q, kTile88), await pagePoint(q, kTile88Moved)];
  const play = async (moves) => {
    for (let i = 0; i < moves; i++) {
      const tones = await q.evaluate(() => window.pulvaneta.tones);
      const at = points[i % 2];
      await q.mouse.move(at.x, at.y);
      await q.mouse.down();
      await q.mouse.up();
      await until('the move\'s click', () => q.evaluate((n) => window.pulvaneta.tones > n, tones));
    }
  };
  // Moves first that let the page settle: what it makes once (its first
  // oscillator, the browser's compiled code for the hot paths) is not growth.
  await play(kSettlingMoves);
  const before = await heap();
  await play(kLongPlayMoves);
  const after = await heap();
  console.log(`  heap: ${(before / 1024).toFixed(0)} KiB, after ${kLongPlayMoves} moves ` +
              `${(after / 1024).toFixed(0)} KiB`);
  if (after - before > kHeapGrowthLimit) {
    throw new Error(`the heap grew by ${((after - before) / 1024).toFixed(1)} KiB`);
  }
  await q.close();
});

// --- Bad conditions ---

async function expectMessage(q, pattern, what) {
  await until(what, async () => {
    const shown = await q.locator('#status').isVisible();
    return shown && pattern.test(await q.locator('#status').textContent());
  });
}

test('without its module, or with a damaged one, the page says so', async () => {
  const bodies = [
    {what: 'missing', status: 404, contentType: 'text/plain', body: 'not found'},
    {what: 'damaged', status: 200, contentType: 'application/wasm', body: Buffer.from('\0asm-no')},
  ];
  for (const b of bodies) {
    const q = await browser.newPage({...kDesktop, serviceWorkers: 'block'});
    await q.route(/\/pulvaneta\.[0-9a-f]*\.wasm$/, (route) =>
      route.fulfill({status: b.status, contentType: b.contentType, body: b.body}));
    await q.goto(pageUrl);
    await expectMessage(q, /^Hru sa nepodarilo spustit/, `the message for a ${b.what} module`);
    if (!(await q.locator('#again').isVisible())) throw new Error('no way to try again');
    await q.close();
  }
});

// Some plain servers send the module as no WebAssembly ("application/
// octet-stream"), which a streaming compile refuses.
test('a module served without its WebAssembly type still starts, read whole', async () => {
  const module = workerOf(pageFolder).precached.find((f) => f.endsWith('.wasm'));
  const q = await browser.newPage({...kDesktop, serviceWorkers: 'block'});
  await q.addInitScript(canvasReader);
  await q.route(/\/pulvaneta\.[0-9a-f]*\.wasm$/, (route) =>
    route.fulfill({status: 200, contentType: 'application/octet-stream', path: path.join(pageFolder, module)}));
  await q.goto(pageUrl);
  await expectScreen(q, start, 'the start screen');
  await q.close();
});

// Older engines as the page meets them: what each lacks, made so here, and
// whether the page's script runs without an error there (without
// WebAssembly the module's own loader stops with one).
const kOldEngines = [
  ['Safari before 16, whose policy refuses the module', true, () => {
    const refuse = () => {
      throw new WebAssembly.CompileError('Refused to create a WebAssembly object because ' +
                                         '\'unsafe-eval\' is not an allowed source');
    };
    WebAssembly.Module = refuse;
    WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('refused'));
    WebAssembly.instantiateStreaming = WebAssembly.instantiate;
  }],
  ['Safari before 14, whose media queries take no listener', true, () => {
    Object.defineProperty(MediaQueryList.prototype, 'addEventListener', {value: undefined});
  }],
  ['a browser without WebAssembly', false, () => { delete window.WebAssembly; }],
];

test('an engine older than the page supports is told so, with no error and no module fetched', async () => {
  const server = await serveFolder(pageFolder);
  try {
    for (const [what, quiet, init] of kOldEngines) {
      const errors = [];
      const q = await openPage(browser, {init, errors, url: server.url});
      await expectMessage(q, /prehliadac je na hru prilis stary/, what).catch(async () => {
        throw new Error(`${what}: the page shows "${await q.locator('#status').textContent()}"`);
      });
      if (quiet && errors.length > 0) throw new Error(`${what}: ${errors.join('; ')}`);
      await q.close();
    }
    const modules = server.requests.filter((r) => r.path.endsWith('.wasm'));
    if (modules.length > 0) throw new Error(`the module was fetched ${modules.length} times`);
  } finally {
    await server.stop();
  }
});

test('with audio blocked the game plays on without sound', async () => {
  const blocked = () => {
    AudioContext.prototype.resume = function () {
      return Promise.reject(new DOMException('blocked', 'NotAllowedError'));
    };
  };
  const q = await openPage(browser, {init: blocked});
  await expectScreen(q, start, 'the start screen');
  await clickAt(q, kTile88);
  await expectScreen(q, moved, 'the move');
  await q.close();
  // A browser that refuses an audio output at all: the game asks, as without a card.
  const refused = () => {
    window.AudioContext = function () { throw new DOMException('refused', 'NotSupportedError'); };
  };
  const r = await openPage(browser, {init: refused});
  await expectPanel(r, kPrompt, 'the prompt');
  await r.close();
});

// --- At rest ---

// Late in the run: a minute or so after its start, the browser loads its own
// address-bar popup in the background, which would count as the page's rest.

let idlePage;

test('a move\'s click starts within 20 ms of the release, from a suspended audio output', async () => {
  idlePage = await openPage(browser, {context: {...kDesktop, serviceWorkers: 'block'}});
  const p = idlePage;
  await expectScreen(p, start, 'the start screen');
  // Whether or not the browser let it start without a gesture, it rests.
  await untilAudioRests(p);
  await clickAt(p, kTile88);
  await until('the click', () => p.evaluate(() => window.pulvaneta.tones === 1));
  const first = await clickDelayMs(p);
  // Once more after the output has rested.
  await untilAudioRests(p);
  await clickAt(p, kTile88Moved);
  await until('the second click', () => p.evaluate(() => window.pulvaneta.tones === 2));
  const second = await clickDelayMs(p);
  console.log(`  click after the release: ${first.toFixed(1)} ms (first gesture), ` +
              `${second.toFixed(1)} ms (after a rest)`);
  for (const delay of [first, second]) {
    if (delay > kClickDelayLimitMs || delay < 0) throw new Error(`the click came ${delay.toFixed(1)} ms after`);
  }
});

// A tile that cannot move: far from the empty cell.
const kStuckTile = {x: 30, y: 30};

test('after a click that made no sound the audio output rests again', async () => {
  const p = idlePage;
  await untilAudioRests(p);
  const tones = await p.evaluate(() => window.pulvaneta.tones);
  await clickAt(p, kStuckTile);
  // The press woke the output, for a click that might have come.
  await until('the audio to wake', () => p.evaluate(() => window.pulvaneta.audioState() === 'running'))
      .catch(() => { throw new Error('the press did not wake the audio output'); });
  await until('the audio to rest again', () => p.evaluate(() => window.pulvaneta.audioState() !== 'running'),
              10000).catch(() => { throw new Error('the audio output runs on'); });
  if ((await p.evaluate(() => window.pulvaneta.tones)) !== tones) throw new Error('the stuck tile clicked');
});

test('at rest in the main loop, the page costs next to nothing', async () => {
  await untilAudioRests(idlePage);
  await expectIdle(idlePage, 'main loop');
});

test('at rest with the pointer on a button, the page costs next to nothing', async () => {
  await moveTo(idlePage, kAbout);
  await sleep(500);
  await expectIdle(idlePage, 'on a button');
});

test('at rest with the About box open, the page costs next to nothing', async () => {
  await clickAt(idlePage, kAbout);
  await until('the About box', async () =>
    region(await readScreen(idlePage), kAboutRegion) !== region(start, kAboutRegion));
  await moveTo(idlePage, kAway);
  await untilAudioRests(idlePage);
  // Chromium's own interface follows the tab's sound (its audio indicator)
  // for a few seconds after the clip: the page rests only then.
  await sleep(kAfterClipMs);
  await expectIdle(idlePage, 'About box');
});

test('after the end the audio is closed and the page costs next to nothing', async () => {
  await clickAt(idlePage, kOk);
  // Off the OK button, whose loop reads no keys.
  await moveTo(idlePage, kAway);
  await idlePage.keyboard.press('Escape');
  if ((await exitCode(idlePage)) !== 0) throw new Error('the game did not end');
  await until('the audio to close', () => idlePage.evaluate(() => window.pulvaneta.audioState() === 'closed'));
  await expectIdle(idlePage, 'after the end');
  await idlePage.close();
});

// --- Offline and installed ---

test('installed: the manifest, the icons and the service worker leave no installability error', async () => {
  const q = installed.pages()[0];
  await until('the service worker', () => q.evaluate(() => !!navigator.serviceWorker.controller), 10000);
  const cdp = await installed.newCDPSession(q);
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length > 0) {
    throw new Error(installabilityErrors.map((e) => e.errorId).join(', '));
  }
  const {errors} = await cdp.send('Page.getAppManifest');
  if (errors.length > 0) throw new Error('the manifest: ' + errors.map((e) => e.message).join('; '));
  const worker = workerOf(pageFolder);
  const kept = await q.evaluate(async (module) => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    const wasm = await cache.match(module);
    return {names, wasmType: wasm && wasm.headers.get('content-type')};
  }, worker.precached.find((f) => f.endsWith('.wasm')));
  if (kept.names.length !== 1 || kept.names[0] !== worker.cache) {
    throw new Error(`caches ${JSON.stringify(kept.names)}, the worker's ${worker.cache}`);
  }
  if (kept.wasmType !== 'application/wasm') throw new Error(`the module kept as ${kept.wasmType}`);
});

// The picture a page file holds, by the name the page gives it.
function pictureOf(name) {
  return decodePng(fs.readFileSync(path.join(pageFolder, name)));
}

test('the manifest\'s icons and screenshots, and the touch icon, are the sizes they say', async () => {
  const page = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8');
  const manifestName = /<link rel="manifest" href="([^"]+)"/.exec(page)[1];
  const touchIcon = /<link rel="apple-touch-icon" href="([^"]+)"/.exec(page)[1];
  const manifest = JSON.parse(fs.readFileSync(path.join(pageFolder, manifestName), 'utf8'));
  const wrong = [];
  const pictures = [...manifest.icons, ...(manifest.screenshots || [])];
  for (const entry of pictures) {
    const p = pictureOf(entry.src);
    if (`${p.width}x${p.height}` !== entry.sizes) wrong.push(`${entry.src} is ${p.width}x${p.height}`);
  }
  if (!manifest.icons.some((icon) => icon.purpose === 'maskable')) wrong.push('no maskable icon');
  if (!(manifest.screenshots || []).some((s) => s.form_factor === 'wide')) wrong.push('no wide screenshot');
  const touch = pictureOf(touchIcon);
  if (touch.width !== 180 || touch.height !== 180) wrong.push(`the touch icon is ${touch.width}x${touch.height}`);
  // A mask may show no more than the middle circle of four fifths: outside
  // it the maskable icon is the background alone.
  for (const icon of manifest.icons.filter((i) => i.purpose === 'maskable')) {
    const p = pictureOf(icon.src);
    const background = p.pixels.subarray(0, p.channels).join();
    let drawn = 0;
    for (let y = 0; y < p.height; y++) {
      for (let x = 0; x < p.width; x++) {
        const r = Math.hypot(x + 0.5 - p.width / 2, y + 0.5 - p.height / 2);
        const at = (y * p.width + x) * p.channels;
        if (r > 0.4 * p.width && p.pixels.subarray(at, at + p.channels).join() !== background) drawn++;
      }
    }
    if (drawn > 0) wrong.push(`${icon.src} draws ${drawn} pixels outside its safe circle`);
  }
  if (wrong.length > 0) throw new Error(wrong.join('; '));
});

test('offline: a new tab after the server stopped shows the start screen and plays', async () => {
  await appServer.stop();
  const q = await installed.newPage();
  watch(q, problems);
  await q.goto(appServer.url);
  await expectScreen(q, start, 'the start screen offline');
  await clickAt(q, kTile88);
  await expectScreen(q, moved, 'the move offline');
  await q.close();
  // The page by its file's name, as a bookmark or a link may have it.
  const r = await installed.newPage();
  watch(r, problems);
  await r.goto(appServer.url + 'index.html').catch((e) => {
    throw new Error('index.html offline: ' + e.message.split('\n')[0]);
  });
  await expectScreen(r, start, 'the start screen of index.html offline');
  await r.close();
});

test(`a tab hidden for ${kLongHiddenS} s goes on when shown again`, async () => {
  const left = hiddenSince + kLongHiddenS * 1000 - Date.now();
  if (left > 0) await sleep(left);
  const woken = await hiddenPage.evaluate(() => window.wakeUps - window.wakeUpsWhenHidden);
  if (woken > 0) throw new Error(`hidden, the page woke ${woken} times`);
  const state = await hiddenPage.evaluate(() => window.pulvaneta.audioState());
  if (state === 'running') throw new Error('the audio ran while hidden');
  await setHidden(hiddenPage, false);
  await clickAt(hiddenPage, kTile88Moved);
  await until('the move back after the tab came back', async () =>
    region(await readScreen(hiddenPage), kExtraCell) === region(start, kExtraCell));
});

// --- A game kept across a reload ---

// A tab of a context of its own, so that its storage is its own.
async function ownTab() {
  const context = await browser.newContext(kDesktop);
  await context.addInitScript(canvasReader);
  const q = await context.newPage();
  watch(q, problems);
  await q.goto(pageUrl);
  await expectScreen(q, start, 'the start screen');
  return q;
}

// The journal holds the inputs the page has had.
async function untilJournalled(q, inputs) {
  await until(`${inputs} inputs in the journal`, async () => {
    const {blocks} = await journalRecords(q);
    return blocks.reduce((n, b) => n + b.length, 0) >= inputs * 7;
  });
}

test('a reload after a move finds the board and the counter as they were, and goes on right', async () => {
  const q = await ownTab();
  try {
    await clickAt(q, kTile88);
    await expectScreen(q, moved, 'the move');
    // The press, its move to the tile and the release.
    await untilJournalled(q, 3);
    await q.reload();
    await expectScreen(q, moved, 'the game after the reload');
    const {entries} = await q.evaluate(() => window.pulvaneta.journalReplay);
    if (entries < 3) throw new Error(`${entries} inputs played again`);
    // Played again in silence: the move's click was heard when it was made.
    const {tones, samples} = await pageCounters(q);
    if (tones + samples > 0) throw new Error(`the game played again sounded ${tones} tones, ${samples} clips`);
    await clickAt(q, kTile88Moved);
    await until('the move back after the reload', async () =>
      region(await readScreen(q), kExtraCell) === region(start, kExtraCell));
    // The program's own end ends the game for good.
    await q.keyboard.press('Escape');
    if ((await exitCode(q)) !== 0) throw new Error('Escape did not end the game');
    await until('the journal to end', async () => {
      const left = await journalRecords(q);
      return !left.header && left.blocks.length === 0;
    });
    await q.reload();
    await expectScreen(q, start, 'a fresh game after the end');
    if ((await q.evaluate(() => window.pulvaneta.journalReplay.entries)) !== 0) {
      throw new Error('the ended game was played again');
    }
  } finally {
    await q.context().close();
  }
});

test('a second tab plays a game of its own, and the first tab\'s game is kept', async () => {
  const q = await ownTab();
  try {
    await clickAt(q, kTile88);
    await expectScreen(q, moved, 'the move');
    await untilJournalled(q, 3);
    const kept = await journalRecords(q);
    const r = await q.context().newPage();
    watch(r, problems);
    await r.goto(pageUrl);
    await expectScreen(r, start, 'the second tab\'s start screen');
    const lines = await panelLines(r);
    if (!lines[0].includes('inej karte')) throw new Error(`the second tab's panel begins ${JSON.stringify(lines[0])}`);
    await clickAt(r, kTile88);
    await expectScreen(r, moved, 'the second tab\'s move');
    await sleep(kSettleMs);
    if (JSON.stringify(await journalRecords(q)) !== JSON.stringify(kept)) {
      throw new Error('the second tab wrote into the first tab\'s journal');
    }
    // Once the first tab has gone, the next one finds its game.
    await q.close();
    const s = await r.context().newPage();
    watch(s, problems);
    await s.goto(pageUrl);
    await expectScreen(s, moved, 'the first tab\'s game in a new tab');
  } finally {
    await q.context().close();
  }
});

test('"Znova" starts afresh on purpose, once the player says so', async () => {
  const q = await ownTab();
  try {
    await clickAt(q, kTile88);
    await expectScreen(q, moved, 'the move');
    await untilJournalled(q, 3);
    let asked = 0;
    q.on('dialog', (dialog) => {
      asked++;
      dialog.accept();
    });
    await Promise.all([q.waitForNavigation(), q.locator('#again').click()]);
    await expectScreen(q, start, 'a fresh game');
    if (asked !== 1) throw new Error(`the player was asked ${asked} times`);
  } finally {
    await q.context().close();
  }
});

// Journals the page cannot play, each with what the panel says of it.
const kBadJournals = [
  ['another build\'s', (j) => ({...j, header: {...j.header, build: 'pulvaneta.000000000000.js'}}),
   'zaznam inej verzie hry'],
  ['damaged', (j) => ({...j, blocks: [...j.blocks, [0, 99, 0, 0, 1, 0, 0]]}), 'poskodeny zaznam'],
  ['cut short', (j) => ({...j, blocks: [...j.blocks, [0, 0, 0]]}), 'poskodeny zaznam'],
  ['over its size', (j) => ({...j, blocks: [new Array(7 * 1000001).fill(0)]}), 'prilis dlhy zaznam'],
  // Escape before the moves: a game that ends as it is played again is not
  // the one left; the page starts afresh.
  ['ending the game', (j) => ({...j, blocks: [[1000, 3, 0, 0, 1, 27, 1], ...j.blocks]}),
   'zaznam sa nedal prehrat'],
];

test('a journal that cannot be played is dropped with a line in the text panel', async () => {
  const q = await ownTab();
  try {
    await clickAt(q, kTile88);
    await expectScreen(q, moved, 'the move');
    await untilJournalled(q, 3);
    const good = await journalRecords(q);
    for (const [what, spoil, words] of kBadJournals) {
      await journalRecords(q, spoil(good));
      await q.reload();
      // The journal that ended the program loads the page once more.
      if (what === 'ending the game') await q.waitForNavigation();
      await expectScreen(q, start, `a fresh game after a journal ${what}`);
      const lines = await panelLines(q);
      if (!lines[0].includes(words)) throw new Error(`${what}: the panel begins ${JSON.stringify(lines[0])}`);
      const left = await journalRecords(q);
      if (left.header || left.blocks.length > 0) throw new Error(`${what}: the journal is still kept`);
    }
  } finally {
    await q.context().close();
  }
});

// The long game the page's benchmark plays again, and the phone's slowdown.
const {kLongGameMoves, kPhoneSlowdown} = require('../perf/page_replay');

test(`a game of ${kLongGameMoves} moves is played again at the load, and goes on right`, async () => {
  const q = await ownTab();
  try {
    // One move there and one back, as the journal keeps them.
    await clickAt(q, kTile88);
    await expectScreen(q, moved, 'the move');
    await untilJournalled(q, 3);
    await clickAt(q, kTile88Moved);
    await until('the move back', async () =>
      region(await readScreen(q), kExtraCell) === region(start, kExtraCell));
    await untilJournalled(q, 6);
    const pair = await journalRecords(q);
    const once = [].concat(...pair.blocks);
    const game = [];
    for (let i = 0; i < kLongGameMoves / 2; i++) game.push(...once);
    await journalRecords(q, {header: pair.header, blocks: [game]});
    const cdp = await q.context().newCDPSession(q);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: kPhoneSlowdown});
    await q.reload();
    await until('the game played again', () => q.evaluate(() => window.pulvaneta.journalReplay.ms !== null), 30000);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    const {entries, ms} = await q.evaluate(() => window.pulvaneta.journalReplay);
    console.log(`  ${kLongGameMoves} moves (${entries} inputs) played again in ${ms.toFixed(0)} ms ` +
                `on a processor ${kPhoneSlowdown} times slower`);
    // Played as fast as the program runs, not waited through.
    if (ms > 5000) throw new Error(`the game took ${ms.toFixed(0)} ms to play again`);
    await clickAt(q, kTile88);
    await until('the move after the long game', async () =>
      region(await readScreen(q), kExtraCell) === region(moved, kExtraCell));
  } finally {
    await q.context().close();
  }
});

// --- One download, and updates ---

// What a page folder's worker keeps: its cache's name, the files it keeps at
// its install, and every file of its folder.
function workerOf(folder) {
  const worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  const list = (name) => JSON.parse(new RegExp(`const ${name} = (\\[[^\\]]*\\])`).exec(worker)[1]
                                        .replace(/'/g, '"'));
  return {cache: /const kCache = '(pulvaneta-[0-9a-f]{16})'/.exec(worker)[1],
          precached: list('kPrecached'), folder: list('kFolder')};
}

const kStampScript = path.join(__dirname, '..', '..', 'hosts', 'web', 'stamp_page.cmake');
const kWorkerTemplate = path.join(__dirname, '..', '..', 'hosts', 'web', 'sw.js');

// A page folder made as the build makes it, from a copy of the staged files
// that change(stage) may alter first.
function stampedPage(change) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pulvaneta-page-'));
  const stage = path.join(work, 'stage');
  const out = path.join(work, 'page');
  fs.cpSync(stageFolder, stage, {recursive: true});
  change(stage);
  execFileSync('cmake', [`-DSTAGE=${stage}`, `-DOUT=${out}`, `-DTEMPLATE=${kWorkerTemplate}`,
                         '-DCOMPRESS=OFF', '-P', kStampScript], {stdio: 'pipe'});
  return {folder: out, remove: () => fs.rmSync(work, {recursive: true, force: true})};
}

test('one byte changed in any file of the page gives the worker a new cache', async () => {
  const same = stampedPage(() => {});
  const names = new Map([['nothing', workerOf(same.folder).cache]]);
  same.remove();
  if (names.get('nothing') !== workerOf(pageFolder).cache) {
    throw new Error('the same files give another cache name than the build\'s');
  }
  for (const file of fs.readdirSync(stageFolder)) {
    const changed = stampedPage((stage) => {
      const bytes = fs.readFileSync(path.join(stage, file));
      bytes[bytes.length - 1] ^= 1;
      fs.writeFileSync(path.join(stage, file), bytes);
    });
    names.set(file, workerOf(changed.folder).cache);
    changed.remove();
  }
  const seen = new Map();
  for (const [file, name] of names) {
    if (seen.has(name)) throw new Error(`${file} and ${seen.get(name)} changed give the same cache`);
    seen.set(name, file);
  }
});

// Longer than the browser waits after a visit before it checks its worker.
const kWorkerCheckMs = 5000;

// Waits until the page's worker controls it and has nothing left to do.
async function untilControlled(q) {
  await until('the service worker', () => q.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !!navigator.serviceWorker.controller && !!registration && !registration.installing;
  }), 15000);
}

test('a first visit fetches each file once, and a repeat visit only asks whether the worker changed', async () => {
  const server = await serveFolder(pageFolder);
  const context = await browser.newContext(kDesktop);
  await context.addInitScript(canvasReader);
  try {
    const q = await context.newPage();
    watch(q, problems);
    await q.goto(server.url);
    await expectScreen(q, start, 'the start screen');
    await untilControlled(q);
    await sleep(kSettleMs);
    const first = server.requests.map((r) => r.path);
    const twice = first.filter((name, i) => first.indexOf(name) !== i);
    if (twice.length > 0) throw new Error(`fetched again: ${twice.join(', ')} (all: ${first.join(', ')})`);
    const kept = workerOf(pageFolder).precached.map((f) => (f === './' ? '/' : '/' + f));
    const missing = kept.filter((name) => !first.includes(name));
    if (missing.length > 0) throw new Error(`${missing.join(', ')} not fetched`);
    console.log(`  first visit: ${first.join(', ')}`);
    const r = await context.newPage();
    watch(r, problems);
    await r.goto(server.url);
    await expectScreen(r, start, 'the start screen again');
    // The browser looks for a newer worker a moment after the visit: a
    // question the server answers with "not modified", no file.
    await sleep(kWorkerCheckMs);
    console.log('  repeat visit: ' +
                server.requests.slice(first.length).map((a) => `${a.path} (${a.status})`).join(', '));
    const again = server.requests.slice(first.length)
                      .filter((a) => !(a.path === '/sw.js' && a.status === 304));
    if (again.length > 0) {
      throw new Error(`the repeat visit fetched ${again.map((a) => `${a.path} (${a.status})`).join(', ')}`);
    }
  } finally {
    await context.close();
    await server.stop();
  }
});

test('the worker keeps no failed answer: a file missing once comes when it is there', async () => {
  const copy = stampedPage(() => {});
  // A file of the folder that the worker keeps only once fetched.
  const file = path.join(copy.folder, 'HERSHEY-FONTS.txt');
  fs.renameSync(file, file + '.aside');
  const server = await serveFolder(copy.folder);
  const context = await browser.newContext(kDesktop);
  await context.addInitScript(canvasReader);
  try {
    const q = await context.newPage();
    // The missing file's 404 is what the browser reports here.
    watch(q, []);
    await q.goto(server.url);
    await expectScreen(q, start, 'the start screen');
    await untilControlled(q);
    const status = () => q.evaluate(async () => (await fetch('HERSHEY-FONTS.txt')).status);
    const missing = await status();
    if (missing !== 404) throw new Error(`the missing file answered ${missing}`);
    fs.renameSync(file + '.aside', file);
    const back = await status();
    if (back !== 200) throw new Error(`the file, there again, is answered ${back}`);
  } finally {
    await context.close();
    await server.stop();
    copy.remove();
  }
});

function sha256(bytes) { return crypto.createHash('sha256').update(bytes).digest('hex'); }

// An installed page updated to a newer build; serverOptions: how the
// server sends the page (serveFolder).
async function expectUpdate(serverOptions) {
  // The newer build: its page script one line longer, so that every file
  // that names the script changes too.
  const newer = stampedPage((stage) => fs.appendFileSync(path.join(stage, 'pulvaneta.js'), '\n'));
  const server = await serveFolder(pageFolder, serverOptions);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pulvaneta-update-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), args: kChromiumArgs, ...kDesktop});
  await context.addInitScript(canvasReader);
  try {
    const q = context.pages()[0] || await context.newPage();
    watch(q, problems);
    await q.goto(server.url);
    await expectScreen(q, start, 'the start screen');
    await untilControlled(q);
    server.serve(newer.folder);
    await q.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await until('the newer worker', () => q.evaluate(async () =>
      !!(await navigator.serviceWorker.getRegistration()).waiting), 15000);
    // The player quits and starts again: the newer build takes over.
    await q.keyboard.press('Escape');
    await Promise.all([q.waitForNavigation(), q.locator('#again').click()]);
    await expectScreen(q, start, 'the newer build\'s start screen');
    const want = workerOf(newer.folder);
    const held = await q.evaluate(async () => {
      const names = await caches.keys();
      const files = {};
      for (const name of names) {
        const cache = await caches.open(name);
        for (const request of await cache.keys()) {
          const body = await (await cache.match(request)).arrayBuffer();
          const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
          files[new URL(request.url).pathname] =
              [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
        }
      }
      return {names, files};
    });
    if (held.names.length !== 1 || held.names[0] !== want.cache) {
      throw new Error(`caches ${JSON.stringify(held.names)}, not ${want.cache}`);
    }
    const wrong = [];
    for (const [pathname, digest] of Object.entries(held.files)) {
      const name = pathname.slice(1) || 'index.html';
      const file = path.join(newer.folder, name);
      if (!fs.existsSync(file) || sha256(fs.readFileSync(file)) !== digest) wrong.push(name);
    }
    if (wrong.length > 0) throw new Error(`not the newer build's: ${wrong.join(', ')}`);
    const missing = want.precached.filter((f) => !((f === './' ? '/' : '/' + f) in held.files));
    if (missing.length > 0) throw new Error(`not kept: ${missing.join(', ')}`);
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(profile, {recursive: true, force: true});
    newer.remove();
  }
}

test('an installed page updated to a newer build holds only the newer build\'s files', async () => {
  await expectUpdate({});
});

test('an update gets the newer page though the old one is still fresh in the HTTP cache', async () => {
  await expectUpdate({pageMaxAgeS: 3600});
});

test('no console message, no request outside 127.0.0.1', async () => {
  if (problems.length > 0) throw new Error(problems.join('; '));
});

// The installed browser: the page from a server of its own, its worker
// installed; this first tab, after a move, hidden for the long test.
async function setUpInstalled(profile) {
  appServer = await serveFolder(path.resolve(pageFolder));
  installed = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), args: kChromiumArgs, ...kDesktop});
  await installed.addInitScript(canvasReader);
  hiddenPage = installed.pages()[0] || await installed.newPage();
  watch(hiddenPage, problems);
  await hiddenPage.addInitScript(countWakeUps);
  await hiddenPage.goto(appServer.url);
  await expectScreen(hiddenPage, start, 'the start screen of the installed page');
  await clickAt(hiddenPage, kTile88);
  await expectScreen(hiddenPage, moved, 'the move before the tab is hidden');
  // The move's pass ends with its click: hidden only once that is over, so
  // that what the tab does while hidden is all that is counted.
  await sleep(kSettleMs);
  await setHidden(hiddenPage, true);
  await hiddenPage.evaluate(() => { window.wakeUpsWhenHidden = window.wakeUps; });
  hiddenSince = Date.now();
}

(async () => {
  let passed = 0;
  let failed = 0;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pulvaneta-profile-'));
  try {
    pageServer = await serveFolder(pageFolder);
    pageUrl = pageServer.url;
    browser = await chromium.launch({executablePath: chromiumPath(), args: kChromiumArgs});
    browserSession = await browser.newBrowserCDPSession();
    await setUpInstalled(profile);
  } catch (e) {
    console.log('cannot start Chromium: ' + e.message);
    console.log(`0 passed, ${tests.length} failed`);
    process.exit(1);
  }
  const began = Date.now();
  // PAGE_TEST_ONLY: a pattern of the names of the tests to run.
  const only = process.env.PAGE_TEST_ONLY ? new RegExp(process.env.PAGE_TEST_ONLY) : null;
  for (const {name, body} of tests) {
    if (only && !only.test(name)) continue;
    try {
      await body();
      passed++;
      console.log('PASS ' + name);
    } catch (e) {
      failed++;
      console.log('FAIL ' + name + ': ' + e.message);
    }
  }
  await browser.close();
  await installed.close();
  await appServer.stop();
  await pageServer.stop();
  fs.rmSync(profile, {recursive: true, force: true});
  console.log(`${passed} passed, ${failed} failed (${((Date.now() - began) / 1000).toFixed(0)} s)`);
  process.exit(failed === 0 ? 0 : 1);
})();
