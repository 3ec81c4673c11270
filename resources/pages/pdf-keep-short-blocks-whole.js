(function (limit) {
    var kept = 0;
    fromDocument('querySelectorAll')(
        '.markdown-body > *, body > *, p, pre, blockquote, table, tr, li, img, svg, figure').forEach(function (el) {
        var height = el.getBoundingClientRect().height;
        if (height <= 0)
            return;
        var fits = height <= limit;
        el.style.setProperty('break-inside', fits ? 'avoid' : 'auto', 'important');
        if (fits)
            kept++;
    });
    // A heading keeps room below itself for what follows it: the whole next
    // block when that is kept whole, else its first lines, and any headings
    // in between. The room is an empty block inside the heading (which is
    // never split) whose negative margin lets the text after it move up.
    var headings = 'h1, h2, h3, h4, h5, h6';
    fromDocument('querySelectorAll')(headings).forEach(function (heading) {
        var bottom = heading.getBoundingClientRect().bottom;
        var reach = bottom;
        var next = heading.nextElementSibling;
        while (next) {
            var box = next.getBoundingClientRect();
            if (box.height > 0) {
                reach = box.height <= limit ? box.bottom : Math.min(box.bottom, box.top + limit / 4);
                if (!next.matches(headings))
                    break;
            }
            next = next.nextElementSibling;
        }
        var room = Math.ceil(reach - bottom);
        if (room <= 0)
            return;
        var keep = fromDocument('createElement')('span');
        keep.setAttribute('aria-hidden', 'true');
        keep.style.cssText = 'display: block; height: ' + room + 'px; margin-bottom: -' + room + 'px;';
        heading.style.setProperty('break-inside', 'avoid', 'important');
        heading.style.setProperty('break-after', 'avoid', 'important');
        heading.appendChild(keep);
    });
    return kept;
})
