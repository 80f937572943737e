'use strict';
// The web build in a phone-sized Chromium page, driven as a player would: the widget tree and the
// game's state come from the page's automation API, taps and aiming go through real touch events on
// the canvas.
const { chromium } = require('playwright-core');

const CHROMIUM = process.env.PELLORIA_CHROMIUM || '/usr/bin/chromium';
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const CANVAS = 'Main/Canvas/';

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms); }),
  ]);
}

// One browser profile for the whole run, so saves and the offline cache outlive pages and restarts.
async function launch(profileDir, extraArgs = [], overrides = {}) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    // root in CI has no user namespaces for the sandbox
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', ...extraArgs],
    ...PHONE,
    ...overrides,
  });
  // Every audio context a page makes, kept for the tests and held suspended as a phone's browser
  // holds it until the first touch (headless Chromium lets sound play at once).
  await context.addInitScript(() => {
    window.__audioContexts = [];
    const Original = window.AudioContext;
    if (!Original) return;
    window.AudioContext = function (options) {
      const c = new Original(options);
      window.__audioContexts.push(c);
      c.suspend();
      return c;
    };
    window.AudioContext.prototype = Original.prototype;
  });
  return context;
}

class GamePage {
  constructor(page, log) {
    this.page = page;
    this.log = log;           // {errors: [], refused: []} shared by the run
    this.cdp = null;
    this.scale = 0;           // CSS px per canvas unit
    page.on('console', (m) => {
      if (m.type() !== 'error') return;
      const where = (m.location() && m.location().url) || '';
      this.log.errors.push({ text: m.text(), where });
    });
    page.on('pageerror', (e) => this.log.errors.push({ text: 'uncaught: ' + (e.stack || e.message), where: '' }));
  }

  // `before(page)` runs before the navigation (an emulation to set up, say).
  static async open(context, url, log, { waitReady = true, before = null } = {}) {
    const page = await context.newPage();
    const game = new GamePage(page, log);
    if (before) await before(page);
    const t0 = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    if (waitReady) await game.ready();
    game.startMs = Date.now() - t0;
    return game;
  }

  async ready() {
    await this.page.waitForFunction(() => window.pelloria && window.pelloria.ready, null, { timeout: 60000 });
    await withTimeout(this.page.evaluate(() => window.pelloria.ready.then(() => true)), 60000, 'pelloria.ready');
    this.cdp = await this.page.context().newCDPSession(this.page);
  }

  async send(cmd) {
    const line = await withTimeout(
      this.page.evaluate((l) => window.pelloria.automate(l), JSON.stringify(cmd)), 60000, JSON.stringify(cmd));
    const reply = JSON.parse(line);
    return reply;
  }
  seconds(s) { return this.send({ cmd: 'seconds', s }); }
  frames(n) { return this.send({ cmd: 'frames', n }); }
  async top() { const a = await this.send({ cmd: 'top' }); return { top: a.top || '', popups: a.popups || {} }; }
  async topName() { return (await this.top()).top; }
  async state() { return this.send({ cmd: 'state' }); }
  async pref(key) { const a = await this.send({ cmd: 'pref', key }); return a.value; }
  async tree(path) {
    const a = await this.send(path ? { cmd: 'tree', path } : { cmd: 'tree' });
    const nodes = new Map();
    if (a.ok) for (const n of a.nodes) nodes.set(n.path, n);
    return nodes;
  }

