// A scene file that does not build shows its error on the page, never a blank canvas: at the
// start (the menu's own file) and later (the intro's, when Play loads it, the menu going on).
// The scene is spoiled in the packed data as the browser receives it, at its place in the pack.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { openPhone, phone, servedBrowser, waitForProbe, webDir } from './harness.mjs';

// Where each packed file lies in abismo.data, from the loader's table in abismo.js.
function packedFiles() {
  const loader = readFileSync(join(webDir, 'abismo.js'), 'utf8');
  const at = {};
  const entry = /"filename":\s*"([^"]+)",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/g;
  for (const m of loader.matchAll(entry)) at[m[1]] = { start: +m[2], end: +m[3] };
  return at;
}

// The same number of bytes, no longer a scene: its objects cut off mid-list.
function spoil(data, span) {
  const out = Buffer.from(data);
  const text = Buffer.from('{ "objects": [ { "name": "Cut off here"', 'utf8');
  out.fill(0x20, span.start, span.end);
  text.copy(out, span.start, 0, Math.min(text.length, span.end - span.start));
  return out;
}

const cases = [
  { scene: 'main_menu.json', when: 'at the start', exitCode: 2, tapPlay: false },
  { scene: 'intro.json', when: 'when Play loads it', exitCode: null, tapPlay: true },
];

describe('a bad scene file in the data', { timeout: 180000 }, () => {
  const web = servedBrowser();

  for (const c of cases) {
    it(`shows ${c.scene}'s error on the page ${c.when}`, async () => {
      const files = packedFiles();
      const span = files[`/assets/scenes/${c.scene}`];
      assert.ok(span, `no /assets/scenes/${c.scene} in the pack: ${Object.keys(files).length} files`);
      const data = readFileSync(join(webDir, 'abismo.data'));
      const context = await web.browser.newContext({
        viewport: phone, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
      });
      await context.route('**/abismo.data', (route) =>
        route.fulfill({ status: 200, contentType: 'application/octet-stream', body: spoil(data, span) }));
      const page = await context.newPage();
      await page.goto(web.server.url);
      if (c.tapPlay) {
        const p = await waitForProbe(page, 'the menu', (q) => q.buttons.some((b) => b.text === 'Play'));
        const b = p.buttons.find((x) => x.text === 'Play');
        const k = p.screen.w / phone.width;
        await page.touchscreen.tap((b.x + b.w / 2) / k, (b.y + b.h / 2) / k);
      }
      const box = page.locator('#error');
      await box.waitFor({ state: 'visible', timeout: 60000 });
      const text = await box.textContent();
      assert.match(text, new RegExp(c.scene.replace('.', '\\.')), `the error names the file: ${text}`);
      assert.equal(await page.evaluate(() => abismo.exitCode), c.exitCode);
      if (!c.tapPlay) {
        assert.match(text, /exit code 2/);
      } else {
        // The menu stays, running under the message.
        const p = await waitForProbe(page, 'the menu going on', (q) => q.scene === 'main_menu' && q.frame > 0);
        const later = await waitForProbe(page, 'more frames', (q) => q.frame > p.frame + 10);
        assert.equal(later.scene, 'main_menu');
      }
      await context.close();
    });
  }
});
