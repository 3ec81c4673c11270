(function(target) {
  // The update script's globals, read only as the window's own (an element
  // a note gives that id stands in for one never set), and the document's
  // members as its interface gives them.
  function ownGlobal(name) {
    var held = Object.getOwnPropertyDescriptor(window, name);
    return held ? held.value : undefined;
  }
  var reveal = ownGlobal('_revealSourceLine'), sourceLineIndex = ownGlobal('_sourceLineIndex');
  if (typeof reveal === 'function') reveal(target);
  var index = typeof sourceLineIndex === 'function' ? sourceLineIndex() : null;
  var elements = index ? index.elements
      : Document.prototype.querySelectorAll.call(document, '[data-source-line]');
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
