// The page in headless Chromium, played with real key events and held to the headless runner:
// at every read where the game waits for a key, the canvas is the runner's picture for the same
// keys, pixel for pixel, from the title wait to the end of a whole game.
//
//   node page_test.js   (tools/web.sh test sets the paths below and runs it)
//
// DICE_RACE_PAGE: the built page's folder; DICE_RACE_REPLAY: the runner; DICE_RACE_CHARCONV:
// the host's and the page's build of charconv_check, separated by a colon.
// Exit status 77: no Chromium here, skipped.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync, spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');

const SKIP = 77;

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch (e) {}
  }
  return null;
}

const chromiumPath = onPath('chromium');
if (!chromiumPath) {
  console.log('skipped: no chromium on PATH');
  process.exit(SKIP);
}
const {chromium} = require('playwright-core');
const {PNG} = require('pngjs');

const pageDir = process.env.DICE_RACE_PAGE;
const replay = process.env.DICE_RACE_REPLAY;
const [charconvHost, charconvPage] = (process.env.DICE_RACE_CHARCONV || ':').split(':');
// DICE_RACE_WEB_PART=pace runs only the pace's measure, which wants the processor to itself;
// =browsers everything else; unset, all of it.
const part = process.env.DICE_RACE_WEB_PART || 'all';
const pacePart = {skip: part === 'browsers' && 'measured alone (DICE_RACE_WEB_PART=pace)'};
const browsersPart = {skip: part === 'pace' && 'the pace alone'};

// The default palette, which the runner's pictures and the canvas both show.
const Palette = [
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
];

// The scripted game, in the runner's key script: the title key, the computer plays, one
// player whose name has Lithuanian letters (and a slip taken back with Backspace), then rounds
// of three dice keys and one more key for the player, and the computer's one key. Extended
// keys, Backspace and Esc stop the first dice: the browser must leave them to the game. With
// seed 0 the computer's car enters in the first round and reaches home in the fortieth; then
// a key ends the celebration and N the program.
const Seed = 0;
const Script = 'xT1{Enter}Žąsx{Backspace}ė{Enter}' + '{F2}{Home}{Backspace}{Up}{Esc}' +
    'zzzqq'.repeat(39) + 'zN';

// Script names and the keys that Playwright presses for them.
const KeyNames = {
  Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Up: 'ArrowUp',
  Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End',
  PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete', F12: 'F12',
};
for (let n = 1; n <= 10; ++n) KeyNames[`F${n}`] = `F${n}`;

function scriptKeys(script) {
  const keys = [];
  for (const [, name, char] of script.matchAll(/\{(\w+)\}|([^{])/gu))
    keys.push(name ? {press: KeyNames[name], enter: name === 'Enter'} : {press: char});
  return keys;
}

// What the runner saw and showed for the script: its records, and the picture at every
// waiting read and at the end.
function runReplay(dir, script = Script) {
  const trace = path.join(dir, 'trace.jsonl');
  const wav = path.join(dir, 'sound.wav');
  execFileSync(replay, ['--type', script, '--seed', String(Seed), '--trace', trace, '--shots',
                        path.join(dir, 'shots'), '--final', path.join(dir, 'final.png'),
                        '--wav', wav]);
  const records = fs.readFileSync(trace, 'utf8').trim().split('\n').map(JSON.parse);
  // 44 bytes of header, then 16-bit samples, low byte first.
  const sound = fs.readFileSync(wav).subarray(44);
  let hash = 0x811C9DC5;
  for (const byte of sound) hash = Math.imul(hash ^ byte, 0x01000193);
  return {records, samples: sound.length / 2, soundHash: hash >>> 0};
}

// The keys to type at each waiting read: the read's own key or line, and those of the INKEY$
// polls that follow it before the next waiting read (the runner hands a poll the next key at
// once, so they must be there before the game gets to the poll).
function readsAndKeys(records, script = Script) {
  const keys = scriptKeys(script);
  let next = 0;
  const reads = [];
  for (const record of records) {
    if (record.end) break;
    let taken;
    if (record.stmt === 'LINE INPUT') {
      const end = keys.findIndex((key, i) => i >= next && key.enter);
      taken = keys.slice(next, end + 1);
    } else {
      taken = [keys[next]];
    }
    next += taken.length;
    if (record.stmt === 'INKEY$') {
      reads[reads.length - 1].keys.push(...taken);
    } else {
      reads.push({n: record.n, stmt: record.stmt, keys: taken});
    }
  }
  assert.equal(next, keys.length, 'the runner took every key of the script');
  return reads;
}

function pngIndices(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  const byColour = new Map(Palette.map((rgb, i) => [rgb, i]));
  let out = '';
  for (let i = 0; i < png.width * png.height; ++i) {
    const d = png.data;
    const rgb = d[4 * i] << 16 | d[4 * i + 1] << 8 | d[4 * i + 2];
    out += byColour.has(rgb) ? String.fromCharCode(97 + byColour.get(rgb)) : '?';
  }
  return {width: png.width, height: png.height, indices: out};
}

// The canvas at its own size, each pixel as the palette index of its colour.
function canvasIndices(page) {
  return page.evaluate((palette) => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const byColour = new Map(palette.map((rgb, i) => [rgb, i]));
    const chars = new Array(canvas.width * canvas.height);
    for (let i = 0; i < chars.length; ++i) {
      const rgb = data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2];
      chars[i] = byColour.has(rgb) ? String.fromCharCode(97 + byColour.get(rgb)) : '?';
    }
    return {width: canvas.width, height: canvas.height, indices: chars.join('')};
  }, Palette);
}

// Keeps a canvas that failed, for a look.
function savePicture(picture, what) {
  const dir = path.join(os.tmpdir(), 'dice-race-page-failures');
  fs.mkdirSync(dir, {recursive: true});
  const png = new PNG({width: picture.width, height: picture.height});
  for (let i = 0; i < picture.width * picture.height; ++i) {
    const code = picture.indices.charCodeAt(i) - 97;
    const rgb = code >= 0 && code < 16 ? Palette[code] : 0xFF00FF;
    png.data.set([rgb >> 16, rgb >> 8 & 255, rgb & 255, 255], 4 * i);
  }
  const file = path.join(dir, `${what.replace(/[^\w]+/g, '-')}.png`);
  fs.writeFileSync(file, PNG.sync.write(png));
  return file;
}

async function assertSamePicture(page, file, what) {
  const expected = pngIndices(file);
  const seen = await canvasIndices(page);
  assert.deepEqual([seen.width, seen.height], [expected.width, expected.height],
                   `${what}: the canvas's size`);
  if (seen.indices === expected.indices) return;
  let differ = 0, first = -1;
  for (let i = 0; i < seen.indices.length; ++i) {
    if (seen.indices[i] !== expected.indices[i]) {
      ++differ;
      if (first < 0) first = i;
    }
  }
  const saved = savePicture(seen, what);
  assert.fail(`${what}: ${differ} pixels differ from the runner's picture, the first at ` +
              `(${first % seen.width}, ${Math.floor(first / seen.width)}); the canvas is in ${saved}`);
}

