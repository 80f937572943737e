'use strict';
// Browser tests of the web build: headless Chromium with a phone's viewport and touch, the build
// served from loopback by this script.
//
//   node tests/web/run.js [DIST] [SCREENSHOT_DIR]
const fs = require('fs');
const os = require('os');
const path = require('path');
const { StaticServer } = require('./server');
const { launch, GamePage, CANVAS } = require('./game');

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = path.resolve(process.argv[2] || path.join(ROOT, 'build/web/dist'));
const SHOTS = path.resolve(process.argv[3] || path.join(ROOT, 'build/web/screenshots'));

const cases = [];
function test(name, fn) { cases.push({ name, fn }); }
function check(cond, message) { if (!cond) throw new Error(message); }

const log = { errors: [], refused: new Set() };
const server = new StaticServer(DIST);
let url = '';
let profile = '';
let context = null;
let game = null;      // the page of the case running
let audioAtStart = []; // before any touch
let coinsAt = null;   // the home screen's coin counter without a notch
let won = null;       // what the browser keeps after the wins: { coins, stars }

// Requests leaving the machine never go out: remote configuration, ads or analytics hosts answer as
// an unreachable network would.
async function guard(ctx) {
  await ctx.route((u) => !u.href.startsWith(url), (route) => {
    log.refused.add(new URL(route.request().url()).host);
    return route.abort('internetdisconnected');
  });
}

async function openGame(opts) {
  game = await GamePage.open(context, url, log, opts);
  return game;
}

test('the page loads, fills the phone screen and reaches the home screen', async () => {
  await openGame();
  audioAtStart = await game.audioStates();
  console.log(`  home screen up ${game.startMs} ms after navigation`);
  const canvas = await game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio,
      overlay: getComputedStyle(document.getElementById('overlay')).pointerEvents,
      scrollable: document.scrollingElement.scrollHeight > innerHeight };
  });
  check(canvas.cssW === 390 && canvas.cssH === 844, `canvas is ${canvas.cssW}x${canvas.cssH} CSS px, not the viewport`);
  check(canvas.w === 390 * 3 && canvas.h === 844 * 3, `canvas backing store is ${canvas.w}x${canvas.h}, not 1170x2532`);
  check(canvas.overlay === 'none', 'the loading screen still covers the game');
  check(!canvas.scrollable, 'the page scrolls');
  const t0 = Date.now();
  await game.toHome();
  console.log(`  home with nothing over it ${Date.now() - t0} ms later (a daily reward, when shown, collected by touch)`);
  coinsAt = (await game.tree(CANVAS + 'UIHome/Coins')).get(CANVAS + 'UIHome/Coins');
  check(coinsAt, 'no coin counter on the home screen');
  await game.seconds(1);
  await game.page.screenshot({ path: path.join(SHOTS, 'home.png') });
});

function same(a, b, when) {
  check(a.coins === b.coins && a.stars === b.stars,
    `${when}: coins ${a.coins}, stars ${a.stars}; saved were coins ${b.coins}, stars ${b.stars}`);
}
const starsOf = (p, level) => +(p.stars.split(',')[level - 1] || 0);

test('a touch plays level 1 to a win, and the first touch unlocks the sound', async () => {
  const before = await game.progress();
  await game.openLevel(1);
  const unlocked = await game.audioStates();
  console.log(`  audio before the first touch ${audioAtStart.join(',') || 'none'}, after ${unlocked.join(',') || 'none'}`);
  check(audioAtStart.includes('suspended'), `audio before any touch: ${audioAtStart}`);
  check(unlocked.length > 0 && unlocked.every((state) => state === 'running'), `audio after touches: ${unlocked}`);
  const shots = await game.winLevel(async () => {
    await game.seconds(0.3);
    await game.page.screenshot({ path: path.join(SHOTS, 'play.png') });
  });
  won = await game.progress();
  console.log(`  won in ${shots} shots; coins ${before.coins} -> ${won.coins}, stars ${before.stars} -> ${won.stars}`);
  check(starsOf(won, 1) >= 1, `the win saved ${won.stars} stars`);
});

test('a reload keeps the stars and coins', async () => {
  check(won, 'needs the win above');
  await game.synced();
  await game.page.reload({ waitUntil: 'load' });
  await game.ready();
  await game.toHome();
  same(await game.progress(), won, 'after a reload');
});

test('a tab closed right after a win keeps the stars and coins', async () => {
  await game.openLevel(2);
  await game.winLevel();
  const atWin = await game.progress();
  check(starsOf(atWin, 2) >= 1, `the win of level 2 saved ${atWin.stars} stars`);
  // The tab goes at once, without waiting for anything the page may still be writing.
  await game.page.close({ runBeforeUnload: false });
  await openGame();
  await game.toHome();
  // The cases after this one compare with what the browser really kept.
  won = await game.progress();
  same(won, atWin, 'a new tab');
});

test('a browser restarted on the same profile keeps the stars and coins', async () => {
  check(won, 'needs a win above');
  await game.synced();
  await context.close();
  context = await launch(profile);
  await guard(context);
  await openGame();
  await game.toHome();
  same(await game.progress(), won, 'after a restart');
});

