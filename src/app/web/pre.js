// window.pelloria: the page's handle on the game. Defined before the game loads, so a page or a test
// may hold on to it at once.
//
//   pelloria.ready            Promise, resolved once the game has run its frames up to the home
//                             screen (pelloria.timeToHome: performance.now() at that moment, in ms).
//   pelloria.automate(line)   one request line of the automation protocol (the desktop's
//                             --automation, e.g. '{"cmd":"tree"}') -> Promise of the answer line.
//                             Requests answer in order; those that need frames ("frames", "seconds",
//                             "tap", "pointer", "key", "text") resolve once those frames have run in
//                             the page's own frame loop.
//   pelloria.back()           the back key (the page maps the History API's back onto it).
//   pelloria.setSafeArea(top, right, bottom, left)
//                             the notch and rounded corners in CSS pixels (the page reads them from
//                             env(safe-area-inset-*)); kept across resizes and rotations.
//   pelloria.synced()         Promise, resolved once every save committed so far is in IndexedDB.
//   pelloria.failed           Promise, resolved with an exit code if the game cannot start.
//   pelloria.stats()          {frames, presents}: frames the game has run and frames it has drawn.
var pelloriaWeb = (function () {
  var api = (typeof window !== 'undefined') ? (window.pelloria = window.pelloria || {}) : {};
  var state = {
    api: api,
    started: false,
    replies: {},
    nextId: 1,
    syncWaiters: [],
    insets: null,
  };
  var startedResolve;
  state.startedPromise = new Promise(function (resolve) { startedResolve = resolve; });
  // A game that cannot start still answers requests (with an error) instead of leaving them open.
  state.markFailed = function () { startedResolve(); };
  state.markStarted = function () {
    state.started = true;
    if (state.insets) Module['_pelloria_web_set_safe_area'].apply(null, state.insets);
    startedResolve();
  };
  api.ready = new Promise(function (resolve) { state.readyResolve = resolve; });
  api.failed = new Promise(function (resolve) { state.failedResolve = resolve; });

  api.automate = function (line) {
    return state.startedPromise.then(function () {
      return new Promise(function (resolve) {
        var id = state.nextId++;
        state.replies[id] = resolve;
        Module['ccall']('pelloria_web_automate', null, ['number', 'string'], [id, String(line)]);
      });
    });
  };
  api.back = function () {
    if (state.started) Module['_pelloria_web_back']();
  };
  api.setSafeArea = function (top, right, bottom, left) {
    state.insets = [+top || 0, +right || 0, +bottom || 0, +left || 0];
    if (state.started) Module['_pelloria_web_set_safe_area'].apply(null, state.insets);
  };
  api.stats = function () {
    if (!state.started) return { frames: 0, presents: 0 };
    return { frames: Module['_pelloria_web_frames'](), presents: Module['_pelloria_web_presents']() };
  };
  api.synced = function () {
    if (!state.started || !Module['_pelloria_web_saves_pending']()) return Promise.resolve();
    return new Promise(function (resolve) { state.syncWaiters.push(resolve); });
  };

  if (typeof document !== 'undefined') {
    if (!Module['canvas']) Module['canvas'] = document.getElementById('canvas');
    // Hidden is the phone's background: the game pauses and its saves go out at once.
    document.addEventListener('visibilitychange', function () {
      if (state.started) Module['_pelloria_web_visibility'](document.visibilityState === 'hidden' ? 1 : 0);
    });
    window.addEventListener('pagehide', function () {
      if (state.started) Module['_pelloria_web_visibility'](1);
    });
  }
  return state;
})();
