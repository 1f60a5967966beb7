// The page in the engines beside Chromium that players use: Debian's Firefox
// ESR over WebDriver BiDi (puppeteer-core), and WebKitGTK, the engine of
// Safari and of every browser on an iPhone, through WebKitWebDriver and its
// MiniBrowser on an Xvfb display of its own. In each: the start screen as the
// desktop build draws it, a move, the audio started by the click, the game
// kept across a reload, and a first visit that fetches no file twice; every
// click heard, one a second and after the page's audio has rested, through a
// sound server of the test's own whose null sink "heard" it records from the
// sink's monitor: PulseAudio, then PipeWire with pipewire-pulse, each as a
// desktop runs it. Prints "N passed, N failed".
// Usage: node engines_test.js RECORDS PAGE_FOLDER
'use strict';

const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serveFolder} = require('./serve');

const [records, pageFolder] = process.argv.slice(2);

const kWidth = 640;
const kHeight = 480;
const kClickMs = 100;
const kViewport = {width: 1400, height: 1100};
const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// How long a driver, a display or a page may take to answer.
const kStartBoundMs = 30000;
const kScreenBoundMs = 10000;

const points = JSON.parse(fs.readFileSync(path.join(records, 'points.json'), 'latin1'));
const kTile88 = points.tile88;
// Where tile 88 lies after one move, and the cell it moved to.
const kTile88Moved = {x: 310, y: 430};
const kExtraCell = {x1: 330, y1: 410, x2: 369, y2: 449};

function screenRecord(name) {
  return Array.from(fs.readFileSync(path.join(records, name + '.idx')), (b) => b.toString(16)).join('');
}
const start = screenRecord('start');
const moved = screenRecord('moved');

function region(screen, r) {
  const rows = [];
  for (let y = r.y1; y <= r.y2; y++) rows.push(screen.slice(y * kWidth + r.x1, y * kWidth + r.x2 + 1));
  return rows.join('\n');
}

// Every process the test starts, ended when it ends however it ends.
const started = [];
function startProcess(command, args, options) {
  const child = spawn(command, args, options);
  started.push(child);
  return child;
}
process.on('exit', () => {
  for (const child of started) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
});

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

async function until(what, condition, timeoutMs = kScreenBoundMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

// Run in the page: the frame canvas as palette indices, one hex digit a
// pixel ('x': none), and the screen's place on the page.
function pageScreen() {
  const palette = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
    [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
    [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
  ];
  const index = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i]));
  const canvas = document.getElementById('frame');
  const screen = document.getElementById('screen');
  if (!canvas || screen.hidden) return null;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const digits = new Array(data.length / 4);
  for (let i = 0; i < digits.length; i++) {
    const found = index.get((data[i * 4] << 16) | (data[i * 4 + 1] << 8) | data[i * 4 + 2]);
    digits[i] = found === undefined ? 'x' : found.toString(16);
  }
  const box = screen.getBoundingClientRect();
  return {pixels: digits.join(''), box: {x: box.left, y: box.top, width: box.width, height: box.height}};
}

function pageState() {
  const p = window.pulvaneta;
  return p ? {replayed: p.journalReplay.entries} : null;
}

function difference(actual, expected) {
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.length; i++) {
    if (actual[i] !== expected[i]) {
      if (first < 0) first = i;
      count++;
    }
  }
  return `${count} pixels differ, the first at (${first % kWidth}, ${Math.floor(first / kWidth)})`;
}

// --- The sound, as a player hears it ---------------------------------------

const kRate = 48000;
// A sample this far from silence is sound: the click's square wave reaches
// thousands.
const kHeardLevel = 1000;
// A click is heard within this long of its release (the output's latency).
const kHeardWithinMs = 600;

