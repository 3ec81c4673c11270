(function(step, x, y, colour) {
  // Lets the program see a link as drawn and as not drawn, one frame each,
  // to judge by the pixels whether the user can see it. The link is the one
  // preview-click-target.js remembered. Steps:
  //   'plain': takes the focus ring off the link (the ring shows where the
  //            focus is, whatever the link looks like) and shows the first
  //            mark;
  //   'hide':  makes the link transparent, with all it draws, and shows the
  //            second mark;
  //   'restore': puts everything back as it was and takes the mark away.
  // The mark is a small square of the program's `colour` in the corner of the
  // viewport farthest from (x, y): when the program sees it in the view, the
  // frame with the change has reached the screen. Answers the mark's box in
  // the viewport, [left, top, width, height], or null when there is nothing
  // to judge. Opacity rather than visibility: the link keeps the pointer, so
  // nothing under it turns to its hover look in the frame without it.
  var MARK_PX = 6;
  var sight = window._tpLinkSight || (window._tpLinkSight = { mark: null, saved: [] });

  // Sets a property of the link's inline style, keeping what it was; only
  // those properties are put back, so nothing else of the link is styled
  // anew (a filter or a picture drawn again may miss a frame).
  function keep(element, property, value) {
    var style = element.style;
    if (!style) return;
    var kept = sight.saved.some(function(record) {
      return record.element === element && record.property === property;
    });
    if (!kept) {
      sight.saved.push({ element: element, property: property, value: style.getPropertyValue(property),
                         priority: style.getPropertyPriority(property) });
    }
    style.setProperty(property, value, 'important');
  }
  function restore() {
    sight.saved.forEach(function(record) {
      if (record.value) record.element.style.setProperty(record.property, record.value, record.priority);
      else record.element.style.removeProperty(record.property);
    });
    sight.saved = [];
    if (sight.mark && sight.mark.parentNode) sight.mark.parentNode.removeChild(sight.mark);
  }
  function showMark(colour) {
    var mark = sight.mark || (sight.mark = document.createElement('div'));
    var side = x < document.documentElement.clientWidth / 2 ? 'right' : 'left';
    var end = y < document.documentElement.clientHeight / 2 ? 'bottom' : 'top';
    mark.style.cssText = 'all: initial !important; display: block !important; position: fixed !important;'
      + ' ' + side + ': 0 !important; ' + end + ': 0 !important; width: ' + MARK_PX + 'px !important;'
      + ' height: ' + MARK_PX + 'px !important; z-index: 2147483647 !important; pointer-events: none !important;'
      + ' background: ' + colour + ' !important; opacity: 1 !important; visibility: visible !important;';
    if (mark.parentNode !== document.documentElement) document.documentElement.appendChild(mark);
    var r = mark.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  }

  if (step === 'restore') {
    restore();
    window._tpClickTarget = null;
    return null;
  }
  var target = window._tpClickTarget;
  if (!target || !target.elements.length) return null;
  target.elements.forEach(function(element) {
    if (step === 'plain') {
      keep(element, 'outline', 'none');
    } else {
      keep(element, 'opacity', '0');
      keep(element, 'transition', 'none');
    }
  });
  return showMark(colour);
})
