// The test's stand-in for the system's browser extension: it says hello with
// a profile identity kept in its storage and reports the browser's startup
// once (with the frame of its front window), says hello again whenever the
// host reports the application, carries out `open` by opening a window at
// the given bounds and reporting it (live, focused, updated, moved), or, for
// a page it already shows, by bringing that window to the front at the
// bounds; carries out `place` by moving a page's window, `close` by closing
// it (closed), `fit` by placing the browser's own window, `pause` by
// gathering the pages into the browser's own window as tabs, and `resume` by
// giving each listed page a window of its own again at its bounds (live,
// moved) and bringing the focus page to the front; reports each later change
// of a page's title or loading state (updated), and each change of the
// browser's focused window, as a browser does: focused for a page's window,
// blurred for any other window or none. Pages the browser opened by itself
// are reported as adopted when their address ends in "#adopt" (so that the
// other tests' first blank page stays the browser's own).

const hostName = "dev.drennick.bridge";
let port = null;
let sawAppGone = false;
let reportedStartup = false;
const windowKeys = new Map();  // window id -> page key
const gathered = new Map();  // page key -> its tab in the browser's own window, while paused

// Made once and kept: every hello of this profile carries the same identity.
let identity = null;
function profileIdentity() {
  if (!identity) {
    identity = (async () => {
      const stored = await chrome.storage.local.get("profile");
      if (typeof stored.profile === "string") return stored.profile;
      const profile = crypto.randomUUID();
      await chrome.storage.local.set({profile});
      return profile;
    })();
  }
  return identity;
}

async function sayHello() {
  const profile = await profileIdentity();
  post({type: "hello", browser: "Chromium", version: navigator.userAgent.match(/Chrome\/([\d.]+)/)?.[1], profile});
}

// Once, after the first hello that reached the application (the host tells
// "app" once it is connected; frames before that may be lost).
async function reportStartup() {
  if (reportedStartup) return;
  reportedStartup = true;
  const own = await ownWindow();
  post(own ? {type: "startup", bounds: boundsOf(own)} : {type: "startup"});
}

// The browser's own window (an ordinary one that is no page's), the focused
// one first; none when it has none.
async function ownWindow() {
  const windows = await chrome.windows.getAll({windowTypes: ["normal"]});
  const own = windows.filter((win) => !windowKeys.has(win.id));
  return own.find((win) => win.focused) || own[0];
}

function post(message) {
  if (port) port.postMessage(message);
}

function boundsOf(win) {
  return {left: win.left, top: win.top, width: win.width, height: win.height};
}

function windowOf(key) {
  for (const [id, k] of windowKeys) if (k === key) return id;
  return undefined;
}

async function bringToFront(id, command) {
  const bounds = command.bounds || {};
  await chrome.windows.update(id, {focused: true, left: bounds.left, top: bounds.top,
                                   width: bounds.width, height: bounds.height});
  post({type: "focused", key: command.key});
  post({type: "moved", key: command.key, bounds: boundsOf(await chrome.windows.get(id))});
}

async function place(command) {
  const id = windowOf(command.key);
  if (id === undefined || !command.bounds) return;
  const b = command.bounds;
  await chrome.windows.update(id, {left: b.left, top: b.top, width: b.width, height: b.height});
  post({type: "moved", key: command.key, bounds: boundsOf(await chrome.windows.get(id))});
}

async function closePage(command) {
  const id = windowOf(command.key);
  if (id === undefined) return;
  windowKeys.delete(id);
  await chrome.windows.remove(id);
  post({type: "closed", key: command.key});
}

async function fit(command) {
  const own = await ownWindow();
  const b = command.bounds;
  if (!own || !b) return;
  await chrome.windows.update(own.id, {state: "normal", left: b.left, top: b.top, width: b.width, height: b.height});
}

// The pages go back into the browser's own window, as its tabs, in the
// order given; their windows close.
async function pause(command) {
  let own = await ownWindow();
  for (const key of command.keys || []) {
    const id = windowOf(key);
    if (id === undefined || gathered.has(key)) continue;
    const win = await chrome.windows.get(id, {populate: true});
    const tab = win.tabs && win.tabs[0];
    const url = tab?.url || tab?.pendingUrl || "about:blank";
    if (!own) {
      own = await chrome.windows.create({url, type: "normal", focused: true});
      gathered.set(key, own.tabs[0].id);
    } else {
      gathered.set(key, (await chrome.tabs.create({windowId: own.id, url, active: true})).id);
    }
    windowKeys.delete(id);
    await chrome.windows.remove(id);
  }
}

