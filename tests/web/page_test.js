// The browser build played in headless Chromium, compared with what the
// desktop build's scripted host recorded for the same games.
// Usage: node page_test.js PAGE_URL RECORDS_FOLDER
'use strict';

const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {chromium} = require('playwright-core');

const [pageUrl, records] = process.argv.slice(2);
const kWidth = 640;
const kHeight = 480;
const kIdleCpuLimit = 0.03;
const kClickMs = 100;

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

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}

const problems = [];

async function openPage(browser, {audio = true} = {}) {
  const page = await browser.newPage({viewport: {width: 1400, height: 1100}});
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('request', (request) => {
    const where = new URL(request.url());
    if (where.protocol !== 'data:' && where.hostname !== '127.0.0.1') {
      problems.push('request outside: ' + request.url());
    }
  });
  if (!audio) {
    await page.addInitScript(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
  }
  await page.goto(pageUrl);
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
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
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

// A click as a hand makes it, the button held for a moment, as the recorded
// games hold it.
async function clickAt(page, point) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + (point.x + 0.5) * box.width / kWidth,
                         box.y + (point.y + 0.5) * box.height / kHeight, {delay: kClickMs});
}

// A tap: move, press and release in one go, as a touch screen sends them,
// all reaching the page before the program looks again.
async function tapAt(page, point) {
  await page.evaluate(({x, y, width, height}) => {
    const screen = document.getElementById('screen');
    const box = screen.getBoundingClientRect();
    const at = {clientX: box.left + (x + 0.5) * box.width / width,
                clientY: box.top + (y + 0.5) * box.height / height, button: 0, bubbles: true};
    window.dispatchEvent(new MouseEvent('mousemove', at));
    screen.dispatchEvent(new MouseEvent('mousedown', at));
    window.dispatchEvent(new MouseEvent('mouseup', at));
  }, {x: point.x, y: point.y, width: kWidth, height: kHeight});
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

// The processes this test started, and theirs: the browser and its children.
function ownProcesses() {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = fs.readFileSync(`/proc/${entry}/stat`, 'latin1').split(') ')[1].split(' ')[1];
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(entry);
    } catch (e) {
      // gone meanwhile
    }
  }
  const own = [];
  const pending = [String(process.pid)];
  while (pending.length > 0) {
    for (const child of children.get(pending.pop()) || []) {
      own.push(child);
      pending.push(child);
    }
  }
  return own;
}

// CPU time of this browser's renderer processes, in seconds: other browsers
// on the machine are not the page's cost.
function rendererCpuSeconds() {
  const ticksPerSecond = 100;
  let total = 0;
  for (const entry of ownProcesses()) {
    try {
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'latin1');
      if (!command.includes('--type=renderer')) continue;
      const fields = fs.readFileSync(`/proc/${entry}/stat`, 'latin1').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
    } catch (e) {
      // gone meanwhile
    }
  }
  return total;
}

// --- The tests --------------------------------------------------------------

const tests = [];
function test(name, body) { tests.push({name, body}); }

const start = screenRecord('start');
const moved = screenRecord('moved');
let browser;
let page;

test('the start screen equals the desktop build\'s', async () => {
  page = await openPage(browser);
  await expectScreen(page, start, 'the start screen');
});

test('the text panel shows the start-up messages', async () => {
  const {before} = splitAtExit(gameRecord('start').console);
  await expectPanel(page, terminalLines(before), 'the start-up messages');
});

test('idle, the page\'s renderer uses under 3% of a core', async () => {
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const seconds = 5;
  const before = rendererCpuSeconds();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const share = (rendererCpuSeconds() - before) / seconds;
  console.log(`  idle renderer CPU: ${(share * 100).toFixed(2)}% of a core`);
  if (share >= kIdleCpuLimit) throw new Error(`${(share * 100).toFixed(2)}% of a core`);
});

test('the page\'s mouse cursor is the window\'s, pixel for pixel', async () => {
  await moveTo(page, kCursorSpot);
  const expected = windowRecord.cursor;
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
        const data = canvas.getContext('2d').getImageData(x, y, width, height).data;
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

test('Ctrl+Left, Alt+Down and F12 give the PC the window\'s codes', async () => {
  // The page's keyboard handler asks WebKeyCodes with the event's code, key
  // and modifiers; the test asks it with those of the keys it presses.
  await page.evaluate(() => {
    window.seenKeys = [];
    window.addEventListener('keydown', (e) => window.seenKeys.push(
        {code: e.code, key: e.key, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey}), true);
  });
  const wrong = [];
  for (const key of windowRecord.keys) {
    await page.evaluate(() => { window.seenKeys = []; });
    await page.keyboard.press(key.name);
    const codes = await page.evaluate(() => {
      // The module's strings: UTF-8 in its memory, freed after the call.
      const text = (value) => {
        const size = value.length * 4 + 1;
        const at = Module._malloc(size);
        Module.stringToUTF8(value, at, size);
        return at;
      };
      return window.seenKeys.map((k) => {
        const code = text(k.code);
        const key = text(k.key);
        const answer = Module._WebKeyCodes(code, key, k.shift, k.ctrl, k.alt);
        Module._free(code);
        Module._free(key);
        return answer;
      }).pop();
    });
    const produced = codes !== undefined && (codes & (1 << 16)) !== 0;
    const charCode = (codes >> 8) & 0xFF;
    const scan = codes & 0xFF;
    if (!produced || charCode !== key.char || scan !== key.scan) {
      wrong.push(`${key.name}: ${produced ? charCode + ',' + scan : 'nothing'}, ` +
                 `not ${key.char},${key.scan}`);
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
  if (await page.locator('#screen').isVisible()) throw new Error('the screen is still shown');
  await page.close();
});

test('a tap on the about button opens the box', async () => {
  page = await openPage(browser);
  await expectScreen(page, start, 'the start screen');
  // After a rest, when the page looks at its input least often.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await tapAt(page, kAbout);
  await until('the About box', async () =>
    region(await readScreen(page), kAboutRegion) !== region(start, kAboutRegion));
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

test('no console error, no request outside 127.0.0.1', async () => {
  if (problems.length > 0) throw new Error(problems.join('; '));
});

(async () => {
  let passed = 0;
  let failed = 0;
  try {
    browser = await chromium.launch({
      executablePath: chromiumPath(),
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
  } catch (e) {
    console.log('cannot start Chromium: ' + e.message);
    console.log(`0 passed, ${tests.length} failed`);
    process.exit(1);
  }
  for (const {name, body} of tests) {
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
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
