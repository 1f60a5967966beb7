// Whether this browser can run the page: the oldest it supports is Safari 16
// (iOS 16), which knows the 'wasm-unsafe-eval' of the page's policy. Where
// something the page needs is missing, it says so rather than stay blank.
var PageSupport = (function () {
  'use strict';

  // The smallest module there is: refused where the page's policy is not
  // understood, as in Safari before 16.
  var kEmptyModule = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];

  function modulesAllowed() {
    if (typeof WebAssembly !== 'object') return false;
    try {
      return new WebAssembly.Module(new Uint8Array(kEmptyModule)) instanceof WebAssembly.Module;
    } catch (e) {
      return false;
    }
  }

  // What the page uses that older engines lack, by the name a developer
  // looks up.
  var missing = [];
  if (!modulesAllowed()) missing.push('WebAssembly');
  if (!window.PointerEvent) missing.push('PointerEvent');
  // Safari before 14: a media query list that is no event target.
  if (!window.matchMedia || typeof window.matchMedia('all').addEventListener !== 'function') {
    missing.push('MediaQueryList.addEventListener');
  }
  if (!Element.prototype.replaceChildren) missing.push('Element.replaceChildren');

  var supported = missing.length === 0;
  if (!supported) {
    var status = document.getElementById('status');
    status.textContent = 'Tento prehliadac je na hru prilis stary: treba Safari 16 (iOS 16) ' +
                         'alebo novsi, alebo iny sucasny prehliadac. (Chyba: ' +
                         missing.join(', ') + ')';
    status.className = 'error';
    // The module is neither fetched nor started.
    Module['instantiateWasm'] = function () { return {}; };
  }
  return {supported: supported};
})();
