// The page on a phone's screen either way up, and on a browser that cannot draw the game: a
// phone held upright is asked to turn and its canvas still fills the screen at device pixels,
// following the phone as it turns; a notch and a home bar are kept clear; without WebGL 2 the
// page says so in words a player reads. While the game loads, the player sees how much of it
// has come, the code and the data together, then that it starts, until its first picture.
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { phone, probe, serve, servedBrowser, waitForProbe, webDir } from './harness.mjs';

const upright = { width: phone.height, height: phone.width };

async function phoneAt(browser, url, viewport, init, { insets } = {}) {
  const context = await browser.newContext({
    viewport, screen: viewport, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  if (insets) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  }
  await page.goto(url);
  return { context, page };
}

// What the page shows: the turn note, the canvas's CSS box and drawing pixels, the error box.
function shown(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    const error = document.getElementById('error');
    return {
      turn: getComputedStyle(document.getElementById('turn')).display !== 'none',
      box: [canvas.width, canvas.height],
      at: [canvas.x, canvas.y],
      pixels: [Module.canvas.width, Module.canvas.height],
      scrolls: document.scrollingElement.scrollWidth > innerWidth ||
        document.scrollingElement.scrollHeight > innerHeight,
      error: error.hidden ? null : error.textContent,
    };
  });
}

describe('the page on a phone', { timeout: 240000 }, () => {
  const web = servedBrowser();

  it('asks a phone held upright to turn, and follows it round to landscape', async () => {
    const { context, page } = await phoneAt(web.browser, web.server.url, upright);
    const first = await waitForProbe(page, 'the menu', (q) => q.frame > 0);
    const up = await shown(page);
    assert.equal(up.turn, true, 'the note to turn the phone shows');
    assert.match(await page.locator('#turn').textContent(), /Turn your phone sideways/);
    assert.deepEqual(up.box, [upright.width, upright.height]);
    assert.deepEqual(up.pixels, [upright.width * 3, upright.height * 3]);
    assert.deepEqual([first.screen.w, first.screen.h], up.pixels, 'the game draws the whole canvas');
    assert.equal(up.scrolls, false);

    await page.setViewportSize(phone);
    const turned = await waitForProbe(page, 'the game on the turned screen',
      (q) => q.screen.w === phone.width * 3 && q.screen.h === phone.height * 3);
    const side = await shown(page);
    assert.equal(side.turn, false, 'no note once the phone is sideways');
    assert.deepEqual(side.box, [phone.width, phone.height]);
    assert.deepEqual(side.pixels, [turned.screen.w, turned.screen.h]);
    assert.equal(side.scrolls, false);
    assert.equal(side.error, null);
    await context.close();
  });

  it('keeps the game out of a notch and off the home bar', async () => {
    // A notched phone in landscape: the notch on the left, its rounded corner's match on the
    // right, the home bar along the bottom (CSS pixels).
    const insets = { left: 47, right: 47, bottom: 21, top: 0 };
    const { context, page } = await phoneAt(web.browser, web.server.url, phone, null, { insets });
    const p = await waitForProbe(page, 'the menu', (q) => q.frame > 0);
    const s = await shown(page);
    const inside = [phone.width - insets.left - insets.right, phone.height - insets.bottom];
    assert.deepEqual(s.at, [insets.left, 0]);
    assert.deepEqual(s.box, inside);
    assert.deepEqual(s.pixels, [inside[0] * 3, inside[1] * 3]);
    assert.deepEqual([p.screen.w, p.screen.h], s.pixels, 'the game draws the safe area only');
    assert.equal(s.scrolls, false);
    await context.close();
  });

  it('counts the code and the data in its loading share, then starts until the first frame', async () => {
    // A stalled network: all of the code has come, a quarter of the data.
    const code = statSync(join(webDir, 'abismo.wasm')).size;
    const data = statSync(join(webDir, 'abismo.data')).size;
    const quarter = Math.floor(data / 4);
    const slow = await serve(webDir, { hold: { 'abismo.wasm': code, 'abismo.data': quarter } });
    // Every change of the loading words, with the game's frame when it came.
    const watch = () => addEventListener('DOMContentLoaded', () => {
      const status = document.getElementById('status');
      window.shownWords = [];
      const note = () => {
        let frame = null;
        if (abismo.started) frame = JSON.parse(Module.ccall('abismo_probe', 'string', [], [])).frame;
        shownWords.push({ text: status.hidden ? null : status.textContent, frame });
      };
      note();
      new MutationObserver(note).observe(status, {
        attributes: true, childList: true, characterData: true, subtree: true,
      });
    });
    try {
      const { context, page } = await phoneAt(web.browser, slow.url, phone, `(${watch})();`);
      const share = Math.floor((100 * (code + quarter)) / (code + data));
      const expected = `Loading… ${share}%`;
      await page.waitForFunction((t) => document.getElementById('status').textContent === t,
        expected, { timeout: 20000 }).catch(() => {});
      assert.equal(await page.locator('#status').textContent(), expected);
      assert.equal(await probe(page), null, 'the game waits for its data');

      slow.release();
      await waitForProbe(page, 'the menu', (q) => q.frame > 0);
      const words = await page.evaluate(() => shownWords);
      const shares = words.map((w) => /(\d+)%$/.exec(w.text ?? '')).filter(Boolean).map((m) => +m[1]);
      assert.ok(shares.length >= 2 && shares.includes(share), `shares shown: ${shares}`);
      assert.deepEqual(shares, [...shares].sort((a, b) => a - b), 'the share never goes back');
      const firstHidden = words.findIndex((w) => w.text === null);
      assert.ok(firstHidden > 0, `the words never went: ${JSON.stringify(words)}`);
      assert.ok(words[firstHidden].frame > 0, 'the screen went black before the first frame');
      assert.equal(words[firstHidden - 1].text, 'Starting…', 'the last words before the game');
      assert.ok(words.slice(firstHidden).every((w) => w.text === null), 'the words came back');
      await context.close();
    } finally {
      slow.release();
      await slow.close();
    }
  });

  // A browser with no WebGL 2 at all, and one whose WebGL 2 context cannot be made (the GPU
  // blocked, hardware acceleration off).
  const noContext = () => {
    const make = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return /webgl/.test(type) ? null : make.call(this, type, ...rest);
    };
  };
  const noWebGL2 = [
    { name: 'has no WebGL 2', init: `(${noContext})(); delete window.WebGL2RenderingContext;` },
    { name: 'cannot make a WebGL 2 context', init: `(${noContext})();` },
  ];
  for (const c of noWebGL2) {
    it(`says in words when the browser ${c.name}`, async () => {
      const { context, page } = await phoneAt(web.browser, web.server.url, phone, c.init);
      const box = page.locator('#error');
      await box.waitFor({ state: 'visible', timeout: 60000 });
      await page.waitForFunction(() => abismo.exitCode !== null || abismo.errors.length > 1,
        null, { timeout: 60000 });
      const text = await box.textContent();
      assert.match(text.split('\n')[0], /^This browser cannot give the game WebGL 2/,
        `the words come first: ${text}`);
      assert.equal(text.match(/WebGL 2, which it needs/g).length, 1, 'said once');
      assert.equal(await probe(page), null, 'no game runs');
      await context.close();
    });
  }
});
