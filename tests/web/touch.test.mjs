// Playing by touch as on a phone: the look pad turns the view onto the note on Cell 1's wall, the
// use button opens it, its Close button puts it away and gives the controls back. The game starts
// at the building in low quality, at half the resolution, so the software WebGL keeps up.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { drag, openPhone, phone, servedBrowser, tapBox, waitForProbe } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// An object's position in the level, its parents' offsets added (the scene file starts with a
// comment line).
function levelPosition(name) {
  const text = readFileSync(join(here, '..', '..', 'assets', 'scenes', 'game.json'), 'utf8');
  const scene = JSON.parse(text.replace(/^\s*\/\/.*$/gm, ''));
  const find = (objects, at) => {
    for (const o of objects ?? []) {
      const p = o.position ?? [0, 0, 0];
      const here = [at[0] + p[0], at[1] + p[1], at[2] + p[2]];
      if (o.name === name) return { object: o, position: here };
      const inside = find(o.children, here);
      if (inside) return inside;
    }
    return null;
  };
  const found = find(scene.objects, [0, 0, 0]);
  assert.ok(found, `no ${name} in the level`);
  return found;
}

function css(p, x, y) {
  const k = p.screen.w / phone.width;
  return { x: x / k, y: y / k };
}

const wrap = (d) => ((d + 540) % 360) - 180;

// Where the view must point for the eye at `eye` to look at `target`: yaw 0 looks north (-z) and
// grows turning left, pitch grows looking up.
function aimAt(eye, target) {
  const [dx, dy, dz] = [target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]];
  return {
    yaw: (Math.atan2(-dx, -dz) * 180) / Math.PI,
    pitch: (Math.atan2(dy, Math.hypot(dx, dz)) * 180) / Math.PI,
  };
}

describe('playing by touch', { timeout: 120000 }, () => {
  const web = servedBrowser();

  it('turns onto a note with the look pad, opens it with use and closes it with Close', async () => {
    const query = '?scene=2&quality=low&render-scale=0.5';
    const { page } = await openPhone(web.browser, web.server.url + query, { deviceScaleFactor: 1 });
    let p = await waitForProbe(page, 'the touch controls after the wake-up', (q) => q.touch !== null);

    const note = levelPosition('Note Day One').position;
    const head = levelPosition('Head').object.position;
    // Strokes on the look pad, each sized by what is left to turn, as a player corrects their aim.
    for (let stroke = 0; stroke < 8; stroke++) {
      const { x, y, z } = p.player;
      const want = aimAt([x + head[0], y + head[1], z + head[2]], note);
      const yawLeft = wrap(want.yaw - p.player.yaw);
      const pitchLeft = want.pitch - p.player.pitch;
      if (Math.abs(yawLeft) < 1.5 && Math.abs(pitchLeft) < 1.5) break;
      const pad = p.touch.lookPad;
      const from = css(p, pad.x + pad.w / 2, pad.y + pad.h / 2);
      // About half a degree a CSS pixel; a stroke to the left turns left, one down looks down.
      const along = (d) => Math.sign(d) * Math.min(Math.abs(d) * 2, 150);
      await drag(page, from, { x: from.x - along(yawLeft), y: from.y - along(pitchLeft) });
      // An ad may come up meanwhile and take the stroke; the next one makes up for it.
      const after = p.frame + 3;
      p = await waitForProbe(page, 'the view after a stroke', (q) => q.touch !== null && q.frame >= after);
    }
    const aim = aimAt([p.player.x + head[0], p.player.y + head[1], p.player.z + head[2]], note);
    assert.ok(Math.abs(wrap(aim.yaw - p.player.yaw)) < 3 && Math.abs(aim.pitch - p.player.pitch) < 3,
      `the look pad did not bring the note under the crosshair: ${JSON.stringify(p.player)}`);

    // The use button, tapped again if an ad came up over it and took the tap.
    const open = (q) => q.touch === null && q.buttons.some((b) => b.text === 'Close');
    let reading = null;
    for (let tries = 0; tries < 3 && !reading; tries++) {
      const q = await waitForProbe(page, 'the touch controls', (r) => r.touch !== null);
      const use = css(q, q.touch.use.x, q.touch.use.y);
      await page.touchscreen.tap(use.x, use.y);
      const r = await waitForProbe(page, 'the note open', (s) => open(s) || s.held, 20000);
      if (open(r)) reading = r;
    }
    assert.ok(reading, 'the use button did not open the note');
    assert.equal(reading.paused, false);

    await tapBox(page, reading, reading.buttons.find((b) => b.text === 'Close'));
    const back = await waitForProbe(page, 'the controls back', (q) => q.touch !== null, 20000);
    assert.ok(!back.buttons.some((b) => b.text === 'Close'), 'the note is still up');
    assert.ok(Math.hypot(back.player.x - p.player.x, back.player.z - p.player.z) < 0.05,
      'the player moved while reading');
  });
});
