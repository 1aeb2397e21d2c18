// What the browser tests share: the real show server on loopback (serving the app's folder over
// HTTPS with a certificate of the test's own), headless Chromium driven by Playwright with a
// phone-sized page and a fake camera showing a QR code, and the app's log as the page's console
// shows it.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
export const buildDir = process.env.ZEVARINTE_BUILD_DIR || path.join(root, "build");
export const siteDir = process.env.ZEVARINTE_WEB_SITE_DIR || path.join(root, "build-web/site");
export const serverBin = path.join(buildDir, "bin/zevarinte-server");
export const phone = { width: 412, height: 915 };  // a common Android phone's CSS pixels

export function tempFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `zevarinte-${name}-`));
}

// The chromium on PATH, or $ZEVARINTE_CHROMIUM.
export function chromiumPath() {
  if (process.env.ZEVARINTE_CHROMIUM) return process.env.ZEVARINTE_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error("no chromium on PATH (install Debian's chromium: scripts/install-deps.sh)");
}

const serverHelp = () => {
  try { return execFileSync(serverBin, ["--help"], { encoding: "utf8" }); } catch (e) { return `${e.stdout || ""}`; }
};

// The hash of a certificate's public key, by which Chromium trusts it (--ignore-certificate-errors-spki-list).
export function certificateSpki(cert) {
  return execFileSync("sh", ["-c",
    `openssl x509 -in '${cert}' -pubkey -noout | openssl pkey -pubin -outform der | ` +
    "openssl dgst -sha256 -binary | base64"], { encoding: "utf8" }).trim();
}

// The real zevarinte-server with its own memory store. It serves the app's folder itself (--web)
// over HTTPS (--tls-cert) where it can; a server without those flags gets a small same-origin
// front of the test's own that serves the folder and hands /server/ on to it.
export class ShowServer {
  constructor(folder) {
    this.folder = folder;
    const help = serverHelp();
    this.servesWeb = help.includes("--web");
    this.tls = help.includes("--tls-cert");
    this.log = [];
    this.apiPort = 0;
  }

  async start() {
    const args = ["--memory", "--verbose", "--listen", `127.0.0.1:${this.apiPort}`];
    if (this.servesWeb) args.push("--web", siteDir);
    if (this.servesWeb && this.tls) {
      if (!this.cert) {
        execFileSync("bash", [path.join(root, "scripts/make-test-cert.sh"), path.join(this.folder, "tls")]);
        this.cert = path.join(this.folder, "tls/cert.pem");
        this.spki = certificateSpki(this.cert);
      }
      args.push("--tls-cert", this.cert, "--tls-key", path.join(this.folder, "tls/key.pem"));
    }
    this.process = spawn(serverBin, args, { stdio: ["ignore", "pipe", "pipe"] });
    this.process.stderr.on("data", (chunk) => this.log.push(...chunk.toString().split("\n")));
    const line = await new Promise((resolve, reject) => {
      let out = "";
      this.process.stdout.on("data", (chunk) => {
        out += chunk.toString();
        const at = out.indexOf("\n");
        if (at >= 0) resolve(out.slice(0, at));
      });
      this.process.on("exit", (code) => reject(new Error(`zevarinte-server ended (${code}): ${this.log.join("\n")}`)));
    });
    const match = /listening on (\S+)\/server\/index\.php/.exec(line);
    if (!match) throw new Error(`unexpected first line of zevarinte-server: ${line}`);
    this.apiOrigin = match[1];
    this.apiPort = Number(new URL(this.apiOrigin).port);
    if (!this.servesWeb && !this.front) this.front = await startFront(() => this.apiOrigin);
    this.origin = this.servesWeb ? this.apiOrigin : this.front.origin;
    return this;
  }

  async stop() {
    if (!this.process || this.process.exitCode !== null) return;
    const ended = new Promise((resolve) => this.process.once("exit", resolve));
    this.process.kill("SIGTERM");
    await ended;
  }

  async close() {
    await this.stop();
    if (this.front) await new Promise((resolve) => this.front.server.close(resolve));
  }

