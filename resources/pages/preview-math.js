(function() {
  fromDocument('addEventListener')('DOMContentLoaded', function() {
    if (!ownGlobal('katex')) return;
    fromDocument('querySelectorAll')('.math-display').forEach(function(e) { ownGlobal('_renderMath')(e, true); });
    fromDocument('querySelectorAll')('.math-inline').forEach(function(e) { ownGlobal('_renderMath')(e, false); });
  });
})();
