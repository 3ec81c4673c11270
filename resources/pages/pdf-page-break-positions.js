(function () {
    var positions = [];
    var seen = new Set();
    function add(el) {
        var rect = el.getBoundingClientRect();
        var y = Math.round(rect.top + window.scrollY);
        if (!seen.has(y)) {
            seen.add(y);
            positions.push(y);
        }
    }
    fromDocument('querySelectorAll')('.page-break').forEach(add);
    fromDocument('querySelectorAll')('div').forEach(function (el) {
        var style = el.getAttribute('style');
        if (style && style.indexOf('page-break-after') !== -1)
            add(el);
    });
    return positions.sort(function (a, b) { return a - b; });
})()
