(function () {
    var pre = fromDocument('querySelector')('pre.mermaid');
    if (!pre) return 'pending';
    if (pre.hasAttribute('data-render-failed')) return 'failed';
    return (pre.querySelector('svg') || pre.hasAttribute('data-processed')) ? 'ready' : 'pending';
})()
