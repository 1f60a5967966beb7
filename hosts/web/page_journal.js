// The journal of the game's input in the browser's storage for the page's
// origin, so that a tab the browser discards, a reload or an installed app
// opened again finds the game as the player left it: the host writes every
// input into it and plays it through the program again before the first
// frame (web_host.cpp). The program's own end, a fault, or "Znova" ends it.
var PageJournal = (function () {
  'use strict';

  var kDatabase = 'pulvaneta';
  var kStore = 'journal';
  // The game's record under this key: the build that wrote it and the
  // game's start on the host's clock; the inputs after it, in blocks.
  var kHeaderKey = 0;
  // A storage that has not answered by then is left alone: the game starts
  // afresh and keeps no journal.
  var kOpenBoundMs = 3000;
  // What the text panel says when a journal is dropped, by the host's reason
  // (damaged, too long, not playable) or for another build's.
  var kDropped = 'Ulozena hra sa nedala obnovit (';
  var kReasons = ['poskodeny zaznam', 'prilis dlhy zaznam', 'zaznam sa nedal prehrat'];
  var kOtherBuild = 'zaznam inej verzie hry';
  var kNotPlayable = 2;
  // The line kept for the page loaded afresh after a journal that ended the
  // program as it was played.
  var kLineKey = 'pulvaneta-journal-dropped';
  // One tab keeps the game: the one holding this lock, until it goes.
  var kLock = 'pulvaneta-journal';
  var kElsewhere = 'Hra je otvorena v inej karte: tato sa neulozi.\r\n';

  // The build: the page script's own name, which names its content.
  var build = (function () {
    var script = document.currentScript;
    return script ? script.src.replace(/^.*\//, '') : '';
  })();

  var database = null;
  var values = null;    // the journal read at the load, as one Int32Array
  var startUs = 0;
  var hasHeader = false;
  var ended = false;
  // For tests: how many inputs were played again and how long it took (ms).
  var replay = {entries: 0, ms: null};

  function request(r) {
    return new Promise(function (resolve, reject) {
      r.onsuccess = function () { resolve(r.result); };
      r.onerror = function () { reject(r.error); };
    });
  }

  function done(transaction) {
    return new Promise(function (resolve, reject) {
      transaction.oncomplete = function () { resolve(); };
      transaction.onabort = transaction.onerror = function () { reject(transaction.error); };
    });
  }

  function open() {
    if (!window.indexedDB) return Promise.reject(new Error('no storage'));
    var opening = indexedDB.open(kDatabase, 1);
    opening.onupgradeneeded = function () {
      opening.result.createObjectStore(kStore, {autoIncrement: true});
    };
    var timer = null;
    var bound = new Promise(function (resolve, reject) {
      timer = setTimeout(function () { reject(new Error('storage does not answer')); }, kOpenBoundMs);
    });
    return Promise.race([request(opening), bound]).then(function (opened) {
      clearTimeout(timer);
      return opened;
    });
  }

  function say(text) {
    write(kDropped + text + '): zacina nova hra.\r\n');
  }

  function write(line) {
    var bytes = new Uint8Array(line.length);
    for (var i = 0; i < line.length; i++) bytes[i] = line.charCodeAt(i) & 0xff;
    PageConsole.write(bytes);
  }

  function clearStore() {
    hasHeader = false;
    if (!database) return Promise.resolve();
    var transaction = database.transaction(kStore, 'readwrite');
    transaction.objectStore(kStore).clear();
    return done(transaction).catch(function () {});
  }

  // The record read: the header first, then the blocks of inputs, kept
  // again as one block so that the next load reads one.
  function take(records) {
    if (records.length === 0) return Promise.resolve();
    var header = records[0];
    if (!header || header.build !== build || typeof header.startUs !== 'number') {
      say(header && typeof header.build === 'string' ? kOtherBuild : kReasons[0]);
      return clearStore();
    }
    var total = 0;
    for (var i = 1; i < records.length; i++) {
      if (!(records[i] instanceof Int32Array)) {
        say(kReasons[0]);
        return clearStore();
      }
      total += records[i].length;
    }
    values = new Int32Array(total);
    var at = 0;
    for (var j = 1; j < records.length; j++) {
      values.set(records[j], at);
      at += records[j].length;
    }
    startUs = header.startUs;
    hasHeader = true;
    var transaction = database.transaction(kStore, 'readwrite');
    var store = transaction.objectStore(kStore);
    store.clear();
    store.put(header, kHeaderKey);
    if (total > 0) store.add(values);
    // Kept as it was if that fails: the game is read all the same.
    return done(transaction).catch(function () {});
  }

  // Resolves true once this tab holds the game's lock for as long as it
  // lives, false while another tab holds it. Without locks (no engine the
  // page supports lacks them) each tab keeps it.
  function takeLock() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(function (resolve) {
      navigator.locks.request(kLock, {ifAvailable: true}, function (lock) {
        resolve(!!lock);
        return lock ? new Promise(function () {}) : null;
      }).catch(function () { resolve(false); });
    });
  }

  return {
    replay: replay,

    // Reads the journal; then() once the program may start.
    load: function (then) {
      try {
        var line = sessionStorage.getItem(kLineKey);
        if (line !== null) {
          sessionStorage.removeItem(kLineKey);
          say(line);
        }
      } catch (e) {
        // No storage: no line kept either.
      }
      takeLock().then(function (held) {
        if (!held) {
          write(kElsewhere);
          throw new Error('kept by another tab');
        }
        return open();
      }).then(function (opened) {
        database = opened;
        var transaction = database.transaction(kStore, 'readonly');
        return request(transaction.objectStore(kStore).getAll());
      }).then(take).catch(function () { values = null; }).then(then);
    },

    count: function () { return values ? values.length : 0; },
    copyInto: function (heap, at) {
      heap.set(values, at);
      values = null;
    },
    startUs: function () { return startUs; },

    drop: function (reason) {
      values = null;
      var text = kReasons[reason] || kReasons[0];
      if (reason !== kNotPlayable) {
        say(text);
        clearStore();
        return;
      }
      // The program has ended as it played the journal: a fresh game, which
      // says why.
      ended = true;
      try {
        sessionStorage.setItem(kLineKey, text);
      } catch (e) {
        // Without the storage the fresh game says nothing of it.
      }
      clearStore().then(function () { location.reload(); });
    },

    append: function (entry, gameStartUs) {
      if (!database || ended) return;
      var transaction = database.transaction(kStore, 'readwrite');
      var store = transaction.objectStore(kStore);
      if (!hasHeader) {
        store.put({build: build, startUs: gameStartUs}, kHeaderKey);
        hasHeader = true;
      }
      store.add(entry);
    },

    played: function (entries, ms) {
      replay.entries = entries;
      replay.ms = ms;
    },

    // Whether a game is kept that "Znova" would end.
    keeping: function () { return hasHeader && !ended; },

    // The game is over for good: nothing more is kept, and the next visit
    // starts afresh.
    end: function () {
      ended = true;
      return clearStore();
    },
  };
})();

// The program starts once the journal is read.
(Module['preRun'] = Module['preRun'] || []).push(function () {
  Module['addRunDependency']('journal');
  PageJournal.load(function () { Module['removeRunDependency']('journal'); });
});
