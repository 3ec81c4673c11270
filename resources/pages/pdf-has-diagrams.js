(function () {
    return fromDocument('querySelectorAll')('pre.mermaid').length > 0;
})()
