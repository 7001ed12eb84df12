// Starts the game on the page: takes the save's lease (one writing tab), loads the game's files
// with a loading bar (an error with a retry when one fails), sizes the canvas to the window at
// the game's aspect in device pixels, mounts the persistent save folder, and wires the page's
// events (resizes, tab switches, the browser's back button, the first touch for sound) to the
// game.

import files from './files.mjs';
import { WebHost, hostSettings } from './host.mjs';
import { dialog, dialogOpen } from './dialogs.mjs';
import { Lease } from './lease.mjs';
import { LoadError, LoadingBar, describeStatus, download, reportFailure } from './loading.mjs';

const ASPECT = 3 / 5;      // the phone screen the game is laid out for (480 x 800)
const SAVE_DIR = '/persist';
// The longest side of the drawing buffer: what phones' graphics chips take as a texture.
const MAX_SIDE = 4096;

const query = new URLSearchParams(location.search);
const canvas = document.getElementById('canvas');
const status = document.getElementById('status');
const loading = new LoadingBar(document.getElementById('loading'));

// The canvas's size on the page (CSS pixels), and its drawing buffer in device pixels (at most
// MAX_SIDE long, at the game's aspect).
function fit() {
  // The layout viewport: unlike innerWidth, it neither follows a pinch-zoom nor a canvas that
  // was larger a moment ago.
  const page = document.documentElement;
  const width = Math.min(page.clientWidth, page.clientHeight * ASPECT);
  const height = width / ASPECT;
  canvas.style.width = `${Math.round(width)}px`;
  canvas.style.height = `${Math.round(height)}px`;
  const fixed = query.get('frame');  // WxH in device pixels, for tests that compare frames
  if (fixed && /^\d+x\d+$/.test(fixed)) {
    const [w, h] = fixed.split('x').map(Number);
    return { width: w, height: h };
  }
  const ratio = Math.min(window.devicePixelRatio || 1, MAX_SIDE / height);
  const pixelWidth = Math.max(1, Math.floor(width * ratio + 1e-6));
  return { width: pixelWidth, height: Math.min(MAX_SIDE, Math.round(pixelWidth / ASPECT)) };
}

// Game flags from the page address: ?clock=EPOCH&seed=N (reproducible runs).
function gameArguments(pixels) {
  const args = ['--frame-size', `${pixels.width}x${pixels.height}`,
                '--writable-dir', `${SAVE_DIR}/`, '--resources', '/res'];
  for (const name of ['clock', 'seed']) {
    const value = query.get(name);
    if (value !== null && /^-?\d+$/.test(value)) {
      args.push(`--${name}`, value);
    }
  }
  // The browser's language is the system's; the one chosen in the settings box comes first.
  const language = navigator.language ?? '';
  if (/^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$/.test(language)) {
    args.push('--language', language);
  }
  return args;
}

function say(text, trouble = false) {
  status.textContent = text;
  status.classList.toggle('trouble', trouble);
}

const settings = hostSettings(query);
const host = new WebHost(settings);
const lease = new Lease();
window.bazaarium = { host, lease, ready: false, saves: 0, storeFailures: 0 };

// ---- the save folder in the browser's database -------------------------------------------
// The game asks for a store after every save (the last step of each), the page on leaving.
// A store that overlaps a save may see a file the save has renamed since: it is tried again at
// once. Any other failure (the database's: site data cleared, no room left) and a second
// failure tell the player at once, and the store is tried again and again, each time on a fresh
// connection to the database (clearing the site's data closes the old one), until it succeeds.
// Only the tab holding the lease stores.
// A store that has not answered by then failed: it takes milliseconds, and emscripten's file
// system never calls back when the browser aborts its database transaction (no room left).
const STORE_LIMIT_MS = 5000;
let module = null;
let storing = false;
let again = false;
let retryTimer = null;
let retryDelay = 1000;
let failedOnce = false;
let told = false;  // the player was told of a failed store
let waiters = [];

// Resolves true once a store begun after this call has succeeded; false when this tab may not
// store.
function persist() {
  if (!module || !lease.held) return Promise.resolve(false);
  const stored = new Promise((resolve) => waiters.push(resolve));
  if (storing || retryTimer) {
    again = true;
  } else {
    store();
  }
  return stored;
}

