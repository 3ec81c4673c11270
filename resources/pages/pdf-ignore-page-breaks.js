(function () {
    var style = document.createElement('style');
    style.textContent = '@media print { * {'
        + ' break-before: auto !important; break-after: auto !important; break-inside: auto !important;'
        + ' page-break-before: auto !important; page-break-after: auto !important;'
        + ' page-break-inside: auto !important; } }';
    (document.head || document.documentElement).appendChild(style);
    return true;
})()