  // CSS pixels per canvas unit: the canvas node spans the whole canvas; where the tree gives no size
  // for it, the scaler rule (match width at 9:16 and narrower, else height) of the 720x1280 canvas.
  async canvasScale() {
    const box = await this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { w: r.width, h: r.height };
    });
    const nodes = await this.tree('Main/Canvas');
    const root = nodes.get('Main/Canvas');
    let s = box.w / box.h <= 9 / 16 ? box.w / 720 : box.h / 1280;
    if (root && root.rect && root.rect[2] > 0 && root.rect[3] > 0) s = Math.min(box.w / root.rect[2], box.h / root.rect[3]);
    this.box = box;
    this.scale = s;
    return s;
  }

  // Canvas units (origin at the centre, y up) to CSS pixels of the page.
  async toCss(x, y) {
    if (!this.scale) await this.canvasScale();
    const r = await this.page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { x: b.left, y: b.top, w: b.width, h: b.height };
    });
    return { x: r.x + r.w / 2 + x * this.scale, y: r.y + r.h / 2 - y * this.scale };
  }

  // The states of the page's audio contexts ('suspended', 'running').
  audioStates() { return this.page.evaluate(() => window.__audioContexts.map((c) => c.state)); }

  async nextFrames(n = 2) {
    await this.page.evaluate((k) => new Promise((resolve) => {
      const step = () => (--k <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  async touch(type, x, y) {
    const points = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  // A finger's tap on a node of the tree, at the centre of its on-screen box.
  async tapNode(path) {
    const nodes = await this.tree(path);
    const n = nodes.get(path);
    if (!n) throw new Error(`no node ${path} on the screen`);
    const p = await this.toCss(n.rect[0], n.rect[1]);
    await this.touch('touchStart', p.x, p.y);
    await this.nextFrames(2);
    await this.touch('touchEnd', p.x, p.y);
    await this.nextFrames(2);
    return p;
  }

  // Aims from a press at canvas point (x, y), a small drag, and lets go: the shot.
  async shoot(x, y) {
    const a = await this.toCss(x, y);
    const b = await this.toCss(x, y + 2);
    await this.touch('touchStart', a.x, a.y);
    await this.nextFrames(2);
    await this.touch('touchMove', b.x, b.y);
    await this.nextFrames(2);
    await this.touch('touchEnd', b.x, b.y);
    await this.nextFrames(1);
  }

  async waitTop(view, seconds = 10) {
    for (let t = 0; t < seconds; t += 0.1) {
      if ((await this.topName()) === view) return true;
      await this.seconds(0.1);
    }
    return (await this.topName()) === view;
  }

  // The home screen with nothing over it for ten polls; the daily reward is collected by touch.
  async toHome() {
    let clear = 0;
    let last = '';
    for (let i = 0; i < 400; ++i) {
      const { top, popups } = await this.top();
      last = JSON.stringify({ top, popups });
      if (top === 'UITipDailyLogin') {
        await this.tapNode(CANVAS + 'UITipDailyLogin/Box/Collect');
        await this.seconds(2.5);
        clear = 0;
        continue;
      }
      clear = top === 'UIHome' && (!popups.UIHome || popups.UIHome.length === 0) ? clear + 1 : 0;
      if (clear >= 10) return;
      await this.seconds(0.1);
    }
    throw new Error('the home screen did not come clear; last seen ' + last);
  }

  // A node below `root` whose path ends in /name.
  async findBelow(root, name) {
    for (const path of (await this.tree(root)).keys()) if (path.endsWith('/' + name)) return path;
    return '';
  }

  // Home -> the level list -> the level's preview -> play, with touches; the first game's guide is
  // closed with the back gesture.
  async openLevel(number) {
    await this.tapNode(CANVAS + 'UIHome/Play');
    if (!(await this.waitTop('UILevel'))) throw new Error('the level list did not open: ' + await this.topName());
    await this.seconds(0.5);
    await this.tapNode(CANVAS + 'UILevel/List/Content/Level' + number);
    if (!(await this.waitTop('UITipGameLevel'))) throw new Error(`level ${number} preview did not open: ` + await this.topName());
    await this.seconds(1);
    const play = await this.findBelow(CANVAS + 'UITipGameLevel', 'Play');
    if (!play) throw new Error('no Play button on the level preview');
    await this.tapNode(play);
    let playing = false;
    for (let i = 0; i < 80 && !playing; ++i) {
      playing = 'UIGameLevel' in (await this.top()).popups;
      await this.seconds(0.1);
    }
    if (!playing) throw new Error('the play screen did not open');
    await this.seconds(1);
    for (let i = 0; i < 10 && (await this.topName()) !== 'UIGameLevel'; ++i) {
      await this.page.evaluate(() => history.back());
      await this.seconds(0.5);
    }
    if ((await this.topName()) !== 'UIGameLevel') throw new Error('the play screen is not on top: ' + await this.topName());
  }

  // Shots at the lowest brick, a little to either side shot after shot, until the win dialog opens;
  // `onShot` runs after the first one.
  async winLevel(onShot) {
    let shots = 0;
    for (let poll = 0; poll < 3000 && shots < 150; ++poll) {
      const top = await this.topName();
      if (top === 'UILevelWin') return shots;
      if (top === 'UILevelContinue') throw new Error(`lost the level after ${shots} shots`);
      const s = await this.state();
      if (!s.play || !s.play.canAim || !s.play.gun) {
        await this.seconds(0.25);
        continue;
      }
      const [gx, gy] = s.play.gun;
      let bx = 0;
      let by = Infinity;
      for (const n of (await this.tree(CANVAS + 'UIGameLevel')).values()) {
        if ((n.components || []).includes('NewBrick') && n.rect[1] < by) [bx, by] = n.rect;
      }
      if (by === Infinity) {
        await this.seconds(0.25);
        continue;
      }
      // A point 380 units along the line from the gun to the brick.
      const dx = bx + ((shots % 3) - 1) * 20 - gx;
      const dy = by - gy;
      const len = Math.max(1, Math.hypot(dx, dy));
      await this.shoot(gx + (dx / len) * 380, gy + (dy / len) * 380);
      ++shots;
      if (shots === 1 && onShot) await onShot();
      await this.seconds(0.5);
    }
    throw new Error(`no win after ${shots} shots`);
  }

  // What wins leave in the saved records: the coins and the stars of the first pack's levels.
  async progress() {
    const s = await this.state();
    const modes = await this.pref('DataGameModesName');
    let stars = [];
    try {
      stars = JSON.parse(modes)[0].mode_levels.map((l) => l.level_star);
    } catch (e) { /* absent before the first save */ }
    return { coins: s.coins, stars: stars.slice(0, 5).join(',') };
  }

  // Until every committed save is in IndexedDB (bounded).
  async synced(ms = 15000) {
    await withTimeout(this.page.evaluate(() => window.pelloria.synced().then(() => true)), ms, 'pelloria.synced');
  }
}

module.exports = { launch, GamePage, withTimeout, PHONE, CANVAS };
