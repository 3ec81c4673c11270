(function(x, y, focused) {
  var element = focused ? document.activeElement : document.elementFromPoint(x, y);
  var card = window._tpHoverCard;
  if (!focused && card && element === card.host) element = card.root.elementFromPoint(x, y) || element;
  while (element) {
    if (element.nodeType === 1) {
      var name = element.localName;
      var href = element.getAttribute('href') || element.getAttribute('xlink:href');
      if ((name === 'a' || name === 'area') && href !== null) {
        try { return new URL(href, document.baseURI).href; } catch (e) { return ''; }
      }
      if (element.classList.contains('tp-video-card') && element.hasAttribute('data-url'))
        return element.getAttribute('data-url');
    }
    element = element.parentElement || (element.parentNode && element.parentNode.host) || null;
  }
  return '';
})
