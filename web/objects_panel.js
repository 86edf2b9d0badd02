// The page's linked objects: the screentip of the object under the
// pointer, its links followed on a click (a menu when it has several), the
// fragment of the page's address (?file=F.cgm#id(obj,zoom)) and of links
// applied, the highlighting over the canvas, and a side panel with the
// picture's layers and a search of its objects. The module's objects
// functions (web_objects.cpp) answer; web_page.js tells this script when a
// run starts, when the viewer waits and which keys are typed.
'use strict';

var zantObjects = (function () {
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const kHighlight = 'rgb(255, 40, 40)';
  const kNamedKeys = {'Space': 0x3920, 'Enter': 0x1C0D};

  let handle = 0;        // the module's PageObjects; 0 none
  let opened = '';       // what it was opened for
  let hidden = [];       // the hidden layers' names
  let info = null;       // the picture's objects (zant_objects_json)
  let stale = true;      // the run's view is one these objects do not know
  let selected = -1;
  let pending = decodeURIComponent(location.hash.replace(/^#/, ''));  // a fragment to apply
  let address = new URLSearchParams(location.search).get('file');  // where the file shown came from
  let lastOpened = null;  // {url, target} of the last page link followed
  let runView = [0, 0, 0];  // the view the run was asked for
  let hovered = -1;
  let unknownView = false;  // the user's keys zoomed or moved the picture shown

  // --- the elements -------------------------------------------------------------

  const style = document.createElement('style');
  style.textContent = [
    '#frame { position: relative; }',
    '#highlight { position: absolute; pointer-events: none; }',
    '#tooltip { position: fixed; display: none; background: #ffffe0; color: #000; padding: 2px 6px;',
    '  border: 1px solid #777; font-size: 13px; pointer-events: none; z-index: 10; white-space: pre; }',
    '#link-menu { position: fixed; display: none; background: #2c2c2c; border: 1px solid #888; z-index: 11;',
    '  padding: 4px; min-width: 12em; }',
    '#link-menu h3 { font-size: 13px; margin: 0 0 4px; }',
    '#link-menu button { display: block; width: 100%; text-align: left; margin: 2px 0; }',
    '#objects-panel { position: fixed; right: 0; top: 60px; width: 196px; max-height: 80vh; overflow: auto;',
    '  background: #2a2a2a; border: 1px solid #555; padding: 6px 8px; font-size: 13px; }',
    '#objects-panel h2 { font-size: 14px; margin: 4px 0; }',
    '#objects-panel ul { list-style: none; margin: 0; padding: 0; }',
    '#objects-panel li button { background: none; border: none; color: #9cc3ff; cursor: pointer; padding: 1px 0;',
    '  text-align: left; }',
    '#selection { padding: 0 10px; color: #b8f0b8; min-height: 1.4em; }',
  ].join('\n');
  document.head.appendChild(style);

  function element(tag, id, parent) {
    const e = document.createElement(tag);
    if (id) e.id = id;
    (parent || document.body).appendChild(e);
    return e;
  }
  const overlay = element('canvas', 'highlight', frame);
  const tooltip = element('div', 'tooltip');
  tooltip.setAttribute('role', 'tooltip');
  const menu = element('div', 'link-menu');
  const selection = document.createElement('div');
  selection.id = 'selection';
  selection.setAttribute('aria-live', 'polite');
  document.getElementById('message').after(selection);
  const panel = element('aside', 'objects-panel');
  panel.setAttribute('aria-label', 'objects');
  panel.style.display = 'none';
  panel.innerHTML = '<h2>Layers</h2><ul id="layers"></ul>' +
    '<h2>Find objects</h2><input type="search" id="object-search" placeholder="name, id or content">' +
    '<ul id="found"></ul>';
  const layerList = document.getElementById('layers');
  const search = document.getElementById('object-search');
  const found = document.getElementById('found');

  // --- calls into the module ------------------------------------------------------

  function module() { return zantPage.module(); }

  function withString(text, call) {
    const m = module();
    const size = m.lengthBytesUTF8(text) + 1;
    const pointer = m._malloc(size);
    m.stringToUTF8(text, pointer, size);
    try { return call(pointer); } finally { m._free(pointer); }
  }

  function refresh() {
    info = handle ? JSON.parse(module().UTF8ToString(module()._zant_objects_json(handle))) : null;
  }

  // Called by web_page.js as a run starts: opens the file's objects (the
  // first file) for that run's screen and options; the hidden layers for
  // the run, one a line.
  function runStarts(files, options, adapter, screen) {
    const m = module();
    const path = files.length ? files[0].path : '';
    const key = JSON.stringify([path, options, adapter, screen]);
    if (key !== opened) {
      if (handle) m._zant_objects_close(handle);
      handle = 0;
      info = null;
      selected = -1;
      opened = key;
      if (path) {
        const texts = [path, options.join('\n'), adapter, hidden.join('\n')];
        const pointers = texts.map(function (t) {
          const size = m.lengthBytesUTF8(t) + 1;
          const p = m._malloc(size);
          m.stringToUTF8(t, p, size);
          return p;
        });
        handle = m._zant_objects_open(pointers[0], pointers[1], pointers[2], screen ? screen.width : 0,
                                      screen ? screen.height : 0, screen && screen.smooth ? 1 : 0, pointers[3]);
        pointers.forEach(function (p) { m._free(p); });
      }
    }
    stale = true;
    return hidden.join('\n');
  }

  // A key the page typed: a zoom, a pan or a setting changes what the run
  // shows in ways these objects do not follow until the next picture.
  function keyTyped(key) {
    if (key !== kNamedKeys.Space && key !== kNamedKeys.Enter) unknownView = true;
    hideTooltip();
  }

  // The viewer waits at `picture` of `file`: the objects of what it shows.
  function waiting(file, picture, idle) {
    if (!idle || !handle || picture <= 0) return;
    setTimeout(function () {
      const m = module();
      const samePicture = info && info.picture === picture;
      if (!samePicture) {
        // A new picture is shown whole.
        unknownView = false;
        runView = [0, 0, 0];
        selected = -1;
      }
      if (unknownView) {
        // Zoomed or moved by the user's keys: nothing is picked until the
        // next picture.
        stale = true;
        hideTooltip();
        drawOverlay();
        return;
      }
      if (!samePicture || stale) m._zant_objects_show(handle, picture, runView[0], runView[1], runView[2]);
      stale = false;
      refresh();
      if (pending) {
        const fragment = pending;
        pending = '';
        apply(fragment);
        return;
      }
      showAll();
    }, 0);
  }

  // --- what is shown ---------------------------------------------------------------

  function scale() {
    return info && info.width > 0 ? canvas.width / info.width : 1;
  }

  function drawOverlay() {
    overlay.width = canvas.width;
    overlay.height = canvas.height;
    overlay.style.left = canvas.offsetLeft + 'px';
    overlay.style.top = canvas.offsetTop + 'px';
    overlay.style.width = canvas.style.width;
    overlay.style.height = canvas.style.height;
    const c = overlay.getContext('2d');
    c.clearRect(0, 0, overlay.width, overlay.height);
    if (!info || stale) return;
    const s = scale();
    const line = Math.max(2, Math.round(3 * canvas.width / 640));
    // A red line with a white dash along its middle: it stands out on
    // any colour, red ones too.
    for (const i of info.highlighted) {
      const o = info.objects[i];
      if (!o || !o.pixels) continue;
      const margin = line + 1;
      const p = o.pixels;
      const box = [p[0] * s - margin, p[1] * s - margin, (p[2] - p[0]) * s + 2 * margin, (p[3] - p[1]) * s + 2 * margin];
      c.setLineDash([]);
      c.strokeStyle = kHighlight;
      c.lineWidth = line;
      c.strokeRect(box[0], box[1], box[2], box[3]);
      c.setLineDash([4 * line, 3 * line]);
      c.strokeStyle = '#ffffff';
      c.lineWidth = Math.max(1, Math.floor(line / 3));
      c.strokeRect(box[0], box[1], box[2], box[3]);
    }
  }

  function describe(i) {
    const o = info && info.objects[i];
    if (!o) return '';
    return o.id + (o.name ? ' (' + o.name + ')' : '');
  }

  function showSelection() {
    selection.textContent = selected >= 0 ? 'Selected: ' + describe(selected) : '';
  }

  function showLayers() {
    layerList.textContent = '';
    if (!info) return;
    for (const layer of info.layers) {
      const item = element('li', '', layerList);
      const label = element('label', '', item);
      const box = element('input', '', label);
      box.type = 'checkbox';
      box.checked = layer.shown;
      box.dataset.layer = layer.name;
      label.appendChild(document.createTextNode(' ' + layer.name));
      box.addEventListener('change', function () { setLayer(layer.name, box.checked); });
    }
    if (!info.layers.length) element('li', '', layerList).textContent = 'none';
  }

  function showFound() {
    found.textContent = '';
    if (!info || !handle) return;
    const text = search.value.trim();
    if (!text) return;
    const indices = JSON.parse(withString(text, function (p) {
      return module().UTF8ToString(module()._zant_objects_search(handle, p));
    }));
    for (const i of indices) {
      const button = element('button', '', element('li', '', found));
      button.type = 'button';
      button.dataset.index = i;
      button.textContent = describe(i);
      button.addEventListener('click', function () { select(i); });
    }
    if (!indices.length) element('li', '', found).textContent = 'no object';
  }

  function showAll() {
    // The panel only for pictures with objects.
    panel.style.display = info && info.objects.length ? '' : 'none';
    drawOverlay();
    showSelection();
    showLayers();
    showFound();
  }

  function select(i) {
    selected = i;
    if (handle) module()._zant_objects_select(handle, i);
    refresh();
    showAll();
  }

  // --- following links and fragments ---------------------------------------------

  // Makes the run show `picture` at `view` ([zoomIns, right, up]) with the
  // hidden layers: a new run answered by the keys that get there.
  function runTo(picture, view) {
    const keys = [];
    for (let n = 1; n < picture; ++n) keys.push('Space');
    for (let n = 0; n < view[0]; ++n) keys.push('KP+');
    for (let n = 0; n < Math.abs(view[1]); ++n) keys.push(view[1] > 0 ? 'Right' : 'Left');
    for (let n = 0; n < Math.abs(view[2]); ++n) keys.push(view[2] > 0 ? 'Up' : 'Down');
    runView = view.slice();
    unknownView = false;
    zantPage.runWithKeys(keys.join(','));
  }

  function apply(fragment) {
    if (!handle) return;
    const shownPicture = info ? info.picture : 0;
    const shownView = info ? info.view.join() : '';
    const error = withString(fragment, function (p) {
      return module().UTF8ToString(module()._zant_objects_apply(handle, p));
    });
    if (error) zantPage.message('#' + fragment + ': ' + error);
    refresh();
    selected = info.highlighted.length ? info.highlighted[0] : -1;
    if (info.picture !== shownPicture || info.view.join() !== shownView) runTo(info.picture, info.view);
    showAll();
  }

  function resolved(uri) {
    try { return new URL(uri, address ? new URL(address, location.href) : location.href).href; } catch (e) { return uri; }
  }

  function follow(link) {
    hideMenu();
    if (link.kind === 'picture') {
      apply(link.fragment);
    } else if (link.kind === 'metafile') {
      pending = link.fragment;
      const name = link.target.replace(/^.*[\\/]/, '');
      const inPage = '/files/' + name;
      let bytes = null;
      try { bytes = module().FS.readFile(inPage); } catch (e) { bytes = null; }
      if (bytes && !address) {
        zantPage.openFiles([{name: name, bytes: bytes}]);
      } else {
        address = address ? new URL(link.target, new URL(address, location.href)).href : link.target;
        zantPage.openFromAddress(address);
      }
    } else {
      const url = resolved(link.uri);
      lastOpened = {url: url, target: link.newWindow ? '_blank' : '_self'};
      window.open(url, lastOpened.target);
    }
  }

  function linkOf(index, n) {
    return JSON.parse(module().UTF8ToString(module()._zant_objects_link(handle, index, n)));
  }

  function hideMenu() { menu.style.display = 'none'; }

  function showMenu(index, x, y) {
    const o = info.objects[index];
    menu.textContent = '';
    element('h3', '', menu).textContent = o.screentip || o.name || o.id;
    o.links.forEach(function (l, n) {
      const button = element('button', '', menu);
      button.type = 'button';
      button.dataset.link = n;
      button.textContent = l.title || l.uri;
      button.addEventListener('click', function (event) {
        event.stopPropagation();
        follow(linkOf(index, n));
      });
    });
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
    menu.style.display = 'block';
  }

  function hideTooltip() { tooltip.style.display = 'none'; hovered = -1; }

  // --- the pointer ------------------------------------------------------------------

  // The object under a pointer event; -1 none.
  function objectAt(event) {
    if (!handle || !info || stale) return -1;
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return -1;
    const x = (event.clientX - box.left) * canvas.width / box.width / scale();
    const y = (event.clientY - box.top) * canvas.height / box.height / scale();
    return module()._zant_objects_pick(handle, x, y);
  }

  function onMove(event) {
    const i = objectAt(event);
    const o = i >= 0 ? info.objects[i] : null;
    const tip = o ? (o.screentip || o.name || '') : '';
    canvas.style.cursor = o && o.links.length ? 'pointer' : '';
    if (!tip) {
      hideTooltip();
      return;
    }
    hovered = i;
    tooltip.textContent = tip;
    tooltip.style.left = (event.clientX + 14) + 'px';
    tooltip.style.top = (event.clientY + 16) + 'px';
    tooltip.style.display = 'block';
  }

  // A click on the picture (web_page.js): an object found is selected and
  // its link followed (a menu for several); true when one was found, so
  // that the click does not go on to the next picture.
  function clicked(event) {
    const i = objectAt(event);
    hideMenu();
    if (i < 0) return false;
    select(i);
    const links = info.objects[i].links;
    if (links.length === 1) follow(linkOf(i, 0));
    else if (links.length > 1) showMenu(i, event.clientX + 4, event.clientY + 4);
    return true;
  }

  function setLayer(name, shown) {
    hidden = hidden.filter(function (n) { return n !== name; });
    if (!shown) hidden.push(name);
    if (!handle) return;
    withString(name, function (p) { module()._zant_objects_layer(handle, p, shown ? 1 : 0); });
    refresh();
    runTo(info.picture, info.view);
    showAll();
  }

  canvas.addEventListener('mousemove', onMove);
  canvas.addEventListener('mouseleave', hideTooltip);
  search.addEventListener('input', showFound);
  document.addEventListener('click', function (event) {
    if (!menu.contains(event.target) && event.target !== canvas) hideMenu();
  });
  window.addEventListener('resize', function () { setTimeout(drawOverlay, 0); });
  // A new fragment in the address is applied to the file shown.
  window.addEventListener('hashchange', function () {
    const fragment = decodeURIComponent(location.hash.replace(/^#/, ''));
    if (fragment) apply(fragment);
  });

  // What the objects show, for tests and for the curious.
  function state() {
    return {open: handle !== 0, stale: stale, picture: info ? info.picture : 0,
            objects: info ? info.objects.length : 0, highlighted: info ? info.highlighted.slice() : [],
            view: info ? info.view.slice() : null, layers: info ? info.layers : [],
            selected: selected, selection: selection.textContent, hovered: hovered,
            tooltip: tooltip.style.display === 'block' ? tooltip.textContent : '',
            menu: menu.style.display === 'block'
              ? Array.from(menu.querySelectorAll('button')).map(function (b) { return b.textContent; }) : [],
            opened: lastOpened, hidden: hidden.slice(),
            // Each object's id, parent and extent in canvas pixels.
            boxes: info ? info.objects.map(function (o) {
              const k = scale();
              return {id: o.id, parent: o.parent, pixels: o.pixels ? o.pixels.map(function (v) { return v * k; }) : null};
            }) : []};
  }

  return {runStarts: runStarts, waiting: waiting, keyTyped: keyTyped, clicked: clicked, apply: apply, select: select,
          setLayer: setLayer, state: state};
}());
