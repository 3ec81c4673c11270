(function(target) {
  if (window._revealSourceLine) window._revealSourceLine(target);
  var index = window._sourceLineIndex ? window._sourceLineIndex() : null;
  var elements = index ? index.elements : document.querySelectorAll('[data-source-line]');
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
