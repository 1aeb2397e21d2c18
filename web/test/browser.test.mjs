// The companion app's browser build in a real headless Chromium, against the real show server.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

import { Broker, ShowServer, cameraVideo, freePort, openPhone, siteDir, tempFolder } from "./harness.mjs";

const folder = tempFolder("browser");
const shots = process.env.ZEVARINTE_SCREENSHOT_DIR || folder;
fs.mkdirSync(shots, { recursive: true });
const permissionAlert = "alert \"ATTENZIONE\": DEVI AUTORIZZARE L'ACCESSO ALLA FOTOCAMERA PER POTER USARE ZEVARINTE";
let server;

before(async () => {
  assert.ok(fs.existsSync(path.join(siteDir, "zevarinte-app.wasm")),
            `no browser build in ${siteDir}: run scripts/build-web.sh`);
  server = await new ShowServer(folder).start();
});
after(async () => {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// Each case starts from a fresh show.
async function freshShow(status) {
  assert.equal((await server.query("reset")).STATUS, "OK");
  if (status) assert.equal((await server.query(`send_data&key=STATUS&value=${status}`)).STATUS, "OK");
}

// How many colours a screenshot of the page shows: a drawn screen has many, a blank page one.
// (A WebGL canvas cannot be read back once shown, so the screenshot is what is counted.)
async function drawnColours(phone, file) {
  const png = await phone.page.screenshot({ path: file });
  return phone.page.evaluate(async (data) => {
    const picture = new Image();
    picture.src = `data:image/png;base64,${data}`;
    await picture.decode();
    const copy = document.createElement("canvas");
    copy.width = picture.width;
    copy.height = picture.height;
    const context = copy.getContext("2d");
    context.drawImage(picture, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4) colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return colours.size;
  }, png.toString("base64"));
}

test("the page loads from the show server and draws the start screen", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await phone.waitForLine("screen StartScreen");
    await phone.waitForLine(`Server ${server.origin}/server/index.php`);
    await phone.page.waitForFunction(() => Module.zvFrameTimes && Module.zvFrameTimes.length > 30);
    assert.ok(await drawnColours(phone, path.join(shots, "start.png")) > 50, "the page shows a drawn screen");
    assert.deepEqual(phone.linesWith("error"), []);
    assert.deepEqual(phone.linesWith("warning: "), []);
    // The phone's id goes with its requests: the server counts this (its first) phone online.
    let phones = 0;
    for (let tries = 0; tries < 50 && phones !== 1; ++tries) {
      phones = (await server.query("get_presence")).PHONES;
      if (phones !== 1) await phone.page.waitForTimeout(100);
    }
    assert.equal(phones, 1);
  } finally {
    await phone.close();
  }
});

test("a clue code in the camera during an investigation is reported once, then already collected", async () => {
  await freshShow("INVESTIGATION1");
  const phone = await openPhone(server, { camera: cameraVideo(folder, "7") });
  try {
    await phone.tapUntil("AlertButton", "screen InvestigationScreen");
    const found = await phone.waitForLine("code \"7\": new clue 7");
    await phone.screenshot(path.join(shots, "investigation-new-clue.png"));
    await phone.waitForLine("code \"7\": Hai già questa prova", 20000, found);
    await phone.screenshot(path.join(shots, "investigation-already.png"));
    assert.equal(phone.linesWith("new clue").length, 1);
    assert.match(phone.lines[found - 1], /\] vibrate$/);
    assert.deepEqual((await server.query("get_value_hash&key=ITEMS_COLLECTED")).ITEMS, [7]);
    assert.equal(server.requestsTo("add_to_set&value=7"), 1);
  } finally {
    await phone.close();
  }
});

// The phone on its start screen, then VOTING1: the vote modal comes in, and is looked at a moment.
async function openFirstVote(phone) {
  await phone.waitForLine("screen StartScreen");
  await server.query("send_data&key=STATUS&value=VOTING1");
  await phone.waitForLine("modal VotingModal opened");
  await phone.page.waitForTimeout(1500);  // as a person would, once the modal has come in
}

test("VOTING1 opens the vote, one tap votes once and reaches the server, OK closes it", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await openFirstVote(phone);
    await phone.screenshot(path.join(shots, "vote.png"));
    await phone.tapUntil("VoteOption0", "vote voto1_duca");
    // A second tap on the voted modal sends nothing more.
    await phone.tap("VoteOption0").catch(() => {});
    await phone.page.waitForTimeout(1500);
    await phone.screenshot(path.join(shots, "voted.png"));
    const votes = (await server.query("get_votes&id=0")).VOTES;
    assert.deepEqual(votes, { voto1_duca: 1, voto1_rigoletto: 0 });
    // One vote cast (the manager then logs "vote KEY counted" once the server has it).
    assert.equal(phone.linesWith("vote voto1_").filter((line) => /vote voto1_\w+$/.test(line)).length, 1);
    await server.query("send_data&key=STATUS&value=OK");
    await phone.waitForLine("modal VotingModal closed");
    await phone.screenshot(path.join(shots, "vote-closed.png"));
  } finally {
    await phone.close();
  }
});

