// How long the page takes to play a long kept game again at its load: a
// journal of many moves (one there, one back, over and over) written into a
// fresh tab's storage, then the tab reloaded, at full speed and with the
// processor slowed down as a phone's is. The page says how long the replay
// took (window.pulvaneta.journalReplay).
// Usage: node page_replay.js PAGE_FOLDER [ROUNDS]   (prints the medians)
'use strict';

const path = require('path');
const {serveFolder} = require('../web/serve');
const {chromiumPath, kChromiumArgs} = require('../web/browser_figures');
const {journalRecords} = require('../web/journal_store');

// Moves a long game could have: an hour's moves for many hours.
const kLongGameMoves = 20000;
// A phone's processor, as Lighthouse's mobile profile takes it: a quarter of
// this one's.
const kPhoneSlowdown = 4;
const kViewport = {width: 1400, height: 1100};
// Tile 88, and where its move puts it.
const kTile88 = {x: 350, y: 430};
const kTile88Moved = {x: 310, y: 430};
const kJournalFields = 7;
const kWaitMs = 30000;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function click(page, point) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + (point.x + 0.5) * box.width / 640,
                         box.y + (point.y + 0.5) * box.height / 480, {delay: 100});
}

// The journal's inputs, all its blocks' numbers in a row.
async function journalValues(page) {
  const {blocks} = await journalRecords(page);
  return [].concat(...blocks);
}

async function until(what, condition) {
  const end = Date.now() + kWaitMs;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A tab of its own context whose journal holds the long game.
async function tabWithLongGame(browser, url) {
  const context = await browser.newContext({viewport: kViewport});
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.pulvaneta && window.pulvaneta.blits > 0);
  await click(page, kTile88);
  await until('the move in the journal',
              async () => (await journalValues(page)).length >= 3 * kJournalFields);
  await click(page, kTile88Moved);
  await until('the move back in the journal',
              async () => (await journalValues(page)).length >= 6 * kJournalFields);
  const {header} = await journalRecords(page);
  const once = (await journalValues(page)).slice(0, 6 * kJournalFields);
  const values = [];
  for (let i = 0; i < kLongGameMoves / 2; i++) values.push(...once);
  await journalRecords(page, {header, blocks: [values]});
  return page;
}

// Milliseconds the replay of the long game took at each load, the
// processor slowed down by slowdown.
async function replayMs(page, slowdown) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  await page.reload();
  await page.waitForFunction(() => window.pulvaneta && window.pulvaneta.journalReplay.ms !== null,
                             null, {timeout: kWaitMs});
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
  const {entries, ms} = await page.evaluate(() => window.pulvaneta.journalReplay);
  await cdp.detach();
  if (entries !== 3 * kLongGameMoves) throw new Error(`${entries} inputs played again`);
  return ms;
}

// The medians of rounds replays, at full speed and slowed down as a phone.
// Each reload plays the same journal again (the page keeps it as it was).
async function replayFigures(browser, url, rounds) {
  const page = await tabWithLongGame(browser, url);
  const full = [];
  const phone = [];
  try {
    for (let i = 0; i < rounds; i++) {
      full.push(await replayMs(page, 1));
      phone.push(await replayMs(page, kPhoneSlowdown));
    }
  } finally {
    await page.context().close();
  }
  return {moves: kLongGameMoves, slowdown: kPhoneSlowdown, full, phone,
          fullMs: median(full), phoneMs: median(phone)};
}

module.exports = {replayFigures, tabWithLongGame, kLongGameMoves, kPhoneSlowdown};

if (require.main === module) {
  (async () => {
    const {chromium} = require('playwright-core');
    const [folderArgument, roundsArgument] = process.argv.slice(2);
    const server = await serveFolder(path.resolve(folderArgument));
    const browser = await chromium.launch({executablePath: chromiumPath(), args: kChromiumArgs});
    try {
      const f = await replayFigures(browser, server.url, Number(roundsArgument || 5));
      console.log(`${f.moves} moves played again: ${f.fullMs.toFixed(0)} ms ` +
                  `(${f.full.map((m) => m.toFixed(0)).join(' ')}), ` +
                  `${f.phoneMs.toFixed(0)} ms ${f.slowdown} times slower ` +
                  `(${f.phone.map((m) => m.toFixed(0)).join(' ')})`);
    } finally {
      await browser.close();
      await server.stop();
    }
  })().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}
