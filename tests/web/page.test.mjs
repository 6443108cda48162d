// The game on a phone's screen in a real browser: it loads cleanly, draws its menu, goes
// Play -> intro -> "Tap to continue" -> the building by taps, turns with a drag on the right half,
// walks with the stick, pauses with the pause button and when the tab is hidden.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, it } from 'node:test';
import {
  distinctColours, drag, openPhone, phone, probe, servedBrowser, waitForProbe, waitFrames,
} from './harness.mjs';

// ABISMO_WEB_SHOTS=DIR keeps the pictures (docs/screenshots/web_menu.png, web_game.png).
const shots = process.env.ABISMO_WEB_SHOTS;

// The probe's drawable pixels in the page's CSS pixels.
function css(p, x, y) {
  const k = p.screen.w / phone.width;
  return { x: x / k, y: y / k };
}

function buttonWith(p, text) {
  return p.buttons.find((b) => b.text === text);
}

// Taps the button once no ad covers it, and waits for `test`. An ad can still come up in the
// frame the tap reaches the game and take it, as on a phone: then the tap is made again once the
// ad is closed, unless `test` holds by then.
async function tapButton(page, text, what, test, ms = 60000) {
  const until = Date.now() + ms;
  const left = () => Math.max(until - Date.now(), 1);
  for (;;) {
    const p = await waitForProbe(page, `a "${text}" button`,
      (q) => test(q) || (!q.held && !!buttonWith(q, text)), left());
    if (test(p)) return p;
    const b = buttonWith(p, text);
    const at = css(p, b.x + b.w / 2, b.y + b.h / 2);
    await page.touchscreen.tap(at.x, at.y);
    const q = await waitForProbe(page, what, (r) => test(r) || r.held, left());
    if (test(q)) return q;
  }
}

function turned(a, b) {
  const d = Math.abs(a.yaw - b.yaw) % 360;
  return Math.min(d, 360 - d);
}

function walked(a, b) {
  return Math.hypot(a.x - b.x, a.z - b.z);
}

async function picture(page, name) {
  const png = await page.screenshot();
  if (shots) {
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, name) });
  }
  return png;
}

describe('the web build on a phone', { timeout: 300000 }, () => {
  const web = servedBrowser();
  let phoneTab;
  before(async () => {
    phoneTab = await openPhone(web.browser, web.server.url);
  });

  it('loads with no console error and fills the screen with its canvas', async () => {
    const { page, console } = phoneTab;
    const p = await waitFrames(page, 30);
    assert.equal(p.scene, 'main_menu');
    const errors = console.filter((m) => m.type === 'error' || m.type === 'pageerror');
    assert.deepEqual(errors, [], 'console errors');
    const shown = await page.evaluate(() => ({
      error: !document.getElementById('error').hidden,
      canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(),
      pixels: [Module.canvas.width, Module.canvas.height],
    }));
    assert.equal(shown.error, false);
    assert.deepEqual([shown.canvas.width, shown.canvas.height], [phone.width, phone.height]);
    // Drawn at the phone's own pixels, which the game's screen is.
    assert.deepEqual(shown.pixels, [phone.width * 3, phone.height * 3]);
    assert.deepEqual([p.screen.w, p.screen.h], shown.pixels);
  });

  it('draws the menu', async () => {
    const { page } = phoneTab;
    await waitFrames(page, 10);
    const colours = await distinctColours(page, await picture(page, 'web_menu.png'));
    assert.ok(colours > 50, `the menu screenshot has only ${colours} colours`);
  });

  it('goes from the menu through the intro into the building by taps, starting sound on the first', async () => {
    const { page } = phoneTab;
    // A phone's browser holds sound until a gesture. This one lets it run (the test's own
    // calls count as gestures), so it is held here as a phone would, to see the tap start it.
    const held = await page.evaluate(async () => {
      await Promise.all(abismo.audioContexts.map((c) => c.suspend()));
      return abismo.audioContexts.map((c) => c.state);
    });
    assert.ok(held.length > 0, 'the game made no sound context');
    assert.ok(held.every((s) => s === 'suspended'), `held: ${held}`);
    await tapButton(page, 'Play', 'the intro', (p) => p.scene === 'intro');
    const sound = await page.evaluate(() => abismo.audioContexts.map((c) => c.state));
    assert.ok(sound.every((s) => s === 'running'), `sound after the first tap: ${sound}`);
    await tapButton(page, 'Tap to continue', 'the game scene',
      (p) => p.scene === 'game' && p.player !== null);
  });

  it('turns the view with a drag on the right half and walks with the stick', async () => {
    const { page } = phoneTab;
    // Control comes back after the wake-up: the touch controls show.
    const start = await waitForProbe(page, 'the touch controls', (p) => p.touch !== null, 90000);
    await picture(page, 'web_game.png');
    const pad = start.touch.lookPad;
    const from = css(start, pad.x + pad.w / 2, pad.y + pad.h / 2);
    await drag(page, from, { x: from.x - 120, y: from.y });
    const looked = await waitFrames(page, 5);
    assert.ok(turned(start.player, looked.player) > 10, `turned ${turned(start.player, looked.player)} degrees`);
    assert.ok(walked(start.player, looked.player) < 0.1, 'a look does not walk');

    const stick = start.touch.stick;
    const centre = css(start, stick.x, stick.y);
    const push = stick.r / (start.screen.w / phone.width);
    await drag(page, centre, { x: centre.x, y: centre.y - push }, { holdMs: 1500 });
    const moved = await waitFrames(page, 2);
    assert.ok(walked(looked.player, moved.player) > 0.5, `walked ${walked(looked.player, moved.player)} m`);
    assert.ok(turned(looked.player, moved.player) < 1, 'the stick does not turn');
  });

  it('pauses with the pause button and goes on with Resume', async () => {
    const { page } = phoneTab;
    const p = await waitForProbe(page, 'the touch controls', (q) => q.touch !== null);
    assert.equal(p.paused, false);
    const at = css(p, p.touch.pause.x, p.touch.pause.y);
    await page.touchscreen.tap(at.x, at.y);
    await waitForProbe(page, 'the pause', (q) => q.paused && q.touch === null);
    await tapButton(page, 'Resume', 'the game going on', (q) => !q.paused && q.touch !== null);
  });

  it('pauses when the tab is hidden, and shows the pause screen on return', async () => {
    const { page } = phoneTab;
    await waitForProbe(page, 'the game running', (q) => !q.paused && q.touch !== null);
    const visibility = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', {
        configurable: true, get: () => (h ? 'hidden' : 'visible'),
      });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await visibility(true);
    const away = await waitForProbe(page, 'the game held', (q) => q.held && q.paused);
    await visibility(false);
    const back = await waitFrames(page, 10);
    assert.equal(back.paused, true, 'the pause screen is up on return');
    assert.equal(back.held, false);
    assert.ok(buttonWith(back, 'Resume'), 'Resume shows');
    assert.ok(away.frame < back.frame);
  });
});