  // An operation of the show server's API, from the operator's loopback address.
  async query(q) {
    const url = new URL(`${this.apiOrigin}/server/index.php?${q}`);
    const client = url.protocol === "https:" ? https : http;
    const options = this.cert ? { ca: fs.readFileSync(path.join(this.folder, "tls/ca.pem")) } : {};
    return new Promise((resolve, reject) => {
      client.get(url, options, (answer) => {
        let body = "";
        answer.on("data", (chunk) => { body += chunk; });
        answer.on("end", () => { try { resolve(JSON.parse(body)); } catch (e) { reject(new Error(`${q}: ${body}`)); } });
      }).on("error", reject);
    });
  }

  // Requests the server logged whose query starts with q.
  requestsTo(q) {
    return this.log.filter((line) => line.includes(`GET /server/index.php?${q}`)).length;
  }
}

// The stand-in front for a server without --web: the folder's files and the API, one origin.
async function startFront(apiOrigin) {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://front");
    if (url.pathname.startsWith("/server/")) {
      http.get(apiOrigin() + url.pathname + url.search, (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      }).on("error", () => { res.destroy(); });
      return;
    }
    const file = path.join(siteDir, path.normalize(url.pathname === "/" ? "/index.html" : url.pathname));
    if (!file.startsWith(siteDir)) { res.writeHead(404); res.end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// A y4m video (one picture, which Chromium's fake camera loops) of a printed QR code holding text
// in the middle of a width x height picture; grey when text is null.
export function cameraVideo(folder, text, width = 1280, height = 720) {
  let gray;
  if (text === null) {
    gray = Buffer.alloc(width * height, 120);
  } else {
    const png = path.join(folder, `qr-${text}-${width}x${height}.png`);
    execFileSync("qrencode", ["-s", "12", "-m", "4", "-o", png, text]);
    const convert = fs.existsSync("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    gray = execFileSync(convert, [png, "-gravity", "center", "-background", "white", "-extent",
                                  `${width}x${height}`, "-depth", "8", "gray:-"], { maxBuffer: 1 << 24 });
  }
  const chroma = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const file = path.join(folder, `qr-${text === null ? "none" : text}-${width}x${height}.y4m`);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`YUV4MPEG2 W${width} H${height} F30:1 Ip A1:1 C420jpeg\n`),
                                        Buffer.from("FRAME\n"), gray, chroma]));
  return file;
}

// Headless Chromium with a phone-sized page of the app. camera: a y4m file the fake camera shows
// (permission granted), or "refused" (the page asks and is refused); query: added to the page's
// address; blocked: a URL pattern the page cannot load. onLine hears each of the app's log lines as
// it comes. server: anything with the page's origin and the certificate's spki.
export async function openPhone(server, { camera = "refused", query = "", blocked = null, onLine = null } = {}) {
  const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--disable-quic", "--use-fake-device-for-media-stream", "--autoplay-policy=no-user-gesture-required"];
  if (camera !== "refused") args.push(`--use-file-for-fake-video-capture=${camera}`);
  if (server.spki) args.push(`--ignore-certificate-errors-spki-list=${server.spki}`);
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  const context = await browser.newContext({ viewport: phone, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
  if (camera !== "refused") await context.grantPermissions(["camera"], { origin: server.origin });
  const page = await context.newPage();
  const app = new PhonePage(browser, page, onLine);
  if (blocked) await page.route(blocked, (route) => route.abort());
  await page.goto(`${server.origin}/${query}`);
  return app;
}

export class PhonePage {
  constructor(browser, page, onLine = null) {
    this.browser = browser;
    this.page = page;
    this.onLine = onLine;
    this.lines = [];
    this.waiters = [];
    page.on("console", (message) => this.heard(message.text()));
    page.on("pageerror", (error) => this.heard(`pageerror: ${error.message}`));
  }

  heard(text) {
    for (const line of text.split("\n")) {
      this.lines.push(line);
      if (this.onLine) this.onLine(line);
      for (const waiter of [...this.waiters]) waiter();
    }
  }

  // The app's log lines whose message (after the time stamp) contains text.
  linesWith(text) { return this.lines.filter((line) => line.includes(text)); }

  // Waits until a line containing text is logged (at most timeoutMs), returning its index.
  async waitForLine(text, timeoutMs = 20000, from = 0) {
    const find = () => this.lines.findIndex((line, i) => i >= from && line.includes(text));
    if (find() >= 0) return find();
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        reject(new Error(`no log line "${text}" within ${timeoutMs} ms; log:\n${this.lines.join("\n")}`));
      }, timeoutMs);
      const check = () => {
        const at = find();
        if (at < 0) return;
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== check);
        resolve(at);
      };
      this.waiters.push(check);
    });
  }

  // A finger's tap at the visible centre of the named object, as real touch input on the canvas.
  async tap(name, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const centre = await this.page.evaluate((n) => Module.zvVisibleCentre && Module.zvVisibleCentre(n), name);
      if (centre) {
        const box = await this.page.locator("#canvas").boundingBox();
        // A finger, as on the phones (the page's touch events, not the mouse's).
        await this.page.touchscreen.tap(box.x + (centre[0] / 1080) * box.width, box.y + (centre[1] / 1920) * box.height);
        return;
      }
      if (Date.now() > deadline) throw new Error(`${name} is not visible; log:\n${this.lines.join("\n")}`);
      await this.page.waitForTimeout(100);
    }
  }

  // Whether the named object becomes visible within timeoutMs.
  async visible(name, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (await this.page.evaluate((n) => !!(Module.zvVisibleCentre && Module.zvVisibleCentre(n)), name)) return true;
      if (Date.now() >= deadline) return false;
      await this.page.waitForTimeout(100);
    }
  }

  // Taps the named object until the app logs a line containing text after the tap (a finger that
  // lands while something is still moving in is tried again, as a person would), at most 4 taps.
  async tapUntil(name, text) {
    for (let attempt = 1; ; ++attempt) {
      const from = this.lines.length;
      await this.tap(name);
      try {
        return await this.waitForLine(text, 3000, from);
      } catch (error) {
        if (attempt === 4) throw error;
      }
    }
  }

  async frameCount() { return this.page.evaluate(() => (Module.zvFrameTimes || []).length); }

  async screenshot(file) { await this.page.screenshot({ path: file }); }

  async close() { await this.browser.close(); }
}

