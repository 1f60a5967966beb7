// The page as an app: what the C++ host calls (Page), the program's waits,
// the pointer on the screen, the layout of the text panel, the screen and the
// buttons in the window, fullscreen, the tab's visibility, and the service
// worker that keeps the page offline.
var Page = (function () {
  'use strict';

  // Room left around the screen, in CSS pixels.
  var kMargin = 8;

  function byId(id) { return document.getElementById(id); }

  var programEnded = false;

  // --- The layout ----------------------------------------------------------

  function shownHeight(id) {
    var element = byId(id);
    if (getComputedStyle(element).display === 'none') return 0;
    return element.getBoundingClientRect().height + kMargin;
  }

  // The text panel within the page's width, then the screen as large as the
  // room below the buttons and the panel allows.
  function fit() {
    var width = document.documentElement.clientWidth - 2 * kMargin;
    PageConsole.fit(width);
    var height = window.innerHeight - shownHeight('bar') - shownHeight('console') - 2 * kMargin;
    PageScreen.fit(width, height);
  }

  // A change of the device pixel ratio without a resize (the window moved to
  // another display) changes what whole device pixels are.
  function watchPixelRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function () {
      fit();
      watchPixelRatio();
    }, {once: true});
  }

  // --- The program's waits -------------------------------------------------

  // The program waits through waitInput; the next input, the deadline or the
  // tab coming back ends the wait. While the tab is hidden no timer runs, so
  // the page costs nothing then and the game goes on once it shows again.
  var endWait = null;
  var waitTimer = null;

  function stopWaitTimer() {
    if (waitTimer === null) return;
    clearTimeout(waitTimer);
    waitTimer = null;
  }

  function finishWait() {
    stopWaitTimer();
    var resolve = endWait;
    endWait = null;
    if (resolve) resolve();
  }

  // --- The pointer ---------------------------------------------------------

  // DOM buttons (0 left, 1 middle, 2 right) and their bits in `buttons`.
  var kButtonBits = [1, 4, 2];
  var buttonsDown = [false, false, false];
  // When the last release was (page clock, ms), for tests: the click's delay.
  var pointer = {releasedAtMs: null};

  // Mouse, touch and pen alike: the primary pointer's buttons as they change,
  // at the point where they change. A press takes the pointer, so that the
  // moves and the release are seen wherever they happen.
  function onPointer(event) {
    if (!PageScreen.isOpen() || programEnded || !event.isPrimary) return;
    var screen = PageScreen.element;
    var p = PageScreen.toScreen(event.clientX, event.clientY);
    var captured = screen.hasPointerCapture(event.pointerId);
    var anyDown = buttonsDown.indexOf(true) >= 0;
    if (event.type === 'pointerdown' && !p.inside) return;
    if (event.type === 'pointermove' && !p.inside && !captured && !anyDown) return;
    event.preventDefault();
    var buttons = event.type === 'pointercancel' ? 0 : event.buttons;
    var changed = false;
    for (var b = 0; b < kButtonBits.length; b++) {
      var down = (buttons & kButtonBits[b]) !== 0;
      if (down === buttonsDown[b]) continue;
      // A press only on the screen; a release wherever it comes.
      if (down && !p.inside) continue;
      buttonsDown[b] = down;
      changed = true;
      if (down) {
        if (!captured) {
          screen.setPointerCapture(event.pointerId);
          captured = true;
        }
        screen.focus({preventScroll: true});
      } else {
        pointer.releasedAtMs = event.timeStamp;
      }
      _WebPointerButton(b, down ? 1 : 0, p.x, p.y);
    }
    if (!changed) _WebPointerMove(p.x, p.y);
  }

  // --- Fullscreen, the tab, an update -------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function () {
      // Phones turn to the screen's shape where they let a page ask.
      var orientation = window.screen.orientation;
      if (orientation && orientation.lock) {
        orientation.lock('landscape').catch(function () {});
      }
    }).catch(function () {});
  }

  function onFullscreenChange() {
    var full = !!document.fullscreenElement;
    document.body.classList.toggle('fullscreen', full);
    byId('fullscreen').setAttribute('aria-pressed', full ? 'true' : 'false');
    fit();
  }

  // Hidden, the tab does nothing: no timer for the program's wait, the audio
  // suspended. Shown again, the program looks at its clock and goes on.
  function onVisibilityChange() {
    if (document.hidden) {
      stopWaitTimer();
      PageAudio.onHidden();
    } else {
      finishWait();
    }
  }

  // "Znova" starts afresh: the kept game ends for good (once the player
  // says so), and a new build waiting in its service worker until no page of
  // the old one runs takes over before the page loads again.
  function again() {
    if (!programEnded && PageJournal.keeping() &&
        !window.confirm('Zacat novu hru? Tato hra sa skonci.')) {
      return;
    }
    PageJournal.end().then(loadAgain);
  }

  function loadAgain() {
    var workers = navigator.serviceWorker;
    if (!workers) {
      location.reload();
      return;
    }
    workers.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting) {
        location.reload();
        return;
      }
      workers.addEventListener('controllerchange', function () { location.reload(); });
      registration.waiting.postMessage('activate');
    }).catch(function () { location.reload(); });
  }

  // The page works offline once loaded: its service worker keeps the page,
  // the script and the module. Pages opened from files have none. The worker
  // comes once the module is handed over, so that its install finds it.
  function registerServiceWorker() {
    if (!navigator.serviceWorker || !/^https?:$/.test(location.protocol)) return;
    // With no install to follow (the worker known already), nobody else
    // empties the hand-over.
    var registered = false;
    var register = function () {
      if (registered) return;
      registered = true;
      navigator.serviceWorker.register('sw.js').then(function (registration) {
        if (!registration.installing && window.caches) caches.delete(kHandedCache).catch(function () {});
      }).catch(function () {});
    };
    var bound = setTimeout(register, kHandOverBoundMs);
    moduleHandedOver.then(function () {
      clearTimeout(bound);
      register();
    });
  }

  // WebKit's worker shares no HTTP cache with the page, so that it would
  // download the module a second time as it installs. The page hands it the
  // module it has downloaded, through a cache the worker empties once
  // installed; the module's name carries its content's hash, so the copy is
  // right for any build that names it. Not kept within this bound, the worker
  // comes anyway and fetches it itself.
  var kHandOverBoundMs = 3000;
  var kHandedCache = '@HANDED_CACHE@';
  var endHandOver;
  var moduleHandedOver = new Promise(function (resolve) { endHandOver = resolve; });

  // A copy of the module's download, taken before the page reads it. A page
  // that a worker serves has it installed already.
  function handOverModule(name, response) {
    if (!window.caches || !navigator.serviceWorker || navigator.serviceWorker.controller) {
      endHandOver();
      return;
    }
    var copy = response.clone();
    caches.open(kHandedCache).then(function (cache) {
      return cache.put(name, copy);
    }).catch(function () {}).then(endHandOver);
  }

  function showAgain() { byId('again').classList.remove('unused'); }

  // --- What the host calls -------------------------------------------------

  var api = {
    setCursor: PageScreen.setCursor,
    setAudioLevels: PageAudio.setLevels,
    audioAvailable: PageAudio.available,
    tone: PageAudio.tone,
    playSamples: PageAudio.playSamples,

    openScreen: function () {
      if (!PageScreen.open(function () { _WebFrameShown(); })) return false;
      document.body.classList.add('graphics');
      fit();
      PageScreen.element.focus({preventScroll: true});
      return true;
    },

    // Back to text mode: the text screen cleared, the cursor at the top left.
    closeScreen: function () {
      PageScreen.close();
      document.body.classList.remove('graphics');
      buttonsDown = [false, false, false];
      PageConsole.clear();
      fit();
    },

    consoleWrite: function (bytes) {
      PageConsole.write(bytes);
      fit();
    },

    queueFrame: PageScreen.queueFrame,

    hasSelection: function () {
      var selection = window.getSelection();
      return !!selection && !selection.isCollapsed && String(selection).length > 0;
    },

    // The program's wait: until the next input or ms milliseconds.
    waitInput: function (ms) {
      return new Promise(function (resolve) {
        finishWait();
        endWait = resolve;
        if (!document.hidden) waitTimer = setTimeout(finishWait, ms);
      });
    },

    // New input for the program: its wait ends.
    wake: function () { finishWait(); },

    // The program has ended; what it started playing may still sound, and
    // then the audio output closes.
    shutdown: function (exitCode) {
      programEnded = true;
      PageJournal.end();
      finishWait();
      PageAudio.end();
      PageScreen.hideCursor();
      observed.exitCode = exitCode;
      document.body.dataset.exitCode = String(exitCode);
      document.body.classList.add('ended');
      showAgain();
    },

    showAgain: showAgain,
    handOverModule: handOverModule,
    moduleNotHandedOver: function () { endHandOver(); },
  };

  // What the page has done, for tests and the curious: the program's exit
  // code once it ended, the screen's blits, the sounds played, the last
  // release; and a few of its views.
  var observed = {
    exitCode: null,
    get blits() { return PageScreen.counts.blits; },
    get firstFrameMs() { return PageScreen.counts.firstFrameMs; },
    get tones() { return PageAudio.played.tones; },
    get samples() { return PageAudio.played.samples; },
    get lastTone() { return PageAudio.played.lastTone; },
    get releasedAtMs() { return pointer.releasedAtMs; },
    journalReplay: PageJournal.replay,
    audioState: PageAudio.state,
    audioClock: PageAudio.clock,
    consoleText: PageConsole.text,
    toScreen: PageScreen.toScreen,
  };

  // The page's events, its layout and its worker: only where it can run.
  function start() {
    var screenElement = PageScreen.element;
    ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (type) {
      screenElement.addEventListener(type, onPointer);
    });
    // The events that let a page start its audio: a touch's press is none of
    // them (its release is), and some engines start audio only inside one.
    ['pointerdown', 'pointerup', 'touchend', 'keydown'].forEach(function (type) {
      window.addEventListener(type, PageAudio.onGesture, {capture: true, passive: true});
    });
    window.addEventListener('resize', fit);
    watchPixelRatio();
    document.addEventListener('visibilitychange', onVisibilityChange);
    document.addEventListener('fullscreenchange', onFullscreenChange);
    // The right button is the PC's, not the browser's menu.
    screenElement.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    // Enter and Space on a button are the button's, not the PC's.
    byId('bar').addEventListener('keydown', function (event) {
      if (event.key === 'Enter' || event.key === ' ') event.stopPropagation();
    });
    var againButton = byId('again');
    againButton.classList.remove('unused');
    againButton.addEventListener('click', again);
    var fullscreenButton = byId('fullscreen');
    // Its room is kept either way, so that nothing moves as it shows.
    if (document.fullscreenEnabled) fullscreenButton.classList.remove('unused');
    fullscreenButton.addEventListener('click', toggleFullscreen);
    PageConsole.render();
    fit();
    registerServiceWorker();
  }
  if (PageSupport.supported) start();

  window.pulvaneta = observed;
  return api;
})();