// The sandbox store lets an acknowledged purchase go only once the save that credits it is kept.
host.storeFolder = async () => {
  if (!(await persist())) throw new Error('this tab does not keep the save folder');
};

function store() {
  storing = true;
  again = false;
  const batch = waiters;
  waiters = [];
  let answered = false;
  const finish = (error) => {
    if (answered) return;
    answered = true;
    clearTimeout(limit);
    storing = false;
    if (!lease.held) {
      batch.forEach((resolve) => resolve(false));
      return;
    }
    if (error) {
      waiters = batch.concat(waiters);
      failed(error);
    } else {
      stored();
      batch.forEach((resolve) => resolve(true));
      if (again) store();
    }
  };
  const limit = setTimeout(() => finish(new Error('the browser did not answer')), STORE_LIMIT_MS);
  try {
    module.FS.syncfs(false, (error) => finish(error));
  } catch (error) {
    finish(error);
  }
}

function failed(error) {
  window.bazaarium.storeFailures += 1;
  // The next attempt opens the database anew.
  delete module.IDBFS.dbs[SAVE_DIR];
  // A file the game renamed meanwhile: at once again, without a word.
  if (error instanceof module.FS.ErrnoError && !failedOnce) {
    failedOnce = true;
    store();
    return;
  }
  const why = error?.message ?? error?.name ?? String(error);
  console.warn(`host: the save folder could not be stored (${why}); trying again`);
  told = true;
  say('Your progress could not be saved in this browser (its storage failed or was cleared). ' +
      'Keep this tab open: the game keeps trying.', true);
  retryTimer = setTimeout(() => {
    retryTimer = null;
    store();
  }, retryDelay);
  retryDelay = Math.min(retryDelay * 2, 30000);
}

function stored() {
  window.bazaarium.saves += 1;
  if (told) {
    told = false;
    console.log('host: the save folder is stored again');
    say('Your progress is saved again.');
    setTimeout(() => { if (!told) say(''); }, 4000);
  }
  failedOnce = false;
  retryDelay = 1000;
}

// ---- one tab keeps the tower -----------------------------------------------------------
// Asked by another tab: the game saves, stops and its last store completes before the lease
// goes; this tab then offers to take the game back.
lease.onAsked = async () => {
  if (module) {
    host.onEnded = () => {};
    module.ccall('bz_web_quit', null, [], []);
    await persist();
  }
  movedAway('Your tower was saved; it goes on in the other tab.');
};
lease.onLost = () => {
  if (module) {
    host.onEnded = () => {};
    module.ccall('bz_web_quit', null, [], []);
  }
  movedAway('Another tab took the game over.');
};

async function movedAway(text) {
  console.log('lease: the game moved to another tab');
  say('');
  await dialog('moved', 'Bazaarium is open in another tab', text, [{ label: 'Play here', value: 'here' }]);
  await lease.takeOver();
  location.reload();
}

async function takeLease() {
  if (await lease.tryTake()) return;
  console.log('lease: the game is open in another tab');
  loading.hide();
  await dialog('elsewhere', 'Bazaarium is open in another tab',
    'Only one tab keeps your tower, and this one does not save. Play here instead? The other tab saves and stops.',
    [{ label: 'Play here', value: 'here' }]);
  say('Taking the game over…');
  await lease.takeOver();
  say('');
}

// ---- loading ---------------------------------------------------------------------------
// The game's module, its WebAssembly and its data, fetched side by side; the bar counts the
// bytes of the two big ones. A failed file is fetched again on the player's retry.
async function loadFiles() {
  const total = files.wasm.bytes + files.data.bytes;
  let received = 0;
  const count = (n) => {
    received += n;
    loading.show(received / total);
  };
  loading.show(0);
  const got = {};
  let attempt = 0;
  for (;;) {
    const jobs = [];
    if (!got.factory) {
      jobs.push(import(`./${files.module.url}${attempt > 0 ? `?retry=${attempt}` : ''}`)
        .then((loaded) => { got.factory = loaded.default; })
        .catch(async (error) => {
          // An import says only that it failed; the server says why.
          const answer = await fetch(files.module.url, { method: 'HEAD', cache: 'reload' }).catch(() => null);
          throw new LoadError(files.module.url, answer && !answer.ok ? describeStatus(answer.status)
            : `the module did not load (${error.message})`);
        }));
    }
    for (const name of ['wasm', 'data']) {
      if (!got[name]) {
        const before = received;
        jobs.push(download(files[name], count, attempt).then((bytes) => { got[name] = bytes; }, (error) => {
          received = before;  // its bytes come again
          throw error;
        }));
      }
    }
    const failures = (await Promise.allSettled(jobs)).filter((job) => job.status === 'rejected');
    if (failures.length === 0) return got;
    await reportFailure('The game could not be loaded', failures.map((job) => job.reason));
    attempt += 1;
    loading.show(received / total);
  }
}

