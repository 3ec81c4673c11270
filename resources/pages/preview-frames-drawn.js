// Shows (with a colour) or takes away the mark by which the program sees
// that the frame of the page as it is now reached the view: a square of a
// few pixels in the view's top left corner, drawn only while the old page's
// picture covers the view. Run in the program's own world.
//
// The mark is no element: it is the root's `::after`, drawn by a sheet the
// document adopts and lets go again, so the page's tree stays as it is (no
// rule of the page that counts children, no observer of its changes, sees
// it). Every property is important, so the page's rules can neither move nor
// hide it.
(function(colour) {
  var mark = ownGlobal('_tpFramesDrawn');
  if (!mark) {
    mark = { sheet: new CSSStyleSheet() };
    window._tpFramesDrawn = mark;
  }
  var adopted = fromDocument('adoptedStyleSheets') || [];
  var others = Array.prototype.filter.call(adopted, function(sheet) { return sheet !== mark.sheet; });
  if (!colour) {
    if (others.length !== adopted.length)
      Reflect.set(Document.prototype, 'adoptedStyleSheets', others, document);
    return true;
  }
  mark.sheet.replaceSync(':root:root:root::after { all: initial !important; content: "" !important;'
    + ' display: block !important; position: fixed !important; top: 0 !important; left: 0 !important;'
    + ' width: 4px !important; height: 4px !important; z-index: 2147483647 !important;'
    + ' pointer-events: none !important; opacity: 1 !important; visibility: visible !important;'
    + ' background: ' + colour + ' !important; }');
  Reflect.set(Document.prototype, 'adoptedStyleSheets', others.concat([mark.sheet]), document);
  return true;
})
