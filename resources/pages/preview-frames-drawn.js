// Shows (with a colour) or takes away the mark by which the program sees
// that the frame of the page as it is now reached the view: a square of a
// few pixels in the view's top left corner, drawn only while the old page's
// picture covers the view. Run in the program's own world.
//
// As the link check's mark, the square lives in a closed shadow root under a
// host whose every property is set inline and important, so the page's rules
// can neither move, hide nor colour it. The host is put in the page once and
// left there; only the square's colour changes, inside the shadow root, where
// nothing of the page can select it.
(function(colour) {
  var mark = ownGlobal('_tpFramesDrawn') || (window._tpFramesDrawn = { host: null, square: null });
  var root = fromDocument('documentElement');
  if (!root) return false;
  if (!mark.host || mark.host.parentNode !== root) {
    if (!colour) return true;
    var host = mark.host = fromDocument('createElement')('div');
    host.style.cssText = 'all: initial !important; display: block !important; position: fixed !important;'
      + ' width: 4px !important; height: 4px !important; z-index: 2147483647 !important;'
      + ' pointer-events: none !important; opacity: 1 !important; visibility: visible !important;'
      + ' top: 0 !important; left: 0 !important;';
    var shadow = host.attachShadow({ mode: 'closed' });
    mark.square = fromDocument('createElement')('div');
    shadow.appendChild(mark.square);
    root.appendChild(host);
  }
  mark.square.style.cssText = 'display: block; width: 4px; height: 4px; background: '
    + (colour || 'transparent') + ';';
  return true;
})
