(function(x, y) {
  // A double click at (x, y) selects the word there when it lies in a link
  // (in the page, an embedded note or the hover card), as it does in any
  // other words: the engine starts no selection on a link. Answers whether
  // it selected one.
  var card = ownGlobal('_tpHoverCard') || null;
  function parentOf(node) {
    if (node.parentElement) return node.parentElement;
    return node.parentNode instanceof ShadowRoot ? node.parentNode.host : null;
  }
  var hit = fromDocument('elementFromPoint')(x, y);
  for (var depth = 0; hit && depth < 32; ++depth) {
    var root = card && hit === card.host ? card.root : hit.shadowRoot;
    var inner = root ? root.elementFromPoint(x, y) : null;
    if (!inner || inner === hit) break;
    hit = inner;
  }
  var link = null;
  for (var e = hit; e && !link; e = parentOf(e)) {
    if (e.nodeType === 1 && ((e.localName === 'a' && e.hasAttribute('href')) || e.classList.contains('tp-video-card')))
      link = e;
  }
  if (!link) return false;
  // The character of the element's own text under the point.
  var range = fromDocument('createRange')();
  function under(rects) {
    for (var i = 0; i < rects.length; i++) {
      var r = rects[i];
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
    }
    return false;
  }
  for (var node = hit.firstChild; node; node = node.nextSibling) {
    if (node.nodeType !== 3 || !node.data.length) continue;
    range.selectNodeContents(node);
    if (!under(range.getClientRects())) continue;
    var text = node.data;
    for (var i = 0; i < text.length; i++) {
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      if (!under(range.getClientRects())) continue;
      var letter = /[\p{L}\p{N}\p{M}_]/u;
      if (!letter.test(text[i])) return false;
      var start = i, end = i + 1;
      while (start > 0 && letter.test(text[start - 1])) start--;
      while (end < text.length && letter.test(text[end])) end++;
      window.getSelection().setBaseAndExtent(node, start, node, end);
      return true;
    }
  }
  return false;
})
