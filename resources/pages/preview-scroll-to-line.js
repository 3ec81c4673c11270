(function(target) {
  var reveal = ownGlobal('_revealSourceLine'), sourceLineIndex = ownGlobal('_sourceLineIndex');
  if (typeof reveal === 'function') reveal(target);
  var index = typeof sourceLineIndex === 'function' ? sourceLineIndex() : null;
  var elements = index ? index.elements
      : fromDocument('querySelectorAll')('[data-source-line]');
  if (!elements.length) return false;
  var best = 0, bestElement = null;
  for (var i = 0; i < elements.length; i++) {
    var line = index ? index.lines[i] : parseInt(elements[i].getAttribute('data-source-line'), 10);
    if (line <= target && line > best) { best = line; bestElement = elements[i]; }
  }
  if (!bestElement) return false;
  bestElement.scrollIntoView({ behavior: 'auto', block: 'start' });
  return true;
})