// Where the canvas stands on the page, and how it is drawn.
function canvasBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('view');
    const rect = canvas.getBoundingClientRect();
    return {width: rect.width, height: rect.height, pageWidth: innerWidth,
            pageHeight: innerHeight, rendering: getComputedStyle(canvas).imageRendering};
  });
}

// The game is at a waiting read, has every key typed so far, and has painted its picture.
function waitForRead(page, timeout = 30000) {
  return page.waitForFunction(
      () => window.diceRace && diceRace.waiting && diceRace.keysTaken === diceRace.keysTyped,
      null, {timeout});
}

// The keys reach the game together, as typed ahead of it: a die stops at the poll that finds
// its key waiting, exactly where the runner's did.
async function typeAhead(page, keys) {
  await page.evaluate(() => diceRace.holdKeys(true));
  for (const key of keys) await press(page, key.press);
  await page.evaluate(() => diceRace.holdKeys(false));
}

// A letter beyond the US layout (Ž, ą, ...) comes as the key event that a keyboard with that
// letter sends: its key and its text are the letter.
async function press(page, key) {
  if (/^[\x20-\x7e]$/.test(key) || key.length > 1) return page.keyboard.press(key);
  page.cdp ??= await page.context().newCDPSession(page);
  await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key, text: key, unmodifiedText: key});
  await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key});
}

function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', dir],
                         {stdio: ['ignore', 'pipe', 'ignore']});
    let out = '';
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/port (\d+)/);
      if (m) resolve({server, origin: `http://127.0.0.1:${m[1]}`});
    });
  });
}

async function againstTheRunner(t) {
  assert.ok(pageDir && fs.existsSync(path.join(pageDir, 'index.html')), 'the page is built');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dice-race-page-'));
  const {records, samples, soundHash} = runReplay(work);
  const reads = readsAndKeys(records);
  const shot = (n) => path.join(work, 'shots', `${String(n).padStart(4, '0')}.png`);

  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    // As a browser does for a page the user has not touched yet.
    args: ['--autoplay-policy=user-gesture-required'],
  });
  const requests = [];
  const errors = [];
  try {
    const page = await browser.newPage({viewport: {width: 1280, height: 720}});
    page.on('request', (request) => requests.push(request.url()));
    page.on('pageerror', (error) => errors.push(error.message));
    // Whether the page kept each key from the browser, seen after the page's own handling.
    await page.addInitScript(() => {
      window.keysSeen = [];
      addEventListener('keydown', (event) => keysSeen.push([event.key, event.defaultPrevented]));
    });
    await page.goto(`${origin}/?seed=${Seed}`);

    await t.test('the title wait', async () => {
      await waitForRead(page);
      await assertSamePicture(page, shot(reads[0].n), 'the title wait');
    });

    await t.test('the picture fills the page at 4:3 with sharp pixels', async () => {
      const box = await canvasBox(page);
      assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, not ${box.width}x${box.height}`);
      const panel = await page.evaluate(() => document.getElementById('panel').getBoundingClientRect().height);
      assert.ok(box.width >= box.pageWidth - 1 || box.height >= box.pageHeight - panel - 1,
                'as wide or as high as the page allows');
      assert.equal(box.rendering, 'pixelated');
      assert.ok(!await page.isVisible('#keys'), 'no on-screen keys without touch');
    });

    await t.test('the first key unlocks the sound and counts', async () => {
      assert.equal(await page.evaluate(() => diceRace.audioState()), 'locked');
      await typeAhead(page, reads[0].keys);
      await waitForRead(page);
      assert.equal(await page.evaluate(() => diceRace.audioState()), 'running');
      assert.equal(await page.evaluate(() => diceRace.keysTaken), 1);
      await assertSamePicture(page, shot(reads[1].n), 'the computer question');
    });

    await t.test('waiting for a key costs nothing: no frames are asked for', async () => {
      const frames = await page.evaluate(() => diceRace.frames);
      assert.ok(frames > 100, 'the title was paced by the display\'s frames');
      await page.waitForTimeout(1000);
      assert.equal(await page.evaluate(() => diceRace.frames), frames);
      assert.ok(await page.evaluate(() => diceRace.waiting));
    });

    await t.test('Alt+Enter and F11 switch fullscreen, unseen by the game', async () => {
      const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
      await page.keyboard.press('F11');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      assert.equal(await fullscreen(), 'screen');
      const box = await canvasBox(page);
      assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, not ${box.width}x${box.height}`);
      assert.ok(Math.abs(box.width - box.pageWidth) < 1 || Math.abs(box.height - box.pageHeight) < 1,
                'as wide or as high as the screen');
      await page.keyboard.press('Alt+Enter');
      await page.waitForFunction(() => document.fullscreenElement === null);
      // The button, which leaves the keys to the game once clicked.
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForFunction(() => document.activeElement.id === 'text');
      await page.keyboard.press('F11');
      await page.waitForFunction(() => document.fullscreenElement === null);
      assert.equal(await page.evaluate(() => diceRace.keysTyped), 1);
    });

    await t.test('keys the game has no use for stay the browser\'s', async () => {
      const typed = await page.evaluate(() => diceRace.keysTyped);
      await page.keyboard.press('Shift');
      await page.keyboard.press('CapsLock');
      assert.equal(await page.evaluate(() => diceRace.keysTyped), typed);
      const seen = await page.evaluate(() => keysSeen.splice(-2));
      assert.deepEqual(seen, [['Shift', false], ['CapsLock', false]]);
    });

    await t.test('every read of a whole game, as the runner showed it', async () => {
      // The Lithuanian name reaches the name field: the board's pictures show it.
      for (let i = 1; i < reads.length; ++i) {
        await typeAhead(page, reads[i].keys);
        if (i + 1 < reads.length) {
          await waitForRead(page);
          await assertSamePicture(page, shot(reads[i + 1].n), `read ${reads[i + 1].n}`);
        }
      }
      await page.waitForFunction(() => diceRace.ended, null, {timeout: 30000});
      await assertSamePicture(page, path.join(work, 'final.png'), 'the last picture');
      // Every key but the modifiers, Backspace, Esc and F11 among them, was kept from the
      // browser.
      const modifiers = ['Shift', 'CapsLock', 'Alt'];
      const taken = (await page.evaluate(() => keysSeen)).filter(([key]) => !modifiers.includes(key));
      assert.ok(taken.length > 200);
      for (const [key, prevented] of taken) assert.ok(prevented, `${key} went to the browser too`);
    });

    await t.test('the celebration sounded every sample the runner heard', async () => {
      assert.ok(samples > 0);
      assert.equal(await page.evaluate(() => diceRace.soundSamples), samples);
      assert.equal(await page.evaluate(() => diceRace.soundHash), soundHash, 'the same samples');
    });

    await t.test('in Lithuanian; when the game is over, a button starts a new one', async () => {
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'lt');
      assert.ok(await page.isVisible('#ended'));
      await page.getByRole('button', {name: 'Žaisti dar kartą'}).click();
      await waitForRead(page);
      assert.ok(!await page.isVisible('#ended'));
      assert.equal(await page.evaluate(() => diceRace.runs), 2);
      await assertSamePicture(page, shot(reads[0].n), 'the title of the new run');
      await typeAhead(page, reads[0].keys);
      await waitForRead(page);
      await assertSamePicture(page, shot(reads[1].n), 'the new run\'s first question');
    });

    await t.test('nothing is fetched from anywhere but the page\'s own server', () => {
      assert.ok(requests.length >= 3, 'the page, its script and its WebAssembly');
      for (const url of requests) assert.ok(url.startsWith(`${origin}/`), url);
      assert.deepEqual(errors, []);
    });
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

