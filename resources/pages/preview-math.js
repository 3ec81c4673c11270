document.addEventListener('DOMContentLoaded', function() {
  if (typeof katex === 'undefined') return;
  document.querySelectorAll('.math-display').forEach(function(e) { window._renderMath(e, true); });
  document.querySelectorAll('.math-inline').forEach(function(e) { window._renderMath(e, false); });
});
