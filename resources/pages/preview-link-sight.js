(function(step, x, y, colour) {
  // Lets the program see a link as drawn and as not drawn, one frame each,
  // to judge by the pixels whether the user can see it. The link is the one
  // preview-click-target.js remembered. Steps:
  //   'plain': takes the focus ring off the link (the ring shows where the
  //            focus is, whatever the link looks like) and shows the first
  //            mark;
  //   'hide':  makes the link transparent, with all it draws, and shows the
  //            second mark;
  //   'restore': puts everything back as it was and takes the mark away;
  //   'prepare': only puts the mark's host in the page (as the page is
  //            ready, long before any click).
  // The mark is a small square of the program's `colour` in the corner of the
  // viewport farthest from (x, y): when the program sees it in the view, the
  // frame with the change has reached the screen. Answers the mark's box in
  // the viewport, [left, top, width, height], or null when there is nothing
  // to judge.
  //
  // Nothing a style sheet can select changes between the frames: no
  // attribute, class or element of the page is touched (a rule matching a
  // changed `style` attribute would show a layer exactly in the frame
  // without the link). The link changes by a style sheet of the program's
  // own, adopted by the link's tree for the frame, whose rules find the link
  // by its place in the tree; they are important and outweigh every rule of
  // the page that is not in a layer, so that a note's own `!important` on the
  // link, or a link that has no box of its own (`display: contents`), cannot
  // keep it drawn in the frame without it. Nor can the page's transitions
  // fade it in or out: the rules stop them while they apply, and the link
  // comes back with them stopped. The mark changes by an animation held at
  // its end: its square lives in a closed shadow root under a host put in
  // the page once, as the page is ready (or, where that did not happen,
  // before the first frame is taken), and left there: nothing the page can
  // select comes with a click. Opacity rather than visibility: the link
  // keeps the pointer, so nothing under it turns to its hover look in the
  // frame without it.
  var MARK_PX = 6;
  // The state this script and preview-click-target.js keep between their
  // runs is read as the window's own (ownGlobal).
  var sight = ownGlobal('_tpLinkSight')
      || (window._tpLinkSight = { host: null, square: null, held: [], sheets: [] });

  function hold(element, keyframe) {
    if (!element || typeof element.animate !== 'function') return;
    var animation = element.animate([keyframe, keyframe], { duration: 1, fill: 'forwards' });
    animation.finish();
    sight.held.push(animation);
  }
  // The trees' own lists of adopted sheets: the document's read through its
  // interface (a note's picture may stand in for a member of it).
  function adoptedOf(root) {
    return root instanceof ShadowRoot ? root.adoptedStyleSheets : fromDocument('adoptedStyleSheets', root);
  }
  function adopt(root, sheets) {
    if (root instanceof ShadowRoot) root.adoptedStyleSheets = sheets;
    else Reflect.set(Document.prototype, 'adoptedStyleSheets', sheets, root);
  }
  // Where `element` stands in its tree, as a selector that finds it alone:
  // from the root element, or from the top of a shadow root.
  function placeOf(element) {
    var steps = [];
    for (var e = element; e; e = e.parentElement) {
      var index = 1;
      for (var sibling = e.previousElementSibling; sibling; sibling = sibling.previousElementSibling) index++;
      if (!e.parentElement) {
        steps.unshift(e.getRootNode() instanceof ShadowRoot ? ':not(* > *):nth-child(' + index + ')' : ':root');
        break;
      }
      steps.unshift(':nth-child(' + index + ')');
    }
    return steps.join(' > ');
  }
  // More ids than any rule of a note names: the program's rules outweigh
  // them (where the counts are equal, the later sheet wins, and adopted
  // sheets come last).
  var OUTWEIGH = ':not(' + new Array(129).join('#tp-a#tp-b') + ')';
  // Applies `declarations` (important) to the elements, their descendants
  // and what they generate, in a sheet of each tree they are in.
  function apply(elements, declarations) {
    var rules = new Map();
    elements.forEach(function(element) {
      var root = element.getRootNode();
      if (!(root instanceof ShadowRoot) && root !== document) return;
      var place = placeOf(element) + OUTWEIGH;
      var selector = [place, place + ' *', place + '::before', place + '::after', place + ' *::before',
                      place + ' *::after'].join(', ');
      rules.set(root, (rules.get(root) || '') + selector + ' { ' + declarations + ' }\n');
    });
    rules.forEach(function(text, root) {
      var sheet = new CSSStyleSheet();
      sheet.replaceSync(text);
      adopt(root, adoptedOf(root).concat([sheet]));
      sight.sheets.push({ root: root, sheet: sheet });
    });
  }
  function important(declarations) {
    return declarations.map(function(d) { return d + ' !important;'; }).join(' ');
  }
  var STILL = ['transition: none'];
  var PLAIN = STILL.concat(['outline-style: none']);
  var HIDDEN = PLAIN.concat(['opacity: 0', 'color: transparent', '-webkit-text-fill-color: transparent',
                             '-webkit-text-stroke-color: transparent', 'text-shadow: none',
                             'text-decoration-color: transparent', 'caret-color: transparent']);
  function unadopt() {
    sight.sheets.forEach(function(held) {
      adopt(held.root, adoptedOf(held.root).filter(function(sheet) { return sheet !== held.sheet; }));
    });
    sight.sheets = [];
  }
  function restore() {
    sight.held.forEach(function(animation) { animation.cancel(); });
    sight.held = [];
    if (!sight.sheets.length) return;
    // The link comes back with its transitions stopped: only once its
    // style has been worked out so is the page's own transition back, with
    // nothing left to fade.
    var elements = sight.elements || [];
    unadopt();
    apply(elements, important(STILL));
    elements.forEach(function(element) { getComputedStyle(element).opacity; });
    unadopt();
    sight.elements = [];
  }
  function markSquare() {
    var host = sight.host;
    if (!host || host.parentNode !== fromDocument('documentElement')) {
      host = sight.host = fromDocument('createElement')('div');
      // Every property set inline and important: the page's rules cannot
      // move, hide or colour the mark.
      host.style.cssText = 'all: initial !important; display: block !important; position: fixed !important;'
        + ' width: ' + MARK_PX + 'px !important; height: ' + MARK_PX + 'px !important;'
        + ' z-index: 2147483647 !important; pointer-events: none !important; opacity: 1 !important;'
        + ' visibility: visible !important; top: 0 !important; left: 0 !important;';
      var root = host.attachShadow({ mode: 'closed' });
      var square = sight.square = fromDocument('createElement')('div');
      square.style.cssText = 'display: block; width: ' + MARK_PX + 'px; height: ' + MARK_PX + 'px;'
        + ' background: transparent; transform: none;';
      root.appendChild(square);
      fromDocument('documentElement').appendChild(host);
    }
    return sight.square;
  }
  function showMark(colour) {
    var square = markSquare();
    // The corner away from the pointer, as a move of the square: the host
    // keeps the same place and the same style.
    var width = fromDocument('documentElement').clientWidth, height = fromDocument('documentElement').clientHeight;
    var left = x < width / 2 ? width - MARK_PX : 0;
    var top = y < height / 2 ? height - MARK_PX : 0;
    hold(square, { backgroundColor: colour, transform: 'translate(' + left + 'px, ' + top + 'px)' });
    return [left, top, MARK_PX, MARK_PX];
  }

  if (step === 'prepare') {
    if (fromDocument('documentElement')) markSquare();
    return null;
  }
  if (step === 'restore') {
    restore();
    window._tpClickTarget = null;
    return null;
  }
  var target = ownGlobal('_tpClickTarget');
  if (!target || !target.elements.length) return null;
  // From one step to the next the link's transitions stay stopped.
  var ring = sight.held;
  sight.held = [];
  var before = sight.sheets;
  sight.sheets = [];
  sight.elements = target.elements;
  apply(target.elements, important(step === 'plain' ? PLAIN : HIDDEN));
  ring.forEach(function(animation) { animation.cancel(); });
  var now = sight.sheets;
  sight.sheets = before;
  unadopt();
  sight.sheets = now;
  return showMark(colour);
})