async function start() {
  fit();
  await takeLease();
  const got = await loadFiles();
  loading.show(1, 'Starting…');
  const pixels = fit();
  let made = null;
  try {
    module = await got.factory({
      canvas,
      host,
      arguments: gameArguments(pixels),
      wasmBinary: got.wasm,
      getPreloadedPackage: () => got.data,
      print: (line) => console.log(line),
      printErr: (line) => console.log(line),
      // When the game drew its first frame (the start-up benchmark reads it).
      postMainLoop: () => { window.bazaarium.firstFrameAt ??= performance.now(); },
      persist: () => persist(),
      preRun: [(m) => {
        made = m;
        m.FS.mkdir(SAVE_DIR);
        m.FS.mount(m.IDBFS, {}, SAVE_DIR);
        m.addRunDependency('save-folder');
        m.FS.syncfs(true, (error) => {
          if (error) {
            console.warn(`host: the stored save folder could not be read (${error})`);
          }
          m.removeRunDependency('save-folder');
        });
      }],
      onRuntimeInitialized: () => {
        // The game may save (and acknowledge a purchase) before the factory's promise settles.
        module = made;
        loading.hide();
        window.bazaarium.ready = true;
      },
    });
  } catch (error) {
    // The module could not be made (a file the build did not make, a browser without
    // WebAssembly): nothing to retry but the whole page.
    loading.hide();
    console.warn(`loading: the game could not start: ${error?.message ?? error}`);
    await dialog('load-error', 'The game could not start', `${error?.message ?? error}`,
      [{ label: 'Retry', value: 'retry' }]);
    location.reload();
    return;
  }
  host.attach(module);
  host.onEnded = () => {
    persist();
    say('Thanks for playing. Reload the page to play again.');
  };
  window.bazaarium.module = module;
  wirePage(pixels);
}

// ---- the page's events -----------------------------------------------------------------
function wirePage(startPixels) {
  // A resize, a rotation or another pixel ratio (the page zoomed, the window moved to another
  // screen): the drawing buffer follows the device pixels.
  let pixels = startPixels;
  const resized = () => {
    const now = fit();
    if (now.width !== pixels.width || now.height !== pixels.height) {
      pixels = now;
      module.ccall('bz_web_resize', null, ['number', 'number'], [now.width, now.height]);
    }
  };
  window.addEventListener('resize', resized);
  const watchRatio = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      resized();
      watchRatio();
    }, { once: true });
  };
  watchRatio();

  // "Export save": the save file as the game wrote it, for the save inspector or another browser.
  document.getElementById('export-save').addEventListener('click', (event) => {
    let bytes;
    try {
      bytes = module.FS.readFile(`${SAVE_DIR}/BazaariumSave.json`);
    } catch {
      event.preventDefault();
      host.staticServices.MessageShower.showToastMessage({ message: 'Nothing saved yet' });
      return;
    }
    const link = event.currentTarget;
    URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  });

  // Another tab is the background: the game saves and stops; coming back runs the catch-up.
  document.addEventListener('visibilitychange', () => {
    if (!lease.held) return;
    if (document.visibilityState === 'hidden') {
      module.ccall('bz_web_pause', null, [], []);
      persist();
    } else {
      module.ccall('bz_web_resume', null, [], []);
    }
  });
  window.addEventListener('pagehide', () => persist());

  // The browser's back button is the phone's back key: one history entry stays ahead of it.
  history.pushState({ game: true }, '');
  window.addEventListener('popstate', () => {
    history.pushState({ game: true }, '');
    if (!dialogOpen() && lease.held) {
      module.ccall('bz_web_back', null, [], []);
    }
  });

  canvas.focus();

  // Kept for a start without a network: the service worker (only where the browser allows one).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn(`host: no offline copy (${error.message})`);
    });
  }
}

start();
