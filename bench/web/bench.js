'use strict';
// The web build's speed in headless Chromium with a phone's viewport, the CPU throttled (4x by
// default) as a stand-in for a mid-range phone: download sizes, time to the home screen, and frame
// times (the work inside each animation frame and the interval between frames, as performance.now()
// sees them, with the frames that drew anything) on the still home screen and through one turn of
// level 1 and of a late level. With --native, the desktop build's benchmarks of that turn beside
// them. Run and reported, never asserted.
//
//   node bench/web/bench.js [--dist build/web/dist] [--throttle 4] [--seconds 5] [--level 1000] [--angle 100]
//                           [--dpr 3] [--native build/test]
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const ROOT = path.resolve(__dirname, '..', '..');
const { StaticServer } = require(path.join(ROOT, 'tests/web/server'));
const { launch, GamePage } = require(path.join(ROOT, 'tests/web/game'));

const args = { dist: path.join(ROOT, 'build/web/dist'), throttle: 4, seconds: 5, native: '', level: 1000, angle: 100, dpr: 3 };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
args.throttle = +args.throttle;
args.seconds = +args.seconds;
args.level = +args.level;
args.angle = +args.angle;
args.dpr = +args.dpr;

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => (v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN);
  return { n: v.length, median: at(0.5), p95: at(0.95), max: v.length ? v[v.length - 1] : NaN };
}
const ms = (x) => (Number.isFinite(x) ? x.toFixed(2) : '-');

// Before the game's script: each animation frame's work and draw calls are recorded while __rec is on.
function frameProbe() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__rec = false;
  window.__frames = [];
  let draws = 0;
  window.requestAnimationFrame = (cb) => raf((ts) => {
    const t0 = performance.now();
    draws = 0;
    cb(ts);
    if (window.__rec) window.__frames.push([ts, performance.now() - t0, draws]);
  });
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attrs) {
    const ctx = getContext.call(this, type, attrs);
    if (ctx && /webgl/.test(type) && !ctx.__counted) {
      ctx.__counted = true;
      for (const f of ['drawArrays', 'drawElements', 'clear']) {
        const original = ctx[f].bind(ctx);
        ctx[f] = (...a) => { ++draws; return original(...a); };
      }
    }
    return ctx;
  };
}

async function record(game, during) {
  await game.page.evaluate(() => { window.__frames = []; window.__rec = true; });
  await during();
  const frames = await game.page.evaluate(() => { window.__rec = false; return window.__frames; });
  const work = frames.map((f) => f[1]);
  const gaps = frames.slice(1).map((f, i) => f[0] - frames[i][0]);
  const drawn = frames.filter((f) => f[2] > 0).length;
  return { work: stats(work), gaps: stats(gaps), frames: frames.length, drawn };
}

function line(name, r) {
  return `${name.padEnd(34)} work median ${ms(r.work.median)} ms, p95 ${ms(r.work.p95)}, max ${ms(r.work.max)} | ` +
    `interval median ${ms(r.gaps.median)} ms, p95 ${ms(r.gaps.p95)} | ${r.drawn}/${r.frames} frames drew`;
}

// The saved progress with the first `completed` levels won, as the level list leaves it.
function progressWith(completed) {
  const packs = [];
  for (let p = 0; p < 10; ++p) {
    const levels = [];
    for (let l = 0; l < 100; ++l) {
      const index = p * 100 + l;
      const state = index < completed ? 2 : index === completed ? 1 : l === 0 ? 1 : 0;
      levels.push({ level_mode: p, level_id: l, level_state: state, level_star: index < completed ? 3 : 0, level_score: 0 });
    }
    const packState = completed >= (p + 1) * 100 ? 2 : (p === 0 || completed >= p * 100) ? 1 : 0;
    packs.push({ mode_id: p, mode_state: packState, mode_levels: levels });
  }
  return JSON.stringify(packs);
}

// Opens a late level as a player who got there would: the game stops, its saved records (SQLite in
// the page's IndexedDB-backed /data) get the progress, and the page starts again.
async function reachLevel(game, level) {
  await game.send({ cmd: 'quit' });
  await game.synced();
  const bytes = await game.page.evaluate(() => Array.from(FS.readFile('/data/prefs.sqlite')));
  const file = path.join(os.tmpdir(), `pelloria-bench-prefs-${process.pid}.sqlite`);
  fs.writeFileSync(file, Buffer.from(bytes));
  execFileSync('python3', ['-c', [
    'import sqlite3, sys',
    'db = sqlite3.connect(sys.argv[1])',
    'db.execute("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", ("DataGameModesName", sys.argv[2]))',
    'db.commit(); db.close()'].join('\n'), file, progressWith(level - 1)]);
  const edited = Array.from(fs.readFileSync(file));
  fs.rmSync(file, { force: true });
  await game.page.evaluate((data) => new Promise((resolve, reject) => {
    for (const f of FS.readdir('/data')) if (/^prefs\.sqlite-/.test(f)) FS.unlink('/data/' + f);
    FS.writeFile('/data/prefs.sqlite', new Uint8Array(data));
    FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }), edited);
  await game.page.reload({ waitUntil: 'load' });
  await game.ready();
  await game.toHome();
  await game.openLevel(level);
}