// The module, downloaded by the page itself, streamed into its compiler as
// it comes, and a copy handed over to the worker. A server that does not say
// it is WebAssembly gets it read whole instead, as the runtime would.
if (PageSupport.supported) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    var name = "pulvaneta.wasm";
    var whole = function () {
      return fetch(name, {credentials: 'same-origin'}).then(function (response) {
        return response.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    };
    fetch(name, {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      Page.handOverModule(name, response);
      return WebAssembly.instantiateStreaming(response, imports).catch(whole);
    }).then(function (result) {
      receiveInstance(result.instance, result.module);
    }, function (reason) {
      Page.moduleNotHandedOver();
      abort(reason);
    });
    return {};
  };
}

// The page says what went wrong rather than stay blank: the module missing
// or damaged, or the program stopped by a fault of its own.
Module['onRuntimeInitialized'] = function () {
  document.getElementById('status').hidden = true;
};
Module['onAbort'] = function (what) {
  // A browser too old has been told so already (a module it cannot run).
  if (!PageSupport.supported) return;
  // A game that stopped on a fault is not played into it again.
  PageJournal.end();
  var started = Module['calledRun'];
  var status = document.getElementById('status');
  status.textContent = (started ? 'Program zlyhal: ' : 'Hru sa nepodarilo spustit: ') + what;
  status.className = 'error';
  status.hidden = false;
  Page.showAgain();
};