// PipeWire, WirePlumber and pipewire-pulse in RUNTIME, on a session bus of
// their own (added to ENV), each pushed to SERVERS as it starts. WirePlumber's
// Bluetooth monitor is off: it needs logind, without which WirePlumber quits.
async function startPipeWire(runtime, env, servers) {
  const bus = path.join(runtime, 'bus');
  servers.push(startProcess('dbus-daemon', ['--session', '--nofork', `--address=unix:path=${bus}`],
                            {stdio: 'ignore', env}));
  await until('the session bus', () => fs.existsSync(bus), kStartBoundMs);
  env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${bus}`;
  const config = path.join(runtime, '.config', 'wireplumber');
  fs.mkdirSync(path.join(config, 'bluetooth.lua.d'), {recursive: true});
  fs.mkdirSync(path.join(config, 'wireplumber.conf.d'), {recursive: true});
  fs.writeFileSync(path.join(config, 'bluetooth.lua.d', '80-no-bluetooth.lua'),
                   'bluez_monitor.enabled = false\n');
  fs.writeFileSync(path.join(config, 'wireplumber.conf.d', '80-no-bluetooth.conf'),
                   'wireplumber.profiles = {\n  main = {\n    monitor.bluez = disabled\n' +
                   '    monitor.bluez.seat-monitoring = disabled\n  }\n}\n');
  servers.push(startProcess('pipewire', [], {stdio: 'ignore', env}));
  await until('PipeWire', () => fs.existsSync(path.join(runtime, 'pipewire-0')), kStartBoundMs);
  servers.push(startProcess('wireplumber', [], {stdio: 'ignore', env}));
  servers.push(startProcess('pipewire-pulse', [], {stdio: 'ignore', env}));
}

// A sound server of the test's own, KIND 'pulseaudio' or 'pipewire' (with
// WirePlumber and pipewire-pulse on a session bus of its own, as a desktop
// runs them), its default sink the null sink "heard", and a recording of that
// sink's monitor: heardAfter(ms) tells whether anything sounded within
// kHeardWithinMs after a wall-clock time. The browsers reach either through
// the PulseAudio protocol, as WebKitGTK's GStreamer and Firefox play.
async function startSound(kind) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), `pulvaneta-engines-${kind}-`));
  const env = {...process.env, XDG_RUNTIME_DIR: runtime, HOME: runtime,
               PULSE_SERVER: `unix:${runtime}/pulse/native`};
  // The recorder's own latency setting would hold back what it hands over.
  delete env.PULSE_LATENCY_MSEC;
  delete env.PIPEWIRE_RUNTIME_DIR;
  const servers = [];
  const stopServers = () => {
    for (const server of servers) server.kill();
    fs.rmSync(runtime, {recursive: true, force: true});
  };
  const pactl = (...args) => String(execFileSync('pactl', args, {env, stdio: 'pipe', timeout: 5000}));
  // What pactl prints, or null while the server refuses.
  const ask = (...args) => {
    try {
      return pactl(...args);
    } catch (e) {
      return null;
    }
  };
  try {
    if (kind === 'pipewire') {
      await startPipeWire(runtime, env, servers);
    } else {
      servers.push(startProcess('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1',
                                               '--use-pid-file=no', '-L', 'module-native-protocol-unix',
                                               '-L', `module-null-sink sink_name=heard rate=${kRate} channels=1`],
                                {stdio: 'ignore', env}));
    }
    await until('the sound server', () => ask('info') !== null, kStartBoundMs);
    // pipewire-pulse answers before WirePlumber has set the graph up: until
    // then it refuses a sink ("Not supported").
    if (kind === 'pipewire') {
      await until('the null sink', () => ask('load-module', 'module-null-sink', 'sink_name=heard',
                                             `rate=${kRate}`, 'channels=1') !== null, kStartBoundMs);
    }
    await until('the sink heard', () => (ask('list', 'short', 'sinks') || '').includes('heard'),
                kStartBoundMs);
    await until('the default sink', () => ask('set-default-sink', 'heard') !== null &&
                                          (ask('get-default-sink') || '').trim() === 'heard', kStartBoundMs);
  } catch (e) {
    stopServers();
    throw e;
  }
  const recorder = startProcess('parec', ['-d', 'heard.monitor', '--raw', '--format=s16le',
                                   `--rate=${kRate}`, '--channels=1', '--latency-msec=5'],
                         {stdio: ['ignore', 'pipe', 'ignore'], env});
  // The pieces read, each with the wall clock when it came.
  const pieces = [];
  recorder.stdout.on('data', (data) => pieces.push({at: Date.now(), data}));
  return {
    kind,
    env,
    // The first sound within kHeardWithinMs of a release (a wall-clock
    // time), in ms after it; null if none.
    heardAfter(releasedAt) {
      for (const {at, data} of pieces) {
        const samples = data.length >> 1;
        for (let i = 0; i < samples; i++) {
          const when = at - (samples - i) * 1000 / kRate;
          if (when < releasedAt - 20 || when > releasedAt + kHeardWithinMs) continue;
          if (Math.abs(data.readInt16LE(i * 2)) > kHeardLevel) return when - releasedAt;
        }
      }
      return null;
    },
    stop() {
      recorder.kill();
      stopServers();
    },
  };
}

let sound = null;

// --- The engines -----------------------------------------------------------

// Each engine's tab: evaluate(fn), click(x, y) at a page point, reload().

async function firefoxEngine() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    protocol: 'webDriverBiDi', defaultViewport: kViewport, timeout: kStartBoundMs, env: sound.env,
    // Audio as a browser on a phone allows it: only after a gesture.
    extraPrefsFirefox: {'media.autoplay.default': 1, 'media.autoplay.blocking_policy': 2,
                        'dom.w3c_touch_events.enabled': 1},
  });
  return {
    name: 'Firefox ESR',
    can: [],
    async open(url) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(url);
      return {
        engine: 'Firefox ESR',
        evaluate: (fn) => page.evaluate(fn),
        click: (x, y) => page.mouse.click(x, y, {delay: kClickMs}),
        reload: () => page.reload(),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

function xLockHolder(number) {
  try {
    return Number(fs.readFileSync(`/tmp/.X${number}-lock`, 'latin1').trim()) || 0;
  } catch {
    return 0;
  }
}

function xServerAnswers(number) {
  return new Promise((resolve) => {
    const client = net.connect(`/tmp/.X11-unix/X${number}`, () => {
      client.destroy();
      resolve(true);
    });
    client.on('error', () => resolve(false));
  });
}

// An Xvfb with SCREEN on the first display number of tests/private_x_displays
// that no other server holds, as tests/e2e/lib.sh picks it: the server takes
// the lock file, and one that finds the number taken ends and the next is
// tried. -displayfd would take the lowest free number, where the desktops
// look for their Xwayland's, and no lock file.
async function startXvfb(screen) {
  const [first, last] = fs.readFileSync(path.join(__dirname, '..', 'private_x_displays'), 'latin1')
                            .split('\n').find((line) => line && !line.startsWith('#'))
                            .split(/\s+/).map(Number);
  for (let number = first; number <= last; number++) {
    const holder = xLockHolder(number);
    if (holder && fs.existsSync(`/proc/${holder}`)) continue;
    let said = '';
    const display = startProcess('Xvfb', [`:${number}`, '-screen', '0', screen, '-nolisten', 'tcp',
                                          '-noreset'], {stdio: ['ignore', 'ignore', 'pipe']});
    display.stderr.on('data', (d) => { said += d; });
    // 'close': ended, and its standard error read to the end.
    const ended = new Promise((resolve) => display.once('close', resolve));
    let exited = false;
    ended.then(() => { exited = true; });
    const end = Date.now() + kStartBoundMs;
    while (!exited && Date.now() < end) {
      // Its lock names it, or the answer could be another server's.
      if (xLockHolder(number) === display.pid && await xServerAnswers(number)) {
        return {display, displayName: `:${number}`};
      }
      await sleep(50);
    }
    if (!exited) {
      display.kill();
      throw new Error(`Xvfb did not answer on :${number}`);
    }
    // Another server has the number, or another user's stale lock keeps it
    // from us; any other reason to end is a fault.
    if (!/already active|Cannot establish any listening sockets|Could not create server lock file/
             .test(said)) {
      throw new Error(`Xvfb gave no display: ${said}`);
    }
  }
  throw new Error(`Xvfb gave no display: every number from ${first} to ${last} is taken`);
}

async function webkitEngine() {
  const {display, displayName} = await startXvfb(`${kViewport.width}x${kViewport.height + 100}x24`);
  const stopDisplay = () => display.kill();
  const port = await freePort();
  const driver = startProcess('WebKitWebDriver', [`--port=${port}`],
                       {stdio: 'ignore', env: {...sound.env, DISPLAY: displayName}});
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    let response;
    let answer;
    try {
      response = await fetch(base + where, {
        method, headers: {'Content-Type': 'application/json'},
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(kStartBoundMs)});
      answer = await response.json();
    } catch (e) {
      // Which command the driver did not answer.
      throw new Error(`${method} ${where.replace(/^\/session\/[^/]+/, '')}: ${e.message}`);
    }
    if (!response.ok) throw new Error(`${where}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  const stop = () => {
    driver.kill();
    stopDisplay();
  };
  try {
    await until('WebKitWebDriver', () => call('GET', '/status').catch(() => null), kStartBoundMs);
  } catch (e) {
    stop();
    throw e;
  }
  const sessions = [];
  return {
    name: 'WebKitGTK',
    can: ['tap'],
    async open(url) {
      const {sessionId} = await call('POST', '/session', {capabilities: {alwaysMatch: {
        'webkitgtk:browserOptions': {binary: kMiniBrowser, args: ['--automation']}}}});
      sessions.push(sessionId);
      const session = (where) => `/session/${sessionId}${where}`;
      await call('POST', session('/window/rect'), kViewport).catch(() => {});
      await call('POST', session('/url'), {url});
      return {
        engine: 'WebKitGTK',
        evaluate: (fn) => call('POST', session('/execute/sync'),
                               {script: `return (${fn.toString()})();`, args: []}),
        click: (x, y) => call('POST', session('/actions'), {actions: [{
          type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'},
          actions: [{type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport'},
                    {type: 'pointerDown', button: 0}, {type: 'pause', duration: kClickMs},
                    {type: 'pointerUp', button: 0}]}]}),
        tap: (x, y) => call('POST', session('/actions'), {actions: [{
          type: 'pointer', id: 'finger', parameters: {pointerType: 'touch'},
          actions: [{type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport'},
                    {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}]}]}),
        reload: () => call('POST', session('/refresh'), {}),
        close: async () => {
          sessions.splice(sessions.indexOf(sessionId), 1);
          await call('DELETE', session('')).catch(() => {});
        },
      };
    },
    async close() {
      for (const id of sessions.slice()) await call('DELETE', `/session/${id}`).catch(() => {});
      stop();
    },
  };
}

// --- The checks ------------------------------------------------------------

async function expectScreen(tab, expected, what) {
  let last = null;
  try {
    await until(what, async () => {
      last = await tab.evaluate(pageScreen);
      return last && last.pixels === expected;
    });
  } catch (e) {
    throw new Error(`${what}: ${last ? difference(last.pixels, expected) : 'no screen'}`);
  }
  return last.box;
}

async function clickAt(tab, box, point) {
  await tab.click(box.x + (point.x + 0.5) * box.width / kWidth,
                  box.y + (point.y + 0.5) * box.height / kHeight);
}

// Each check: its name, its body, what the engine must be able to do
// (needs), and whether it is about the sound (sound: played on every sound
// server, the others on the first).
const checks = [
  {name: 'the start screen equals the desktop build\'s, and a click moves tile 88, heard', sound: true,
   body: async (tab) => {
    const box = await expectScreen(tab, start, 'the start screen');
    await clickAt(tab, box, kTile88);
    const releasedAt = Date.now();
    await expectScreen(tab, moved, 'the move');
    // The first gesture starts the audio, in time for its own click.
    await sleep(kHeardWithinMs + 200);
    if (sound.heardAfter(releasedAt) === null) throw new Error('the first click was not heard');
  }},
  // Where the driver gives a real touch (WebKitWebDriver; Firefox's here
  // synthesizes none).
  {name: 'the first tap on a touch screen is heard', needs: 'tap', body: async (tab) => {
    const box = await expectScreen(tab, start, 'the start screen');
    await tab.tap(box.x + (kTile88.x + 0.5) * box.width / kWidth,
                  box.y + (kTile88.y + 0.5) * box.height / kHeight);
    const releasedAt = Date.now();
    await expectScreen(tab, moved, 'the move');
    await sleep(kHeardWithinMs + 200);
    if (sound.heardAfter(releasedAt) === null) throw new Error('the first tap was not heard');
  }},
  {name: 'every click is heard, one a second and after the audio has rested', sound: true,
   body: async (tab) => {
    const box = await expectScreen(tab, start, 'the start screen');
    // Tile 88 there and back: three clicks a second apart, then three each
    // after a rest of the page's audio (3 s without a sound).
    const gaps = [1000, 1000, 1000, 4500, 4500, 4500];
    const missed = [];
    const delays = [];
    for (let i = 0; i < gaps.length; i++) {
      await sleep(gaps[i]);
      await clickAt(tab, box, i % 2 === 0 ? kTile88 : kTile88Moved);
      const releasedAt = Date.now();
      await sleep(kHeardWithinMs + 200);
      const delay = sound.heardAfter(releasedAt);
      if (delay === null) missed.push(`${i + 1} (after ${gaps[i]} ms)`);
      delays.push(delay === null ? 'none' : `${delay.toFixed(0)} ms`);
    }
    console.log(`  ${tab.engine} on ${sound.kind}: heard after the release: ${delays.join(', ')}`);
    if (missed.length > 0) throw new Error(`clicks not heard: ${missed.join(', ')} of ${gaps.length}`);
  }},
  {name: 'a reload after the move finds the game as it was, and goes on right', body: async (tab) => {
    const box = await expectScreen(tab, start, 'the start screen');
    await clickAt(tab, box, kTile88);
    await expectScreen(tab, moved, 'the move');
    // The journal is written as the inputs come; a moment for the storage.
    await sleep(1000);
    await tab.reload();
    await expectScreen(tab, moved, 'the game after the reload');
    const {replayed} = await tab.evaluate(pageState);
    if (replayed < 3) throw new Error(`${replayed} inputs played again`);
    await clickAt(tab, box, kTile88Moved);
    await until('the move back', async () => {
      const s = await tab.evaluate(pageScreen);
      return region(s.pixels, kExtraCell) === region(start, kExtraCell);
    }).catch(() => { throw new Error('the move after the reload did not come'); });
  }},
];

// What an engine's first visit fetches twice that it should not: WebKit's
// worker, in WebDriver's private sessions, which keep no HTTP cache, fetches
// the page and the script again as it installs (even the page's own fetch
// with 'force-cache' misses there); the module the page hands it.
const kFetchedAgain = {'WebKitGTK': ['/', /^\/pulvaneta\.[0-9a-f]{12}\.js$/]};

// A first visit on a server of its own, until the worker controls the page.
async function firstVisit(engine) {
  const server = await serveFolder(pageFolder);
  const tab = await engine.open(server.url);
  try {
    await expectScreen(tab, start, 'the start screen');
    await until('the service worker', () => tab.evaluate(() => !!navigator.serviceWorker.controller));
    await sleep(1000);
    const asked = server.requests.map((r) => r.path);
    const known = kFetchedAgain[engine.name] || [];
    const twice = asked.filter((name, i) => asked.indexOf(name) !== i)
                      .filter((name) => !known.some((k) => (k instanceof RegExp ? k.test(name) : k === name)));
    console.log(`  ${engine.name}: first visit: ${asked.join(', ')}`);
    if (twice.length > 0) throw new Error(`fetched again: ${twice.join(', ')}`);
  } finally {
    await tab.close().catch(() => {});
    await server.stop();
  }
}

// The sound servers a player's desktop runs; the checks of the sound are
// played on each, the others on the first.
const kSoundServers = ['pulseaudio', 'pipewire'];

(async () => {
  let passed = 0;
  let failed = 0;
  const pass = (what) => {
    passed++;
    console.log(`PASS ${what}`);
  };
  const fail = (what, e) => {
    failed++;
    console.log(`FAIL ${what}: ${e.message}`);
  };
  const server = await serveFolder(pageFolder);
  for (const [serverIndex, kind] of kSoundServers.entries()) {
    try {
      sound = await startSound(kind);
    } catch (e) {
      fail(`no ${kind} server`, e);
      continue;
    }
    const first = serverIndex === 0;
    for (const makeEngine of [firefoxEngine, webkitEngine]) {
      let engine;
      try {
        engine = await makeEngine();
      } catch (e) {
        fail(`${makeEngine.name} on ${kind}: cannot start`, e);
        continue;
      }
      for (const {name, body, needs, sound: aboutSound} of checks) {
        if ((needs && !engine.can.includes(needs)) || (!first && !aboutSound)) continue;
        const what = `${engine.name}${first ? '' : ` on ${kind}`}: ${name}`;
        let tab = null;
        try {
          tab = await engine.open(server.url);
          await body(tab);
          pass(what);
        } catch (e) {
          fail(what, e);
        } finally {
          if (tab) await tab.close().catch(() => {});
        }
      }
      if (first) {
        const what = `${engine.name}: a first visit fetches each file once, but what its worker cannot share`;
        try {
          await firstVisit(engine);
          pass(what);
        } catch (e) {
          fail(what, e);
        }
      }
      await engine.close();
    }
    sound.stop();
  }
  await server.stop();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
