// The browser side of the game's web seams (linked with --js-library; the page's API is in pre.js).
mergeInto(LibraryManager.library, {
  // The saves live in IndexedDB: mounted at /data and read back before the game starts. SDL's audio
  // needs the two helpers named here too (it resumes the browser's audio on the first touch), which
  // nothing else pulls in.
  pelloria_js_mount_and_load__deps: ['$FS', '$IDBFS', '$autoResumeAudioContext', '$dynCall'],
  pelloria_js_mount_and_load: function () {
    try { FS.mkdir('/data'); } catch (e) { /* there already */ }
    FS.mount(IDBFS, {}, '/data');
    FS.syncfs(true, function (err) {
      if (err) console.warn('pelloria: the saved games could not be read from this browser (' + err + ')');
      _pelloria_web_start();
    });
  },

  // One copy of /data to IndexedDB; the game coalesces them (src/engine/SaveSync.h).
  pelloria_js_sync__deps: ['$FS'],
  pelloria_js_sync: function () {
    // A failed copy is retried by the game, which says so once it gives up.
    FS.syncfs(false, function (err) {
      _pelloria_web_synced(err ? 0 : 1);
    });
  },

  pelloria_js_saves_idle: function () {
    var waiters = pelloriaWeb.syncWaiters;
    pelloriaWeb.syncWaiters = [];
    waiters.forEach(function (resolve) { resolve(); });
  },

  pelloria_js_started: function () {
    pelloriaWeb.markStarted();
  },

  pelloria_js_ready: function () {
    pelloriaWeb.api.timeToHome = (typeof performance !== 'undefined') ? performance.now() : 0;
    pelloriaWeb.readyResolve();
  },

  pelloria_js_failed: function (code) {
    console.error('pelloria: the game could not start (code ' + code + ')');
    pelloriaWeb.failedResolve(code);
  },

  pelloria_js_reply: function (id, answer) {
    var resolve = pelloriaWeb.replies[id];
    delete pelloriaWeb.replies[id];
    if (resolve) resolve(UTF8ToString(answer));
  },

  // Stops the request under an emscripten fetch for good: its handlers go first, so nothing touches
  // the fetch once the game has closed it.
  pelloria_fetch_abort__deps: ['$Fetch'],
  pelloria_fetch_abort: function (id) {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    try { xhr.abort(); } catch (e) { /* already over */ }
  },
});