// A game played with a touch screen's means: the title and the dice by taps (a blank), the
// answers by on-screen keys, the name by the text field, as an on-screen keyboard types it.
const TouchScript = ' T1{Enter}Rūta{Enter}' + '     '.repeat(40) + ' N';

// The runner's records and pictures for a script, in a folder of their own.
function replayFor(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dice-race-page-'));
  const {records} = runReplay(dir, script);
  return {dir, reads: readsAndKeys(records, script),
          shot: (n) => path.join(dir, 'shots', `${String(n).padStart(4, '0')}.png`)};
}

// The cumulative layout shift, as the page's own observer of shifts adds it up.
function measureLayoutShift() {
  window.layoutShift = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
  }).observe({type: 'layout-shift', buffered: true});
}

async function openPage(browser, origin, options, initScript, query = `?seed=${Seed}`) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${origin}/${query}`);
  page.cdp = await context.newCDPSession(page);
  return {context, page, errors};
}

async function textFromInputMethods(t) {
  const touch = replayFor(TouchScript);
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const {page, errors} = await openPage(browser, origin, {viewport: {width: 800, height: 600}});
    for (let i = 0; i < 3; ++i) {
      await waitForRead(page);
      await typeAhead(page, touch.reads[i].keys);
    }
    await waitForRead(page);
    assert.equal(touch.reads[3].stmt, 'LINE INPUT');
    // The name's line and the dice keys that follow it reach the game together.
    await page.evaluate(() => diceRace.holdKeys(true));
    const typed = () => page.evaluate(() => diceRace.keysTyped);
    const before = await typed();

    await t.test('a key event and an input event that both carry a letter give it once', async () => {
      await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'R'});
      await page.cdp.send('Input.insertText', {text: 'R'});
      await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'R'});
      assert.equal(await typed(), before + 1);
    });
    await t.test('inserted text, one key per character', async () => {
      await page.keyboard.insertText('ū');
      assert.equal(await typed(), before + 2);
    });
    await t.test('a composition counts once, when it ends', async () => {
      await page.cdp.send('Input.imeSetComposition', {text: 't', selectionStart: 1, selectionEnd: 1});
      await page.cdp.send('Input.imeSetComposition', {text: 'ta', selectionStart: 2, selectionEnd: 2});
      assert.equal(await typed(), before + 2);
      await page.cdp.send('Input.insertText', {text: 'ta'});
      assert.equal(await typed(), before + 4);
      assert.equal(await page.evaluate(() => document.getElementById('text').value), '');
    });
    await t.test('the name reaches the board as the runner shows it', async () => {
      const rest = touch.reads[3].keys.slice(4);
      assert.equal(rest[0].press, 'Enter');
      for (const key of rest) await press(page, key.press);
      await page.evaluate(() => diceRace.holdKeys(false));
      await waitForRead(page);
      await assertSamePicture(page, touch.shot(touch.reads[4].n), 'the first board');
      assert.deepEqual(errors, []);
    });
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(touch.dir, {recursive: true, force: true});
  }
}

// The on-screen keys by the key they give, under their Lithuanian names.
const ButtonNames = {
  'T': 'Taip (T)', 'N': 'Ne (N)', 'Enter': 'Įvesti (Enter)', 'Backspace': 'Trinti (Backspace)',
};
for (const digit of '0123456789') ButtonNames[digit] = digit;

// Delivers keys as a touch screen's player gives them: a blank by a tap on the picture, the
// answers by the on-screen keys, other characters by the system's keyboard, which the page
// opens at a name question (the on-screen key that opens it is there too).
async function touchKeys(page, keys) {
  let text = '';
  const flush = async () => {
    if (!text) return;
    if (await page.evaluate(() => document.getElementById('text').inputMode) !== 'text')
      await page.getByRole('button', {name: 'Klaviatūra'}).tap();
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
                     ['text', 'text'], 'the system keyboard types into the text field');
    await page.keyboard.insertText(text);
    text = '';
  };
  for (const key of keys) {
    if (key.press === ' ' || ButtonNames[key.press]) await flush();
    if (key.press === ' ') {
      await page.tap('#view');
    } else if (ButtonNames[key.press]) {
      await page.getByRole('button', {name: ButtonNames[key.press], exact: true}).tap();
    } else {
      text += key.press;
    }
  }
  await flush();
}

// Where the page's parts stand, and what the large line under the picture says.
function touchLayout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
              height: r.height};
    };
    const line = document.getElementById('line');
    return {
      canvas: box(document.getElementById('view')),
      room: box(document.getElementById('screen')),
      buttons: Array.from(document.querySelectorAll('#keys button'))
                   .filter((b) => b.getClientRects().length > 0)
                   .map((b) => ({name: b.getAttribute('aria-label') || b.textContent, ...box(b)})),
      controls: Array.from(document.querySelectorAll('button'))
                    .filter((b) => b.getClientRects().length > 0).map(box),
      scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
      touchAction: getComputedStyle(document.documentElement).touchAction,
      line: {text: line.textContent, size: parseFloat(getComputedStyle(line).fontSize), ...box(line)},
      answer: diceRace.answer,
      inputMode: document.getElementById('text').inputMode,
      shift: window.layoutShift,
    };
  });
}

// The keys each kind of wait shows.
const KeysFor = {
  any: ['Bet kuris klavišas (tarpas)'],
  board: ['Bet kuris klavišas (tarpas)'],
  yesno: ['Taip (T)', 'Ne (N)'],
  count: [...'1234567890', 'Trinti (Backspace)', 'Įvesti (Enter)'],
  name: ['Klaviatūra', 'Trinti (Backspace)', 'Įvesti (Enter)'],
};

function checkTouchLayout(layout, viewport, what) {
  const {canvas, room} = layout;
  assert.ok(Math.abs(canvas.width / canvas.height - 4 / 3) < 0.01,
            `${what}: 4:3, not ${canvas.width}x${canvas.height}`);
  assert.ok(Math.abs(canvas.width - room.width) < 1 || Math.abs(canvas.height - room.height) < 1,
            `${what}: as large as its room allows`);
  assert.deepEqual(layout.buttons.map((b) => b.name).sort(), KeysFor[layout.answer].slice().sort(),
                   `${what}: the keys for ${layout.answer}`);
  for (const b of layout.controls)
    assert.ok(b.width >= 44 && b.height >= 44, `${what}: thumb-sized: ${b.width}x${b.height}`);
  for (const b of layout.buttons) {
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= viewport.width && b.bottom <= viewport.height,
              `${what}: ${b.name} on the screen`);
    assert.ok(b.top >= canvas.bottom - 0.5 || b.left >= canvas.right - 0.5,
              `${what}: ${b.name} below or beside the picture`);
  }
  assert.deepEqual(layout.scroll, [viewport.width, viewport.height], `${what}: nothing to scroll`);
  assert.equal(layout.touchAction, 'manipulation', 'no zoom by double tap');
  // The line the game printed last, large enough to read on a phone.
  assert.ok(layout.line.text.length > 0, `${what}: a line under the picture`);
  assert.ok(layout.line.size >= 16, `${what}: the line at ${layout.line.size} px`);
  assert.ok(layout.line.bottom <= viewport.height && layout.line.width > 0, `${what}: the line shown`);
  assert.equal(layout.shift, 0, `${what}: nothing moved after the first paint`);
  // The system's keyboard is there for names only.
  assert.equal(layout.inputMode, layout.answer === 'name' ? 'text' : 'none', `${what}: the system keyboard`);
}

// Phones and tablets, upright and on their side, and the least width of the picture, which the
// keys leave as large as they can: under it upright and on a tablet on its side (one row),
// beside it on a phone on its side.
const TouchViewports = [
  {width: 390, height: 844, picture: 390}, {width: 844, height: 390, picture: 520},
  {width: 768, height: 1024, picture: 768}, {width: 1024, height: 768, picture: 860},
];

async function phoneByTouch(t) {
  const touch = replayFor(TouchScript);
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    await Promise.all(TouchViewports.map(({picture, ...viewport}) =>
      t.test(`${viewport.width}x${viewport.height}`, async () => {
        const what = `${viewport.width}x${viewport.height}`;
        const {context, page, errors} = await openPage(
            browser, origin, {viewport, hasTouch: true, isMobile: true}, measureLayoutShift);
        await waitForRead(page);
        const first = await touchLayout(page);
        checkTouchLayout(first, viewport, `${what}, the title`);
        const {canvas} = first;
        assert.ok(canvas.width >= picture - 0.5, `${what}: the picture ${canvas.width} wide`);
        console.log(`# ${what}: the picture ${canvas.width.toFixed(0)}x${canvas.height.toFixed(0)}, ` +
                    `${(100 * canvas.width * canvas.height / viewport.width / viewport.height).toFixed(0)} % of the screen`);

        const {reads, shot} = touch;
        await assertSamePicture(page, shot(reads[0].n), 'the title wait');
        const celebration = reads.length - 2; // the winner's last key, then the celebration's
        for (let i = 0; i < celebration; ++i) {
          await page.evaluate(() => diceRace.holdKeys(true));
          await touchKeys(page, reads[i].keys);
          await page.evaluate(() => diceRace.holdKeys(false));
          await waitForRead(page);
          await assertSamePicture(page, shot(reads[i + 1].n), `read ${reads[i + 1].n}`);
          if (i < 8 || i % 10 === 0) checkTouchLayout(await touchLayout(page), viewport, `${what}, read ${reads[i + 1].n}`);
        }

        // The winner's key, then taps while the car drives: they are dropped, so the winner
        // is announced and the fireworks go on until a tap once they look for one.
        assert.deepEqual(reads[celebration].keys.map((key) => key.press), [' ', ' ']);
        await page.tap('#view');
        await page.waitForFunction(() => /LAIMĖJO/.test(document.getElementById('line').textContent));
        for (let i = 0; i < 6; ++i) {
          await page.tap('#view');
          await page.waitForTimeout(150);
        }
        assert.ok(await page.evaluate(() => diceRace.tapsDropped) >= 6, 'the taps during the drive dropped');
        const dropped = await page.evaluate(() => diceRace.tapsDropped);
        await page.waitForTimeout(2500);
        assert.match(await page.locator('#line').textContent(), /LAIMĖJO RŪTA!|LAIMĖJO KOMPIUTERIS!/);
        assert.notEqual(await page.evaluate(() => diceRace.answer), 'yesno', 'the celebration goes on');
        while (await page.evaluate(() => diceRace.answer) !== 'yesno') {
          await page.tap('#view');
          await page.waitForTimeout(100);
        }
        await waitForRead(page);
        await assertSamePicture(page, shot(reads.at(-1).n), 'the replay question');
        assert.ok(await page.evaluate(() => diceRace.tapsDropped) >= dropped);
        await touchKeys(page, reads.at(-1).keys);

        await page.waitForFunction(() => diceRace.ended, null, {timeout: 30000});
        await assertSamePicture(page, path.join(touch.dir, 'final.png'), 'the last picture');
        assert.equal(await page.evaluate(() => diceRace.audioState()), 'running', 'a tap opened the speaker');

        // The end says so, large, and the keys look asleep; T starts the next game.
        const end = await page.evaluate(() => {
          const heading = document.querySelector('#ended h2');
          const again = document.getElementById('again').getBoundingClientRect();
          const keys = Array.from(document.querySelectorAll('#keys button'))
                           .filter((b) => b.getClientRects().length > 0);
          return {heading: heading.textContent, size: parseFloat(getComputedStyle(heading).fontSize),
                  again: again.height, keys: keys.map((b) => [b.getAttribute('aria-disabled'),
                                                              parseFloat(getComputedStyle(b).opacity)])};
        });
        assert.equal(end.heading, 'Žaidimas baigtas');
        assert.ok(end.size >= 24, `the end's line at ${end.size} px`);
        assert.ok(end.again >= 44, `the button ${end.again} px high`);
        assert.ok(end.keys.length > 0);
        for (const [disabled, opacity] of end.keys) assert.ok(disabled === 'true' && opacity < 0.5);
        await page.getByRole('button', {name: 'Bet kuris klavišas (tarpas)'}).tap({force: true});
        assert.equal(await page.evaluate(() => diceRace.runs), 1, 'the asleep keys start nothing');
        await page.keyboard.press('T');
        await page.waitForFunction(() => diceRace.runs === 2 && !diceRace.ended);
        assert.deepEqual(errors, []);
        await context.close();
      })));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(touch.dir, {recursive: true, force: true});
  }
}

