(function(x, y, focused, pressesHeard) {
  // What the user's press at (x, y) landed on, or the focused element (Enter):
  // { url: the link's address ('' for no link), note: the target of a
  // wikilink, in the page, an embedded note or the hover card ('' for none),
  // box: the link's box in the viewport, [left, top, width, height], shapes:
  // the boxes it paints in, the same way }. A link counts only where the
  // user can see it under the pointer: on its own text (the ink of a
  // character, not the space a style gave it), its own picture or the shapes
  // of its drawing, drawn visibly. Its padding, border, generated content, a
  // picture's transparent pixels or an image map over a picture nobody sees
  // open nothing. These checks are only the quick first word: the program
  // then hides what is remembered in window._tpClickTarget for a frame and
  // looks at the pixels (preview-link-sight.js).
  //
  // The answer to a press (not to Enter) also counts the presses the page
  // has heard of, `pressesHeard`: the program holds the press from the page
  // while it judges it. Given that count back (`pressesHeard`, a number),
  // the script answers for the click's release instead: { same: whether the
  // link under (x, y) is the very link the press was found on }, once the
  // page has heard of that press, and {} until then. A press may change the
  // page (move another link under the pointer); the click opens the link
  // judged at its press, or nothing.
  var MIN_OPACITY = 0.2, MIN_SIZE_PX = 4, MIN_ALPHA = 32, MIN_COLOUR_STEP = 16, MIN_CARD_PX = 20;
  var SVG = 'http://www.w3.org/2000/svg';
  // This page may have no hover card.
  var card = ownGlobal('_tpHoverCard') || null;

  // Out of a shadow root to its host; never a member of the document, which
  // a page's picture may stand in for.
  function parentOf(node) {
    if (node.parentElement) return node.parentElement;
    return node.parentNode instanceof ShadowRoot ? node.parentNode.host : null;
  }
  // Into the hover card and the shadow roots embeds show in.
  function innermost(element, inner) {
    for (var depth = 0; element && depth < 32; ++depth) {
      var root = card && element === card.host ? card.root : element.shadowRoot;
      var next = root ? inner(root) : null;
      if (!next || next === element) break;
      element = next;
    }
    return element;
  }
  function hitAt(x, y) {
    return innermost(fromDocument('elementFromPoint')(x, y), function(root) { return root.elementFromPoint(x, y); });
  }
  function absolute(href) {
    try { return new URL(href, fromDocument('baseURI')).href; } catch (e) { return ''; }
  }
  function linkOf(element) {
    for (; element; element = parentOf(element)) {
      if (element.nodeType !== 1) continue;
      var name = element.localName;
      var href = element.getAttribute('href') || element.getAttribute('xlink:href');
      if ((name === 'a' || name === 'area') && href !== null) return { element: element, url: absolute(href) };
      if (element.classList.contains('tp-video-card') && element.hasAttribute('data-url'))
        return { element: element, url: element.getAttribute('data-url'), card: true };
    }
    return null;
  }

  function rgba(colour) {
    var m = /rgba?\(([^)]*)\)/.exec(colour || '');
    if (!m) return null;
    var p = m[1].split(/[\s,\/]+/).filter(function(s) { return s.length; }).map(parseFloat);
    return { r: p[0], g: p[1], b: p[2], a: p.length > 3 ? p[3] : 1 };
  }
  function filterOpacity(filter) {
    var opacity = 1, re = /opacity\(\s*([\d.]+)(%?)\s*\)/g, m;
    while ((m = re.exec(filter || ''))) opacity *= m[2] ? parseFloat(m[1]) / 100 : parseFloat(m[1]);
    return opacity;
  }
  // Drawn at all: visible, not masked, and not faded out by itself or by
  // anything around it.
  function drawnVisibly(element) {
    var style = getComputedStyle(element);
    if (style.visibility !== 'visible') return false;
    var opacity = 1;
    for (var e = element; e && e.nodeType === 1; e = parentOf(e)) {
      var s = e === element ? style : getComputedStyle(e);
      opacity *= parseFloat(s.opacity) * filterOpacity(s.filter);
      var mask = s.webkitMaskImage || s.maskImage;
      if ((mask && mask !== 'none') || (s.webkitMaskBoxImageSource && s.webkitMaskBoxImageSource !== 'none'))
        return false;
    }
    return opacity >= MIN_OPACITY;
  }
  // The colour behind an element, when one is known: the first opaque
  // background around it (none when a picture or gradient comes first), or
  // the white a page that sets none is drawn on (the program's pages set
  // theirs).
  var CANVAS = { r: 255, g: 255, b: 255, a: 1 };
  function backgroundBehind(element) {
    for (var e = element; e && e.nodeType === 1; e = parentOf(e)) {
      var s = getComputedStyle(e);
      if (s.backgroundImage && s.backgroundImage !== 'none') return null;
      var colour = rgba(s.backgroundColor);
      if (colour && colour.a >= 0.9) return colour;
    }
    return CANVAS;
  }

  // The character of `element`'s own text under the point, with its range.
  function characterAt(element, x, y) {
    var range = fromDocument('createRange')();
    for (var node = element.firstChild; node; node = node.nextSibling) {
      if (node.nodeType !== 3 || !node.data.length) continue;
      range.selectNodeContents(node);
      if (!containsPoint(range.getClientRects(), x, y, 0)) continue;
      var text = node.data;
      for (var i = 0; i < text.length; i += size) {
        var size = (text.charCodeAt(i) & 0xFC00) === 0xD800 && i + 1 < text.length ? 2 : 1;
        range.setStart(node, i);
        range.setEnd(node, i + size);
        if (containsPoint(range.getClientRects(), x, y, 0)) return { node: node, index: i };
      }
    }
    return null;
  }
  function containsPoint(rects, x, y, margin) {
    for (var i = 0; i < rects.length; i++) {
      var r = rects[i];
      if (x >= r.left - margin && x <= r.right + margin && y >= r.top - margin && y <= r.bottom + margin) return true;
    }
    return false;
  }
  // Where the glyph of the character at `index` puts ink, on screen: its
  // box as the font draws it, scaled and placed as its range is.
  var canvas = null;
  function inkAt(node, index, style, x, y) {
    var text = node.data;
    if (index < 0 || index >= text.length) return false;
    var size = (text.charCodeAt(index) & 0xFC00) === 0xD800 && index + 1 < text.length ? 2 : 1;
    var character = text.substr(index, size);
    if (/^\s$/.test(character)) return false;
    var range = fromDocument('createRange')();
    range.setStart(node, index);
    range.setEnd(node, index + size);
    var box = range.getBoundingClientRect();
    if (box.height < MIN_SIZE_PX || box.width <= 0) return false;
    canvas = canvas || fromDocument('createElement')('canvas');
    var context = canvas.getContext('2d');
    context.font = style.fontStyle + ' ' + style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
    var metrics = context.measureText(character);
    var ascent = metrics.fontBoundingBoxAscent, descent = metrics.fontBoundingBoxDescent;
    if (!(ascent + descent > 0)) return false;
    var inkWidth = metrics.actualBoundingBoxLeft + metrics.actualBoundingBoxRight;
    var inkHeight = metrics.actualBoundingBoxAscent + metrics.actualBoundingBoxDescent;
    if (!(inkWidth > 0) || !(inkHeight > 0)) return false;
    var scale = box.height / (ascent + descent);
    var margin = 0.35 * parseFloat(style.fontSize) * scale;
    var left = box.left + (-metrics.actualBoundingBoxLeft) * scale;
    var top = box.top + (ascent - metrics.actualBoundingBoxAscent) * scale;
    return x >= left - margin && x <= left + inkWidth * scale + margin
        && y >= top - margin && y <= top + inkHeight * scale + margin;
  }
  // The link's own text under the point, in a colour that shows.
  function textSeenAt(element, x, y) {
    var at = characterAt(element, x, y);
    if (!at) return false;
    var style = getComputedStyle(element);
    if (!(parseFloat(style.fontSize) > 0)) return false;
    // On a character's ink, or between two characters of the same text.
    if (!inkAt(at.node, at.index, style, x, y) && !inkAt(at.node, at.index - 1, style, x, y)
        && !inkAt(at.node, at.index + 1, style, x, y))
      return false;
    // SVG text is painted with its fill and stroke; a gradient or pattern
    // fill is taken as drawn.
    var svg = element.namespaceURI === SVG;
    var colour = rgba(svg ? style.fill : (style.webkitTextFillColor || style.color));
    var stroke = svg ? (parseFloat(style.strokeWidth) > 0 ? rgba(style.stroke) : null)
        : (parseFloat(style.webkitTextStrokeWidth) > 0 ? rgba(style.webkitTextStrokeColor) : null);
    var clipped = svg ? /url\(/.test(style.fill)
        : /text/.test(style.webkitBackgroundClip || style.backgroundClip) && style.backgroundImage !== 'none';
    if (!clipped && (!colour || colour.a < MIN_OPACITY) && (!stroke || stroke.a < MIN_OPACITY)) return false;
    if (!clipped && !stroke && style.textShadow === 'none') {
      var behind = backgroundBehind(element);
      if (behind && Math.max(Math.abs(colour.r - behind.r), Math.abs(colour.g - behind.g),
                             Math.abs(colour.b - behind.b)) * colour.a < MIN_COLOUR_STEP)
        return false;
    }
    return drawnVisibly(element);
  }

  // The picture's own pixels under the point (not its padding or border),
  // some of them not transparent where that can be read.
  function pictureSeenAt(image, x, y) {
    if (!drawnVisibly(image)) return false;
    var r = image.getBoundingClientRect();
    var content = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    if (image.localName === 'img') {
      var s = getComputedStyle(image);
      var sx = image.offsetWidth ? r.width / image.offsetWidth : 1;
      var sy = image.offsetHeight ? r.height / image.offsetHeight : 1;
      content.left += (parseFloat(s.borderLeftWidth) + parseFloat(s.paddingLeft)) * sx;
      content.right -= (parseFloat(s.borderRightWidth) + parseFloat(s.paddingRight)) * sx;
      content.top += (parseFloat(s.borderTopWidth) + parseFloat(s.paddingTop)) * sy;
      content.bottom -= (parseFloat(s.borderBottomWidth) + parseFloat(s.paddingBottom)) * sy;
      var w = image.naturalWidth, h = image.naturalHeight;
      var cw = content.right - content.left, ch = content.bottom - content.top;
      if (w > 0 && h > 0 && cw > 0 && ch > 0 && s.objectFit !== 'fill' && s.objectFit !== 'cover') {
        var fit = Math.min(cw / w, ch / h);
        if (s.objectFit === 'none' || (s.objectFit === 'scale-down' && fit > 1)) fit = 1;
        var dx = (cw - w * fit) / 2, dy = (ch - h * fit) / 2;
        content = { left: content.left + dx, top: content.top + dy, right: content.right - dx, bottom: content.bottom - dy };
      }
    }
    if (content.right - content.left < MIN_SIZE_PX || content.bottom - content.top < MIN_SIZE_PX) return false;
    if (x < content.left || x > content.right || y < content.top || y > content.bottom) return false;
    return image.localName !== 'img' || someInkAround(image, content, x, y);
  }
  function someInkAround(image, content, x, y) {
    var w = image.naturalWidth, h = image.naturalHeight;
    if (!image.complete || !(w > 0) || !(h > 0)) return true;
    var scaleX = w / (content.right - content.left), scaleY = h / (content.bottom - content.top);
    var radius = 8;
    var sx = Math.max(0, (x - radius - content.left) * scaleX), sy = Math.max(0, (y - radius - content.top) * scaleY);
    var sw = Math.min(w - sx, 2 * radius * scaleX), sh = Math.min(h - sy, 2 * radius * scaleY);
    if (!(sw > 0) || !(sh > 0)) return false;
    try {
      canvas = canvas || fromDocument('createElement')('canvas');
      canvas.width = 2 * radius;
      canvas.height = 2 * radius;
      var context = canvas.getContext('2d');
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, sx, sy, sw, sh, 0, 0, canvas.width, canvas.height);
      var pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      for (var i = 3; i < pixels.length; i += 4) {
        if (pixels[i] >= MIN_ALPHA) return true;
      }
      return false;
    } catch (e) {
      // A picture from elsewhere cannot be read; its pixels are taken as drawn.
      return true;
    }
  }
  function isPicture(element) {
    return element.localName === 'img' || (element.localName === 'image' && element.namespaceURI === SVG);
  }
  function isShape(element) {
    return element.namespaceURI === SVG
        && /^(path|rect|circle|ellipse|line|polyline|polygon|use)$/.test(element.localName);
  }
  // A shape of a drawing, hit where it is painted: in a colour that shows.
  function shapeSeen(shape) {
    var r = shape.getBoundingClientRect();
    if (r.width < MIN_SIZE_PX && r.height < MIN_SIZE_PX) return false;
    var style = getComputedStyle(shape);
    var behind = backgroundBehind(shape);
    var shows = function(paint) {
      if (/url\(/.test(paint)) return true;
      var colour = rgba(paint);
      if (!colour || colour.a < MIN_OPACITY) return false;
      return !behind || Math.max(Math.abs(colour.r - behind.r), Math.abs(colour.g - behind.g),
                                 Math.abs(colour.b - behind.b)) * colour.a >= MIN_COLOUR_STEP;
    };
    return (shows(style.fill) || (parseFloat(style.strokeWidth) > 0 && shows(style.stroke))) && drawnVisibly(shape);
  }
  // The pictures an image map's area lies on, under the point.
  function mapPictureSeenAt(area, x, y) {
    var map = area.closest('map');
    if (!map) return false;
    var names = ['#' + map.getAttribute('name'), '#' + map.id];
    return Array.prototype.some.call(fromDocument('images'), function(image) {
      return names.indexOf(image.getAttribute('usemap')) >= 0 && pictureSeenAt(image, x, y);
    });
  }
  // The program's video card, drawn under the point: the card or the part of
  // it the point is on shows a background of its own, visibly.
  function cardSeen(cardElement, hit) {
    var r = cardElement.getBoundingClientRect();
    if (r.width < MIN_CARD_PX || r.height < MIN_CARD_PX || !drawnVisibly(hit)) return false;
    for (var e = hit; e && e.nodeType === 1; e = parentOf(e)) {
      var s = getComputedStyle(e);
      var colour = rgba(s.backgroundColor);
      if ((colour && colour.a >= 0.5) || (s.backgroundImage && s.backgroundImage !== 'none')) return true;
      if (e === cardElement) break;
    }
    return false;
  }
  function seenUnderPointer(link, hit, x, y) {
    if (link.card) return cardSeen(link.element, hit);
    if (link.element.localName === 'area') return mapPictureSeenAt(link.element, x, y);
    if (isPicture(hit)) return pictureSeenAt(hit, x, y);
    if (isShape(hit)) return shapeSeen(hit);
    return textSeenAt(hit, x, y);
  }
  // Some of the link is to be seen somewhere: text or a picture.
  function seenAnywhere(link) {
    if (link.card) return cardSeen(link.element, link.element);
    var element = link.element;
    var walker = fromDocument('createTreeWalker')(element, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (var node = element; node; node = walker.nextNode()) {
      if (node.nodeType === 1 && isPicture(node)) {
        var r = node.getBoundingClientRect();
        if (pictureSeenAt(node, r.left + r.width / 2, r.top + r.height / 2)) return true;
      } else if (node.nodeType === 3 && /\S/.test(node.data)) {
        var range = fromDocument('createRange')();
        range.selectNodeContents(node);
        var rects = range.getClientRects();
        for (var i = 0; i < rects.length; i++) {
          var rect = rects[i];
          if (rect.height >= MIN_SIZE_PX && drawnVisibly(node.parentElement)) return true;
        }
      }
    }
    return false;
  }

  // What draws the link: the link itself, or for an image map's area the
  // pictures that use its map.
  function drawnBy(link) {
    if (link.element.localName !== 'area') return [link.element];
    var map = link.element.closest('map');
    if (!map) return [];
    var names = ['#' + map.getAttribute('name'), '#' + map.id];
    var root = map.getRootNode();
    var images = root === document ? fromDocument('querySelectorAll')('img') : root.querySelectorAll('img');
    return Array.prototype.filter.call(images, function(image) {
      return names.indexOf(image.getAttribute('usemap')) >= 0;
    });
  }
  function boxOf(elements) {
    var left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
    elements.forEach(function(element) {
      var r = element.getBoundingClientRect();
      if (!(r.width > 0) || !(r.height > 0)) return;
      left = Math.min(left, r.left); top = Math.min(top, r.top);
      right = Math.max(right, r.right); bottom = Math.max(bottom, r.bottom);
    });
    return right > left && bottom > top ? [left, top, right - left, bottom - top] : null;
  }
  // Where the link paints: the boxes of its elements, text and drawings,
  // each grown by what it draws beyond its box (shadows, outline, filters,
  // a glyph's ink over its line, a stroke). Hiding the link may change the
  // view only within these; a change elsewhere is the page answering the
  // hiding, not the link. Too many boxes become the one box around them.
  var MAX_SHAPES = 256;
  function lengths(value) {
    var total = 0, re = /(-?[\d.]+)px/g, m;
    while ((m = re.exec(value || ''))) total += Math.abs(parseFloat(m[1]));
    return total;
  }
  function shapesOf(elements) {
    var shapes = [];
    var range = fromDocument('createRange')();
    function add(rects, spread) {
      for (var i = 0; i < rects.length; i++) {
        var r = rects[i];
        if (!(r.width > 0) && !(r.height > 0)) continue;
        shapes.push([r.left - spread, r.top - spread, r.width + 2 * spread, r.height + 2 * spread]);
      }
    }
    function visit(node, around, depth) {
      if (depth > 64) return;
      if (node.nodeType === 3) {
        if (!/\S/.test(node.data) || !node.parentElement) return;
        var s = getComputedStyle(node.parentElement);
        var ink = 0.4 * (parseFloat(s.fontSize) || 0) + lengths(s.textShadow)
            + (parseFloat(s.webkitTextStrokeWidth) || 0);
        range.selectNodeContents(node);
        add(range.getClientRects(), 2 + around + ink);
        return;
      }
      if (node.nodeType !== 1) return;
      var style = getComputedStyle(node);
      var spread = around + lengths(style.filter) + lengths(style.backdropFilter);
      var own = spread + lengths(style.boxShadow);
      if (style.outlineStyle !== 'none')
        own += Math.max(3, parseFloat(style.outlineWidth) || 0) + Math.abs(parseFloat(style.outlineOffset) || 0);
      if (node.namespaceURI === SVG) own += parseFloat(style.strokeWidth) || 0;
      add(node.namespaceURI === SVG ? [node.getBoundingClientRect()] : node.getClientRects(), 2 + own);
      for (var child = node.firstChild; child; child = child.nextSibling) visit(child, spread, depth + 1);
    }
    elements.forEach(function(element) { visit(element, 0, 0); });
    if (shapes.length <= MAX_SHAPES) return shapes;
    var left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
    shapes.forEach(function(r) {
      left = Math.min(left, r[0]); top = Math.min(top, r[1]);
      right = Math.max(right, r[0] + r[2]); bottom = Math.max(bottom, r[1] + r[3]);
    });
    return [[left, top, right - left, bottom - top]];
  }
  // A wikilink opens its note on this answer alone, wherever it is (the
  // page, an embedded note, the hover card): the page's own script only keeps
  // the engine from following it, so that a note opens only where the user
  // sees its link, as an address does.
  function answer(link) {
    var note = link.element.classList.contains('wikilink') ? link.element.getAttribute('href') : '';
    var elements = drawnBy(link);
    // A selection across the link is the user selecting its text, not
    // following it; its highlight would also show as the link's pixels.
    var selection = window.getSelection();
    if (!elements.length || (selection && !selection.isCollapsed
        && elements.some(function(element) { return selection.containsNode(element, true); })))
      return nothing;
    window._tpClickTarget = { elements: elements };
    if (!focused) presses.link = link.element;
    return { url: link.url, note: note || '', box: boxOf(elements), shapes: shapesOf(elements),
             pressesHeard: presses.heard };
  }
  // Presses are counted in a world of the program's own, from the first
  // one judged, before the page hears of it.
  var presses = ownGlobal('_tpPresses');
  if (!presses) {
    presses = window._tpPresses = { heard: 0, link: null };
    EventTarget.prototype.addEventListener.call(window, 'mousedown', function() { presses.heard++; }, true);
  }
  if (typeof pressesHeard === 'number') {
    if (presses.heard <= pressesHeard) return {};
    var under = linkOf(hitAt(x, y));
    return { same: !!(presses.link && under && under.element === presses.link) };
  }
  var nothing = { url: '', note: '', box: null, shapes: [], pressesHeard: presses.heard };
  window._tpClickTarget = null;
  if (!focused) presses.link = null;
  if (focused) {
    var active = innermost(fromDocument('activeElement'), function(root) { return root.activeElement; });
    var focusedLink = linkOf(active);
    return focusedLink && seenAnywhere(focusedLink) ? answer(focusedLink) : nothing;
  }
  var hit = hitAt(x, y);
  var link = linkOf(hit);
  if (!link || !seenUnderPointer(link, hit, x, y)) return nothing;
  return answer(link);
})
