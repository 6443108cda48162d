// The player's settings outlive the page: a change made on the settings screen is in the
// browser's storage, and the game starts from it after a reload.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPhone, servedBrowser, tapBox, waitForProbe } from './harness.mjs';

const file = '/home/web_user/.config/abismo/settings.json';

async function tap(page, text, which = 0) {
  const p = await waitForProbe(page, `a "${text}" button`, (q) => q.buttons.some((b) => b.text === text));
  await tapBox(page, p, p.buttons.filter((b) => b.text === text)[which]);
}

// Opens the settings screen from the menu, taps `change` (a row's arrow) when given, and closes
// it, which saves; returns the settings file as the game wrote it.
async function settingsRound(page, change) {
  const before = await page.evaluate((f) => (FS.analyzePath(f).exists ? FS.stat(f).mtime.getTime() : 0), file);
  await tap(page, 'Settings');
  await waitForProbe(page, 'the settings screen', (q) => q.buttons.some((b) => b.text === 'Back'));
  if (change) await tap(page, change);
  await tap(page, 'Back');
  await page.waitForFunction(([f, t]) => FS.analyzePath(f).exists && FS.stat(f).mtime.getTime() !== t,
    [file, before], { timeout: 30000 });
  return page.evaluate((f) => FS.readFile(f, { encoding: 'utf8' }), file);
}

describe('the settings in the browser', { timeout: 180000 }, () => {
  const web = servedBrowser();

  it('on a phone held upright, gives arrows a finger can tap', async () => {
    const { page, context } = await openPhone(web.browser, web.server.url, { upright: true });
    const defaults = await settingsRound(page, null);
    await tap(page, 'Settings');
    const p = await waitForProbe(page, 'the settings screen', (q) => q.buttons.some((b) => b.text === 'Back'));
    const across = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().width);
    const k = p.screen.w / across;  // drawable pixels a CSS pixel
    const arrows = p.buttons.filter((b) => b.text === '<' || b.text === '>');
    assert.ok(arrows.length >= 30, `${arrows.length} arrows`);
    for (const b of arrows)
      assert.ok(b.w / k >= 40 && b.h / k >= 40, `an arrow of ${b.w / k} x ${b.h / k} CSS pixels`);
    await tap(page, 'Back');
    const changed = await settingsRound(page, '>');
    assert.notEqual(changed, defaults, 'a tap on the first row\'s arrow changed nothing');
    await context.close();
  });

  it('keeps a change across a reload', async () => {
    const { page, console } = await openPhone(web.browser, web.server.url);
    const defaults = await settingsRound(page, null);
    const changed = await settingsRound(page, '>');
    assert.notEqual(changed, defaults, 'the first row\'s arrow changed nothing');
    await page.evaluate(() => new Promise((done) => abismo.saveSettings(done)));
    await page.reload();
    // Saved again unchanged: the game started from the stored settings, not the defaults.
    const again = await settingsRound(page, null);
    assert.equal(again, changed);
    assert.deepEqual(console.filter((m) => /settings:/.test(m.text)), []);
  });
});
