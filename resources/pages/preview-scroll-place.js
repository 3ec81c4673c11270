// Where a page of the program's is scrolled to, for the page loaded fresh in
// its place: [fraction] (as _scrollFraction measures it), and, where the
// article's blocks are the page's own, the block at the top of the view:
// [fraction, its index among them, its text, how far into it the view is].
// A block found again by its text keeps the place where the page above it
// changed, which a fraction of the page's length does not.
(function(fraction) {
  var article = fromDocument('querySelector')('article');
  if (!article) return [fraction];
  var blocks = Reflect.get(Element.prototype, 'children', article);
  var box = function(element) { return Element.prototype.getBoundingClientRect.call(element); };
  var low = 0, high = blocks.length - 1, found = -1;
  // The first block whose bottom is below the view's top.
  while (low <= high) {
    var middle = (low + high) >> 1;
    if (box(blocks[middle]).bottom > 0) { found = middle; high = middle - 1; } else { low = middle + 1; }
  }
  // A long article's runs come and go as the view moves: no place to keep.
  if (found < 0 || Element.prototype.matches.call(blocks[found], '.tp-run')) return [fraction];
  var text = Reflect.get(Node.prototype, 'textContent', blocks[found]).slice(0, 400);
  return [fraction, found, text, -box(blocks[found]).top];
})
