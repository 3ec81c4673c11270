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
  // Nothing a style sheet can select changes between the frames: the link
  // and the mark change by animations of the program's own, held at their
  // end and cancelled afterwards, which touch no attribute, class or element
  // of the page (a rule matching a changed `style` attribute would show a
  // layer exactly in the frame without the link). The mark's square lives in
  // a closed shadow root under a host put in the page once, as the page is
  // ready (or, where that did not happen, before the first frame is taken),
  // and left there: nothing the page can select comes with a click. Opacity rather than visibility: the link
  // keeps the pointer, so nothing under it turns to its hover look in the
  // frame without it. Animations start no transitions, and outweigh the
  // page's own animations.
  var MARK_PX = 6;
  // The state this script and preview-click-target.js keep between their
  // runs is read as the window's own (ownGlobal).
  var sight = ownGlobal('_tpLinkSight') || (window._tpLinkSight = { host: null, square: null, held: [] });

  function hold(element, keyframe) {
    if (!element || typeof element.animate !== 'function') return;
    var animation = element.animate([keyframe, keyframe], { duration: 1, fill: 'forwards' });
    animation.finish();
    sight.held.push(animation);
  }
  function restore() {
    sight.held.forEach(function(animation) { animation.cancel(); });
    sight.held = [];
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
  restore();
  target.elements.forEach(function(element) {
    hold(element, step === 'plain' ? { outlineStyle: 'none' } : { outlineStyle: 'none', opacity: 0 });
  });
  return showMark(colour);
})