test('the back gesture opens the quit pop-up and closes it again, and the page stays', async () => {
  await game.toHome();
  const href = game.page.url();
  await game.page.evaluate(() => history.back());
  await game.seconds(1);
  const open = await game.topName();
  check(open === 'QZQuitWindow', `back on home shows ${open}, not the quit pop-up`);
  await game.page.evaluate(() => history.back());
  await game.seconds(1);
  const closed = await game.topName();
  check(closed === 'UIHome', `a second back leaves ${closed} on top`);
  check(game.page.url() === href, `the page went to ${game.page.url()}`);
});

test('the canvas follows a resize, and a notch moves the game clear of it', async () => {
  await game.page.setViewportSize({ width: 430, height: 932 });
  await game.seconds(0.5);
  const size = await game.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(size[0] === 430 * 3 && size[1] === 932 * 3, `after a resize to 430x932 the canvas is ${size}`);
  await game.page.setViewportSize({ width: 390, height: 844 });
  await game.page.close();
  // A phone with a notch: 47 CSS px at the top, 34 at the bottom, as env(safe-area-inset-*) reports.
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, right: 0, bottom: 34, left: 0 } });
  game = new GamePage(page, log);
  await page.goto(url, { waitUntil: 'load' });
  await game.ready();
  await game.toHome();
  const coins = (await game.tree(CANVAS + 'UIHome/Coins')).get(CANVAS + 'UIHome/Coins');
  const shift = (coinsAt.rect[1] - coins.rect[1]) * (await game.canvasScale());
  check(Math.abs(shift - 47) < 3, `the coin counter moved ${shift.toFixed(1)} CSS px down for a 47 px notch`);
  await page.screenshot({ path: path.join(SHOTS, 'home-notch.png') });
});

test('with the network off after a visit the game still starts', async () => {
  await game.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const cached = await game.page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('pelloria-')));
  check(cached.length === 1, `offline caches ${JSON.stringify(cached)}`);
  await game.page.close();
  await server.stop();
  await context.setOffline(true);
  try {
    const before = server.requests.length;
    await openGame();
    await game.toHome();
    check(server.requests.length === before, 'the server was asked while it was down');
    same(await game.progress(), won, 'offline');
  } finally {
    await context.setOffline(false);
    await server.start();
  }
});

test('a new build replaces the cached one', async () => {
  const oldCache = (await game.page.evaluate(() => caches.keys())).find((k) => k.startsWith('pelloria-'));
  server.newerBuild = 'B';
  await game.page.close();
  await openGame();
  // The browser checks the worker on navigation; the new one installs beside the old and takes over.
  await game.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await game.page.waitForFunction(async () => {
    const keys = (await caches.keys()).filter((k) => k.startsWith('pelloria-'));
    return keys.length === 1 && keys[0].endsWith('-B');
  }, null, { timeout: 30000, polling: 250 });
  await game.page.reload({ waitUntil: 'load' });
  await game.ready();
  const page = await game.page.evaluate(async () => (await fetch('index.html')).text());
  check(page.includes('build B'), 'the cached page is still the old build');
  console.log(`  ${oldCache} replaced`);
  server.newerBuild = '';
});

test('a browser without WebGL gets a clear message instead of a blank page', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelloria-web-nogl-'));
  const bare = await launch(dir, ['--disable-webgl', '--disable-3d-apis']);
  try {
    await guard(bare);
    const page = await bare.newPage();
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForSelector('#overlay.failed', { timeout: 20000 });
    const text = await page.textContent('#status');
    check(/WebGL/.test(text), `the page says "${text}"`);
  } finally {
    await bare.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('no console errors on any page', async () => {
  if (log.refused.size) console.log(`  refused off-machine hosts: ${[...log.refused].join(', ')}`);
  const errors = log.errors.filter((e) => {
    // A request we refused shows as a failed load; that is the test network, not the game.
    if (!/Failed to load resource/.test(e.text)) return true;
    try { return e.where.startsWith(url) || !e.where; } catch (x) { return true; }
  });
  check(errors.length === 0, `${errors.length} console errors:\n    ` +
    errors.slice(0, 20).map((e) => `${e.text} ${e.where}`).join('\n    '));
});

(async () => {
  let passed = 0;
  let failed = 0;
  if (!fs.existsSync(path.join(DIST, 'index.html'))) {
    console.error(`no web build in ${DIST} (bash scripts/web.sh --build-only makes it)`);
    console.log('0 passed, 1 failed');
    process.exit(1);
  }
  fs.mkdirSync(SHOTS, { recursive: true });
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelloria-web-'));
  try {
    url = await server.start();
    context = await launch(profile);
    await guard(context);
    for (const c of cases) {
      const t0 = Date.now();
      try {
        await c.fn();
        ++passed;
        console.log(`ok   ${c.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      } catch (e) {
        ++failed;
        console.log(`FAIL ${c.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)\n    ${(e.stack || String(e)).split('\n').slice(0, 4).join('\n    ')}`);
        if (game && !game.page.isClosed()) {
          await game.page.screenshot({ path: path.join(SHOTS, `failed-${cases.indexOf(c) + 1}.png`) }).catch(() => {});
        }
      }
    }
  } catch (e) {
    ++failed;
    console.log(`FAIL setting up the browser: ${e.stack || e}`);
  } finally {
    if (context) await context.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
