// The kept game's journal in a page's storage, as hosts/web/page_journal.js
// keeps it, for the tests and the bench.
'use strict';

// The journal: its header and its blocks of inputs, seven numbers an input;
// or, given them, written so.
async function journalRecords(page, records) {
  return page.evaluate(async (replace) => {
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open('pulvaneta', 1);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const transaction = db.transaction('journal', 'readwrite');
    const store = transaction.objectStore('journal');
    let result = null;
    if (replace) {
      store.clear();
      store.put(replace.header, 0);
      for (const block of replace.blocks) store.add(Int32Array.from(block));
    } else {
      const all = await new Promise((resolve) => { store.getAll().onsuccess = (e) => resolve(e.target.result); });
      result = {header: all[0], blocks: all.slice(1).map((b) => Array.from(b))};
    }
    await new Promise((resolve) => { transaction.oncomplete = resolve; });
    db.close();
    return result;
  }, records || null);
}

module.exports = {journalRecords};
