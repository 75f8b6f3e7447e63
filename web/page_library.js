// The page's side of the browser backend (web/web_backend.cpp): the canvas, the waits that
// suspend the game until the browser has something for it, the speaker and the fullscreen
// switch. The page's state is window.diceRace, which the browser tests read.

mergeInto(LibraryManager.library, {
  $Page__postset: 'Page.init();',
  $Page__deps: ['dice_page_unlock_audio'],
  $Page: {
    canvas: null,      // the screen at its own size, as the game drew it
    context: null,
    image: null,
    view: null,        // what the player sees: the screen at the size of the display's pixels
    viewContext: null,
    enlarged: null,    // the screen at whole factors, for the last, smooth step
    // A blocking read's wake-up, while the game waits for a key.
    keyWaiter: null,
    // While held, the keys the game is to have wait here (as key codes: the byte, plus 0x100 for
    // an extended key) and reach it together once let go.
    held: false,
    heldKeys: [],
    audio: null,
    audioNext: 0,
    state: {
      waiting: false,    // the game waits for a key, its picture painted
      keysTyped: 0,      // keys the page has taken for the game
      keysTaken: 0,      // keys the game has been handed
      frames: 0,         // display frames the game has waited for
      soundSamples: 0,   // samples queued for the speaker
      soundHash: 0x811C9DC5, // FNV-1a of their 16-bit values, low byte first
      ended: false,
      runs: 1,           // games started from the title
      firstPaint: null,  // when the first picture was painted (ms of the page's clock)
      paints: null,      // [when, hash of the picture] for each paint, while a test asks
      answer: 'any',     // what the game waits for: any, yesno, count, name, board; ended
      said: 0,           // lines told to the live region
      tapsDropped: 0,    // taps that came while the game read no key
    },
    // The answers by number, as web/narration.h has them.
    answers: ['any', 'yesno', 'count', 'name', 'board'],
    // The notes' end on the page's own clock (seconds), should the audio clock stop.
    soundEnd: 0,

    init: function() {
      Page.canvas = document.getElementById('canvas');
      Page.context = Page.canvas.getContext('2d', {alpha: false});
      Page.view = document.getElementById('view');
      if (Page.view) {
        Page.viewContext = Page.view.getContext('2d', {alpha: false});
        if (window.ResizeObserver) new ResizeObserver(Page.fitView).observe(Page.view);
        addEventListener('resize', Page.fitView);
        Page.fitView();
      }
      const state = Page.state;
      state.audioState = function() { return Page.audio ? Page.audio.state : 'locked'; };
      // Keys typed while held reach the game together, as keys typed ahead of a busy game do.
      state.holdKeys = function(hold) {
        Page.held = hold;
        if (!hold) Page.wakeKeyWaiter();
      };
      state.toggleFullscreen = Page.toggleFullscreen;
      // A test that measures the page's pace sets diceRacePaints before the page loads.
      if (window.diceRacePaints) state.paints = [];
      window.diceRace = state;
      const button = document.getElementById('fullscreen');
      if (button) {
        button.addEventListener('click', function() {
          Page.toggleFullscreen();
          Page.focusField(); // keys stay the game's, not the button's
        });
      }
      Page.listen();
    },

    // The keys: key events wherever the page has the focus, and the text that an input method,
    // an on-screen keyboard or a paste puts into the invisible text field, which keeps the
    // focus. The game's side (web/dom_keys.h) sees that each character counts once.
    field: null,
    live: function() { return runtimeInitialized && !ABORT && !Page.state.ended; },
    setText: function(text) { stringToUTF8(text, _dice_page_event_text(), 512); },
    keyDown: function(key, modifiers) {
      if (!Page.live()) return false;
      Page.setText(key);
      return !!_dice_page_key_down(modifiers);
    },
    // Edit: 0 inserts the text, 1 a line break, 2 deletes backward.
    input: function(edit, text) {
      if (!Page.live()) return;
      const chars = Array.from(text);
      let at = 0;
      do {
        Page.setText(chars.slice(at, at + 100).join(''));
        _dice_page_input(edit);
        at += 100;
      } while (at < chars.length);
    },
    focusField: function() {
      if (Page.field && document.activeElement !== Page.field) Page.field.focus({preventScroll: true});
    },
    listen: function() {
      addEventListener('keydown', function(event) {
        const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
            (event.metaKey ? 4 : 0) | (event.repeat ? 8 : 0) |
            (event.isComposing || event.keyCode === 229 ? 16 : 0) | (event.shiftKey ? 32 : 0);
        if (Page.state.ended) {
          // Over: Enter or T starts the next game, as the button does.
          if (!(modifiers & 7) && (event.key === 'Enter' || event.key === 't' || event.key === 'T')) {
            event.preventDefault();
            if (!(modifiers & 8)) document.getElementById('again').click();
          }
          return;
        }
        if (Page.keyDown(event.key, modifiers)) event.preventDefault();
      }, true);
      addEventListener('keyup', function() {
        if (Page.live()) _dice_page_key_up();
      }, true);

      const field = Page.field = document.getElementById('text');
      if (!field) return;
      field.addEventListener('beforeinput', function(event) {
        const type = event.inputType || '';
        // A composition counts when it ends, with the text it ends with.
        if (event.isComposing || type.indexOf('Composition') >= 0) return;
        event.preventDefault(); // the field stays empty
        if (type === 'insertLineBreak' || type === 'insertParagraph') {
          Page.input(1, '');
        } else if (type === 'deleteContentBackward') {
          Page.input(2, '');
        } else if (type.startsWith('insert')) {
          let text = event.data;
          if (text == null && event.dataTransfer) text = event.dataTransfer.getData('text/plain');
          Page.input(0, text || '');
        }
      });
      field.addEventListener('compositionend', function(event) {
        Page.input(0, event.data || '');
        field.value = '';
      });
      // Whatever a browser put into the field without asking first.
      field.addEventListener('input', function(event) {
        if (!event.isComposing) field.value = '';
      });
      // Back to the field when the focus falls to nothing on the page; not when Tab took it
      // elsewhere, nor out of the page.
      field.addEventListener('blur', function() {
        setTimeout(function() {
          if (document.hasFocus() && (!document.activeElement || document.activeElement === document.body))
            Page.focusField();
        }, 0);
      });
      addEventListener('focus', Page.focusField);
      document.addEventListener('fullscreenchange', Page.focusField);
      Page.focusField();
      Page.listenToTouch();
    },

    // A key pressed and released at once, as a tap or an on-screen key gives it. The game
    // drops a tap that comes while it reads no key.
    press: function(key) {
      if (!Page.live()) return;
      const typed = Page.state.keysTyped;
      Page.keyDown(key, 64);
      if (Page.state.keysTyped === typed && !Page.held) Page.state.tapsDropped++;
      if (Page.live()) _dice_page_key_up();
    },
    // With touch: a tap on the picture is a blank, the on-screen keys are theirs, and one of
    // them opens the system's keyboard on the text field, for names.
    listenToTouch: function() {
      // A touch's pointerdown may not open the speaker; the end of a tap may.
      const unlock = function() { if (Page.live()) _dice_page_unlock_audio(); };
      addEventListener('pointerup', unlock, true);
      addEventListener('touchend', unlock, true);
      const screen = document.getElementById('screen');
      // A tap or a click on the picture is a blank.
      screen.addEventListener('pointerdown', function(event) {
        if (event.target.closest && event.target.closest('#ended')) return;
        if (event.pointerType === 'mouse' && event.button !== 0) return;
        event.preventDefault(); // no focus change, no selection, no zoom
        Page.press(' ');
      });
      const keys = document.getElementById('keys');
      if (!keys) return;
      for (const button of keys.querySelectorAll('button')) {
        // The text field keeps the focus.
        button.addEventListener('pointerdown', function(event) { event.preventDefault(); });
        button.addEventListener('click', function() {
          if (Page.state.ended) return;
          if (button.dataset.key) {
            Page.press(button.dataset.key);
          } else {
            Page.systemKeyboard(Page.field.inputMode !== 'text'); // opens it, or puts it away
          }
          Page.focusField();
        });
      }
    },

    // The read wakes at the display's next frame, so that its answer is drawn before it is
    // shown.
    wakeKeyWaiter: function() {
      if (!Page.keyWaiter || Page.held) return;
      const wake = Page.keyWaiter;
      Page.keyWaiter = null;
      requestAnimationFrame(function(time) {
        Page.state.waiting = false;
        wake(time / 1000);
      });
    },

    // The view's pixels are the display's own, so that the browser scales nothing. Its box is the
    // largest 4:3 one that fits, in CSS, and never changes by a script: nothing moves.
    fitView: function() {
      const view = Page.view;
      const ratio = window.devicePixelRatio || 1;
      const rect = view.getBoundingClientRect();
      const width = Math.max(1, Math.round(rect.width * ratio));
      const height = Math.max(1, Math.round(rect.height * ratio));
      if (view.width !== width || view.height !== height) {
        view.width = width;
        view.height = height;
      }
      Page.drawView();
    },

    // The screen into the view as the window draws it. A whole number of display pixels for each
    // of the 640x480 screen's, where that fills at least 90 % of the box, with black around;
    // elsewhere the whole box: first enlarged by the largest whole factors, pixel for pixel, then
    // one smooth step for what remains, so that every pixel keeps its edges.
    drawView: function() {
      const view = Page.view, source = Page.canvas, context = Page.viewContext;
      if (!view || !context) return;
      const fit = Math.min(view.width / 640, view.height / 480);
      const whole = Math.floor(fit);
      let width = view.width, height = view.height;
      if (whole >= 1 && whole / fit >= 0.9) {
        width = 640 * whole;
        height = 480 * whole;
      }
      const left = (view.width - width) >> 1, top = (view.height - height) >> 1;
      context.fillStyle = '#000';
      if (left > 0 || top > 0) context.fillRect(0, 0, view.width, view.height);
      const fx = Math.max(1, Math.floor(width / source.width));
      const fy = Math.max(1, Math.floor(height / source.height));
      context.imageSmoothingEnabled = false;
      if (fx * source.width === width && fy * source.height === height) {
        context.drawImage(source, left, top, width, height);
        return;
      }
      let enlarged = Page.enlarged;
      if (!enlarged) enlarged = Page.enlarged = document.createElement('canvas');
      if (enlarged.width !== source.width * fx || enlarged.height !== source.height * fy) {
        enlarged.width = source.width * fx;
        enlarged.height = source.height * fy;
      }
      const step = enlarged.getContext('2d', {alpha: false});
      step.imageSmoothingEnabled = false;
      step.drawImage(source, 0, 0, enlarged.width, enlarged.height);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = 'low'; // linear
      context.drawImage(enlarged, left, top, width, height);
    },

    // The system's keyboard types into the text field while its input mode is text.
    systemKeyboard: function(open) {
      const field = Page.field;
      if (!field || (field.inputMode === 'text') === open) return;
      field.inputMode = open ? 'text' : 'none';
      const button = document.getElementById('keyboard');
      if (button) button.setAttribute('aria-pressed', String(open));
      // A field takes a new input mode when it gains the focus.
      if (document.activeElement === field) {
        field.blur();
        field.focus({preventScroll: true});
      }
    },

    // What the game waits for decides the keys on the screen and the names of the picture and
    // of the text field.
    setAnswer: function(answer, line) {
      Page.state.answer = answer;
      document.documentElement.dataset.answer = answer;
      const canvas = Page.view || Page.canvas;
      const named = {
        any: 'Žaidimo vaizdas: ', yesno: 'Klausimas: ', count: 'Klausimas: ', name: 'Klausimas: ',
        board: 'Lenktynių trasa: ', ended: 'Žaidimas baigtas: ',
      }[answer];
      if (canvas) canvas.setAttribute('aria-label', named + line);
      if (Page.field && answer !== 'ended') Page.field.setAttribute('aria-label', line);
      for (const button of document.querySelectorAll('#keys button')) {
        if (answer === 'ended') button.setAttribute('aria-disabled', 'true');
        else button.removeAttribute('aria-disabled');
      }
      if (answer === 'name') Page.systemKeyboard(true);
      else if (answer !== 'ended') Page.systemKeyboard(false);
    },

    // A line for the live region, which keeps the last few, and for the line of large text.
    say: function(line, answer) {
      const log = document.getElementById('said');
      if (log) {
        const p = document.createElement('p');
        p.textContent = line;
        log.appendChild(p);
        while (log.childElementCount > 8) log.firstElementChild.remove();
      }
      Page.state.said++;
      Page.echo(line);
      Page.setAnswer(answer, line);
    },
    echo: function(line) {
      const shown = document.getElementById('line');
      if (shown) shown.textContent = line;
    },

    // After one visit the page opens and plays with no network (sw.js keeps its files). The
    // worker is asked for once the page has shown its first picture, so that it finds every
    // file of the page in the browser's hands and downloads none a second time.
    keepOffline: function() {
      if (!('serviceWorker' in navigator)) return;
      const register = function() {
        navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(function() {});
      };
      if (document.readyState === 'complete') setTimeout(register, 0);
      else addEventListener('load', register, {once: true});
    },

    toggleFullscreen: function() {
      const screen = document.getElementById('screen');
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (screen.requestFullscreen) {
        screen.requestFullscreen().catch(function() {});
      }
    },
  },

  dice_page_paint__deps: ['$Page'],
  dice_page_paint: function(rgba, width, height) {
    const canvas = Page.canvas;
    if (canvas.width !== width || canvas.height !== height || !Page.image) {
      canvas.width = width;
      canvas.height = height;
      Page.image = Page.context.createImageData(width, height);
    }
    Page.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    Page.context.putImageData(Page.image, 0, 0);
    Page.drawView();
    const now = performance.now();
    if (Page.state.firstPaint === null) {
      Page.state.firstPaint = now;
      Page.keepOffline();
    }
    if (Page.state.paints) {
      let hash = 0x811C9DC5;
      for (let i = rgba >> 2, end = i + width * height; i < end; ++i)
        hash = Math.imul(hash ^ HEAPU32[i], 0x01000193);
      Page.state.paints.push([now, hash >>> 0]);
    }
  },

  dice_page_wait_frame__deps: ['$Page'],
  dice_page_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function(time) {
        Page.state.frames++;
        wakeUp(time / 1000);
      });
    });
  },

  dice_page_wait_key__deps: ['$Page'],
  dice_page_wait_key: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Page.keyWaiter = wakeUp;
      Page.state.waiting = true;
      if (Page.state.keysTyped > Page.state.keysTaken) Page.wakeKeyWaiter();
    });
  },

  // Held, or let go but not yet taken: a key typed now goes after those.
  dice_page_keys_held__deps: ['$Page'],
  dice_page_keys_held: function() { return Page.held || Page.heldKeys.length > 0; },

  dice_page_hold_key__deps: ['$Page'],
  dice_page_hold_key: function(code) {
    Page.heldKeys.push(code);
    Page.state.keysTyped++;
    Page.wakeKeyWaiter();
  },

  dice_page_released_key__deps: ['$Page'],
  dice_page_released_key: function() {
    if (Page.held || Page.heldKeys.length === 0) return -1;
    return Page.heldKeys.shift();
  },

  dice_page_key_typed__deps: ['$Page'],
  dice_page_key_typed: function(count) {
    Page.state.keysTyped += count;
    Page.wakeKeyWaiter();
  },

  dice_page_keys_taken__deps: ['$Page'],
  dice_page_keys_taken: function(count) { Page.state.keysTaken += count; },

  // Called from a key event, which is what lets a page start its sound. Opening it makes no
  // sound of its own.
  dice_page_unlock_audio__deps: ['$Page'],
  dice_page_unlock_audio: function() {
    if (Page.audio) {
      if (Page.audio.state === 'suspended') Page.audio.resume().catch(function() {});
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      Page.audio = new Context({sampleRate: 44100});
    } catch (e) {
      try { Page.audio = new Context(); } catch (e2) { return; }
    }
    Page.audio.resume().catch(function() {});
  },

  // Queues the samples just after those already queued, and returns the seconds still to be
  // heard; -1 while there is no speaker to hear them.
  dice_page_sound__deps: ['$Page', 'dice_page_sound_ahead'],
  dice_page_sound: function(samples, count, rate) {
    const audio = Page.audio;
    if (!audio || audio.state !== 'running' || count <= 0) return -1;
    const buffer = audio.createBuffer(1, count, rate);
    const data = buffer.getChannelData(0);
    const first = samples >> 1;
    let hash = Page.state.soundHash;
    for (let i = 0; i < count; ++i) {
      const sample = HEAP16[first + i];
      data[i] = sample / 32768;
      hash = Math.imul(hash ^ (sample & 255), 0x01000193);
      hash = Math.imul(hash ^ (sample >> 8 & 255), 0x01000193);
    }
    Page.state.soundHash = hash >>> 0;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    // After a silence, a little ahead of the speaker, so that the first note is not cut.
    const start = Math.max(Page.audioNext, audio.currentTime + 0.01);
    source.start(start);
    Page.audioNext = start + count / rate;
    Page.soundEnd = Math.max(Page.soundEnd, performance.now() / 1000 + 0.01) + count / rate;
    Page.state.soundSamples += count;
    return _dice_page_sound_ahead();
  },

  // What is still to be heard, by the audio clock; but never much more than the page's own
  // clock says, so that an audio clock that stops while it says it runs cannot hold the notes.
  dice_page_sound_ahead__deps: ['$Page'],
  dice_page_sound_ahead: function() {
    const audio = Page.audio;
    if (!audio || audio.state !== 'running') return 0;
    const byPage = Page.soundEnd - performance.now() / 1000;
    return Math.max(0, Math.min(Page.audioNext - audio.currentTime, byPage + 0.1));
  },

  dice_page_toggle_fullscreen__deps: ['$Page'],
  dice_page_toggle_fullscreen: function() { Page.toggleFullscreen(); },

  dice_page_time_of_day: function() {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
        Math.floor(now.getMilliseconds() / 10) / 100;
  },

  // ?seed=N, a decimal number read as the runner reads its --seed: to the nearest double, 0 for
  // one too small; refused (an infinity, and a line on the page) when it is no number or too
  // large for a double. NaN without one. A + stays a sign, as on the runner's command line.
  dice_page_seed__deps: ['$Page'],
  dice_page_seed: function() {
    let seed = null;
    for (const part of location.search.slice(1).split('&')) {
      if (part.startsWith('seed=')) {
        try { seed = decodeURIComponent(part.slice(5)); } catch (e) { seed = part.slice(5); }
        break;
      }
    }
    if (seed === null) return NaN;
    let why = null;
    if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(seed)) why = 'ne skaičius';
    else if (!Number.isFinite(Number(seed))) why = 'per didelis skaičius';
    if (why === null) return Number(seed);
    if (!Page.state.refused) {
      Page.state.refused = true;
      Page.say('Adreso ?seed=' + JSON.stringify(seed) + ': ' + why + '; žaidimas nepradėtas.', 'ended');
    }
    return Infinity;
  },

  dice_page_ended__deps: ['$Page'],
  dice_page_ended: function() {
    Page.state.ended = true;
    Page.state.waiting = false;
    const notice = document.getElementById('ended');
    if (notice) notice.hidden = false;
    Page.say('Žaidimas baigtas. Žaisti dar kartą: mygtukas, Enter arba T.', 'ended');
  },

  dice_page_say__deps: ['$Page'],
  dice_page_say: function(text, answer) {
    Page.say(UTF8ToString(text), Page.answers[answer] || 'any');
  },

  dice_page_echo__deps: ['$Page'],
  dice_page_echo: function(text) { Page.echo(UTF8ToString(text)); },

  // The game is over; the page's button starts the next from the title.
  dice_page_wait_new_run__deps: ['$Page'],
  dice_page_wait_new_run: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      const button = document.getElementById('again');
      const notice = document.getElementById('ended');
      const start = function() {
        if (notice) notice.hidden = true;
        // What was typed while the game was over is not the new game's.
        Page.heldKeys = [];
        Page.state.keysTaken = Page.state.keysTyped;
        Page.state.ended = false;
        Page.state.runs++;
        Page.say('Naujas žaidimas: LENKTYNĖS.', 'any');
        Page.focusField();
        requestAnimationFrame(function() { wakeUp(0); });
      };
      if (button) {
        button.addEventListener('click', start, {once: true});
        button.focus({preventScroll: true});
      }
      Page.systemKeyboard(false);
    });
  },
});