test("a page reloaded during a vote shows the vote made and sends nothing; the server counts the phone once", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await openFirstVote(phone);
    await phone.tapUntil("VoteOption1", "vote voto1_rigoletto");
    await phone.waitForLine("vote voto1_rigoletto counted");
    await phone.page.waitForTimeout(500);  // the modal notes the counted vote in its next frame
    const phoneId = () => phone.page.evaluate(() => JSON.parse(localStorage.getItem("zevarinte:/zevarinte/app/settings.json")).PHONE_ID);
    const before = await phoneId();
    assert.match(before, /^[0-9a-f]{32}$/);
    const reloadedAt = phone.lines.length;
    await phone.page.reload();
    await phone.waitForLine("vote voto1_rigoletto cast before, not sent again", 20000, reloadedAt);
    await phone.page.waitForTimeout(1500);
    await phone.screenshot(path.join(shots, "vote-after-reload.png"));
    await phone.tap("VoteOption0").catch(() => {});  // the other option cannot be tapped
    await phone.page.waitForTimeout(1000);
    const cast = (key) => phone.linesWith(`vote ${key}`).filter((line) => line.endsWith(`vote ${key}`));
    assert.deepEqual(cast("voto1_duca"), []);
    assert.equal(cast("voto1_rigoletto").length, 1, "cast once, before the reload");
    assert.deepEqual((await server.query("get_votes&id=0")).VOTES, { voto1_duca: 0, voto1_rigoletto: 1 });
    assert.equal(await phoneId(), before, "the page keeps its phone id across the reload");
    const presence = await server.query("get_presence");
    assert.ok(presence.PHONES >= 1, "the server sees the page's id");
    assert.equal(presence.VOTED["0"], 1);
  } finally {
    await phone.close();
  }
});

test("a refused camera shows the permission alert", async () => {
  await freshShow("INVESTIGATION1");
  const phone = await openPhone(server, { camera: "refused" });
  try {
    await phone.tapUntil("AlertButton", "screen InvestigationScreen");
    await phone.waitForLine("camera browser: permission refused");
    await phone.waitForLine(permissionAlert);
    await phone.screenshot(path.join(shots, "camera-refused.png"));
  } finally {
    await phone.close();
  }
});

test("the server going away and coming back leaves the page running", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await phone.waitForLine("screen StartScreen");
    await server.stop();
    const framesBefore = await phone.frameCount();
    await phone.page.waitForTimeout(3000);  // three status polls fail meanwhile
    assert.ok(await phone.frameCount() > framesBefore + 30, "frames go on while the server is away");
    await server.start();
    await server.query("send_data&key=STATUS&value=VOTING1");  // a new server: a fresh memory store
    await phone.waitForLine("modal VotingModal opened");
    assert.deepEqual(phone.linesWith("pageerror"), []);
  } finally {
    await phone.close();
  }
});

test("the tutorial shows once per phone: the browser's storage remembers it across a reload", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await phone.waitForLine("screen StartScreen");
    assert.ok(await phone.visible("TutorialClose", 5000), "the first visit shows the tutorial");
    const stored = await phone.page.evaluate(() => localStorage.getItem("zevarinte:/zevarinte/app/settings.json"));
    assert.ok(stored && JSON.parse(stored).TUTORIAL_WATCHED, `settings kept: ${stored}`);
    const reloadedAt = phone.lines.length;
    await phone.page.reload();
    await phone.waitForLine("screen StartScreen", 20000, reloadedAt);
    await phone.page.waitForFunction(() => Module.zvFrameTimes && Module.zvFrameTimes.length > 30);
    assert.equal(await phone.visible("TutorialClose", 0), false, "the second visit goes straight to the start screen");
    await phone.screenshot(path.join(shots, "start-after-tutorial.png"));
  } finally {
    await phone.close();
  }
});

test("the browser's back button is the app's back key", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await phone.waitForLine("screen StartScreen");
    await phone.page.goBack().catch(() => {});  // the app quits and the page is left
    await phone.waitForLine("back key: the app quits");
    await phone.waitForLine("The app stops");
  } finally {
    await phone.close();
  }
});