// Pixels of a PNG as [red, green, blue, alpha].
function pngPixels(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  const pixels = [];
  for (let i = 0; i < png.width * png.height; ++i) pixels.push(Array.from(png.data.subarray(4 * i, 4 * i + 4)));
  return {width: png.width, height: png.height, pixels};
}

async function installableAndOffline(t) {
  const touch = replayFor(TouchScript);
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const {context, page, errors} = await openPage(browser, origin, {viewport: {width: 800, height: 600}});

    await t.test('the manifest is valid, and its icons are the title car', async () => {
      const manifest = await page.cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      assert.equal(manifest.url, `${origin}/manifest.json`);
      const {installabilityErrors} = await page.cdp.send('Page.getInstallabilityErrors');
      // A test browser's context is a private one, which installs nothing.
      assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
      const data = JSON.parse(manifest.data);
      assert.equal(data.name, 'LENKTYNĖS');
      assert.equal(data.display, 'standalone');
      assert.deepEqual([data.background_color, data.theme_color], ['#000000', '#0000aa']);
      assert.deepEqual(data.icons.map((icon) => [icon.sizes, icon.purpose]),
                       [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]);
      const palette = new Set(Palette);
      for (const icon of data.icons) {
        const {width, height, pixels} = pngPixels(path.join(pageDir, icon.src));
        assert.equal(`${width}x${height}`, icon.sizes);
        // Scaled without smoothing: transparent around the car, the game's colours on it; a
        // maskable one on blue to its edges, the car within the circle any mask keeps.
        let opaque = 0, car = 0;
        pixels.forEach(([r, g, b, a], i) => {
          if (a === 0) return;
          assert.equal(a, 255, `${icon.src}: a pixel half transparent`);
          assert.ok(palette.has(r << 16 | g << 8 | b), `${icon.src}: a colour not the game's`);
          ++opaque;
          if ((r << 16 | g << 8 | b) !== 0x0000AA) {
            ++car;
            const x = i % width - width / 2, y = Math.floor(i / width) - height / 2;
            if (icon.purpose === 'maskable')
              assert.ok(Math.hypot(x, y) < 0.4 * width, `${icon.src}: the car outside the safe circle`);
          }
        });
        if (icon.purpose === 'maskable') {
          assert.equal(opaque, pixels.length, `${icon.src}: opaque to the edges`);
          assert.ok(car > pixels.length / 40, `${icon.src}: the car`);
        } else {
          assert.ok(opaque > pixels.length / 10 && opaque < pixels.length / 2, `${icon.src}: the car`);
        }
      }
      // Screenshots of the game as the runner draws it.
      assert.deepEqual(data.screenshots.map((shot) => [shot.sizes, shot.form_factor]),
                       [['640x480', 'wide'], ['640x480', 'wide']]);
      for (const shot of data.screenshots) {
        const picture = pngIndices(path.join(pageDir, shot.src));
        assert.equal(`${picture.width}x${picture.height}`, shot.sizes);
        assert.ok(!picture.indices.includes('?'), `${shot.src}: the game's colours only`);
        assert.ok(shot.label.length > 0);
      }
    });

    await t.test('offline: the page opens and plays from what the first visit kept', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const kept = await page.evaluate(async () => {
        const names = await caches.keys();
        return {names, files: (await (await caches.open(names[0])).keys()).map((r) => r.url)};
      });
      const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
      assert.equal(kept.names.length, 1);
      const [, build] = kept.names[0].match(/^dice-race \/ ([0-9a-f]{16})$/) ?? [];
      assert.ok(build, `named after the page's path and the build: ${kept.names[0]}`);
      assert.ok(worker.includes(`'${build}'`));
      for (const file of ['', 'index.js', 'index.wasm', 'manifest.json', 'icon-512.png', 'icon-maskable-512.png'])
        assert.ok(kept.files.includes(`${origin}/${file}`), `${file} kept`);

      server.kill();
      await context.setOffline(true);
      await page.reload();
      const {reads, shot} = touch;
      for (let i = 0; i < 4; ++i) {
        await waitForRead(page);
        await assertSamePicture(page, shot(reads[i].n), `read ${reads[i].n}, offline`);
        await typeAhead(page, reads[i].keys);
      }
      await waitForRead(page);
      await assertSamePicture(page, shot(reads[4].n), 'the first board, offline');
      assert.deepEqual(errors, []);
    });
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(touch.dir, {recursive: true, force: true});
  }
}

