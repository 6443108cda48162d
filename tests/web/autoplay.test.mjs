// The bot plays the whole game through in the browser, on the page's animation frames
// (?autoplay&seed=1 is its command line), and the run ends with exit code 0.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launch, openPhone, serve } from './harness.mjs';

const seed = process.env.ABISMO_WEB_AUTOPLAY_SEED || '1';

describe('the bot in the browser', { timeout: 1800000 }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    // Its frames are fixed steps of 1/60 s: they may come faster than the display's.
    browser = await launch({ unthrottled: true });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  it(`finishes the game (seed ${seed})`, async () => {
    const { page, console } = await openPhone(browser, `${server.url}?autoplay&seed=${seed}&render-scale=0.25`);
    await page.waitForFunction(() => abismo.exitCode !== null, null, { timeout: 1700000, polling: 1000 });
    const lines = console.map((m) => m.text);
    const last = lines.filter((l) => l.startsWith('autoplay: ')).at(-1);
    assert.equal(await page.evaluate(() => abismo.exitCode), 0, `last bot line: ${last}`);
    assert.ok(lines.some((l) => /^autoplay: frame \d+: escaped: the exit doors open$/.test(l)),
      'the bot never escaped');
    assert.match(last ?? '', /^autoplay: frame \d+: back at the main menu$/);
    assert.deepEqual(await page.evaluate(() => abismo.errors), []);
  });
});
