(function () {
    var style = fromDocument('createElement')('style');
    style.textContent = '@media print { * {'
        + ' break-before: auto !important; break-after: auto !important; break-inside: auto !important;'
        + ' page-break-before: auto !important; page-break-after: auto !important;'
        + ' page-break-inside: auto !important; } }';
    (fromDocument('head') || fromDocument('documentElement')).appendChild(style);
    return true;
})()
