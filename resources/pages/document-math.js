(function() {
    var katex = ownGlobal('katex');
    if (!katex) return;
    fromDocument('querySelectorAll')('.math-display').forEach(function(el) {
        katex.render(el.textContent, el, { displayMode: true, throwOnError: false });
    });
    fromDocument('querySelectorAll')('.math-inline').forEach(function(el) {
        katex.render(el.textContent, el, { displayMode: false, throwOnError: false });
    });
})();
