// The bot plays the whole game through in the browser (?autoplay&seed=1 is its command line),
// and the run ends with exit code 0. By default the world runs headless in the page, its frames
// back to back (a minute or so); ABISMO_WEB_AUTOPLAY_DRAWN=1 plays it drawn on the page's
// animation frames, which in software WebGL takes about half an hour.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPhone, servedBrowser } from './harness.mjs';

const seed = process.env.ABISMO_WEB_AUTOPLAY_SEED || '1';
const drawn = process.env.ABISMO_WEB_AUTOPLAY_DRAWN === '1';

describe('the bot in the browser', { timeout: 1800000 }, () => {
  // Its frames are fixed steps of 1/60 s: they may come faster than the display's.
  const web = servedBrowser({ unthrottled: true });

  it(`finishes the game (seed ${seed}, ${drawn ? 'drawn' : 'headless'})`, async () => {
    const query = drawn ? `?autoplay&seed=${seed}` : `?autoplay&seed=${seed}&headless`;
    const { page, console } = await openPhone(web.browser, web.server.url + query);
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
