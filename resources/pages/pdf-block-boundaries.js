(function () {
    var positions = [];
    var seen = new Set();
    var elements = fromDocument('querySelectorAll')(
        'h1, h2, h3, h4, h5, h6, p, pre, blockquote, table, ul, ol, hr, .markdown-body > *');
    elements.forEach(function (el) {
        var rect = el.getBoundingClientRect();
        var top = Math.round(rect.top + window.scrollY);
        if (top > 0 && !seen.has(top)) {
            seen.add(top);
            positions.push(top);
        }
        var bottom = Math.round(rect.bottom + window.scrollY);
        if (!seen.has(bottom)) {
            seen.add(bottom);
            positions.push(bottom);
        }
    });
    return positions.sort(function (a, b) { return a - b; });
})()
