if (window.katex) {
  document.querySelectorAll('.math-display').forEach(function (el) { katex.render(el.textContent, el, { displayMode: true, throwOnError: false }); });
  document.querySelectorAll('.math-inline').forEach(function (el) { katex.render(el.textContent, el, { displayMode: false, throwOnError: false }); });
}
