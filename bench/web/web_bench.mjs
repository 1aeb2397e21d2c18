// Figures of the companion app's browser build in headless Chromium against the real show server
// on loopback: bytes over the wire, time to the first drawn frame, frame times while scanning a
// 1080p camera, and the page's QR decode time of a 1080p picture. Run by bench/web/run.sh.
import fs from "node:fs";
import path from "node:path";

import { ShowServer, cameraVideo, openPhone, siteDir, tempFolder } from "../../web/test/harness.mjs";

const folder = tempFolder("web-bench");
const loads = Number(process.env.LOADS || 5);
const scanSeconds = Number(process.env.SCAN_SECONDS || 10);

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value) => `${value.toFixed(2)} ms`;

// The bytes of each file the page fetched as they came over the wire (encoded body), and what the
// precompressed .gz files of the folder add up to.
async function download(server) {
  const phone = await openPhone(server);
  const sizes = new Map();
  phone.page.on("requestfinished", async (request) => {
    const s = await request.sizes();
    sizes.set(new URL(request.url()).pathname, s.responseBodySize + s.responseHeadersSize);
  });
  await phone.page.reload();
  await phone.waitForLine("screen StartScreen", 30000, 1);
  await phone.page.waitForTimeout(1000);
  await phone.close();
  const files = [...sizes.entries()].filter(([name]) => !name.startsWith("/server/"));
  const wire = files.reduce((sum, [, size]) => sum + size, 0);
  const gz = files.reduce((sum, [name]) => {
    const file = path.join(siteDir, name === "/" ? "index.html" : name);
    return sum + (fs.existsSync(`${file}.gz`) ? fs.statSync(`${file}.gz`).size : fs.statSync(file).size);
  }, 0);
  return { files: files.length, wire, gz };
}

async function firstFrames(server) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const phone = await openPhone(server);
    await phone.page.waitForFunction(() => Module.zvFirstFrameMs !== undefined, null, { timeout: 30000 });
    times.push(await phone.page.evaluate(() => Module.zvFirstFrameMs));
    await phone.close();
  }
  return times;
}

// Frames of the investigation screen while it decodes every new 1080p camera picture (a grey
// picture with no code, so scanning never pauses).
async function scanning(server) {
  await server.query("reset");
  await server.query("send_data&key=STATUS&value=INVESTIGATION1");
  const phone = await openPhone(server, { camera: cameraVideo(folder, null, 1920, 1080) });
  await phone.tapUntil("AlertButton", "screen InvestigationScreen");
  await phone.page.waitForTimeout(3000);
  await phone.page.evaluate(() => { Module.zvFrameTimes.length = 0; });
  await phone.page.waitForTimeout(scanSeconds * 1000);
  const times = await phone.page.evaluate(() => Module.zvFrameTimes.slice());
  const camera = await phone.page.evaluate(() => {
    const c = Object.values(Module.zvCameras || {}).find(Boolean);
    return c ? `${c.video.videoWidth}x${c.video.videoHeight}` : "none";
  });
  await phone.close();
  return { times, camera };
}

// The page's ZXing on a 1080p picture of a printed code, read as the app reads it (luminance of
// every other pixel of every other row, QR only, no rotations or downscaling).
async function decode(server) {
  const phone = await openPhone(server);
  await phone.waitForLine("screen StartScreen");
  const png = fs.readFileSync(cameraVideo(folder, "7", 1920, 1080).replace(/\.y4m$/, ".png"));
  const result = await phone.page.evaluate(async (data) => {
    const picture = new Image();
    picture.src = `data:image/png;base64,${data}`;
    await picture.decode();
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [1920, 1080];
    const context = canvas.getContext("2d");
    context.fillStyle = "#fff";
    context.fillRect(0, 0, 1920, 1080);
    context.drawImage(picture, (1920 - picture.width) / 2, (1080 - picture.height) / 2);
    const rgba = context.getImageData(0, 0, 1920, 1080).data;
    const zx = Module.zxing;
    const [w, h] = [960, 540];
    const options = { formats: "QRCode", tryHarder: false, tryRotate: false, tryInvert: false, tryDownscale: false,
                      tryDenoise: false, binarizer: 0, isPure: false, downscaleFactor: 3, downscaleThreshold: 500,
                      minLineCount: 2, maxNumberOfSymbols: 1, validateOptionalChecksum: false, returnErrors: false,
                      eanAddOnSymbol: 0, textMode: 2, characterSet: 0, tryCode39ExtendedMode: true };
    const times = [];
    let text = null;
    for (let run = 0; run < 40; ++run) {
      const start = performance.now();
      const buffer = zx._malloc(w * h);
      const lum = zx.HEAPU8.subarray(buffer, buffer + w * h);
      for (let y = 0; y < h; ++y) {
        let p = y * 2 * 1920 * 4;
        for (let x = 0; x < w; ++x, p += 8) lum[y * w + x] = (rgba[p] + 2 * rgba[p + 1] + rgba[p + 2] + 2) >> 2;
      }
      const results = zx.readBarcodesFromPixmap(buffer, w, h, options);
      text = results.size() ? results.get(0).text : null;
      results.delete();
      zx._free(buffer);
      times.push(performance.now() - start);
    }
    return { times, text };
  }, png.toString("base64"));
  await phone.close();
  return result;
}

const server = await new ShowServer(folder).start();
try {
  const size = await download(server);
  console.log(`download: ${size.files} files, ${size.wire} bytes over the wire (headers included); ` +
              `precompressed files ${size.gz} bytes; server ${server.servesWeb ? "zevarinte-server --web" : "test front (no gzip)"}`);
  const first = await firstFrames(server);
  console.log(`first drawn frame after opening the page: median ${ms(quantile(first, 0.5))}, max ${ms(Math.max(...first))} (${loads} loads)`);
  const scan = await scanning(server);
  console.log(`frame time while scanning (${scan.camera} camera, ${scan.times.length} frames in ${scanSeconds} s): ` +
              `median ${ms(quantile(scan.times, 0.5))}, p99 ${ms(quantile(scan.times, 0.99))}, max ${ms(Math.max(...scan.times))}`);
  const qr = await decode(server);
  console.log(`page QR decode of a 1080p picture (shrink + ZXing): median ${ms(quantile(qr.times.slice(5), 0.5))}, ` +
              `p99 ${ms(quantile(qr.times.slice(5), 0.99))}, text ${JSON.stringify(qr.text)}`);
} finally {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
