// Starts the game on the page: sizes the canvas to the window at the game's aspect (sharp on
// high-density screens), mounts the persistent save folder, and wires the page's events (tab
// switches, the browser's back button, the first touch for sound) to the game.

import createBazaarium from './bazaarium.mjs';
import { WebHost, hostSettings } from './host.mjs';
import { dialogOpen } from './dialogs.mjs';

const ASPECT = 3 / 5;      // the phone screen the game is laid out for (480 x 800)
const SAVE_DIR = '/persist';

const query = new URLSearchParams(location.search);
const canvas = document.getElementById('canvas');
const status = document.getElementById('status');

// The canvas's size on the page (CSS pixels) and in device pixels.
function fit() {
  const width = Math.min(window.innerWidth, window.innerHeight * ASPECT);
  const height = width / ASPECT;
  const fixed = query.get('frame');  // WxH in device pixels, for tests that compare frames
  let pixels;
  if (fixed && /^\d+x\d+$/.test(fixed)) {
    const [w, h] = fixed.split('x').map(Number);
    pixels = { width: w, height: h };
  } else {
    const ratio = window.devicePixelRatio || 1;
    pixels = { width: Math.round(width * ratio), height: Math.round(height * ratio) };
  }
  canvas.style.width = `${Math.round(width)}px`;
  canvas.style.height = `${Math.round(height)}px`;
  return pixels;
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

const settings = hostSettings(query);
const host = new WebHost(settings);
window.bazaarium = { host, ready: false, saves: 0 };

// Writes the in-memory save folder to the browser's database; the game calls it after every
// save, and the page on leaving.
// A store that overlaps a save may see a file the save has renamed since; it is tried again.
let syncing = false;
let again = false;
let failures = 0;
function persist(module) {
  if (syncing) {
    again = true;
    return;
  }
  syncing = true;
  module.FS.syncfs(false, (error) => {
    syncing = false;
    if (error) {
      failures += 1;
      if (failures >= 3) {
        console.warn(`host: the save folder could not be stored (${error})`);
        failures = 0;
      } else {
        again = true;
      }
    } else {
      failures = 0;
      window.bazaarium.saves += 1;
    }
    if (again) {
      again = false;
      persist(module);
    }
  });
}

const pixels = fit();
const module = await createBazaarium({
  canvas,
  host,
  arguments: gameArguments(pixels),
  print: (line) => console.log(line),
  printErr: (line) => console.log(line),
  setStatus: (text) => { status.textContent = text; },
  // When the game drew its first frame (the start-up benchmark reads it).
  postMainLoop: () => { window.bazaarium.firstFrameAt ??= performance.now(); },
  persist: (m) => persist(m),
  preRun: [(m) => {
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
    status.textContent = '';
    window.bazaarium.ready = true;
  },
});
host.attach(module);
host.onEnded = () => {
  persist(module);
  status.textContent = 'Thanks for playing. Reload the page to play again.';
};
window.bazaarium.module = module;

window.addEventListener('resize', () => fit());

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
  if (document.visibilityState === 'hidden') {
    module.ccall('bz_web_pause', null, [], []);
    persist(module);
  } else {
    module.ccall('bz_web_resume', null, [], []);
  }
});
window.addEventListener('pagehide', () => persist(module));

// The browser's back button is the phone's back key: one history entry stays ahead of it.
history.pushState({ game: true }, '');
window.addEventListener('popstate', () => {
  history.pushState({ game: true }, '');
  if (!dialogOpen()) {
    module.ccall('bz_web_back', null, [], []);
  }
});

canvas.focus();
