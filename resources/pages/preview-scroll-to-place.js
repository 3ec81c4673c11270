// Takes a page loaded fresh to the place preview-scroll-place.js found on
// the page before it: the block of that text nearest to its index, as far
// into it as the view was; where there is none, to the fraction.
(function(fraction, index, textBase64, into) {
  var text = decodeBase64UTF8(textBase64);
  var article = fromDocument('querySelector')('article');
  var blocks = article ? Reflect.get(Element.prototype, 'children', article) : [];
  var textOf = function(i) { return Reflect.get(Node.prototype, 'textContent', blocks[i]).slice(0, 400); };
  for (var distance = 0; distance <= 50; distance++) {
    var near = [index - distance, index + distance];
    for (var k = 0; k < near.length; k++) {
      var i = near[k];
      if (i < 0 || i >= blocks.length || textOf(i) !== text) continue;
      var top = Element.prototype.getBoundingClientRect.call(blocks[i]).top;
      window.scrollTo(0, window.pageYOffset + top + into);
      return true;
    }
  }
  var toPercent = ownGlobal('_scrollToPercent');
  if (typeof toPercent === 'function') toPercent(fraction);
  return false;
})
