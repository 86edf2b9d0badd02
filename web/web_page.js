// The page around the viewer: it loads the WebAssembly module, gives it the
// files (from the picker, a drop or the page's ?file= parameter) and the
// keys, and shows what the viewer draws in the canvas. The module calls the
// functions of zantPage (web_device.cpp, web_main.cpp).
'use strict';

var zantPage = (function () {
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const context = canvas.getContext('2d');
  const counter = document.getElementById('counter');
  const strip = document.getElementById('strip');
  const stage = document.getElementById('stage');
  const messageLine = document.getElementById('message');
  const params = new URLSearchParams(location.search);

  // The screen is shown 640 x 480 per scale step (EGA's 350 rows stretched
  // to 4:3, a text screen 16 rows per line), framed in the border colour,
  // at the largest whole number of device pixels that fits, as the window.
  const kPictureWidth = 640;
  const kPictureHeight = 480;
  const kFrame = 8;
  const kToneVolume = 0.05;
  // A smooth modern screen is drawn at 4 x 4 times its size, 4 bytes a
  // pixel: above this many pixels (about 120 MiB drawn) it is drawn sharp.
  const kSmoothPixelsMax = 1600 * 1200;

  // The key names of key scripts, as PC keys: character low, scan code high.
  const kNamedKeys = {
    'Enter': 0x1C0D, 'Space': 0x3920, 'Esc': 0x011B,
    'KP+': 0x4E2B, 'KP-': 0x4A2D,
    'Up': 0x4800, 'Down': 0x5000, 'Left': 0x4B00, 'Right': 0x4D00,
    'Home': 0x4700, 'End': 0x4F00, 'PgUp': 0x4900, 'PgDn': 0x5100, 'F1': 0x3B00,
    'BackSpace': 0x0E08,
  };
  // The pointer's commands (zant_pointer) and the fractions of the screen
  // they are given in.
  const kPointerZoomIn = 0;
  const kPointerZoomOut = 1;
  const kPointerMove = 2;
  const kPointerWhole = 65536;
  const kDragStart = 4;  // CSS pixels the pointer goes before a press is a drag
  const kThumbnailWidth = 160;
  const kThumbnailHeight = 120;
  const kThumbnailsMost = 200;
  // KeyboardEvent.key of the keys that type no character.
  const kEventKeys = {
    'Enter': 0x1C0D, 'Escape': 0x011B, 'Backspace': 0x0E08,
    'ArrowUp': 0x4800, 'ArrowDown': 0x5000, 'ArrowLeft': 0x4B00, 'ArrowRight': 0x4D00,
    'Home': 0x4700, 'End': 0x4F00, 'PageUp': 0x4900, 'PageDown': 0x5100,
    'Insert': 0x5200, 'Delete': 0x5300, 'Clear': 0x4C00,
    'F1': 0x3B00, 'F2': 0x3C00, 'F3': 0x3D00, 'F4': 0x3E00, 'F6': 0x4000,
    'F7': 0x4100, 'F8': 0x4200, 'F9': 0x4300, 'F10': 0x4400,
  };

  let module = null;
  let device = 0;          // the running viewer's device; 0 between runs
  let running = false;
  let keyResolve = null;   // wakes the viewer's key wait
  let pendingRun = null;   // the run to start when the current one has ended
  let files = [];          // [{name, path}] of the last files opened
  let counts = new Map();  // shown name -> pictures
  let shownFile = '';
  let shownBase = 'picture';
  let picture = 0;
  let waits = 0;
  let idle = false;
  let ended = false;
  let screenWidth = 640;
  let screenHeight = 480;
  let startTime = performance.now();
  let firstPictureMs = -1;
  let runStartTime = performance.now();
  let runFirstWaitMs = -1;  // from the start of the run in progress or last
  let audio = null;
  let oscillator = null;
  let scriptKeys = params.get('keys') || '';
  let lastStatus = 0;
  // The modern screen of the runs: {width, height, smooth} in device
  // pixels, or null for the 16-colour screen.
  let modern = null;

  function message(text) { messageLine.textContent = text; }

  // --- the canvas -------------------------------------------------------------

  // The canvas's box for a screen of 640 columns and `shownHeight` rows, in
  // device pixels: {width, height, border}.
  function screenBox(shownHeight) {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = Math.max(1, document.documentElement.clientWidth - 8) * ratio;
    const roomHeight = Math.max(1, window.innerHeight - 150) * ratio;
    let scale = Math.floor(Math.min(roomWidth / (kPictureWidth + 2 * kFrame),
                                    roomHeight / (Math.min(shownHeight, kPictureHeight) + 2 * kFrame)));
    let width, height, border;
    if (scale >= 1) {
      width = kPictureWidth * scale;
      height = shownHeight * scale;
      border = kFrame * scale;
    } else {
      // Too small for one screen pixel per device pixel: the largest 4:3
      // rectangle that fits.
      width = Math.max(64, roomWidth - 2 * kFrame);
      height = width * shownHeight / kPictureWidth;
      border = kFrame;
    }
    return {width: width, height: height, border: border};
  }

  // The room the modern screen has: the width of the page and the height
  // from the stage to the window's foot, less the strip of pictures, in
  // device pixels (the canvas is drawn one pixel a device pixel).
  function modernArea() {
    const ratio = window.devicePixelRatio || 1;
    const top = Math.max(0, stage.getBoundingClientRect().top + window.scrollY);
    const stripRoom = kThumbnailHeight * 0.75 + 40;
    const width = Math.max(64, document.documentElement.clientWidth - 2 * kFrame - 8);
    const height = Math.max(48, window.innerHeight - top - stripRoom - 2 * kFrame - 8);
    return {width: Math.max(1, Math.round(width * ratio)), height: Math.max(1, Math.round(height * ratio))};
  }

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    let box;
    if (modern && screenWidth === modern.width && screenHeight === modern.height) {
      // The modern screen one canvas pixel a device pixel, as long as it
      // fits; after the window shrinks, scaled down until the next run
      // draws it at the new size.
      const room = modernArea();
      const fit = Math.min(1, room.width / modern.width, room.height / modern.height);
      box = {width: modern.width * fit, height: modern.height * fit, border: kFrame * (window.devicePixelRatio || 1)};
      canvas.classList.add('modern');
    } else {
      box = screenBox(screenHeight === 350 ? kPictureHeight : screenHeight);
      canvas.classList.remove('modern');
    }
    const width = box.width;
    const height = box.height;
    const border = box.border;
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    frame.style.padding = (border / ratio) + 'px';
  }

  function showFrame(rgba, width, height, red, green, blue) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      screenWidth = width;
      screenHeight = height;
      layout();
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
    frame.style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
  }

  // --- what the viewer says -------------------------------------------------------

  function showCounter() {
    let text = shownFile;
    if (picture > 0) {
      const count = counts.get(shownFile) || 0;
      text += ' - picture ' + picture + (count >= picture ? ' of ' + count : '');
    }
    counter.textContent = text;
    document.title = shownFile ? 'ZANT - ' + text : 'ZANT';
  }

  function fileShown(name) {
    if (name !== shownFile) showThumbnails(name);
    shownFile = name;
    const dot = name.lastIndexOf('.');
    shownBase = (dot > 0 ? name.substring(0, dot) : name).toLowerCase();
    picture = 0;
    message('');
    showCounter();
  }

  function pictureShown(number) {
    picture = number;
    markThumbnail(number);
    if (firstPictureMs < 0) firstPictureMs = performance.now() - startTime;
    showCounter();
  }

  // Said in the message line just above the canvas, which stays the picture
  // as zant-export writes it.
  function fileCutShort(number) {
    if (number > 0) pictureShown(number);
    message(number > 0
      ? shownFile + ' ends early: picture ' + number + ' is shown as far as it goes'
      : shownFile + ' ends early: the file ends before its END METAFILE');
  }

  function waiting(number, isIdle) {
    if (runFirstWaitMs < 0) runFirstWaitMs = performance.now() - runStartTime;
    waits = number;
    idle = isIdle;
    if (typeof zantPage.onWait === 'function') zantPage.onWait(number);
    if (window.zantObjects) zantObjects.waiting(shownFile, picture, isIdle);
  }

  function keyAwaited(resolve) {
    keyResolve = resolve;
  }

  function wake() {
    const resolve = keyResolve;
    keyResolve = null;
    idle = false;
    if (resolve) resolve();
  }

  function runStarted(pointer) {
    device = pointer;
    running = true;
    ended = false;
  }

  // The viewer's own end of the run, inside the module: only noted. The
  // next run starts when the module's call has returned (finishRun).
  function runEnded(status) {
    device = 0;
    idle = false;
    tone(0);
    lastStatus = status;
  }

  function finishRun() {
    running = false;
    ended = true;
    device = 0;
    if (pendingRun) {
      const next = pendingRun;
      pendingRun = null;
      next();
      return;
    }
    if (!messageLine.textContent) {
      message(lastStatus === 0 ? 'The viewer has ended: open a file, or Show again.'
                               : 'The viewer has ended (status ' + lastStatus + ').');
    }
  }

  // --- the strip of pictures --------------------------------------------------

  // The file shown's pictures, drawn small by the module (zant_thumbnails)
  // once the run waits; a click shows that picture.
  function showThumbnails(name) {
    strip.textContent = '';
    const file = files.find(function (f) { return f.name.toUpperCase() === name.toUpperCase(); });
    if (!file || !module) return;
    setTimeout(function () {
      if (shownFile !== name) return;
      const size = module.lengthBytesUTF8(file.path) + 1;
      const text = module._malloc(size);
      module.stringToUTF8(file.path, text, size);
      module._zant_thumbnails(text, kThumbnailWidth, kThumbnailHeight, kThumbnailsMost);
      module._free(text);
      markThumbnail(picture);
    }, 0);
  }

  function thumbnail(number, rgba, width, height) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.picture = number;
    button.title = 'picture ' + number;
    const small = document.createElement('canvas');
    small.width = width;
    small.height = height;
    small.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
    const label = document.createElement('span');
    label.textContent = number;
    button.appendChild(small);
    button.appendChild(label);
    button.addEventListener('click', function () {
      showPicture(number);
      frame.focus();
    });
    strip.appendChild(button);
  }

  function markThumbnail(number) {
    for (const button of strip.children) {
      const current = Number(button.dataset.picture) === number;
      button.classList.toggle('current', current);
      if (current && button.scrollIntoView) button.scrollIntoView({block: 'nearest', inline: 'nearest'});
    }
  }

  function showPicture(number) {
    if (!running || !device) return;
    module._zant_show_picture(device, number);
    wake();
  }

  // --- the pointer on the picture -----------------------------------------------

  // The one place that turns a pointer's place into a point of the picture:
  // fractions of the screen (kPointerWhole the whole width or height, y
  // down), as the module's pointer commands take them.
  // The place is taken to the nearest edge between the screen's pixels.
  function screenPoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = box.width > 0 ? (event.clientX - box.left) / box.width : 0.5;
    const y = box.height > 0 ? (event.clientY - box.top) / box.height : 0.5;
    const snap = function (f, pixels) { return Math.round(Math.min(1, Math.max(0, f)) * pixels) / pixels; };
    return {x: Math.round(snap(x, canvas.width) * kPointerWhole),
            y: Math.round(snap(y, canvas.height) * kPointerWhole)};
  }

  function pointerCommand(kind, x, y) {
    if (window.zantObjects) zantObjects.keyTyped(0);
    if (!running || !device) return;
    module._zant_pointer(device, kind, x, y);
    wake();
  }

  let press = null;  // {id, x, y, point, dragging} while a button is down

  function onWheel(event) {
    if (!running || !device || event.deltaY === 0) return;
    event.preventDefault();
    const point = screenPoint(event);
    pointerCommand(event.deltaY < 0 ? kPointerZoomIn : kPointerZoomOut, point.x, point.y);
  }

  function onPointerDown(event) {
    if (event.button !== 0) return;
    press = {id: event.pointerId, x: event.clientX, y: event.clientY, point: screenPoint(event),
             dragging: false};
    if (canvas.setPointerCapture) canvas.setPointerCapture(event.pointerId);
    frame.focus();
  }

  function onPointerMove(event) {
    if (!press || event.pointerId !== press.id) return;
    if (!press.dragging) {
      if (Math.abs(event.clientX - press.x) < kDragStart && Math.abs(event.clientY - press.y) < kDragStart) return;
      press.dragging = true;
      canvas.classList.add('dragging');
    }
    const point = screenPoint(event);
    const dx = point.x - press.point.x;
    const dy = point.y - press.point.y;
    press.point = point;
    if (dx !== 0 || dy !== 0) pointerCommand(kPointerMove, dx, dy);
  }

  function onPointerUp(event) {
    if (!press || event.pointerId !== press.id) return;
    const clicked = !press.dragging;
    const point = screenPoint(event);
    press = null;
    canvas.classList.remove('dragging');
    if (clicked && !(window.zantObjects && zantObjects.clicked(event))) onPictureClick(point);
  }

  // A click on the picture that did not drag: the next picture, as Space.
  function onPictureClick(point) {
    void point;
    typeKey(kNamedKeys['Space']);
  }

  // The canvas's area changed: a modern screen is drawn again at its size
  // at the picture's end.
  let resizeTimer = 0;
  function followSize() {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      if (!modern || !running || !device) return;
      const box = modernArea();
      if (box.width === modern.width && box.height === modern.height) return;
      modern = {width: box.width, height: box.height, smooth: modern.smooth};
      module._zant_resize(device, box.width, box.height);
      wake();
    }, 150);
  }

  // --- the speaker --------------------------------------------------------------

  function tone(hertz) {
    if (oscillator) {
      oscillator.stop();
      oscillator.disconnect();
      oscillator = null;
    }
    if (hertz <= 0) return;
    try {
      if (!audio) audio = new (window.AudioContext || window.webkitAudioContext)();
      if (audio.state === 'suspended') audio.resume();
      const gain = audio.createGain();
      gain.gain.value = kToneVolume;
      gain.connect(audio.destination);
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hertz;
      oscillator.connect(gain);
      oscillator.start();
    } catch (e) {
      oscillator = null;  // no sound: the beep is silent
    }
  }

  // --- keys ---------------------------------------------------------------------

  function typeKey(key) {
    if (window.zantObjects) zantObjects.keyTyped(key);
    if (!running || !device) return;
    module._zant_type_key(device, key);
    wake();
  }

  function typeCharacter(code) {
    if (window.zantObjects) zantObjects.keyTyped(code);
    if (!running || !device) return;
    module._zant_type_character(device, code);
    wake();
  }

  function typeNamed(name) {
    if (kNamedKeys[name] !== undefined) typeKey(kNamedKeys[name]);
    else typeCharacter(name.charCodeAt(0));
  }

  function onKeyDown(event) {
    const target = event.target;
    if (target && (target.tagName === 'SELECT' ||
                   (target.tagName === 'INPUT' && target.type !== 'checkbox'))) return;
    if (event.altKey || event.metaKey) return;
    let handled = true;
    if (event.code === 'NumpadAdd') {
      typeKey(0x4E2B);
    } else if (event.code === 'NumpadSubtract') {
      typeKey(0x4A2D);
    } else if (event.ctrlKey) {
      // Ctrl+J is line feed; other control keys stay the browser's.
      if (event.key === 'j' || event.key === 'J') {
        if (running && device) { module._zant_type_control(device, 106); wake(); }
      } else {
        handled = false;
      }
    } else if (kEventKeys[event.key] !== undefined) {
      typeKey(kEventKeys[event.key]);
    } else if (event.key.length === 1 && event.key.charCodeAt(0) >= 32 &&
               event.key.charCodeAt(0) < 127) {
      typeCharacter(event.key.charCodeAt(0));
    } else {
      handled = false;
    }
    if (handled) event.preventDefault();
  }

  // --- runs ---------------------------------------------------------------------

  function viewerOptions() {
    const options = [];
    for (const box of document.querySelectorAll('#options input[data-option]')) {
      if (box.checked) options.push(box.dataset.option);
    }
    const charset = document.getElementById('charset').value;
    if (charset) options.push(charset);
    const discrimination = document.getElementById('discrimination').value.trim();
    if (/^[0-9]{1,2}$/.test(discrimination)) options.push('-v' + discrimination);
    const font = document.getElementById('font').value.trim();
    if (/^[0-9]{1,2}$/.test(font)) options.push('-x' + font);
    return options;
  }

  // Runs the viewer on the files opened last (ending the run in progress
  // first).
  function run() {
    if (!module) return;
    if (running) {
      pendingRun = run;
      if (device) module._zant_stop(device);
      wake();
      return;
    }
    const args = viewerOptions().concat(files.map(function (f) { return f.path; }));
    const screen = modernScreen();
    const keys = scriptKeys;
    scriptKeys = '';  // the script answers the first run only
    const adapter = document.getElementById('adapter').value;
    message('');
    shownFile = '';
    picture = 0;
    waits = 0;
    runStartTime = performance.now();
    runFirstWaitMs = -1;
    showCounter();
    running = true;
    ended = false;
    const hidden = window.zantObjects ? zantObjects.runStarts(files, viewerOptions(), adapter, screen) : '';
    Promise.resolve(module.ccall('zant_run', 'number',
                                 ['string', 'string', 'string', 'number', 'number', 'number', 'string'],
                                 [args.join('\n'), adapter, keys, screen ? screen.width : 0,
                                  screen ? screen.height : 0, screen && screen.smooth ? 1 : 0, hidden],
                                 {async: true}))
      .catch(function (error) { message('The viewer stopped: ' + error); })
      .then(finishRun);
  }

  // A name the viewer takes as one plain file name: no directory, no
  // wildcard, not an option.
  function safeName(name, taken) {
    let base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._+ -]/g, '_').replace(/^-/, '_');
    if (!base || base === '.' || base === '..') base = 'file.cgm';
    let candidate = base;
    for (let n = 2; taken.has(candidate.toUpperCase()); ++n) candidate = n + '-' + base;
    taken.add(candidate.toUpperCase());
    return candidate;
  }

  function clearFiles() {
    const fs = module.FS;
    try {
      for (const entry of fs.readdir('/files')) {
        if (entry !== '.' && entry !== '..') fs.unlink('/files/' + entry);
      }
    } catch (e) {
      fs.mkdir('/files');
    }
  }

  // Called directly, not through ccall: while a run sleeps in a key wait,
  // ccall would take this call for one that sleeps too.
  function countPictures(path, shown) {
    const size = module.lengthBytesUTF8(path) + 1;
    const text = module._malloc(size);
    module.stringToUTF8(path, text, size);
    counts.set(shown, module._zant_count_pictures(text));
    module._free(text);
  }

  // items: [{name, bytes (Uint8Array)}], or a name alone for one that could
  // not be read (the viewer then says it is not found).
  function openFiles(items) {
    clearFiles();
    counts = new Map();
    files = [];
    const taken = new Set();
    for (const item of items) {
      const name = safeName(item.name, taken);
      const path = '/files/' + name;
      if (item.bytes) {
        module.FS.writeFile(path, item.bytes);
        countPictures(path, name);
      }
      files.push({name: name, path: path});
    }
    run();
  }

  function openSample() {
    counts = new Map();
    files = [{name: 'sample.cgm', path: '/samples/sample.cgm'}];
    countPictures('/samples/sample.cgm', 'sample.cgm');
    run();
  }

  function readFileList(list) {
    const reads = Array.from(list).map(function (file) {
      return file.arrayBuffer().then(function (buffer) {
        return {name: file.name, bytes: new Uint8Array(buffer)};
      });
    });
    Promise.all(reads).then(function (items) { if (items.length) openFiles(items); });
  }

  function openFromAddress(name) {
    fetch(name).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (buffer) {
      openFiles([{name: decodeURIComponent(name), bytes: new Uint8Array(buffer)}]);
    }).catch(function (error) {
      openFiles([{name: decodeURIComponent(name)}]);
      message('cannot read ' + name + ': ' + error.message +
              (location.protocol === 'file:'
                ? ' (a page opened from a file reads no other file: use the file picker)' : ''));
    });
  }

  // Saves the screen as it is, one pixel a screen pixel, as zant-export
  // names its pictures.
  function savePicture() {
    const number = String(Math.max(picture, 1)).padStart(3, '0');
    canvas.toBlob(function (blob) {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = shownBase + '-' + number + '.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    }, 'image/png');
  }

  // The modern screen of the next run, as the switches say: true colour at
  // the size the canvas takes on the page (the 4:3 box the 16-colour screen
  // is shown in), in device pixels; null when the switch is off.
  function modernScreen() {
    if (!document.getElementById('modern').checked) {
      modern = null;
      return null;
    }
    const box = modernArea();
    const width = box.width;
    const height = box.height;
    const smoothBox = document.getElementById('smooth');
    const smooth = smoothBox.checked && width * height <= kSmoothPixelsMax;
    modern = {width: width, height: height, smooth: smooth};
    return modern;
  }

  function showModernSwitches() {
    const on = document.getElementById('modern').checked;
    const smoothBox = document.getElementById('smooth');
    smoothBox.disabled = !on;
    const box = screenBox(kPictureHeight);
    document.getElementById('smooth-note').textContent =
      box.width * box.height > kSmoothPixelsMax ? ' (not at this canvas size: drawn sharp)' : '';
  }

  // --- start --------------------------------------------------------------------

  function wire() {
    document.addEventListener('keydown', onKeyDown);
    window.addEventListener('resize', function () {
      layout();
      showModernSwitches();
      followSize();
    });
    canvas.addEventListener('wheel', onWheel, {passive: false});
    canvas.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('pointermove', onPointerMove);
    canvas.addEventListener('pointerup', onPointerUp);
    canvas.addEventListener('pointercancel', function () {
      press = null;
      canvas.classList.remove('dragging');
    });
    document.getElementById('picker').addEventListener('change', function (event) {
      readFileList(event.target.files);
      event.target.blur();
    });
    // After a button, the keys go to the viewer again (Space and Enter
    // would press the button once more).
    const then = function (action) { return function () { action(); frame.focus(); }; };
    document.getElementById('sample').addEventListener('click', then(openSample));
    document.getElementById('again').addEventListener('click', then(run));
    document.getElementById('save').addEventListener('click', then(savePicture));
    for (const button of document.querySelectorAll('#keys button, #navigation button')) {
      button.addEventListener('click', function () {
        typeNamed(button.dataset.key);
        frame.focus();
      });
    }
    for (const control of document.querySelectorAll('#options input, #options select')) {
      control.addEventListener('change', function () {
        if (control.type === 'checkbox') control.blur();
        run();
      });
    }
    // The modern screen's switches start the run again, as the options do.
    document.getElementById('modern').addEventListener('change', function () {
      showModernSwitches();
      document.getElementById('modern').blur();
      run();
    });
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', function () { document.body.classList.remove('dragging'); });
    document.addEventListener('drop', function (event) {
      event.preventDefault();
      document.body.classList.remove('dragging');
      if (event.dataTransfer && event.dataTransfer.files.length) readFileList(event.dataTransfer.files);
    });
  }

  function loadScript(source) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = source;
      script.onload = resolve;
      script.onerror = function () { reject(new Error('cannot load ' + source)); };
      document.head.appendChild(script);
    });
  }

  function start() {
    // ?screen=pc: the 16-colour screen of the PC instead of the modern one.
    if (params.get('screen') === 'pc') document.getElementById('modern').checked = false;
    wire();
    showModernSwitches();
    layout();
    // From a file:// URL the browser fetches no .wasm; the module comes as
    // a script instead.
    const local = location.protocol === 'file:';
    const scripts = local ? loadScript('zant.wasm.js').then(function () { return loadScript('zant.js'); })
                          : loadScript('zant.js');
    scripts.then(function () {
      const settings = {};
      if (local) {
        const text = atob(zantWasmBase64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        settings.wasmBinary = bytes;
      }
      return ZantModule(settings);
    }).then(function (instance) {
      module = instance;
      module.FS.mkdir('/files');
      const name = params.get('file');
      if (name) openFromAddress(name);
      else openSample();
    }).catch(function (error) {
      message('The viewer could not be loaded: ' + error.message);
    });
  }

  // What the page is doing, for tests and for the curious.
  function state() {
    return {loaded: module !== null, running: running, ended: ended, waits: waits, idle: idle,
            file: shownFile, picture: picture, pictures: counts.get(shownFile) || 0,
            width: screenWidth, height: screenHeight, message: messageLine.textContent,
            firstPictureMs: firstPictureMs, runFirstWaitMs: runFirstWaitMs, modern: modern};
  }

  const page = {
    showFrame: showFrame, waiting: waiting, fileShown: fileShown, pictureShown: pictureShown,
    fileCutShort: fileCutShort, tone: tone, keyAwaited: keyAwaited, runStarted: runStarted,
    runEnded: runEnded, message: message, thumbnail: thumbnail,
    typeNamed: typeNamed, openFiles: openFiles, openSample: openSample, run: run,
    savePicture: savePicture, state: state,
    onWait: null,
    // For the objects panel: the module, a run answered first by `keys`,
    // a file read from an address.
    module: function () { return module; },
    runWithKeys: function (keys) { scriptKeys = keys; run(); },
    openFromAddress: openFromAddress,
  };
  document.addEventListener('DOMContentLoaded', start);
  if (document.readyState !== 'loading') setTimeout(start, 0);
  return page;
}());
