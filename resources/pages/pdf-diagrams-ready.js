(function () {
    return Array.prototype.every.call(fromDocument('querySelectorAll')('pre.mermaid'), function (el) {
        return el.querySelector('svg') || el.getAttribute('data-processed');
    });
})()