// The view's pixels against the screen's: where a whole factor fills 90 % of the box, each
// screen pixel is a square of that many display pixels exactly; elsewhere the view fills the
// box, and a blend between two colours lies next to one of them (one smooth step of less than
// twice leaves at most two blended pixels across an edge), but for a few at corners and thin
// strokes; the browser's own smoothing from the screen's size blurs edges far wider.
// The cases of a test that each open a page and wait out the title: a lane for every two
// processors, so that on two cores they take their turns as before and a dozen pages at once
// do not miss their time limits.
const Lanes = Math.max(1, Math.floor((os.availableParallelism?.() ?? os.cpus().length) / 2));
async function inLanes(items, run) {
  const next = items.entries();
  await Promise.all(Array.from({length: Math.min(Lanes, items.length)}, async () => {
    for (const [, item] of next) await run(item);
  }));
}

async function evenPixels(t) {
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const cases = [
      {viewport: {width: 1920, height: 1080}, deviceScaleFactor: 1, whole: 2},
      {viewport: {width: 1280, height: 720}, deviceScaleFactor: 2, whole: null},
      {viewport: {width: 1280, height: 720}, deviceScaleFactor: 1, whole: null},
      {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true, whole: null},
      {viewport: {width: 1024, height: 768}, deviceScaleFactor: 2, hasTouch: true, isMobile: true, whole: null},
    ];
    await inLanes(cases, async ({whole, ...options}) => {
      const what = `${options.viewport.width}x${options.viewport.height} at ${options.deviceScaleFactor}x`;
      const {context, page, errors} = await openPage(browser, origin, options);
      await waitForRead(page);
      const seen = await page.evaluate((palette) => {
        const view = document.getElementById('view');
        const source = document.getElementById('canvas');
        const v = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
        const s = source.getContext('2d').getImageData(0, 0, source.width, source.height).data;
        const colours = new Set(palette);
        const rgb = (d, i) => d[4 * i] << 16 | d[4 * i + 1] << 8 | d[4 * i + 2];
        // The picture's box in the view: where anything but the border's black begins.
        const fit = Math.min(view.width / 640, view.height / 480);
        const factor = Math.floor(fit);
        const wholeUsed = factor >= 1 && factor / fit >= 0.9;
        let mismatched = 0;
        // Blended pixels with no pure colour beside them, above or below, in a thousand.
        const loose = (d) => {
          const pure = (x, y) => x >= 0 && y >= 0 && x < view.width && y < view.height &&
              colours.has(rgb(d, y * view.width + x));
          let blends = 0, far = 0;
          for (let y = 0; y < view.height; ++y)
            for (let x = 0; x < view.width; ++x) {
              if (pure(x, y)) continue;
              ++blends;
              if (!pure(x - 1, y) && !pure(x + 1, y) && !pure(x, y - 1) && !pure(x, y + 1)) ++far;
            }
          return 1000 * far / Math.max(1, view.width * view.height);
        };
        let looseBlends = 0, looseSmoothed = 0;
        if (wholeUsed) {
          const left = (view.width - 640 * factor) >> 1, top = (view.height - 480 * factor) >> 1;
          for (let y = 0; y < 480 * factor; ++y)
            for (let x = 0; x < 640 * factor; ++x)
              if (rgb(v, (top + y) * view.width + left + x) !== rgb(s, Math.floor(y / factor) * 640 + Math.floor(x / factor))) ++mismatched;
        } else {
          looseBlends = loose(v);
          const smoothed = document.createElement('canvas');
          smoothed.width = view.width;
          smoothed.height = view.height;
          const c = smoothed.getContext('2d', {alpha: false});
          c.imageSmoothingEnabled = true;
          c.drawImage(source, 0, 0, view.width, view.height);
          looseSmoothed = loose(c.getImageData(0, 0, view.width, view.height).data);
        }
        const box = view.getBoundingClientRect();
        return {wholeUsed, factor, mismatched, looseBlends, looseSmoothed, width: view.width, height: view.height,
                boxWidth: box.width * devicePixelRatio, boxHeight: box.height * devicePixelRatio};
      }, Palette);
      console.log(`# ${what}: ${seen.width}x${seen.height} display pixels, ` +
                  (seen.wholeUsed ? `${seen.factor} a pixel exactly`
                                  : `sharp: ${seen.looseBlends.toFixed(2)} loose blends in a thousand pixels, ` +
                                    `${seen.looseSmoothed.toFixed(2)} smoothed from the screen's size`));
      assert.ok(Math.abs(seen.width - seen.boxWidth) <= 1 && Math.abs(seen.height - seen.boxHeight) <= 1,
                `${what}: one view pixel a display pixel`);
      assert.equal(seen.wholeUsed ? seen.factor : null, whole, what);
      if (seen.wholeUsed) assert.equal(seen.mismatched, 0, `${what}: squares of ${seen.factor}`);
      // Below twice the size the whole factor is 1, and the smooth step is all there is.
      else assert.ok(seen.looseBlends <= (seen.factor >= 2 ? seen.looseSmoothed / 4 : seen.looseSmoothed + 0.01),
                     `${what}: ${seen.looseBlends} loose blends in a thousand`);
      assert.deepEqual(errors, [], what);
      await context.close();
    });
  } finally {
    await browser.close();
    server.kill();
  }
}

