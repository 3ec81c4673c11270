(function() {
  // Read as in preview-update.js: past the elements a note names.
  function fromDocument(name) {
    var value = Reflect.get(Document.prototype, name, document);
    return typeof value === 'function' ? value.bind(document) : value;
  }
  function ownGlobal(name) {
    var held = Object.getOwnPropertyDescriptor(window, name);
    return held ? held.value : undefined;
  }
  fromDocument('addEventListener')('DOMContentLoaded', function() {
    if (!ownGlobal('katex')) return;
    fromDocument('querySelectorAll')('.math-display').forEach(function(e) { window._renderMath(e, true); });
    fromDocument('querySelectorAll')('.math-inline').forEach(function(e) { window._renderMath(e, false); });
  });
})();