// The desktop build's benchmarks of the same turn (bench/level_turn.cpp: the headless frames'
// update and physics) and of drawing that play screen at the phone's pixel size
// (bench/render_play.cpp: the software renderer).
function nativeBenches(dir, level, width, height) {
  const run = (name, extra) => {
    const bin = path.join(dir, name);
    if (!fs.existsSync(bin)) return `${name}: not built in ${dir}`;
    try {
      const out = execFileSync(bin, extra, { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      return out.split('\n').filter((l) => /turn:|median/.test(l)).join('\n  ');
    } catch (e) {
      return `${name}: ${String(e.stderr || e.message).trim()}`;
    }
  };
  return [run('bench_level_turn', ['--level', String(level)]),
    run('bench_render_play', ['--level', String(level), '--width', String(width), '--height', String(height)])];
}

(async () => {
  const server = new StaticServer(args.dist);
  const url = await server.start();

  console.log('download (what a first visit fetches):');
  let raw = 0;
  let gz = 0;
  for (const f of fs.readdirSync(args.dist, { recursive: true }).sort()) {
    const p = path.join(args.dist, f);
    if (!fs.statSync(p).isFile()) continue;
    const data = fs.readFileSync(p);
    const z = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gz += z;
    if (data.length > 100000) console.log(`  ${f.padEnd(24)} ${(data.length / 1e6).toFixed(2)} MB, gzip ${(z / 1e6).toFixed(2)} MB`);
  }
  console.log(`  ${'all files'.padEnd(24)} ${(raw / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB`);

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelloria-bench-'));
  const context = await launch(profile, [], { deviceScaleFactor: args.dpr });
  await context.route((u) => !u.href.startsWith(url), (route) => route.abort('internetdisconnected'));
  await context.addInitScript(frameProbe);
  const log = { errors: [] };
  const results = {};
  try {
    // Time to home: the first visit (everything from the server) and a second one (the offline cache).
    for (const visit of ['first visit', 'second visit']) {
      const game = await GamePage.open(context, url, log);
      const t = await game.page.evaluate(() => window.pelloria.timeToHome);
      console.log(`time to home, ${visit}, no throttling: ${Math.round(t)} ms after navigation`);
      if (visit === 'first visit') {
        await game.toHome();
        await game.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      }
      await game.page.close();
    }
    const throttle = async (page) => {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: args.throttle });
    };
    const game = await GamePage.open(context, url, log, { before: throttle });
    console.log(`time to home, offline cache, CPU ${args.throttle}x slower: ${Math.round(await game.page.evaluate(() => window.pelloria.timeToHome))} ms`);
    await game.toHome();
    await game.cdp.send('Emulation.setCPUThrottlingRate', { rate: args.throttle });

    // the home screen's opening animations end first
    await game.seconds(3);
    results.home = await record(game, () => new Promise((r) => setTimeout(r, args.seconds * 1000)));
    // One shot through to the next aim: the balls' flight, their return and the board moving down.
    const turn = async (angle) => {
      let s;
      for (let i = 0; i < 200; ++i) {
        s = await game.state();
        if (s.play && s.play.canAim) break;
        await game.seconds(0.25);
      }
      const a = (angle * Math.PI) / 180;
      return record(game, async () => {
        await game.shoot(s.play.gun[0] + Math.cos(a) * 380, s.play.gun[1] + Math.sin(a) * 380);
        await game.seconds(0.5);
        for (let i = 0; i < 1200; ++i) {
          const now = await game.state();
          if (!now.play || now.play.canAim || now.play.finished || now.play.gameOver) break;
          await game.seconds(0.1);
        }
      });
    };
    await game.openLevel(1);
    results.play = await turn(args.angle);
    await game.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await reachLevel(game, args.level);
    await game.cdp.send('Emulation.setCPUThrottlingRate', { rate: args.throttle });
    results.late = await turn(args.angle);
    console.log(`frames, CPU ${args.throttle}x slower, 390x844 CSS px at ${args.dpr}x (${390 * args.dpr}x${844 * args.dpr} pixels):`);
    console.log('  ' + line('home, still', results.home));
    console.log('  ' + line('level 1, one turn', results.play));
    console.log('  ' + line(`level ${args.level}, one turn`, results.late));
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (args.native) {
    console.log(`native (${args.native}), unthrottled:`);
    for (const l of nativeBenches(path.resolve(args.native), args.level, 390 * args.dpr, 844 * args.dpr)) console.log('  ' + l);
  }
  if (log.errors.length) console.log(`console errors: ${log.errors.length}, first: ${log.errors[0].text}`);
})().catch((e) => { console.error(e); process.exit(1); });
