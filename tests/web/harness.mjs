// The web build in Debian's Chromium, headless, emulating a phone held in landscape. The build
// folder (ABISMO_WEB_DIR, default build-web/ of the checkout) is served on the loopback address;
// nothing is downloaded: the browser is the one found on PATH (or ABISMO_CHROMIUM).
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const webDir = resolve(process.env.ABISMO_WEB_DIR || join(here, '..', '..', 'build-web'));
export const phone = { width: 844, height: 390 };

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

// Serves `dir` on 127.0.0.1 at a free port; resolves to { url, close, release }. `hold` names
// files to send only in part, as a stalled network would: { 'abismo.data': bytes } sends that
// many of its bytes, and the rest once `release()` is called.
export function serve(dir = webDir, { hold = {} } = {}) {
  let release;
  const released = new Promise((ok) => { release = ok; });
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(dir, path === '/' ? 'abismo.html' : path);
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': statSync(file).size,
      'Cache-Control': 'no-store',
    });
    const held = hold[path.replace(/^\//, '')];
    if (held === undefined) {
      createReadStream(file).pipe(res);
      return;
    }
    const bytes = readFileSync(file);
    res.write(bytes.subarray(0, held));
    await released;
    res.end(bytes.subarray(held));
  });
  return new Promise((ok) => {
    server.listen(0, '127.0.0.1', () => {
      ok({
        url: `http://127.0.0.1:${server.address().port}/abismo.html`,
        close: () => new Promise((done) => server.close(done)),
        release,
      });
    });
  });
}

export function chromiumPath() {
  if (process.env.ABISMO_CHROMIUM) return process.env.ABISMO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (scripts/deps.sh installs Debian\'s)');
}

// Software WebGL2 (SwiftShader) in a headless browser that contacts nothing. `unthrottled`
// lets animation frames come as fast as the frames are made, instead of at 60 a second.
export async function launch({ unthrottled = false } = {}) {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--autoplay-policy=user-gesture-required',
  ];
  if (unthrottled) args.push('--disable-frame-rate-limit', '--disable-gpu-vsync');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A suite's server and browser (`launch` options), started before its tests and closed after
// them: the object's `server` and `browser` are there from the suite's first test on.
export function servedBrowser(options) {
  const web = {};
  before(async () => {
    web.server = await serve();
    web.browser = await launch(options);
  });
  after(async () => {
    await web.browser?.close();
    await web.server?.close();
  });
  return web;
}

// A phone in landscape: 844 x 390 CSS pixels at 3 device pixels each (or `deviceScaleFactor`),
// touch only; `upright` holds it the other way up.
export async function openPhone(browser, url, { deviceScaleFactor = 3, upright = false } = {}) {
  const size = upright ? { width: phone.height, height: phone.width } : phone;
  const context = await browser.newContext({
    viewport: size,
    screen: size,
    deviceScaleFactor,
    hasTouch: true,
    isMobile: true,
  });
  const page = await context.newPage();
  const console = [];
  page.on('console', (m) => console.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => console.push({ type: 'pageerror', text: String(e) }));
  await page.goto(url);
  return { context, page, console };
}

// The game's own view of itself (GameProbe), or null before the game runs.
export async function probe(page) {
  return page.evaluate(() => {
    if (!window.Module || !Module.ccall || !abismo.started) return null;
    try {
      return JSON.parse(Module.ccall('abismo_probe', 'string', [], []));
    } catch {
      return null;
    }
  });
}

// The X of a full-screen ad that is up, or null. Ads come as they would on a phone (the
// simulated network), and a player closes them.
export function adClose(p) {
  if (!p || !p.held) return null;
  return p.buttons.find((b) => b.name === 'Close Button' && b.text === 'X') || null;
}

// A point of the game's screen (the probe's drawable pixels) in the page's CSS pixels: the
// canvas is the phone's screen either way up, less a notch's margin.
export async function cssPoint(page, p, x, y) {
  const box = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().toJSON());
  return { x: box.x + (x * box.width) / p.screen.w, y: box.y + (y * box.height) / p.screen.h };
}

// Taps a button the probe reported, at its middle.
export async function tapBox(page, p, b) {
  const at = await cssPoint(page, p, b.x + b.w / 2, b.y + b.h / 2);
  await page.touchscreen.tap(at.x, at.y);
}

// Waits until `test(probe)` holds, polling the probe and closing the ads that come up meanwhile;
// fails with the last probe after `ms`.
export async function waitForProbe(page, what, test, ms = 60000) {
  const until = Date.now() + ms;
  let last = null;
  for (;;) {
    last = await probe(page);
    if (last && test(last)) return last;
    const close = adClose(last);
    if (close) await tapBox(page, last, close);
    if (Date.now() > until) throw new Error(`waited ${ms} ms for ${what}; last probe ${JSON.stringify(last)}`);
    await page.waitForTimeout(100);
  }
}

// Waits until the game has run `frames` more frames than it had.
export async function waitFrames(page, frames) {
  const start = await waitForProbe(page, 'the game to run', (p) => p.frame > 0);
  return waitForProbe(page, `${frames} frames`, (p) => p.frame >= start.frame + frames);
}

// One finger: down at `from`, `steps` moves to `to`, then held there for `holdMs` (a held finger
// trembles: it keeps moving by a fraction of a pixel), up. Coordinates in CSS pixels.
export async function drag(page, from, to, { steps = 12, holdMs = 0 } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const at = (x, y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  try {
    await touch('touchStart', at(from.x, from.y));
    for (let i = 1; i <= steps; i++) {
      await touch('touchMove', at(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps));
      await page.waitForTimeout(16);
    }
    for (let t = 0, i = 0; t < holdMs; t += 16, i++) {
      await touch('touchMove', at(to.x + (i % 2) * 0.25, to.y));
      await page.waitForTimeout(16);
    }
  } finally {
    await touch('touchEnd', []);
    await cdp.detach();
  }
}

// How many distinct colours a PNG (a screenshot) has, counted in the page's own image decoder
// over every 4th pixel: a blank or flat page has one or two.
export async function distinctColours(page, png) {
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + b64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const px = g.getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 16) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}
