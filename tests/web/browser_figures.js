// What the browser tests and the page's benchmark share: how to start
// Chromium here, and how to count what a page costs while nobody plays.
'use strict';

const {execFileSync} = require('child_process');

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}

// Nothing of the browser's own in the background: no updates, no sync, no
// network beyond the page's server.
const kChromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
                       '--disable-background-networking', '--disable-component-update',
                       '--disable-sync'];

// Counts the page's wake-ups: every timer, animation frame and message-port
// callback that runs, in window.wakeUps.
function countWakeUps() {
  window.wakeUps = 0;
  const counted = (callback) => function () {
    window.wakeUps++;
    return typeof callback === 'function' ? callback.apply(this, arguments) : undefined;
  };
  const setTimeoutOf = window.setTimeout;
  const setIntervalOf = window.setInterval;
  const requestFrameOf = window.requestAnimationFrame;
  window.setTimeout = (callback, ...rest) => setTimeoutOf.call(window, counted(callback), ...rest);
  window.setInterval = (callback, ...rest) => setIntervalOf.call(window, counted(callback), ...rest);
  window.requestAnimationFrame = (callback) => requestFrameOf.call(window, counted(callback));
  const postMessageOf = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function () {
    window.wakeUps++;
    return postMessageOf.apply(this, arguments);
  };
}

// CPU seconds of each of the browser's processes, by id.
async function processTimes(cdp) {
  const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
  const times = new Map();
  for (const p of processInfo) times.set(p.id, {type: p.type, cpuTime: p.cpuTime});
  return times;
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// What the browser spends while nobody plays: percent of a core for all its
// processes and for its renderers, per process type, and the page's
// wake-ups a second.
async function idleFigures(cdp, page, seconds) {
  const before = await processTimes(cdp);
  const wakesBefore = await page.evaluate(() => window.wakeUps);
  await sleep(seconds * 1000);
  const after = await processTimes(cdp);
  const wakes = (await page.evaluate(() => window.wakeUps)) - wakesBefore;
  const byType = {};
  let total = 0;
  for (const [id, p] of after) {
    // A process started meanwhile (a spare renderer, a worker's) is the
    // browser's housekeeping, not the page's rest.
    if (!before.has(id)) continue;
    const share = (p.cpuTime - before.get(id).cpuTime) / seconds * 100;
    byType[p.type] = (byType[p.type] || 0) + share;
    total += share;
  }
  return {total, renderer: byType.renderer || 0, byType, wakesPerSecond: wakes / seconds};
}

module.exports = {chromiumPath, kChromiumArgs, countWakeUps, processTimes, sleep, idleFigures};
