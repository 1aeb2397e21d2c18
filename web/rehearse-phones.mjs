// The rehearsal's browser phones: each a headless Chromium page of the app from the show server's
// HTTPS address, its fake camera showing a code, and a simulated member of the audience who
// presses every alert's button and votes 1-5 show seconds after a vote opens (the first or the
// second option, drawn from the phone's seed). The pages run on the real clock; what the member
// does is keyed to the lines the page logs, not to times.
//
//   node web/rehearse-phones.mjs CONFIG.json
//   {"origin": "https://127.0.0.1:PORT", "cert": "cert.pem", "folder": "DIR", "timeScale": 20,
//    "phones": [{"code": "7", "seed": 12}, ...]}
//
// Writes each phone's log lines as "#N LINE" (N its place in the list); lines of its own plain.
// SIGTERM closes every page and ends with 0.
import fs from "node:fs";
import path from "node:path";
import { cameraVideo, certificateSpki, openPhone } from "./test/harness.mjs";

const config = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const server = { origin: config.origin, spki: certificateSpki(config.cert) };
const showSeconds = (s) => (s * 1000) / config.timeScale;  // wall milliseconds
const phones = [];
let stopping = false;

const say = (n, line) => process.stdout.write(`#${n} ${line}\n`);

// A small seeded generator (mulberry32): the same seed, the same choices.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Taps until the page logs a line with expected after the tap (a tap can land on a screen still
// coming in); gives up quietly when the object is gone (the vote closed, the alert went).
async function tapUntil(app, name, expected) {
  for (let tries = 0; tries < 5 && !stopping; ++tries) {
    const from = app.lines.length;
    try {
      await app.tap(name, 3000);
      await app.waitForLine(expected, 3000, from);
      return;
    } catch {
      if (!(await app.visible(name, 0).catch(() => false))) return;
    }
  }
}

class Member {
  constructor(n, app, random) {
    this.n = n;
    this.app = app;
    this.random = random;
    this.busy = Promise.resolve();
  }

  // One thing at a time, in the order the page asked for them.
  then(work) { this.busy = this.busy.then(work).catch((e) => { if (!stopping) say(this.n, `warning: the member could not act: ${e.message}`); }); }

  heard(line) {
    if (/\balert "[^"]*": /.test(line) && !/\balert pressed "/.test(line)) {
      this.then(async () => { await sleep(showSeconds(1)); await tapUntil(this.app, "AlertButton", "alert pressed"); });
    } else if (line.includes("modal VotingModal opened")) {
      const option = this.random() < 0.5 ? 0 : 1;
      const delay = showSeconds(1 + 4 * this.random());
      this.then(async () => { await sleep(delay); await tapUntil(this.app, `VoteOption${option}`, "vote "); });
    }
  }
}

async function start(n, { code, seed }) {
  const folder = path.join(config.folder, `browser-phone-${n}`);
  fs.mkdirSync(folder, { recursive: true });
  const camera = cameraVideo(folder, code, 640, 480);
  let member = null;
  const early = [];
  const app = await openPhone(server, {
    camera,
    onLine: (line) => {
      say(n, line);
      if (member) member.heard(line);
      else early.push(line);
    },
  });
  app.page.on("crash", () => say(n, "error: the phone stopped: the page crashed"));
  member = new Member(n, app, seeded(seed));
  for (const line of early) member.heard(line);
  phones.push(app);
}

async function stop() {
  if (stopping) return;
  stopping = true;
  await Promise.allSettled(phones.map((app) => app.close()));
  process.exit(0);
}
process.on("SIGTERM", stop);
process.on("SIGINT", stop);

console.log(`browser phones: ${config.phones.length} pages of ${config.origin}`);
const started = await Promise.allSettled(config.phones.map((phone, n) => start(n, phone)));
started.forEach((result, n) => {
  if (result.status === "rejected") say(n, `error: the phone cannot start: ${String(result.reason).split("\n")[0]}`);
});
