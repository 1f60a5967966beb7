// The page as Lighthouse sees it, on the mobile and the desktop profile, in
// headless Chromium, served as a good host serves it: prints each category's
// score and the load's figures (FCP, LCP, TBT, CLS), and fails on any audit
// of accessibility, best practices or SEO that does not pass, and on those
// performance audits that do not hang on the machine's speed. The timing
// scores themselves vary with the machine's load; they are printed, not held.
// Usage: node lighthouse.js PAGE_FOLDER [RUNS]
'use strict';

const {serveFolder} = require('./serve');
const {chromiumPath, kChromiumArgs} = require('./browser_figures');

const [folder, runsArgument] = process.argv.slice(2);
const runs = Number(runsArgument || 1);

// Performance audits that pass or fail whatever the machine's speed.
const kSteadyPerformanceAudits = [
  'cumulative-layout-shift', 'uses-text-compression', 'uses-long-cache-ttl', 'unused-javascript',
  'unminified-javascript', 'total-byte-weight', 'uses-responsive-images', 'layout-shifts',
];
const kHeldCategories = ['accessibility', 'best-practices', 'seo'];

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The audits of a category that did not pass, by their ids, with what
// Lighthouse says of them.
function failures(result, category) {
  return result.categories[category].auditRefs
      .map((ref) => result.audits[ref.id])
      .filter((audit) => audit.score !== null && audit.score < 1 &&
                         audit.scoreDisplayMode !== 'informative' &&
                         audit.scoreDisplayMode !== 'manual' &&
                         audit.scoreDisplayMode !== 'notApplicable');
}

(async () => {
  const {default: lighthouse} = await import('lighthouse');
  const {default: desktopConfig} = await import('lighthouse/core/config/desktop-config.js');
  const chromeLauncher = await import('chrome-launcher');
  const server = await serveFolder(folder);
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(),
    // As Playwright starts it: no sandbox, which needs privileges a test may lack.
    chromeFlags: ['--headless=new', '--no-sandbox', ...kChromiumArgs],
  });
  const faults = [];
  try {
    for (const [profile, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
      const scores = {};
      const figures = {fcp: [], lcp: [], tbt: [], cls: []};
      for (let run = 0; run < runs; run++) {
        const {lhr} = await lighthouse(server.url, {port: chrome.port, output: 'json',
                                                    logLevel: 'error'}, config);
        if (lhr.runtimeError) throw new Error(`${profile}: ${lhr.runtimeError.message}`);
        for (const [id, category] of Object.entries(lhr.categories)) {
          (scores[id] = scores[id] || []).push(Math.round(category.score * 100));
        }
        figures.fcp.push(lhr.audits['first-contentful-paint'].numericValue);
        figures.lcp.push(lhr.audits['largest-contentful-paint'].numericValue);
        figures.tbt.push(lhr.audits['total-blocking-time'].numericValue);
        figures.cls.push(lhr.audits['cumulative-layout-shift'].numericValue);
        for (const category of kHeldCategories) {
          for (const audit of failures(lhr, category)) {
            faults.push(`${profile}, ${category}: ${audit.id} (${audit.title})`);
          }
        }
        for (const id of kSteadyPerformanceAudits) {
          const audit = lhr.audits[id];
          if (audit && audit.score !== null && audit.score < 1) {
            faults.push(`${profile}, performance: ${id} (${audit.displayValue || audit.title})`);
          }
        }
      }
      const shown = Object.entries(scores).map(([id, s]) => `${id} ${s.join('/')}`).join(', ');
      console.log(`${profile}: ${shown}`);
      console.log(`  medians of ${runs}: FCP ${median(figures.fcp).toFixed(0)} ms, ` +
                  `LCP ${median(figures.lcp).toFixed(0)} ms, TBT ${median(figures.tbt).toFixed(0)} ms, ` +
                  `CLS ${median(figures.cls).toFixed(3)}`);
    }
  } finally {
    await chrome.kill();
    await server.stop();
  }
  for (const fault of [...new Set(faults)]) console.log('FAIL ' + fault);
  console.log(faults.length === 0 ? 'Lighthouse: every held audit passes' : 'Lighthouse: audits fail');
  process.exit(faults.length === 0 ? 0 : 1);
})().catch((e) => {
  console.log('FAIL ' + e.message);
  process.exit(1);
});