// Without touch, the help under the picture wraps rather than being cut, at any width and at
// twice the zoom (a 1280x720 screen at 200 % is 640x360 of CSS pixels).
async function helpWraps(t) {
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    await inLanes([{width: 1280, height: 720}, {width: 1024, height: 768},
                   {width: 640, height: 360}, {width: 360, height: 640}], async (viewport) => {
      const what = `${viewport.width}x${viewport.height}`;
      const {context, page, errors} = await openPage(browser, origin, {viewport});
      await waitForRead(page);
      const help = await page.evaluate(() => {
        const element = document.getElementById('help');
        const r = element.getBoundingClientRect();
        const parts = Array.from(element.children).filter((c) => c.getClientRects().length > 0)
                          .map((c) => c.getBoundingClientRect());
        return {right: r.right, bottom: r.bottom, scroll: element.scrollWidth - element.clientWidth,
                partsInside: parts.every((p) => p.right <= innerWidth + 0.5 && p.bottom <= innerHeight + 0.5),
                button: document.getElementById('fullscreen').getBoundingClientRect().height};
      });
      assert.ok(help.right <= viewport.width + 0.5 && help.bottom <= viewport.height + 0.5, `${what}: on the screen`);
      assert.equal(help.scroll, 0, `${what}: nothing cut off`);
      assert.ok(help.partsInside, `${what}: every part shown`);
      assert.ok(help.button >= 44, `${what}: the button ${help.button} px high`);
      assert.deepEqual(errors, [], what);
      await context.close();
    });
  } finally {
    await browser.close();
    server.kill();
  }
}

// The live region's lines as the accessibility tree has them.
async function heard(page) {
  const snapshot = await page.getByRole('log', {name: 'Žaidimo eiga'}).ariaSnapshot();
  const lines = [];
  for (const [, text] of snapshot.matchAll(/^\s*- paragraph: (.*)$/gm))
    lines.push(text.startsWith('"') ? JSON.parse(text) : text.startsWith("'") ? text.slice(1, -1).replace(/''/g, "'") : text);
  return lines;
}

