// The companion app's browser build in a real headless Chromium, against the real show server.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

import { ShowServer, cameraVideo, openPhone, siteDir, tempFolder } from "./harness.mjs";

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
  } finally {
    await phone.close();
  }
});

test("a clue code in the camera during an investigation is reported once, then already collected", async () => {
  await freshShow("INVESTIGATION1");
  const phone = await openPhone(server, { camera: cameraVideo(folder, "7") });
  try {
    await phone.tap("AlertButton");
    await phone.waitForLine("screen InvestigationScreen");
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

test("VOTING1 opens the vote, one tap votes once and reaches the server, OK closes it", async () => {
  await freshShow();
  const phone = await openPhone(server);
  try {
    await phone.waitForLine("screen StartScreen");
    await server.query("send_data&key=STATUS&value=VOTING1");
    await phone.waitForLine("modal VotingModal opened");
    await phone.page.waitForTimeout(1500);  // as a person would, once the modal has come in
    await phone.screenshot(path.join(shots, "vote.png"));
    await phone.tap("VoteOption0");
    await phone.waitForLine("vote voto1_duca");
    // A second tap on the voted modal sends nothing more.
    await phone.tap("VoteOption0").catch(() => {});
    await phone.page.waitForTimeout(1500);
    await phone.screenshot(path.join(shots, "voted.png"));
    const votes = (await server.query("get_votes&id=0")).VOTES;
    assert.deepEqual(votes, { voto1_duca: 1, voto1_rigoletto: 0 });
    assert.equal(phone.linesWith("vote voto1_").length, 1);
    await server.query("send_data&key=STATUS&value=OK");
    await phone.waitForLine("modal VotingModal closed");
    await phone.screenshot(path.join(shots, "vote-closed.png"));
  } finally {
    await phone.close();
  }
});

test("a refused camera shows the permission alert", async () => {
  await freshShow("INVESTIGATION1");
  const phone = await openPhone(server, { camera: "refused" });
  try {
    await phone.tap("AlertButton");
    await phone.waitForLine("screen InvestigationScreen");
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