// A free loopback port (for a server that cannot pick its own and say which). Drawn below the
// kernel's ephemeral range, so that the many outgoing connections of a parallel test run cannot
// take it between this probe and the server's own bind.
export async function freePort() {
  for (;;) {
    const port = 20000 + Math.floor(Math.random() * 12000);
    const probe = net.createServer();
    const free = await new Promise((resolve) => {
      probe.once("error", () => resolve(false));
      probe.listen(port, "127.0.0.1", () => resolve(true));
    });
    if (free) {
      await new Promise((resolve) => probe.close(resolve));
      return port;
    }
  }
}

// A mosquitto of the test's own on loopback: MQTT on tcpPort for the test, WebSockets on wsPort
// for the page.
export class Broker {
  constructor(folder) { this.folder = folder; this.log = []; }

  async start() {
    this.tcpPort ??= await freePort();
    this.wsPort ??= await freePort();
    const config = path.join(this.folder, "mosquitto.conf");
    fs.writeFileSync(config, `listener ${this.tcpPort} 127.0.0.1\nlistener ${this.wsPort} 127.0.0.1\nprotocol websockets\n` +
                             "allow_anonymous true\npersistence false\n");
    this.process = spawn(fs.existsSync("/usr/sbin/mosquitto") ? "/usr/sbin/mosquitto" : "mosquitto", ["-c", config],
                         { stdio: ["ignore", "pipe", "pipe"] });
    this.process.stderr.on("data", (chunk) => this.log.push(chunk.toString()));
    const deadline = Date.now() + 10000;
    for (;;) {  // until the MQTT listener takes connections
      const up = await new Promise((resolve) => {
        const socket = net.connect(this.tcpPort, "127.0.0.1", () => { socket.end(); resolve(true); });
        socket.on("error", () => resolve(false));
      });
      if (up) return this;
      if (Date.now() > deadline) throw new Error(`mosquitto did not start: ${this.log.join("")}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  get wsUrl() { return `ws://127.0.0.1:${this.wsPort}`; }

  async publish(topic, payload) {
    const mqtt = require("mqtt");
    const client = await mqtt.connectAsync(`mqtt://127.0.0.1:${this.tcpPort}`);
    await client.publishAsync(topic, payload, { qos: 1 });
    await client.endAsync();
  }

  async stop() {
    if (!this.process || this.process.exitCode !== null) return;
    const ended = new Promise((resolve) => this.process.once("exit", resolve));
    this.process.kill("SIGTERM");
    await ended;
  }
}
