#!/usr/bin/env node
// The web build's frame time in headless Chromium (software WebGL2) at a phone's 844 x 390,
// beside the native build's on the same machine (software GL, SDL's offscreen driver), both at
// low quality in the first cell from frame 300 to 900 (after the wake-up), and the download size.
//   node bench/web_bench.mjs [--dpr N]      (after scripts/web_build.sh and the native build;
//                                            `npm ci` in tests/web for playwright-core)
// Frames are timed as they come, not at the display's pace: the browser's animation frames are
// unthrottled, the native run draws without vsync. The native time is the difference of a
// 900- and a 300-frame run, so start-up and loading cancel out.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { launch, serve, webDir } from '../tests/web/harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const width = 844, height = 390;
const from = 300, to = 900;
const dprAt = process.argv.indexOf('--dpr');
const dpr = dprAt > 0 ? Number(process.argv[dprAt + 1]) : 1;
const settings = 'assets/scripts/quality_low.json';

async function webFrameMs() {
  const server = await serve();
  const browser = await launch({ unthrottled: true });
  try {
    const context = await browser.newContext({
      viewport: { width, height }, deviceScaleFactor: dpr, hasTouch: true, isMobile: true,
    });
    const page = await context.newPage();
    await page.goto(`${server.url}?scene=2&settings=/${settings}`);
    return await page.evaluate(async ({ from, to }) => {
      const frame = () => {
        if (!window.abismo || !abismo.started) return 0;
        return JSON.parse(Module.ccall('abismo_probe', 'string', [], [])).frame;
      };
      const next = () => new Promise((ok) => requestAnimationFrame(ok));
      while (frame() < from) await next();
      const t0 = performance.now(), f0 = frame();
      while (frame() < to) await next();
      return (performance.now() - t0) / (frame() - f0);
    }, { from, to });
  } finally {
    await browser.close();
    await server.close();
  }
}

function nativeRunSeconds(frames) {
  const exe = join(root, 'build', 'src', 'app', 'abismo');
  const shot = join(tmpdir(), `abismo_web_bench_${process.pid}.png`);
  const start = process.hrtime.bigint();
  execFileSync(exe, ['--scene', '2', '--window', `${width}x${height}`, '--settings', join(root, settings),
    '--screenshot', shot, '--frames', String(frames)], { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

function nativeFrameMs() {
  const runs = [0, 1, 2].map(() => nativeRunSeconds(to) - nativeRunSeconds(from));
  runs.sort((a, b) => a - b);
  return (runs[1] * 1000) / (to - from);
}

function sizes() {
  const files = ['abismo.wasm', 'abismo.data', 'abismo.js', 'abismo.html'];
  return files.map((name) => {
    const bytes = readFileSync(join(webDir, name));
    return { name, raw: statSync(join(webDir, name)).size, gzip: gzipSync(bytes, { level: 9 }).length };
  });
}

const mb = (n) => (n / 1e6).toFixed(2);
const web = await webFrameMs();
const native = nativeFrameMs();
console.log(`frame time at ${width}x${height} (device scale ${dpr}), low quality, frames ${from}-${to}:`);
console.log(`  web (headless Chromium, SwiftShader WebGL2) ${web.toFixed(2)} ms  (${(1000 / web).toFixed(1)} fps)`);
console.log(`  native (software GL, offscreen)             ${native.toFixed(2)} ms  (${(1000 / native).toFixed(1)} fps)`);
console.log(`  web / native ${(web / native).toFixed(2)}`);
console.log('download:');
let raw = 0, gz = 0;
for (const f of sizes()) {
  raw += f.raw;
  gz += f.gzip;
  console.log(`  ${f.name.padEnd(12)} ${mb(f.raw).padStart(7)} MB   gzip ${mb(f.gzip).padStart(7)} MB`);
}
console.log(`  ${'total'.padEnd(12)} ${mb(raw).padStart(7)} MB   gzip ${mb(gz).padStart(7)} MB`);
