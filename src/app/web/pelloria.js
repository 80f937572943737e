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
      // What IndexedDB holds now is what the folder holds.
      else pelloriaWeb.stored = pelloriaSnapshot();
      _pelloria_web_start();
    });
  },

  // The files of /data with their change times, and when they were looked at.
  $pelloriaSnapshot__deps: ['$FS', '$IDBFS'],
  $pelloriaSnapshot: function () {
    var out = {};
    IDBFS.getLocalSet(FS.lookupPath('/data').node.mount, function (err, local) {
      if (err) throw err;
      var now = Date.now();
      Object.keys(local.entries).forEach(function (path) {
        out[path] = { t: local.entries[path].timestamp.getTime(), at: now };
      });
    });
    return out;
  },

  // One copy of /data to IndexedDB (the game coalesces them, src/engine/SaveSync.h). The changed
  // files go into one transaction here and now, read in this very task: no look at what IndexedDB
  // holds first, so the copy is on its way before a closing tab can stop it. The entries are the
  // ones IDBFS writes, so the next start reads them back as usual.
  pelloria_js_sync__deps: ['$FS', '$IDBFS', '$pelloriaSnapshot'],
  pelloria_js_sync: function () {
    var stored = pelloriaWeb.stored;
    var done = function (ok) { _pelloria_web_synced(ok ? 1 : 0); };
    if (!stored) {
      // The saves could not be read at start: the full reconcile knows what IndexedDB holds.
      var before = pelloriaSnapshot();
      FS.syncfs(false, function (err) {
        if (!err) pelloriaWeb.stored = before;
        done(!err);
      });
      return;
    }
    try {
      var mount = FS.lookupPath('/data').node.mount;
      var db = IDBFS.dbs[mount.mountpoint];
      if (!db) throw new Error('no IndexedDB connection');
      var now = pelloriaSnapshot();
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      Object.keys(now).forEach(function (path) {
        var was = stored[path];
        // A file written in the millisecond it was last copied may have changed since.
        if (was && was.t === now[path].t && was.t < was.at - 1) return;
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (err) throw err;
          store.put(entry, path);
        });
      });
      Object.keys(stored).forEach(function (path) {
        if (!(path in now)) store.delete(path);
      });
      tx.oncomplete = function () {
        pelloriaWeb.stored = now;
        done(true);
      };
      tx.onabort = function () { done(false); };
    } catch (e) {
      done(false);
    }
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
    pelloriaWeb.markFailed();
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
