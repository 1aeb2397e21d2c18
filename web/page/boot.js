// The page around the companion app's module: makes the QR reader ready before the app starts,
// carries the addresses the page was opened with,
// passes the app's log lines to the console, turns the browser's back button into the app's
// back key and keeps the screen awake while the app runs.
"use strict";
var Module = {
  canvas: document.getElementById("canvas"),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  setStatus: (text) => {
    const status = document.getElementById("status");
    if (status) status.textContent = text ? "Caricamento…" : "";
  },
  preRun: [() => {
    // The app decodes with the page's ZXing (zxing-wasm), from the files beside this page.
    Module.addRunDependency("zxing");
    ZXingWASM.prepareZXingModule({
      overrides: { locateFile: (path) => "zxing/" + path },
      fireImmediately: true,
    }).then((reader) => {
      Module.zxing = reader;
      Module.removeRunDependency("zxing");
    }, (error) => {
      console.error("error: the QR reader cannot start: " + error);
      Module.removeRunDependency("zxing");
    });
  }],
  onRuntimeInitialized: () => {
    const status = document.getElementById("status");
    if (status) status.remove();
  },
  // Once the app quits on its back key, the page is left as a phone's app would be.
  zvOnQuit: () => history.go(-2),
};

// ?server=URL asks another show server than the page's own; ?push=ws(s)://HOST:PORT names the
// MQTT broker's WebSocket listener for push notifications (else the setting PUSH_BROKER, or none).
(() => {
  const query = new URLSearchParams(location.search);
  if (query.get("server")) Module.zvServerUrl = query.get("server");
  if (query.get("push")) Module.zvPushBroker = query.get("push");
})();

// The browser's back: one entry of our own in the history, so that back stays on the page and
// reaches the app, which decides (a modal closes, the start screen quits).
history.pushState({ zevarinte: true }, "");
window.addEventListener("popstate", () => {
  history.pushState({ zevarinte: true }, "");
  if (Module._zv_back_key) Module._zv_back_key();
});

// A phone that sleeps drops out of the show: keep the screen on while the page shows.
(() => {
  if (!("wakeLock" in navigator)) return;
  let lock = null;
  const keepAwake = async () => {
    if (document.visibilityState !== "visible" || lock) return;
    try {
      lock = await navigator.wakeLock.request("screen");
      lock.addEventListener("release", () => { lock = null; });
    } catch (e) {
      console.warn("warning: the screen may sleep: " + e);
    }
  };
  document.addEventListener("visibilitychange", keepAwake);
  document.addEventListener("pointerdown", keepAwake, { once: true });
  keepAwake();
})();
