// The browser build's figures in headless Chromium, as a table of medians:
// CPU at rest per Chromium process and the page's wake-ups in each loop of
// the game and on a blank page, the time from the start of loading to the first frame, how long
// a kept game of many moves takes to play again at the load (page_replay.js), at full speed and
// as slow as a phone, and what a first visit transfers (uncompressed and brotli).
// Usage: node page_bench.js PAGE_FOLDER [ROUNDS]
// Exits with 2 when the replay as slow as a phone takes longer than its limit.
'use strict';

const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');
const {serveFolder} = require('../web/serve');
const {chromiumPath, kChromiumArgs, countWakeUps, sleep, idleFigures} =
    require('../web/browser_figures');
const {replayFigures} = require('./page_replay');

const [folderArgument, roundsArgument] = process.argv.slice(2);
const folder = path.resolve(folderArgument);
const rounds = Number(roundsArgument || 3);
const kWindowS = 5;
const kViewport = {width: 1400, height: 1100};
const kRestS = 4;
// After the About box's clip Chromium's own interface follows the tab's
// sound for a few seconds.
const kAfterClipS = 6;
// Chromium loads its own address-bar popup in the background about half a
// minute after it starts; the figures at rest begin after that.
const kBrowserSettleS = 40;
// Replays of the kept game measured, and the limit of their median as slow as
// a phone: well under a second, as a player waits for a page; the aim is
// 300 ms.
const kReplayRounds = 5;
const kReplayLimitMs = 500;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function pointAt(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return {x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480};
}

async function click(page, x, y) {
  const at = await pointAt(page, x, y);
  await page.mouse.click(at.x, at.y, {delay: 100});
}

async function move(page, x, y) {
  const at = await pointAt(page, x, y);
  await page.mouse.move(at.x, at.y);
}

// A blank page at rest, the same way: what the browser spends of its own.
async function blankFigures(browser, cdp) {
  const page = await browser.newPage({viewport: kViewport});
  await page.addInitScript(countWakeUps);
  await page.goto('about:blank');
  await sleep(kRestS * 1000);
  const windows = [];
  for (let i = 0; i < rounds; i++) windows.push(await idleFigures(cdp, page, kWindowS));
  await page.close();
  return windows;
}

// One page through the loops of the game, measured at rest in each.
async function restFigures(browser, cdp, url) {
  const page = await browser.newPage({viewport: kViewport});
  await page.addInitScript(countWakeUps);
  await page.goto(url);
  await page.waitForFunction(() => window.pulvaneta.blits > 0);
  const loops = [
    ['main loop', async () => click(page, 350, 430), kRestS],
    ['on a button', async () => move(page, 495, 370), kRestS],
    ['About box', async () => { await click(page, 495, 370); await move(page, 20, 470); },
     kRestS + kAfterClipS],
    ['after the end', async () => {
      await click(page, 280, 290);
      await move(page, 20, 470);
      await page.keyboard.press('Escape');
    }, kRestS],
  ];
  const figures = {};
  for (const [name, step, restS] of loops) {
    await step();
    await sleep(restS * 1000);
    figures[name] = [];
    for (let i = 0; i < rounds; i++) figures[name].push(await idleFigures(cdp, page, kWindowS));
  }
  await page.close();
  return figures;
}

// From the start of navigation to the first frame on the canvas, in a fresh
// context each time (nothing cached, no service worker yet).
async function firstFrameMs(browser, url) {
  const times = [];
  for (let i = 0; i < rounds + 2; i++) {
    const page = await browser.newPage({viewport: kViewport});
    await page.goto(url);
    await page.waitForFunction(() => window.pulvaneta.firstFrameMs !== null);
    times.push(await page.evaluate(() => window.pulvaneta.firstFrameMs));
    await page.close();
  }
  return median(times);
}

// A first visit fetches what the service worker keeps at its install (the
// page as index.html), and the worker; as the build's brotli copies where a
// server sends them.
function transferSizes() {
  const worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  const list = /const kPrecached = \[([^\]]*)\]/.exec(worker)[1];
  const files = list.split(',').map((f) => f.trim().replace(/'/g, ''))
                    .map((f) => (f === './' ? 'index.html' : f));
  files.push('sw.js');
  return files.map((file) => ({file, raw: fs.statSync(path.join(folder, file)).size,
                               brotli: fs.statSync(path.join(folder, file + '.br')).size}));
}

function row(cells, widths) {
  return cells.map((c, i) => String(c).padEnd(widths[i])).join('  ').trimEnd();
}

(async () => {
  const server = await serveFolder(folder);
  const browser = await chromium.launch({executablePath: chromiumPath(), args: kChromiumArgs});
  const launched = Date.now();
  const cdp = await browser.newBrowserCDPSession();
  const loadMs = await firstFrameMs(browser, server.url);
  await sleep(Math.max(0, launched + kBrowserSettleS * 1000 - Date.now()));
  const blank = await blankFigures(browser, cdp);
  const rest = await restFigures(browser, cdp, server.url);
  const replay = await replayFigures(browser, server.url, kReplayRounds);
  await browser.close();
  await server.stop();

  console.log(`The page in headless Chromium (medians of ${rounds} windows of ${kWindowS} s, % of a core)`);
  const types = new Set();
  for (const windows of [blank, ...Object.values(rest)]) {
    for (const w of windows) Object.keys(w.byType).forEach((t) => types.add(t));
  }
  const typeNames = [...types].sort();
  const shortName = (t) => t.replace(/\.mojom\..*/, '');
  const widths = [14, 6, 9].concat(typeNames.map((t) => Math.max(7, shortName(t).length)));
  console.log(row(['at rest', 'all', 'wakes/s'].concat(typeNames.map(shortName)), widths));
  for (const [name, windows] of [['blank page', blank], ...Object.entries(rest)]) {
    const cells = [name, median(windows.map((w) => w.total)).toFixed(2),
                   median(windows.map((w) => w.wakesPerSecond)).toFixed(2)];
    for (const t of typeNames) cells.push(median(windows.map((w) => w.byType[t] || 0)).toFixed(2));
    console.log(row(cells, widths));
  }
  const blankAll = median(blank.map((w) => w.total));
  const restAll = median(rest['main loop'].map((w) => w.total));
  console.log(`main loop above a blank page: ${(restAll - blankAll).toFixed(2)} % of a core`);
  console.log(`load to first frame: ${loadMs.toFixed(0)} ms (median of ${rounds + 2} fresh loads)`);
  const replayOver = replay.phoneMs > kReplayLimitMs;
  console.log(`a kept game of ${replay.moves} moves played again: ${replay.fullMs.toFixed(0)} ms, ` +
              `${replay.phoneMs.toFixed(0)} ms on a processor ${replay.slowdown} times slower ` +
              `(limit ${kReplayLimitMs} ms${replayOver ? ': OVER' : ''}; medians of ${kReplayRounds})`);
  const sizes = transferSizes();
  let raw = 0;
  let brotli = 0;
  for (const s of sizes) {
    raw += s.raw;
    brotli += s.brotli;
  }
  console.log(`first visit transfers: ${sizes.length} files, ${(raw / 1024).toFixed(1)} KiB, ` +
              `${(brotli / 1024).toFixed(1)} KiB brotli`);
  for (const s of sizes) {
    console.log(`  ${s.file.padEnd(30)} ${(s.raw / 1024).toFixed(1).padStart(7)} KiB ` +
                `${(s.brotli / 1024).toFixed(1).padStart(7)} KiB brotli`);
  }
  if (replayOver) process.exitCode = 2;
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