// Each listed page leaves the browser's own window for a window of its own
// at its bounds; the focus page comes to the front last.
async function resume(command) {
  const bounds = command.bounds || {};
  for (const [key, b] of Object.entries(bounds)) {
    const existing = windowOf(key);
    if (existing !== undefined) {
      await chrome.windows.update(existing, {left: b.left, top: b.top, width: b.width, height: b.height});
    } else {
      const tabId = gathered.get(key);
      if (tabId === undefined) continue;
      gathered.delete(key);
      const tab = await chrome.tabs.get(tabId).catch(() => undefined);
      if (!tab) continue;
      const win = await chrome.windows.create({
        url: tab.url || tab.pendingUrl, type: "popup", focused: key === command.focus,
        left: b.left, top: b.top, width: b.width, height: b.height,
      });
      windowKeys.set(win.id, key);
      await chrome.windows.update(win.id, {left: b.left, top: b.top, width: b.width, height: b.height});
      await chrome.tabs.remove(tabId);
      post({type: "live", key});
    }
    post({type: "moved", key, bounds: boundsOf(await chrome.windows.get(windowOf(key)))});
  }
  const front = command.focus !== undefined ? windowOf(command.focus) : undefined;
  if (front !== undefined) {
    await chrome.windows.update(front, {focused: true});
    post({type: "focused", key: command.focus});
  }
}

async function adoptMarkedPages() {
  for (const tab of await chrome.tabs.query({})) {
    const url = tab.url || tab.pendingUrl || "";
    if (!url.endsWith("#adopt") || windowKeys.has(tab.windowId)) continue;
    const key = "chromium-tab-" + tab.id;
    windowKeys.set(tab.windowId, key);
    post({type: "adopted", key, url, title: tab.title});
  }
}

async function open(command) {
  const existing = windowOf(command.key);
  if (existing !== undefined) return bringToFront(existing, command);
  const bounds = command.bounds || {};
  const win = await chrome.windows.create({
    url: command.url, type: "popup", focused: true,
    left: bounds.left, top: bounds.top, width: bounds.width, height: bounds.height,
  });
  windowKeys.set(win.id, command.key);
  if (command.bounds) {
    // Some window hosts size a new window their own way first; place it again.
    await chrome.windows.update(win.id, {left: bounds.left, top: bounds.top,
                                         width: bounds.width, height: bounds.height});
  }
  post({type: "live", key: command.key});
  post({type: "focused", key: command.key});
  const placed = await chrome.windows.get(win.id, {populate: true});
  const tab = placed.tabs && placed.tabs[0];
  post({type: "updated", key: command.key, url: tab?.pendingUrl || tab?.url || command.url,
        title: tab?.title, loading: tab?.status === "loading"});
  post({type: "moved", key: command.key, bounds: boundsOf(placed)});
}

// Reported as they come, in whatever order the browser tells them: a
// window that is not a page's (or none) is a blur.
chrome.windows.onFocusChanged.addListener((id) => {
  const key = windowKeys.get(id);
  if (key !== undefined) {
    post({type: "focused", key});
  } else {
    post({type: "blurred"});
  }
});

chrome.tabs.onUpdated.addListener((tabId, change, tab) => {
  const key = windowKeys.get(tab.windowId);
  if (key === undefined || (change.title === undefined && change.status === undefined)) return;
  post({type: "updated", key, url: tab.url || tab.pendingUrl, title: tab.title, loading: tab.status === "loading"});
});

// Commands are carried out one after the other, in the order they came, as
// each takes several steps of the browser.
let carrying = Promise.resolve();
function serially(message, work) {
  carrying = carrying.then(() => work(message))
      .catch((e) => post({type: "error", key: message.key, message: String(e)}));
}

function connect() {
  port = chrome.runtime.connectNative(hostName);
  port.onMessage.addListener((message) => {
    switch (message.type) {
      case "app":
        sayHello().then(() => {
          reportStartup();
          adoptMarkedPages();
          if (sawAppGone) post({type: "error", message: "reconnected after app-gone"});
        });
        break;
      case "place":
        serially(message, place);
        break;
      case "open":
        serially(message, open);
        break;
      case "close":
        serially(message, closePage);
        break;
      case "fit":
        serially(message, fit);
        break;
      case "pause":
        serially(message, pause);
        break;
      case "resume":
        serially(message, resume);
        break;
      case "app-gone":
        sawAppGone = true;
        break;
      default:
        break;
    }
  });
  port.onDisconnect.addListener(() => {
    port = null;
    setTimeout(connect, 500);
  });
  sayHello();
}

// A service worker without open work is ended after a while; the native port
// keeps it alive for as long as the host runs.
connect();