test("push notifications over MQTT-over-WebSockets: a broker that comes late is retried, then a notification shows as the alert", async () => {
  await freshShow();
  const broker = new Broker(folder);
  broker.tcpPort = await freePort();
  broker.wsPort = await freePort();  // known before the broker is up: the page asks for it first
  const phone = await openPhone(server, { query: `?push=${encodeURIComponent(`ws://127.0.0.1:${broker.wsPort}`)}` });
  try {
    await phone.waitForLine(`push: broker ws://127.0.0.1:${broker.wsPort} not reachable`);
    await phone.page.waitForTimeout(2500);  // a retry or two meanwhile, not logged again
    assert.equal(phone.linesWith("not reachable").length, 1);
    await broker.start();
    const topic = "zevarinte/3f6c2a1e-8b4d-4e7a-9c2f-5d1b7e9a0c46/notifications";
    await phone.waitForLine(`push: connected to ws://127.0.0.1:${broker.wsPort}, listening on ${topic}`, 40000);
    await broker.publish(topic, "not a notification");
    await phone.waitForLine("push: dropped a malformed notification (18 bytes): not a notification");
    await broker.publish(topic, JSON.stringify({ title: "Intervallo", message: "Si riprende tra 5 minuti" }));
    await phone.waitForLine("push \"Intervallo\": Si riprende tra 5 minuti");
    await phone.waitForLine("alert \"Intervallo\": Si riprende tra 5 minuti");
    await phone.page.waitForTimeout(800);
    await phone.screenshot(path.join(shots, "push-alert.png"));
  } finally {
    await phone.close();
    await broker.stop();
  }
});

test("the menu, the inventory and a clue open and close under a finger", async () => {
  await freshShow("INVESTIGATION1");
  assert.equal((await server.query("add_to_set&value=3")).STATUS, "OK");
  const phone = await openPhone(server);
  try {
    await phone.tapUntil("AlertButton", "screen InvestigationScreen");  // the investigation's alert
    await phone.waitForLine(permissionAlert);  // its screen asks for the camera, which is refused
    await phone.tapUntil("AlertButton", "alert pressed");
    await phone.tapUntil("MenuButton", "modal MenuModal opened");
    await phone.page.waitForTimeout(800);
    await phone.screenshot(path.join(shots, "menu.png"));
    await phone.tapUntil("MenuInventory", "screen InventoryScreen");
    await phone.page.waitForTimeout(1500);
    await phone.screenshot(path.join(shots, "inventory.png"));
    await phone.tapUntil("Clue 3", "modal ClueModal opened");
    await phone.page.waitForTimeout(800);
    await phone.screenshot(path.join(shots, "clue.png"));
    await phone.tapUntil("ClueClose", "modal ClueModal closed");
  } finally {
    await phone.close();
  }
});

test("an answer that redirects, or one larger than 64 MiB, is a transport failure and the polls go on", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await phone.waitForLine("screen StartScreen");
    // The next three status polls meet a redirect, an oversized answer, then the real server.
    let seen = 0;
    await phone.page.route("**/server/index.php?get_value*", async (route) => {
      seen += 1;
      if (seen === 1) return route.fulfill({ status: 302, headers: { Location: "/server/index.php?get_value&key=STATUS" } });
      if (seen === 2) {
        return route.fulfill({ status: 200, contentType: "application/json", body: Buffer.alloc((64 << 20) + 1, 32) });
      }
      return route.continue();
    });
    await phone.waitForLine("get_value&key=STATUS failed: the server answered with a redirect, not followed");
    await phone.waitForLine("get_value&key=STATUS failed: answer larger than 67108864 bytes", 40000);
    await server.query("send_data&key=STATUS&value=VOTING1");
    await phone.waitForLine("modal VotingModal opened", 40000);
  } finally {
    await phone.close();
  }
});

test("a QR reader that cannot load is reported once; the app runs on without scanning", async () => {
  await freshShow("INVESTIGATION1");
  const phone = await openPhone(server, { camera: cameraVideo(folder, "7"), blocked: "**/zxing_reader.wasm" });
  try {
    await phone.waitForLine("error: the QR reader cannot start");
    await phone.tapUntil("AlertButton", "screen InvestigationScreen");
    await phone.waitForLine("warning: QR decoder failed");
    const frames = await phone.frameCount();
    await phone.page.waitForTimeout(2000);  // some sixty camera pictures meanwhile
    assert.ok(await phone.frameCount() > frames + 30, "frames go on");
    assert.equal(phone.linesWith("QR decoder failed").length, 1);
    assert.equal(phone.linesWith("code \"").length, 0);
  } finally {
    await phone.close();
  }
});