// What axe-core finds, best practice included.
async function axeFindings(page) {
  await page.addScriptTag({content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8')});
  const result = await page.evaluate(() => axe.run(document, {
    runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice']},
  }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// A whole game by keys alone, knowing only what the accessibility tree tells: the live
// region's lines, the names of the picture, the field and the buttons.
async function screenReaderGame(t) {
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const {page, errors} = await openPage(browser, origin, {viewport: {width: 1280, height: 720}},
                                          () => {
      window.keysSeen = [];
      addEventListener('keydown', (event) => keysSeen.push([event.key, event.defaultPrevented]));
    });
    await page.waitForFunction(() => window.diceRace && diceRace.said > 0);

    await t.test('one main landmark, a heading, a named picture and field, Lithuanian names', async () => {
      await page.waitForFunction(() => diceRace.waiting);
      assert.equal(await page.getByRole('main').count(), 1);
      assert.equal(await page.getByRole('heading', {level: 1}).count(), 1);
      assert.match(await page.getByRole('img').getAttribute('aria-label'), /LENKTYNĖS/);
      assert.match(await page.getByRole('textbox').getAttribute('aria-label'), /^LENKTYNĖS\. Spauskite/);
      assert.deepEqual(await heard(page), ['LENKTYNĖS. Spauskite bet kurį klavišą.']);
      assert.deepEqual(await axeFindings(page), [], 'the title');
    });

    await t.test('Tab leaves the game, and the browser keeps its shortcuts', async () => {
      const typed = await page.evaluate(() => diceRace.keysTyped);
      await page.keyboard.press('Tab');
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'text');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'text');
      // Reload, the address bar, find, print, save, the tools: as the page's handler sees them.
      const shortcuts = [['F5'], ['r', true], ['l', true], ['F6'], ['f', true], ['p', true],
                         ['s', true], ['F12'], ['I', true, true]];
      const kept = await page.evaluate((list) => list.map(([key, ctrlKey, shiftKey]) => {
        const event = new KeyboardEvent('keydown', {key, ctrlKey: !!ctrlKey, shiftKey: !!shiftKey,
                                                    cancelable: true, bubbles: true});
        document.getElementById('text').dispatchEvent(event);
        return event.defaultPrevented;
      }), shortcuts);
      assert.deepEqual(kept, shortcuts.map(() => false));
      assert.equal(await page.evaluate(() => diceRace.keysTyped), typed);
      const seen = await page.evaluate(() => keysSeen.filter(([key]) => key === 'Tab'));
      assert.deepEqual(seen, [['Tab', false], ['Tab', false]]);
      // Another Ctrl+letter is a key of the game's: Ctrl+A ends the title wait.
      await page.keyboard.press('Control+a');
      await page.waitForFunction(() => diceRace.answer === 'yesno');
      assert.match((await heard(page)).at(-1), /KOMPIUTERIS \(T\/N\)/);
      assert.deepEqual(await axeFindings(page), [], 'a question');
    });

    await t.test('a whole game played from what the tree tells', async () => {
      let last = [];
      let computer = false, board = false, lastChange = Date.now();
      for (;;) {
        const lines = await heard(page);
        if (JSON.stringify(lines) === JSON.stringify(last)) {
          assert.ok(Date.now() - lastChange < 15000, `stuck after "${last.at(-1)}"`);
          await page.waitForTimeout(30);
          continue;
        }
        const fresh = lines.slice(Math.max(0, lines.length - (lines.length - last.length > 0 ? lines.length - last.length : 1)));
        last = lines;
        lastChange = Date.now();
        const line = lines.at(-1);
        if (fresh.some((l) => /^Eilė: /.test(l))) computer = /Kompiuteris meta pats/.test(fresh.filter((l) => /^Eilė: /.test(l)).at(-1));
        if (/^Žaidimas baigtas/.test(line)) break;
        if (/KOMPIUTERIS \(T\/N\)/.test(line)) {
          await page.keyboard.press('t');
        } else if (/SKAIČIŲ/.test(line)) {
          await page.keyboard.press('1');
          await page.keyboard.press('Enter');
        } else if (/VARDAS\?/.test(line)) {
          await page.keyboard.type('Ona');
          await page.keyboard.press('Enter');
        } else if (/^DAR ŽAISITE/.test(line)) {
          await page.keyboard.press('n');
        } else if (/^LAIMĖJO ONA!|^LAIMĖJO KOMPIUTERIS!/.test(line)) {
          await page.waitForTimeout(3000); // the drive, then the fireworks wait for a key
          await page.keyboard.press(' ');
        } else if (/Spauskite bet kurį klavišą/.test(line) ||
                   (!computer && /sustabdo kauliuką|^(Pirmas|Antras) kauliukas/.test(line))) {
          if (!board && /^Eilė: /.test(line)) {
            board = true;
            assert.deepEqual(await axeFindings(page), [], 'the board');
          }
          await page.keyboard.press(' ');
        }
      }
      const told = await page.evaluate(() => diceRace.said);
      assert.ok(told > 100, `${told} lines told`);
      assert.ok(await page.getByRole('button', {name: 'Žaisti dar kartą'}).isVisible());
      assert.match(await page.getByRole('img').getAttribute('aria-label'), /^Žaidimas baigtas/);
      assert.deepEqual(errors, []);
    });
  } finally {
    await browser.close();
    server.kill();
  }
}

// ?seed= as the runner reads --seed: a number too large for a double or no number at all is
// refused with a line, and the game does not start.
async function pageSeeds(t) {
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const cases = [
      ['1e309', false], ['-1e309', false], ['abc', false], ['.', false], ['1e', false],
      ['0x10', false], ['1e-400', true], ['%2B5', true], ['5.', true], ['.5', true],
      ['12345678901234567890123', true],
    ];
    await inLanes(cases, async ([seed, plays]) => {
      const {context, page, errors} = await openPage(browser, origin, {viewport: {width: 800, height: 600}},
                                                     null, `?seed=${seed}`);
      if (plays) {
        await waitForRead(page);
      } else {
        await page.waitForFunction(() => window.diceRace && diceRace.said > 0);
        assert.match(await page.locator('#said').textContent(), /\?seed=.*(ne skaičius|per didelis)/, seed);
        await page.waitForTimeout(300);
        assert.equal(await page.evaluate(() => diceRace.firstPaint), null, `${seed}: no game`);
      }
      assert.deepEqual(errors, [], seed);
      await context.close();
    });
  } finally {
    await browser.close();
    server.kill();
  }
}

// An audio clock that stops while the speaker says it runs: the notes take their time from the
// page's clock, and the whole game plays to its end with every sample.
async function stalledAudioClock(t) {
  const touch = replayFor(TouchScript);
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const {page, errors} = await openPage(browser, origin, {viewport: {width: 800, height: 600}}, () => {
      const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime').get;
      Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
        get() { this.frozenAt ??= real.call(this); return this.frozenAt; },
      });
    });
    for (const read of touch.reads) {
      await waitForRead(page);
      await typeAhead(page, read.keys);
    }
    await page.waitForFunction(() => diceRace.ended, null, {timeout: 60000});
    assert.equal(await page.evaluate(() => diceRace.audioState()), 'running');
    const {samples} = runReplay(touch.dir, TouchScript);
    assert.equal(await page.evaluate(() => diceRace.soundSamples), samples);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(touch.dir, {recursive: true, force: true});
  }
}

// A server of the page's folders under paths of their own (/a/, /b/), that counts what it
// sends and can be slow to answer.
function startPathServer(routes) {
  const http = require('node:http');
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.json': 'application/json', '.png': 'image/png'};
  const served = {delay: 0, requests: [], bytes: 0};
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const prefix = Object.keys(routes).find((p) => url.pathname.startsWith(p));
    let file = prefix && url.pathname.slice(prefix.length);
    if (file === '') file = 'index.html';
    const full = prefix && path.join(routes[prefix], file);
    setTimeout(() => {
      if (!full || file.includes('..') || !fs.existsSync(full)) {
        response.writeHead(404);
        response.end();
        return;
      }
      const body = fs.readFileSync(full);
      served.requests.push(url.pathname);
      served.bytes += body.length;
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                               'Content-Length': body.length});
      response.end(body);
    }, served.delay);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
      resolve({server, served, origin: `http://127.0.0.1:${server.address().port}`})));
}

async function cachedAndOffline(t) {
  // A second build: the same files under another build's name.
  const other = fs.mkdtempSync(path.join(os.tmpdir(), 'dice-race-page-b-'));
  for (const file of fs.readdirSync(pageDir)) fs.copyFileSync(path.join(pageDir, file), path.join(other, file));
  const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
  const build = worker.match(/const BUILD = '([0-9a-f]{16})'/)[1];
  fs.writeFileSync(path.join(other, 'sw.js'), worker.replace(build, build.split('').reverse().join('')));
  const {server, served, origin} = await startPathServer({'/a/': pageDir, '/b/': other});
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    const context = await browser.newContext({viewport: {width: 800, height: 600}});
    const page = await context.newPage();
    // As a player comes to it: the page's own address, no query.
    const visit = async (where) => {
      await page.goto(`${origin}${where}`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await waitForRead(page);
    };

    await t.test('the first visit downloads each file once', async () => {
      await visit('/a/');
      const counts = {};
      for (const request of served.requests) counts[request] = (counts[request] || 0) + 1;
      console.log(`# first visit: ${served.requests.length} requests, ${served.bytes} bytes: ` +
                  served.requests.join(' '));
      for (const [request, count] of Object.entries(counts)) assert.equal(count, 1, `${request} ${count} times`);
      for (const file of ['/a/', '/a/index.js', '/a/index.wasm', '/a/sw.js']) assert.ok(counts[file], file);
    });

    await t.test('on a network that answers after 8 s the page shows its picture at once', async () => {
      served.delay = 8000;
      const slow = await context.newPage();
      const started = Date.now();
      await slow.goto(`${origin}/a/?seed=${Seed}`, {timeout: 20000});
      await slow.waitForFunction(() => window.diceRace && diceRace.firstPaint !== null, null, {timeout: 20000});
      const first = await slow.evaluate(() => diceRace.firstPaint);
      console.log(`# first picture after ${first.toFixed(0)} ms with an 8 s network (${Date.now() - started} ms in all)`);
      assert.ok(first < 2000, `${first} ms`);
      await slow.close();
      served.delay = 0;
    });

    await t.test('two builds on one server under /a/ and /b/ both open offline', async () => {
      await visit('/b/');
      const names = await page.evaluate(() => caches.keys());
      assert.deepEqual(names.sort(), [`dice-race /a/ ${build}`, `dice-race /b/ ${build.split('').reverse().join('')}`]);
      server.close();
      await context.setOffline(true);
      // The first in the page that visited them, the second in a tab of its own.
      await inLanes([['/a/', page], ['/b/', null]], async ([where, tab]) => {
        tab ??= await context.newPage();
        await tab.goto(`${origin}${where}?seed=${Seed}`);
        await waitForRead(tab);
        assert.equal(await tab.evaluate(() => diceRace.runs), 1, where);
      });
    });
    await context.close();
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(other, {recursive: true, force: true});
  }
}

// The title's stretches between pauses (no new picture for half a second), as painted: how
// long each took and the pictures it showed.
function slides(paints) {
  const out = [];
  let start = 0;
  for (let i = 1; i <= paints.length; ++i) {
    if (i === paints.length || paints[i][0] - paints[i - 1][0] > 500) {
      out.push({seconds: (paints[i - 1][0] - paints[start][0]) / 1000, pictures: i - start});
      start = i;
    }
  }
  return out;
}

// The page with the processor slowed down `rate` times, measured: when its first picture came,
// the title's slides, and, if asked, a die cycling for two seconds.
async function measurePace(browser, origin, rate, reads) {
  const context = await browser.newContext({viewport: {width: 800, height: 600}});
  const page = await context.newPage();
  await page.addInitScript(() => { window.diceRacePaints = true; });
  page.cdp = await context.newCDPSession(page);
  await page.cdp.send('Emulation.setCPUThrottlingRate', {rate});
  await page.goto(`${origin}/?seed=${Seed}`);
  await waitForRead(page, 60000);
  const title = await page.evaluate(() => ({first: diceRace.firstPaint, paints: diceRace.paints}));
  // The first stretch draws the title's start; the last is the picture at the wait.
  const out = {firstPaintMs: title.first,
               slides: slides(title.paints).slice(1).filter((s) => s.pictures > 1)};
  if (reads) {
    // Up to the name's Enter: then the first die cycles, waiting for its key.
    for (let i = 0; i < 3; ++i) {
      await typeAhead(page, reads[i].keys);
      await waitForRead(page);
    }
    await typeAhead(page, reads[3].keys.slice(0, reads[3].keys.findIndex((key) => key.enter) + 1));
    await page.waitForTimeout(300);
    const die = await page.evaluate(() => new Promise((resolve) => {
      const from = diceRace.paints.length;
      const frames = [];
      const tick = (time) => {
        frames.push(time);
        if (time - frames[0] < 2000) requestAnimationFrame(tick);
        else resolve({frames, paints: diceRace.paints.slice(from)});
      };
      requestAnimationFrame(tick);
    }));
    // The display's frames, counting those that a busy page let pass without a callback.
    const gaps = die.frames.slice(1).map((time, i) => time - die.frames[i]);
    const period = gaps.slice().sort((a, b) => a - b)[gaps.length >> 1];
    const shown = gaps.reduce((sum, gap) => sum + Math.max(1, Math.round(gap / period)), 0);
    const painted = die.paints.filter(([time]) => time > die.frames[0] && time <= die.frames.at(-1));
    let changed = 0;
    for (let i = 1; i < painted.length; ++i) if (painted[i][1] !== painted[i - 1][1]) ++changed;
    out.die = {frames: shown, newPictures: changed, periodMs: period};
  }
  await context.close();
  return out;
}

// The browsers play at once: they wait for no clock, only for the game's reads. The pace is
// measured after, alone.
test('the page in headless Chromium', {concurrency: true, ...browsersPart}, async (t) => {
  await Promise.all([
    t.test('the page against the runner', againstTheRunner),
    t.test('text from input methods and on-screen keyboards', textFromInputMethods),
    t.test('a phone, upright and sideways, played by touch', {concurrency: true}, phoneByTouch),
    t.test('installable, and offline after one visit', installableAndOffline),
    t.test('played with a screen reader', screenReaderGame),
    t.test('?seed= read as the runner reads it', pageSeeds),
    t.test('an audio clock that stops', stalledAudioClock),
    t.test('cached per build and per path, first on a slow network', cachedAndOffline),
    t.test('even pixels', evenPixels),
    t.test('the help wraps', helpWraps),
  ]);
});

test('a processor four times slower keeps the dice and the slides at their pace', pacePart,
     async () => {
  const touch = replayFor(TouchScript);
  const {server, origin} = await startServer(pageDir);
  const browser = await chromium.launch({executablePath: chromiumPath});
  try {
    // Both at once, each page in a context of its own: the page at full speed keeps a
    // processor busy for a few per cent of its time.
    const [normal, slow] = await Promise.all([measurePace(browser, origin, 1),
                                              measurePace(browser, origin, 4, touch.reads)]);
    console.log(`# pace: first picture after ${normal.firstPaintMs.toFixed(0)} ms ` +
                `(${slow.firstPaintMs.toFixed(0)} ms at 4x slower); slides ` +
                normal.slides.map((s) => `${s.seconds.toFixed(2)} s/${s.pictures}`).join(', ') +
                ' vs ' + slow.slides.map((s) => `${s.seconds.toFixed(2)} s/${s.pictures}`).join(', ') +
                `; die at 4x slower: ${slow.die.newPictures} new values in ${slow.die.frames} frames ` +
                `of ${slow.die.periodMs.toFixed(1)} ms`);
    assert.equal(slow.slides.length, normal.slides.length);
    slow.slides.forEach((s, i) => {
      assert.ok(Math.abs(s.seconds / normal.slides[i].seconds - 1) < 0.03, `slide ${i + 1} at its rate`);
      assert.ok(s.pictures >= normal.slides[i].pictures * 0.97, `slide ${i + 1} as smooth`);
    });
    // Every frame of the display shows the die's next value (a frame or two may slip).
    assert.ok(slow.die.frames > 100, `${slow.die.frames} frames in two seconds`);
    assert.ok(slow.die.newPictures >= slow.die.frames - 2,
              `${slow.die.newPictures} new values in ${slow.die.frames} frames`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(touch.dir, {recursive: true, force: true});
  }
});

test('the page is a few hundred kilobytes at most', browsersPart, () => {
  const files = ['index.html', 'index.js', 'index.wasm'];
  const bytes = files.reduce((sum, file) => sum + fs.statSync(path.join(pageDir, file)).size, 0);
  assert.ok(bytes < 400 * 1024, `${bytes} bytes`);
});

test('the page\'s number conversions are the host\'s',
     {skip: browsersPart.skip || !charconvHost}, () => {
  const host = execFileSync(charconvHost, {maxBuffer: 1 << 26}).toString();
  const page = execFileSync(process.execPath, [charconvPage], {maxBuffer: 1 << 26}).toString();
  assert.ok(host.length > 0);
  assert.ok(host === page, 'the same lines');
});
